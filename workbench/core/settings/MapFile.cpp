/*
 * Loads a settings map file into one wide-character buffer and finds only the section headers at
 * first. A section is split into key lines, with a case-folded hash table, the first time it is
 * read or edited. Lookups go through FindSection, then Ready, then FindLine. Set appends new text
 * to the section's pool, and ReplaceSection swaps in a whole new text. Save streams the preamble,
 * untouched sections as raw text and split sections rebuilt from their lines, all through
 * CFileWriter. Large strings circulate through a process-wide spare pool, so repeated loads and
 * replacements reuse memory.
 */
#include "MapFile.h"

#include <windows.h>

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "HandleOwners.h"
#include "SectionGuard.h"

namespace {

// These are the blanks trimmed around section names, keys and values; any other character, a form
// feed for example, stays part of the text.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Section names compare ordinally, ignoring case; b is null-terminated (length -1), and a uses its
// stored size.
bool SameName(const std::wstring& a, const wchar_t* b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

// The first of data[from, size) that is a or b, or size.
size_t FindEither(const wchar_t* data, size_t from, size_t size, wchar_t a, wchar_t b) {
  size_t i = from;
#if defined(__SSE2__)
  // Eight characters at a time: the walk over a map of megabytes is most of
  // what reading it costs.
  const __m128i first = _mm_set1_epi16(static_cast<short>(a)), second = _mm_set1_epi16(static_cast<short>(b));
  // The loop runs only while a full 16-byte load fits before size, so no read goes past the data;
  // the scalar loop below finishes the tail.
  for (; i + 8 <= size; i += 8) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    const int mask =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(chunk, first), _mm_cmpeq_epi16(chunk, second)));
    // Each 16-bit lane sets two mask bits, so the lowest set bit divided by two is the lane: a
    // match in lane 3 sets bits 6 and 7, giving i + 3.
    if (mask) return i + __builtin_ctz(mask) / 2;
  }
#endif
  while (i < size && data[i] != a && data[i] != b) ++i;
  return i;
}

size_t FindLineBreak(const wchar_t* data, size_t from, size_t size) {
  return FindEither(data, from, size, L'\r', L'\n');
}

// One line of data[start, size): its end (before the line break) and where
// the next line starts; \r, \n and \r\n end a line.
size_t LineEnd(const wchar_t* data, size_t start, size_t size, size_t* next) {
  const size_t end = FindLineBreak(data, start, size);
  *next = end + 1;
  // A \r directly followed by \n is one break: for "a\r\nb" from 0, end is 1 and next moves from 2
  // to 3.
  if (end < size && data[end] == L'\r' && *next < size && data[*next] == L'\n') ++*next;
  // On a last line without a break, end equals size and next would be size + 1; it is clamped so
  // the callers' loops stop at size.
  if (*next > size) *next = size;
  return end;
}

// Case folding of key characters, as MapKey upper-cases them.
wchar_t Fold(wchar_t c) {
  // ASCII takes the fast path; other characters go through CharUpperBuffW one at a time, the same
  // mapping MapKey applies to a whole key, so hashed and compared keys agree.
  if (c < 0x80) return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
  wchar_t upper = c;
  CharUpperBuffW(&upper, 1);
  return upper;
}

uint32_t FoldHash(const wchar_t* key, size_t length) {
  // FNV-1a over folded characters, so keys that differ only in case land in the same slot; each
  // wchar_t is xored in whole, not byte by byte.
  uint32_t hash = 2166136261u;
  for (size_t i = 0; i < length; ++i) hash = (hash ^ Fold(key[i])) * 16777619u;
  return hash;
}

