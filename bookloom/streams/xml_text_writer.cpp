/*
 * Turns the writer's calls into UTF-8 XML bytes, gathered in pending_, whose first used_ bytes
 * wait to be handed to the stream. Each emitter reserves room with Reserve, writes into it
 * directly, and then moves used_ with Commit. Once used_ reaches 64 KiB, Drain passes the bytes to
 * the stream. Two flags follow the markup: startTagOpen_ holds back the '>' of a start tag until
 * content, a child or an end tag follows, and inAttribute_ keeps value writers from closing the
 * tag while an attribute value is open. Free helpers size, encode and convert UTF-16 text and
 * format doubles.
 */
#include "xml_text_writer.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {
// The fill level at which pending output is handed to the stream. The buffer also grows to at
// least twice this size, so most reservations after a drain fit without a resize.
constexpr size_t kDrainAt = 65536;

struct Entity {
  const char* text;
  size_t length;
};

// The entity of one of the five escaped characters, else null text.
inline Entity EntityOf(unsigned c) {
  switch (c) {
    case '"': return {"&quot;", 6};
    case '&': return {"&amp;", 5};
    case '\'': return {"&apos;", 6};
    case '<': return {"&lt;", 4};
    case '>': return {"&gt;", 4};
    default: return {nullptr, 0};
  }
}

// Short copies, such as entities of at most six bytes, go byte by byte and longer ones use memcpy;
// the end of the copy is returned.
inline char* CopyBytes(char* out, const char* from, size_t count) {
  if (count > 16) {
    std::memcpy(out, from, count);
    return out + count;
  }
  for (size_t i = 0; i < count; ++i) out[i] = from[i];
  return out + count;
}

