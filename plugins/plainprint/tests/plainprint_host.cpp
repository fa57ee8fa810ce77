/*
 * Drives plainprint.ipn in-process and gives the tests helpers to read its PostScript. Load binds
 * each plug-in file's exports once per process, and Typeset runs one whole conversion through
 * them. Typeset feeds the text through CFeed::Read and sets the feed's hostWaiting flag around
 * every pull and close, so the feed's callbacks can count any call made while the host thread is
 * not waiting. The remaining functions split the output on CRLF, compare lines with a tolerance on
 * numbers, cut out the first page's body, unescape show runs, count pages and encode test text.
 */
#include "plainprint_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "test_support.h"

namespace pptest {

// The static map keeps one Exports per file name for the whole process, and the module is never
// freed. A failed load is cached too, with a null module and null pointers, so later calls return
// it unchanged and do not retry.
const Exports& Load(const wchar_t* file) {
  static std::map<std::wstring, std::unique_ptr<Exports>> loaded;
  auto& slot = loaded[file];
  if (slot) return *slot;
  slot.reset(new Exports());
  Exports& e = *slot;
  e.module = LoadLibraryW((testsupport::ProgramDir() + file).c_str());
  if (!e.module) return e;
  // Converts through void* into the member's own pointer type; a name the module lacks leaves that
  // member null.
  auto bind = [&](auto* f, const char* name) {
    *f = reinterpret_cast<std::remove_pointer_t<decltype(f)>>(reinterpret_cast<void*>(GetProcAddress(e.module, name)));
  };
  bind(&e.initialize, "InitializeInputPlugIn");
  bind(&e.close, "CloseInputPlugIn");
  bind(&e.pull, "GetOutputDataFromInputPlugIn");
  bind(&e.dataType, "GetInputPlugInInputDataType");
  bind(&e.notice, "GetVersionNoticeInformation");
  bind(&e.parameterSize, "GetInputPlugInParameterBufferSizeInBytes");
  bind(&e.setDefaults, "SetInputPlugInParametersToDefault");
  bind(&e.setPaperSize, "SetPaperSizeInMM");
  bind(&e.setEstimate, "SetEstimate");
  bind(&e.setImagePath, "SetDefaultImagePath");
  return e;
}

// Records the room it is offered, then limits the delivery. The first calls take their sizes from
// first_ in order; after that, chunks_ is cycled. For example, with chunks {1, 7, 300} and 8192
// bytes of room, it delivers 1, 7, 300, 1 and so on, until the data runs out.
int __cdecl CFeed::Read(void* context, char* buffer, int* size) {
  auto* f = static_cast<CFeed*>(context);
  f->Outside();
  f->readRooms.push_back(*size);
  int want = *size;
  if (f->readRooms.size() <= f->first_.size()) {
    want = std::min(want, f->first_[f->readRooms.size() - 1]);
  } else if (!f->chunks_.empty()) {
    want = std::min(want, f->chunks_[f->call_++ % f->chunks_.size()]);
  }
  size_t n = std::min(static_cast<size_t>(want), f->data_.size() - f->pos_);
  memcpy(buffer, f->data_.data() + f->pos_, n);
  f->pos_ += n;
  *size = static_cast<int>(n);
  // Returns 1 only when no bytes are left, so the end is reported by the read that follows the
  // last data.
  return n == 0 ? 1 : 0;
}

// Counts every callback; callsOutsideWait counts those that run while the host thread is not
// inside a pull or close.
void CFeed::Outside() {
  ++calls;
  if (!hostWaiting.load()) ++callsOutsideWait;
}

// Each page's reported fraction must lie within 0 to 1.
void CFeed::SetPageProgress(int page, float fraction) {
  Outside();
  pagesReported.push_back(page);
  EXPECT_GE(fraction, 0.0f);
  EXPECT_LE(fraction, 1.0f);
}

void CFeed::AddBytesRead(int bytes) {
  Outside();
  bytesReported += bytes;
}

// Runs one conversion in a fixed order: defaults, the option hook, initialize, estimate, then
// paper size. A refused paper size closes the handle and returns an empty result.
Result Typeset(const std::string& text, const Options& o) {
  Result r;
  const Exports& e = Plain();
  if (!e.initialize) {
    ADD_FAILURE() << "plainprint.ipn not loaded";
    return r;
  }
  plugin::TextPlugInParameters params;
  // Zeroing first makes any field the defaults do not set start at zero.
  memset(&params, 0, sizeof params);
  e.setDefaults(&params);
  if (o.params) o.params(&params);
  CFeed feed(text, o.chunks, o.firstReads);
  void* h = e.initialize(&params, nullptr, &CFeed::Read, &feed, nullptr);
  e.setEstimate(h, &feed);
  if (!e.setPaperSize(h, o.paperWidth, o.paperHeight)) {
    ADD_FAILURE() << "SetPaperSizeInMM refused";
    e.close(h);
    return r;
  }
  std::vector<char> buffer(static_cast<size_t>(o.buffer));
  for (;;) {
    // The pull overwrites size with the byte count it delivered, so the room is reset before each
    // call.
    int size = o.buffer;
    feed.hostWaiting = true;
    int result = e.pull(h, buffer.data(), &size);
    feed.hostWaiting = false;
    ++r.pulls;
    if (result != 0 && result != 1) {
      ADD_FAILURE() << "pull result " << result;
      break;
    }
    if (size > 0) {
      r.pieces.emplace_back(buffer.data(), size);
      r.ps.append(buffer.data(), size);
    }
    // Result 1 is the end of output and must come with no data; any result other than 0 or 1 fails
    // the test.
    if (result == 1) {
      EXPECT_EQ(size, 0);
      break;
    }
    // Bounds the loop so that output which never ends fails the test instead of hanging.
    if (r.pulls > 10000000) {
      ADD_FAILURE() << "the output does not end";
      break;
    }
  }
  feed.hostWaiting = true;
  e.close(h);
  feed.hostWaiting = false;
  r.callsOutsideWait = feed.callsOutsideWait;
  r.bytesReported = feed.bytesReported;
  r.pagesReported = feed.pagesReported;
  return r;
}

// Replaces the text between the first "%%CreationDate: " and its CRLF with "<date>", so outputs
// from different runs compare equal.
std::string MaskDate(const std::string& ps) {
  const std::string key = "%%CreationDate: ";
  size_t at = ps.find(key);
  if (at == std::string::npos) return ps;
  size_t end = ps.find("\r\n", at);
  return ps.substr(0, at + key.size()) + "<date>" + ps.substr(end);
}

// A final line without CRLF is kept; a trailing CRLF adds no empty line.
std::vector<std::string> Lines(const std::string& ps) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < ps.size()) {
    size_t end = ps.find("\r\n", at);
    if (end == std::string::npos) end = ps.size();
    lines.push_back(ps.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

namespace {

// Splits on single spaces and keeps empty tokens, so "a  b" gives "a", "", "b" and the token
// counts of the two lines differ.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  size_t at = 0;
  for (;;) {
    size_t end = line.find(' ', at);
    tokens.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return tokens;
    at = end + 1;
  }
}

// A number as the layouts write them: an optional minus, digits, an
// optional fraction.
bool Number(const std::string& token, double* value) {
  size_t i = token[0] == '-' ? 1 : 0;
  if (i >= token.size() || token.find_first_not_of("0123456789.", i) != std::string::npos) return false;
  *value = strtod(token.c_str(), nullptr);
  return true;
}

bool SameLine(const std::string& a, const std::string& b) {
  std::vector<std::string> ta = Tokens(a), tb = Tokens(b);
  if (ta.size() != tb.size()) return false;
  for (size_t i = 0; i < ta.size(); ++i) {
    double x, y;
    if (!ta[i].empty() && !tb[i].empty() && Number(ta[i], &x) && Number(tb[i], &y)) {
      if (std::fabs(x - y) > 1e-5) return false;
    } else if (ta[i] != tb[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool SameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
               std::string* difference) {
  for (size_t i = 0; i < actual.size() || i < expected.size(); ++i) {
    const std::string a = i < actual.size() ? actual[i] : "<none>";
    const std::string e = i < expected.size() ? expected[i] : "<none>";
    if (i >= actual.size() || i >= expected.size() || !SameLine(a, e)) {
      *difference = "line " + std::to_string(i) + ": got \"" + a + "\", want \"" + e + "\"";
      return false;
    }
  }
  return true;
}

// Starts after the first "FontContext setfont" and stops at the first "FontExtra setfont", so it
// returns only the first page's body. Without the start marker the result is empty.
std::vector<std::string> BodyLines(const std::string& ps) {
  std::vector<std::string> body;
  bool in = false;
  for (const std::string& line : Lines(ps)) {
    if (!in) {
      in = line == "FontContext setfont";
      continue;
    }
    if (line == "FontExtra setfont") break;
    body.push_back(line);
  }
  return body;
}

// Takes lines that open with "(" and end with ")show". A backslash followed by an octal digit
// takes three octal digits, so "\032" becomes byte 26 (3·8+2). Any other escaped character is kept
// as it is, so "\(" becomes "(".
std::vector<std::string> Runs(const std::string& ps) {
  std::vector<std::string> runs;
  for (const std::string& line : Lines(ps)) {
    if (line.size() < 7 || line[0] != '(' || line.compare(line.size() - 5, 5, ")show") != 0) continue;
    std::string bytes;
    for (size_t i = 1; i + 5 < line.size(); ++i) {
      if (line[i] != '\\') {
        bytes += line[i];
      } else if (line[i + 1] >= '0' && line[i + 1] <= '7') {
        bytes += static_cast<char>((line[i + 1] - '0') * 64 + (line[i + 2] - '0') * 8 + (line[i + 3] - '0'));
        i += 3;
      } else {
        bytes += line[++i];
      }
    }
    runs.push_back(bytes);
  }
  return runs;
}

int PageCount(const std::string& ps) {
  int n = 0;
  // Searching again from at+1 counts each marker once; "%%Pages: " in the trailer does not match.
  for (size_t at = ps.find("%%Page: "); at != std::string::npos; at = ps.find("%%Page: ", at + 1)) ++n;
  return n;
}

// Makes two passes, one to size the result and one to convert. The system ANSI code page decides
// the bytes.
std::string Utf8ToAnsi(const std::string& utf8) {
  std::wstring w = testsupport::Widen(utf8);
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

// Writes each UTF-16 unit as two bytes in the chosen order, with no byte-order mark; for example,
// U+4E2D in big-endian order gives 0x4E, 0x2D.
std::string Utf8ToUtf16(const std::string& utf8, bool bigEndian) {
  std::wstring w = testsupport::Widen(utf8);
  std::string s;
  for (wchar_t c : w) {
    char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>((c >> 8) & 0xFF);
    s += bigEndian ? hi : lo;
    s += bigEndian ? lo : hi;
  }
  return s;
}

}  // namespace pptest