bool SameFolded(const wchar_t* a, const wchar_t* b, size_t length) {
  // Identical characters skip the folding calls, which keeps the common exact match cheap.
  for (size_t i = 0; i < length; ++i)
    if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

void AppendLine(std::wstring& text, const wchar_t* key, size_t keyLength, const wchar_t* value, size_t valueLength) {
  // A key length of zero writes the value alone: this is how keyless lines such as comments are
  // written back as they were.
  if (keyLength) {
    text.append(key, keyLength);
    text += L'=';
  }
  text.append(value, valueLength);
  text += L"\r\n";
}

// Texts of megabytes are kept for their next use: the page faults of fresh
// memory of that size cost more than writing the text into it. A few of the
// largest are kept.
class CSpareTexts {
 public:
  CSpareTexts() { InitializeCriticalSection(&lock_); }
  std::wstring Take() {
    std::wstring text;
    {
      CSectionGuard guard(lock_);
      // Swapping with each larger spare in turn leaves text holding the largest buffer, while the
      // array keeps the smaller ones; clear() below keeps the capacity.
      for (std::wstring& spare : spares_)
        if (spare.capacity() > text.capacity()) text.swap(spare);
    }
    text.clear();
    return text;
  }
  void Give(std::wstring& text) {
    // Strings under 65536 characters are not kept; they are freed by the caller's own destructor.
    if (text.capacity() < kWorthKeeping) return;
    {
      CSectionGuard guard(lock_);
      // Walking the slots, text swaps with any smaller spare and carries the displaced one onward.
      // Spares of 100K, 80K and 70K given a 90K text end as 100K, 90K and 80K, and 70K is freed.
      for (std::wstring& spare : spares_)
        if (text.capacity() > spare.capacity()) text.swap(spare);
    }
    // Swapping with an empty string releases the memory, where clear() would keep it.
    std::wstring().swap(text);
  }

 private:
  static const size_t kWorthKeeping = 65536;
  CRITICAL_SECTION lock_;
  std::wstring spares_[3];
};

CSpareTexts& Spares() {
  // Allocated once and never deleted, so the pool stays usable while other static objects are
  // destroyed.
  static CSpareTexts* spares = new CSpareTexts;
  return *spares;
}

// Writes through a buffer; long runs of text go to the file directly.
class CFileWriter {
 public:
  // buffer is the caller's reusable string (Save passes scratch_), so repeated saves reuse its
  // capacity; it is cleared here.
  CFileWriter(HANDLE file, std::wstring& buffer) : file_(file), buffer_(buffer) { buffer_.clear(); }
  void Put(const wchar_t* text, size_t size) {
    // Runs of 16384 characters or more skip the buffer; the buffer is flushed first so the file
    // keeps the order of the calls.
    if (size >= kDirectChars) {
      Flush();
      Write(text, size);
      return;
    }
    buffer_.append(text, size);
    if (buffer_.size() >= kBufferChars) Flush();
  }
  void Put(const std::wstring& text) { Put(text.data(), text.size()); }
  // A line that ends without a break gets one.
  void PutLines(const wchar_t* text, size_t size) {
    if (size == 0) return;
    Put(text, size);
    // A text ending in \r or \n counts as ended; anything else, such as the last raw line of a
    // file without a final break, gets \r\n before the next header.
    if (size > 0 && text[size - 1] != L'\n' && text[size - 1] != L'\r') Put(L"\r\n", 2);
  }
  // Only after Finish have all bytes been handed to WriteFile; its result covers every write,
  // because the first failure stops all later ones.
  bool Finish() {
    Flush();
    return ok_;
  }
  // Why the first write that failed did (ERROR_DISK_FULL for a short one).
  DWORD Error() const { return error_; }

 private:
  static const size_t kBufferChars = 65536;
  static const size_t kDirectChars = 16384;
  void Flush() {
    if (buffer_.empty()) return;
    Write(buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  void Write(const wchar_t* text, size_t size) {
    const DWORD bytes = static_cast<DWORD>(size * sizeof(wchar_t));
    DWORD written = 0;
    // After a failure nothing more is written, so Error keeps the first cause and no text lands
    // after a gap.
    if (!ok_) return;
    if (!WriteFile(file_, text, bytes, &written, nullptr)) error_ = GetLastError();
    else if (written != bytes) error_ = ERROR_DISK_FULL;
    ok_ = error_ == ERROR_SUCCESS;
  }
  HANDLE file_;
  std::wstring& buffer_;
  bool ok_ = true;
  DWORD error_ = ERROR_SUCCESS;
};

// High 1 and low 5 give 0x100000005.
unsigned long long Join(DWORD high, DWORD low) { return (static_cast<unsigned long long>(high) << 32) | low; }

// Gives the size and last write time of an open handle; Load takes it before and after the read to
// see whether the file changed under it.
bool StampOf(HANDLE file, CMapFileStamp* stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file, &info)) return false;
  stamp->exists = true;
  stamp->size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  stamp->written = Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  return true;
}

}  // namespace