inline size_t TextLength(const char* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Writes the UTF-8 form of `count` code units at `out` (at most 3 bytes per
// unit, 6 with escaping) and returns the end.
char* EncodeUtf8(char* out, const wchar_t* text, size_t count, bool escape) {
  for (size_t i = 0; i < count; ++i) {
    // Each wchar_t is taken as one UTF-16 code unit, and only its low 16 bits are used.
    uint32_t c = static_cast<uint16_t>(text[i]);
    if (c < 0x80) {
      if (escape) {
        Entity e = EntityOf(c);
        if (e.text) {
          out = CopyBytes(out, e.text, e.length);
          continue;
        }
      }
      *out++ = static_cast<char>(c);
      continue;
    }
    // A high surrogate followed by a low one combines into one code point and uses up both units:
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Any other surrogate becomes
    // U+FFFD.
    if (c >= 0xD800 && c <= 0xDFFF) {
      uint32_t low = i + 1 < count ? static_cast<uint16_t>(text[i + 1]) : 0;
      if (c <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    }
    // Below 0x800 a code point takes two bytes, below 0x10000 three, otherwise four. The final
    // continuation byte after the branches serves all three cases: U+00E9 gives C3 A9.
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *out++ = static_cast<char>(0xF0 | (c >> 18));
      *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}
}  // namespace

// Counts by the same rules as EncodeUtf8. Escaped, "a<é" gives 1 + 4 + 2 = 7 bytes.
size_t XmlTextSize(const wchar_t* text, size_t count, bool escape) {
  size_t size = 0;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = static_cast<uint16_t>(text[i]);
    if (c < 0x80) {
      Entity e = escape ? EntityOf(c) : Entity{nullptr, 0};
      size += e.text ? e.length : 1;
    } else if (c < 0x800) {
      size += 2;
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && static_cast<uint16_t>(text[i + 1]) >= 0xDC00 &&
               static_cast<uint16_t>(text[i + 1]) <= 0xDFFF) {
      size += 4;  // a pair
      ++i;
    } else {
      size += 3;  // lone surrogates become U+FFFD
    }
  }
  return size;
}

void AppendUtf8(std::string* out, const wchar_t* text, size_t count) {
  size_t old = out->size();
  // Reserves the worst case of 3 bytes per unescaped code unit, then shrinks the string to the
  // bytes actually encoded.
  out->resize(old + 3 * count);
  char* end = EncodeUtf8(&(*out)[old], text, count, false);
  out->resize(static_cast<size_t>(end - out->data()));
}

char* WideToMultiByteNew(const wchar_t* text, bool utf8, int length) {
  if (!text) return nullptr;
  UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  // The first call only measures. With length -1 the measured size includes the terminator, so the
  // converted text already ends in a zero before out[size] is set.
  int size = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
  // A size of 0 comes from both failure and empty input, so both give null.
  if (size <= 0) return nullptr;
  char* out = new char[static_cast<size_t>(size) + 1];
  if (WideCharToMultiByte(codePage, 0, text, length, out, size, nullptr, nullptr) <= 0) {
    delete[] out;
    return nullptr;
  }
  out[size] = '\0';
  return out;
}

size_t FormatQMZDouble(double value, char* out) {
  // Fixed notation of DBL_MAX takes 309 digits, six decimals and a sign.
  char* const end = out + kQMZDoubleTextSize;
  if (value > -4294967296.0 && value < 4294967296.0) {
    // Below 2^32 a double's spacing is under 1e-6, so when its shortest
    // exact form has at most six decimals, rounding to six gives that form.
    auto shortest = std::to_chars(out, end, value, std::chars_format::fixed);
    if (shortest.ec == std::errc()) {
      const char* point = shortest.ptr;
      // Finds the last '.'. Without one, point stays at the end and the length test passes, as for
      // "100".
      for (const char* p = out; p < shortest.ptr; ++p)
        if (*p == '.') point = p;
      // The shortest form is kept when at most six digits follow the point: 0.1 gives "0.1". The
      // value 1e-7 gives "0.0000001", with seven decimals, so it falls through to "0.000000" and
      // is trimmed to "0".
      if (shortest.ptr - point <= 7) return static_cast<size_t>(shortest.ptr - out);
    }
  }
  auto result = std::to_chars(out, end, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc()) return 0;
  char* last = result.ptr;
  bool fraction = false;
  // Zeros are trimmed only when there is a '.', so "100" keeps its zeros, while "1.500000" becomes
  // "1.5" and "2.000000" becomes "2".
  for (char* p = out; p < last; ++p) fraction = fraction || *p == '.';
  if (fraction) {
    while (last > out && last[-1] == '0') --last;
    while (last > out && last[-1] == '.') --last;
  }
  return static_cast<size_t>(last - out);
}

CXmlTextWriter::CXmlTextWriter(ICodecStream* stream) : stream_(stream) {}

CXmlTextWriter::~CXmlTextWriter() {
  // Destruction hands any remaining bytes to the stream but does not flush it.
  Drain();
}

void CXmlTextWriter::Drain() {
  // The buffer is emptied even when there is no stream to take it.
  if (stream_ && used_ > 0) stream_->Write(pending_.data(), static_cast<int32_t>(used_));
  used_ = 0;
}

char* CXmlTextWriter::Reserve(size_t count) {
  // When room runs short, a buffer at or over the threshold is drained first; otherwise it grows
  // to fit, to at least 128 KiB. The returned pointer is good only until the next Reserve, because
  // a resize can move the buffer.
  if (used_ + count > pending_.size()) {
    if (used_ >= kDrainAt) Drain();
    if (used_ + count > pending_.size()) pending_.resize(std::max(used_ + count, 2 * kDrainAt));
  }
  return &pending_[used_];
}

void CXmlTextWriter::Put(const char* bytes, size_t count) {
  Commit(CopyBytes(Reserve(count), bytes, count));
  if (used_ >= kDrainAt) Drain();
}

void CXmlTextWriter::PutUtf8(const wchar_t* text, size_t count, bool escape) {
  // 6 bytes per code unit covers the worst case, "&quot;" or "&apos;" for a single unit.
  Commit(EncodeUtf8(Reserve(6 * count), text, count, escape));
  if (used_ >= kDrainAt) Drain();
}

void CXmlTextWriter::WriteRawBytes(int length, const char* text) {
  if (!stream_ || !text || length == 0) return;
  size_t count = length < 0 ? TextLength(text) : static_cast<size_t>(length);
  bool plain = true;
  // Bytes that are all ASCII are copied unchanged.
  for (size_t i = 0; i < count && plain; ++i) plain = static_cast<unsigned char>(text[i]) < 0x80;
  if (plain) {
    Put(text, count);
    return;
  }
  // 8-bit text beyond ASCII is in the system code page.
  int wide = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(count), nullptr, 0);
  if (wide <= 0) return;
  std::wstring units(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(count), &units[0], wide);
  PutUtf8(units.data(), units.size(), false);
}

void CXmlTextWriter::WriteAscii(const char* text, size_t count) {
  // Reserves the worst case of 6 bytes per character.
  char* out = Reserve(6 * count);
  for (size_t i = 0; i < count; ++i) {
    Entity e = EntityOf(static_cast<unsigned char>(text[i]));
    if (e.text)
      out = CopyBytes(out, e.text, e.length);
    else
      *out++ = text[i];
  }
  Commit(out);
  if (used_ >= kDrainAt) Drain();
}

void CXmlTextWriter::CloseStartTag() {
  // Writes the deferred '>' once; later calls do nothing until the next StartElement.
  if (startTagOpen_) {
    Put(">", 1);
    startTagOpen_ = false;
  }
}

void CXmlTextWriter::StartDocument() {
  if (!stream_) return;
  // Unwritten output is discarded and the stream reset before the declaration, so a restarted
  // document begins from nothing.
  used_ = 0;
  stream_->Reset();
  inAttribute_ = startTagOpen_ = false;
  WriteRawBytes(-1, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

void CXmlTextWriter::EndDocument() {
  if (!stream_) return;
  // Every buffered byte is handed over before the stream is asked to flush.
  Drain();
  stream_->Flush();
}

void CXmlTextWriter::StartElement(const wchar_t* name) {
  if (!stream_ || !name) return;
  // A child element first closes its parent's pending start tag.
  CloseStartTag();
  Put("<", 1);
  PutUtf8(name, std::wcslen(name), false);
  startTagOpen_ = true;
}

void CXmlTextWriter::EndElement(const wchar_t* name) {
  if (!stream_ || !name) return;
  CloseStartTag();
  Put("</", 2);
  PutUtf8(name, std::wcslen(name), false);
  Put(">", 1);
}

void CXmlTextWriter::StartAttribute(const wchar_t* name) {
  if (!stream_ || !name) return;
  // Attribute calls never close the start tag; they count on it still being open.
  Put(" ", 1);
  PutUtf8(name, std::wcslen(name), false);
  Put("=\"", 2);
  inAttribute_ = true;
}

void CXmlTextWriter::EndAttribute() {
  if (!stream_) return;
  Put("\"", 1);
  inAttribute_ = false;
}

void CXmlTextWriter::WriteDouble(double value) {
  if (!stream_) return;
  // Inside an attribute value the tag must stay open; elsewhere the value is content and closes
  // it.
  if (!inAttribute_) CloseStartTag();
  char buffer[kQMZDoubleTextSize];
  // The number goes through the escaping path, though its digits, '-' and '.' need no escaping.
  WriteAscii(buffer, FormatQMZDouble(value, buffer));
}

void CXmlTextWriter::WriteInt(int32_t value) {
  if (!stream_) return;
  if (!inAttribute_) CloseStartTag();
  char buffer[16];
  // 16 bytes hold any int32, which takes at most 11 characters.
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  Put(buffer, static_cast<size_t>(result.ptr - buffer));
}

void CXmlTextWriter::WriteBool(uint8_t value) {
  if (!stream_) return;
  if (!inAttribute_) CloseStartTag();
  if (value)
    Put("true", 4);
  else
    Put("false", 5);
}

void CXmlTextWriter::WriteText8(const char* text, int length) {
  if (!stream_) return;
  if (!inAttribute_) CloseStartTag();
  if (!text) return;
  size_t count = 0;
  bool ascii = true;
  // Counting stops at length bytes or at the first zero byte, whichever comes first; with -1 only
  // the zero byte ends it.
  while ((length < 0 || count < static_cast<size_t>(length)) && text[count]) {
    ascii = ascii && static_cast<unsigned char>(text[count]) < 0x80;
    ++count;
  }
  if (ascii) {
    // Plain ASCII needs no code page: escape straight into the output.
    WriteAscii(text, count);
    return;
  }
  // With non-ASCII bytes present, the runs between escaped characters go through the code page
  // unchanged, and each of the five characters is written as its entity: "a<b" is written as "a",
  // "&lt;" and "b".
  size_t runStart = 0;
  for (size_t i = 0; i < count; ++i) {
    Entity e = EntityOf(static_cast<unsigned char>(text[i]));
    if (!e.text) continue;
    if (i > runStart) WriteRawBytes(static_cast<int>(i - runStart), text + runStart);
    Put(e.text, e.length);
    runStart = i + 1;
  }
  if (count > runStart) WriteRawBytes(static_cast<int>(count - runStart), text + runStart);
}

void CXmlTextWriter::WriteText16(const wchar_t* text, int length) {
  if (!stream_) return;
  if (!inAttribute_) CloseStartTag();
  if (!text) return;
  size_t count = 0;
  while ((length < 0 || count < static_cast<size_t>(length)) && text[count]) ++count;
  PutUtf8(text, count, true);
}