bool ReadMapFileStamp(const wchar_t* path, CMapFileStamp* stamp) {
  *stamp = CMapFileStamp();
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    // Only a missing file or folder gives a valid stamp; access errors and the like return false.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  stamp->exists = true;
  stamp->size = Join(data.nFileSizeHigh, data.nFileSizeLow);
  stamp->written = Join(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
  return true;
}

// Folds as Fold does: ASCII letters directly, and when any character is 0x80 or above,
// CharUpperBuffW over the whole key.
std::wstring MapKey(const std::wstring& name) {
  std::wstring key = name;
  bool ascii = true;
  for (wchar_t& c : key) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    else if (c >= 0x80) ascii = false;
  }
  if (!ascii) CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

// The text starts in the largest spare buffer, so building a big section reuses the memory of an
// earlier one.
CMapSectionText::CMapSectionText() : text_(Spares().Take()) {}

// The buffer goes back to the pool, where it may replace a smaller spare.
CMapSectionText::~CMapSectionText() { Spares().Give(text_); }

CMapFile::~CMapFile() {
  // Owned section texts return to the pool; the file text is freed with text_.
  for (CSection& section : sections_) Spares().Give(section.own);
}

bool CMapFile::Load(const wchar_t* path) {
  // The buffers are kept: a map read again costs no new memory.
  textSize_ = 0;
  for (CSection& section : sections_) Spares().Give(section.own);
  sections_.clear();
  preambleBegin_ = preambleEnd_ = 0;
  changed_ = false;
  stamp_ = CMapFileStamp();
  // Stays true when the file is missing or cannot be opened: nothing was read part-way.
  settled_ = true;
  bool ok = false;
  size_t bytes = 0;
  {
    // Sharing write and delete lets another process go on writing the file; the stamp check after
    // the read detects that.
    CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
      DWORD error = GetLastError();
      // A missing file or folder loads as empty and succeeds; any other open failure returns
      // false, with the object already empty.
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    // Files of 0x40000000 bytes (1 GiB) or more are refused, so the byte count fits the single
    // DWORD read and character positions stay below the kPool bit.
    ok = StampOf(file.Get(), &stamp_) && stamp_.size < 0x40000000;
    bytes = ok ? static_cast<size_t>(stamp_.size) : 0;
    if (ok && bytes > 0) {
      // Read straight into the text: a UTF-16 file needs no conversion.
      Reserve((bytes + 1) / 2);
      DWORD read = 0;
      ok = ReadFile(file.Get(), text_.get(), static_cast<DWORD>(bytes), &read, nullptr) && read == bytes;
    }
    // A writer that rewrites the file in place may have cut or changed it
    // while it was read.
    CMapFileStamp after;
    // A failed or short read, or a failed stamp, also leaves settled_ false.
    settled_ = ok && StampOf(file.Get(), &after) && after == stamp_;
  }
  if (!ok) return false;
  const unsigned char* data = reinterpret_cast<const unsigned char*>(text_.get());
  size_t begin = 0;
  // With the UTF-16 mark the buffer already holds the text: begin 1 skips the mark, and an odd
  // last byte is dropped.
  if (bytes >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    textSize_ = bytes / 2;
    begin = 1;
  } else if (bytes > 0) {
    // The bytes are copied out because the conversion writes into text_, which Reserve may replace
    // and which would otherwise overlap the source.
    const std::string raw(reinterpret_cast<const char*>(data), bytes);
    UINT codePage = CP_ACP;
    size_t skip = 0;
    if (bytes >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
      codePage = CP_UTF8;
      skip = 3;
    }
    const int inBytes = static_cast<int>(bytes - skip);
    // The first call only sizes the output. An empty or failing conversion leaves textSize_ 0, so
    // a file holding only the UTF-8 mark loads as empty.
    const int chars = inBytes > 0 ? MultiByteToWideChar(codePage, 0, raw.data() + skip, inBytes, nullptr, 0) : 0;
    if (chars > 0) {
      Reserve(chars);
      MultiByteToWideChar(codePage, 0, raw.data() + skip, inBytes, text_.get(), chars);
      textSize_ = chars;
    }
  }
  // Sections are looked for only from begin on, so the UTF-16 mark is never part of the preamble.
  SplitSections(begin);
  return true;
}

void CMapFile::Reserve(size_t chars) {
  // Not cleared first: the read fills it.
  if (chars > textCapacity_) {
    // Old contents are discarded. Only growth reallocates, so a smaller file reuses the larger
    // buffer.
    text_.reset(new wchar_t[chars]);
    textCapacity_ = chars;
  }
}

void CMapFile::SplitSections(size_t begin) {
  // Only the section headers are found here, by their brackets rather than
  // line by line; a section's keys are split when it is first asked.
  const wchar_t* data = text_.get();
  const size_t size = textSize_;
  preambleBegin_ = preambleEnd_ = begin;
  bool inSection = false;
  size_t at = begin;
  // Both target characters are '[', so this finds the next bracket with the same search the line
  // splitting uses.
  while ((at = FindEither(data, at, size, L'[', L'[')) < size) {
    // A header's bracket is the first thing on its line but blanks.
    size_t lineStart = at;
    while (lineStart > begin && (data[lineStart - 1] == L' ' || data[lineStart - 1] == L'\t')) --lineStart;
    // A bracket preceded on its line by anything but spaces and tabs lies inside a value and is
    // skipped: in "k=[x]" the search resumes just after it.
    if (lineStart > begin && data[lineStart - 1] != L'\r' && data[lineStart - 1] != L'\n') {
      ++at;
      continue;
    }
    size_t next;
    const size_t end = LineEnd(data, at, size, &next);
    // The previous section, or the preamble, ends where this header's line starts, including any
    // blanks before the bracket.
    if (inSection) sections_.back().rawEnd = lineStart;
    else preambleEnd_ = lineStart;
    // The name runs to the ']' or, without one, to the line end, so "[Name" still names a section;
    // text after ']' is ignored.
    size_t close = at + 1;
    while (close < end && data[close] != L']') ++close;
    size_t nameBegin = at + 1, nameEnd = close;
    while (nameBegin < nameEnd && IsBlank(data[nameBegin])) ++nameBegin;
    while (nameEnd > nameBegin && IsBlank(data[nameEnd - 1])) --nameEnd;
    sections_.push_back(CSection());
    sections_.back().name.assign(data + nameBegin, nameEnd - nameBegin);
    // Keys start on the line after the header. For "x=1\r\n[A]\r\nk=v" the preamble is [0,5) and
    // section A's text runs from 10 to the end.
    sections_.back().rawBegin = next;
    inSection = true;
    at = next;
  }
  // The last section runs to the end of the text; in a map without headers, the whole text is
  // preamble.
  if (inSection) sections_.back().rawEnd = size;
  else preambleEnd_ = size;
}

void CMapSectionText::Add(const wchar_t* key, const wchar_t* value) {
  AppendLine(text_, key, wcslen(key), value, wcslen(value));
}

void CMapSectionText::Add(const wchar_t* name, int number, const wchar_t* value) {
  wchar_t digits[16];
  // Sixteen characters hold any int in base 10, with its sign and terminator.
  _itow(number, digits, 10);
  text_ += name;
  text_ += digits;
  text_ += L'=';
  text_ += value;
  text_ += L"\r\n";
}

const wchar_t* CMapFile::RawData(const CSection& section) const {
  // The text is own after ReplaceSection or for a new section; otherwise it is a span of the
  // shared file text.
  return section.ownRaw ? section.own.data() : text_.get() + section.rawBegin;
}

size_t CMapFile::RawSize(const CSection& section) const {
  return section.ownRaw ? section.own.size() : section.rawEnd - section.rawBegin;
}

const wchar_t* CMapFile::At(const CSection& section, uint32_t position) const {
  // Positions with kPool set index pool, so one section's lines can mix text from the file with
  // values set later.
  return (position & kPool) ? section.pool.data() + (position & ~kPool) : RawData(section) + position;
}

const CMapFile::CSection& CMapFile::Ready(const CSection& section) const {
  // lines, pool and the table are mutable: splitting is a cache that const readers fill in.
  if (section.split) return section;
  // Spans of the text, so that a line costs no strings: sections of tens of
  // thousands of keys are read at start-up.
  section.lines.clear();
  section.pool.clear();
  const wchar_t* data = RawData(section);
  const size_t size = RawSize(section);
  size_t start = 0;
  while (start < size) {
    size_t next;
    const size_t end = LineEnd(data, start, size, &next);
    size_t first = start, last = end;
    while (first < last && IsBlank(data[first])) ++first;
    while (last > first && IsBlank(data[last - 1])) --last;
    const size_t lineStart = start;
    start = next;
    // Blank lines are dropped, so a split section is written back without them.
    if (first == last) continue;
    size_t equals = first;
    while (equals < last && data[equals] != L'=') ++equals;
    size_t keyEnd = equals;
    while (keyEnd > first && IsBlank(data[keyEnd - 1])) --keyEnd;
    // A line without '=', starting with ';', or with nothing before '=' is kept whole, from the
    // line's start to its break, in the value with keyLength 0.
    if (equals == last || data[first] == L';' || keyEnd == first) {
      section.lines.push_back({0, 0, static_cast<uint32_t>(lineStart), static_cast<uint32_t>(end - lineStart)});
      continue;
    }
    size_t valueStart = equals + 1;
    while (valueStart < last && IsBlank(data[valueStart])) ++valueStart;
    // Key and value are both trimmed; a value may be empty, as in "k=".
    section.lines.push_back({static_cast<uint32_t>(first), static_cast<uint32_t>(keyEnd - first),
                             static_cast<uint32_t>(valueStart), static_cast<uint32_t>(last - valueStart)});
  }
  section.split = true;
  // The table has at least 16 slots and at least twice as many as lines, in a power of two so the
  // mask works: 20 lines give 64.
  size_t slots = 16;
  while (slots < section.lines.size() * 2) slots *= 2;
  section.slots.assign(slots, 0);
  section.keys = 0;
  for (uint32_t i = 0; i < section.lines.size(); ++i)
    if (section.lines[i].keyLength) Index(section, i);
  return section;
}

void CMapFile::Index(const CSection& section, uint32_t line) const {
  // The table stays at most half full. When one more key would pass that, it doubles and the
  // indexed lines go in again; keys restarts at 0 because the reinsertion counts them anew.
  if ((section.keys + 1) * 2 > section.slots.size()) {
    std::vector<uint32_t> old(section.slots.size() * 2, 0);
    old.swap(section.slots);
    section.keys = 0;
    for (uint32_t slot : old)
      if (slot) Index(section, slot - 1);
  }
  const CLine& entry = section.lines[line];
  const wchar_t* key = At(section, entry.keyAt);
  const size_t mask = section.slots.size() - 1;
  // Linear probing from the folded hash; the half-full rule guarantees that an empty slot ends the
  // walk.
  for (size_t i = FoldHash(key, entry.keyLength) & mask;; i = (i + 1) & mask) {
    uint32_t& slot = section.slots[i];
    if (!slot) {
      // The slot holds the line number + 1, so 0 marks an empty slot.
      slot = line + 1;
      ++section.keys;
      return;
    }
    const CLine& other = section.lines[slot - 1];
    // The first of two equal keys counts.
    if (other.keyLength == entry.keyLength && SameFolded(At(section, other.keyAt), key, entry.keyLength)) return;
  }
}

const CMapFile::CLine* CMapFile::FindLine(const CSection& section, const wchar_t* key, size_t keyLength) const {
  const CSection& ready = Ready(section);
  const size_t mask = ready.slots.size() - 1;
  for (size_t i = FoldHash(key, keyLength) & mask;; i = (i + 1) & mask) {
    const uint32_t slot = ready.slots[i];
    // An empty slot means the key is absent. Later duplicates never enter the table, so they are
    // never found.
    if (!slot) return nullptr;
    const CLine& line = ready.lines[slot - 1];
    if (line.keyLength == keyLength && SameFolded(At(ready, line.keyAt), key, keyLength)) return &line;
  }
}

void CMapFile::AppendSplit(std::wstring& out, const CSection& section) const {
  // Keyless lines come out as their raw text, and keyed lines as key=value in their trimmed forms,
  // so blanks around '=' are not kept.
  for (const CLine& line : section.lines)
    AppendLine(out, At(section, line.keyAt), line.keyLength, At(section, line.valueAt), line.valueLength);
}

bool CMapFile::Save(const wchar_t* path) const {
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps others from opening it while
  // it is written.
  CKernelHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return false;
  CFileWriter out(file.Get(), scratch_);
  // Written as one wchar_t, the mark lands as FF FE on little-endian Windows, which Load
  // recognises.
  const wchar_t mark = static_cast<wchar_t>(0xFEFF);
  out.Put(&mark, 1);
  // The preamble is still read from text_ as loaded; no edit touches it.
  out.PutLines(text_.get() + preambleBegin_, preambleEnd_ - preambleBegin_);
  std::wstring lines;
  for (const CSection& section : sections_) {
    // Headers are written from the trimmed names, so blanks inside the brackets on disk are
    // dropped.
    out.Put(L"[" + section.name + L"]\r\n");
    if (section.split) {
      lines.clear();
      AppendSplit(lines, section);
      out.Put(lines);
    } else {
      out.PutLines(RawData(section), RawSize(section));
    }
  }
  if (!out.Finish()) {
    // Sets the writer's first error again, since later calls may have changed the thread's last
    // error.
    SetLastError(out.Error());
    return false;
  }
  // Success also needs the flush to the disk.
  return FlushFileBuffers(file.Get()) != FALSE;
}

const CMapFile::CSection* CMapFile::FindSection(const wchar_t* section) const {
  // The cached index is checked first, so repeated reads of one section skip the scan.
  if (lastSection_ < sections_.size() && SameName(sections_[lastSection_].name, section))
    return &sections_[lastSection_];
  // When the file repeats a section name, the first section of that name counts.
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (SameName(sections_[i].name, section)) {
      lastSection_ = i;
      return &sections_[i];
    }
  }
  return nullptr;
}

CMapFile::CSection& CMapFile::FindOrAdd(const wchar_t* section) {
  // FindSection is const, but the section it returns belongs to this non-const object, so the cast
  // only removes the const added there.
  if (const CSection* found = FindSection(section)) return const_cast<CSection&>(*found);
  sections_.push_back(CSection());
  sections_.back().name = section;
  // ownRaw with an empty own: the new section's text is empty until Set or ReplaceSection fills
  // it.
  sections_.back().ownRaw = true;
  changed_ = true;
  return sections_.back();
}

bool CMapFile::Find(const wchar_t* section, const wchar_t* key, const wchar_t** value, size_t* length) const {
  const CSection* found = FindSection(section);
  const CLine* line = found ? FindLine(*found, key, wcslen(key)) : nullptr;
  if (!line) return false;
  const wchar_t* text = At(*found, line->valueAt);
  size_t size = line->valueLength;
  // One pair of matching quotes of either kind is stripped: "\"a b\"" gives a b of length 3. A
  // single quote character alone is kept.
  if (size >= 2 && (text[0] == L'"' || text[0] == L'\'') && text[size - 1] == text[0]) {
    ++text;
    size -= 2;
  }
  *value = text;
  *length = size;
  return true;
}

bool CMapFile::HasKey(const wchar_t* section, const wchar_t* key) const {
  const CSection* found = FindSection(section);
  return found && FindLine(*found, key, wcslen(key)) != nullptr;
}

std::wstring CMapFile::Get(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) const {
  const wchar_t* value;
  size_t length;
  if (Find(section, key, &value, &length)) return std::wstring(value, length);
  // A null defaultText gives an empty string.
  return defaultText ? defaultText : L"";
}

void CMapFile::Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  const CSection& target = Ready(FindOrAdd(section));
  const size_t keyLength = wcslen(key), valueLength = wcslen(value);
  const CLine* found = FindLine(target, key, keyLength);
  // The stored value is compared before any quotes are stripped, so setting the same text again
  // leaves changed_ false.
  if (found && found->valueLength == valueLength && wmemcmp(At(target, found->valueAt), value, valueLength) == 0)
    return;
  // New values are appended to pool. The old text stays in the pool or the file text, unused,
  // until the section is replaced or the map is loaded again.
  const uint32_t valueAt = static_cast<uint32_t>(target.pool.size()) | kPool;
  target.pool.append(value, valueLength);
  if (found) {
    // The line's index is recovered from the const pointer, so the line is edited in place and
    // keeps its position in the section.
    CLine& line = target.lines[found - target.lines.data()];
    line.valueAt = valueAt;
    line.valueLength = static_cast<uint32_t>(valueLength);
  } else {
    // A new key's text also goes to pool; its line goes last in the section and enters the table.
    const uint32_t keyAt = static_cast<uint32_t>(target.pool.size()) | kPool;
    target.pool.append(key, keyLength);
    target.lines.push_back({keyAt, static_cast<uint32_t>(keyLength), valueAt, static_cast<uint32_t>(valueLength)});
    Index(target, static_cast<uint32_t>(target.lines.size() - 1));
  }
  changed_ = true;
}

void CMapFile::ReplaceSection(const wchar_t* section, const CMapSectionText& lines) {
  CSection& target = FindOrAdd(section);
  // Kept as text, the way it is written: a section of thousands of keys that
  // nobody reads again in this run is never split.
  bool same;
  // A split section is compared in its written form (trimmed, without blank lines), so an edit
  // that gives that same text counts as no change.
  if (target.split) {
    scratch_.clear();
    AppendSplit(scratch_, target);
    same = scratch_ == lines.text_;
  } else {
    same = RawSize(target) == lines.text_.size() &&
           wmemcmp(RawData(target), lines.text_.data(), lines.text_.size()) == 0;
  }
  if (same) return;
  changed_ = true;
  // A copy into a kept buffer: the writer makes the edit again when the map
  // changed or refused the move, and a section of megabytes in fresh memory
  // costs more than the copy.
  if (target.own.capacity() < lines.text_.size()) {
    // The largest spare becomes own, and the old, smaller own goes back to the pool, where it may
    // displace a smaller spare or be freed.
    std::wstring spare = Spares().Take();
    spare.swap(target.own);
    Spares().Give(spare);
  }
  // assign keeps own's capacity when it is large enough.
  target.own.assign(lines.text_);
  target.ownRaw = true;
  // The split state is dropped, so the next read splits own afresh; positions in the old lines
  // would no longer match it.
  target.split = false;
  target.lines.clear();
  target.pool.clear();
  target.slots.clear();
  target.keys = 0;
}

void CMapFile::ReplaceSection(const wchar_t* section, const CMapEntries& entries) {
  CMapSectionText lines;
  // Each pair becomes one key=value line, in order. Duplicate keys are all written, and on reading
  // the first one counts.
  for (const auto& entry : entries) lines.Add(entry.first.c_str(), entry.second.c_str());
  ReplaceSection(section, lines);
}
