// CMapFile: a whole settings file in memory, read and written in one call
// each. The private-profile functions reparse and rewrite the whole file for
// every key, so a section of thousands of keys took minutes; this class
// serves the sections that grow with the user's data.
//
// Reading follows the profile functions: section and key names ignore case,
// blanks around names and values are dropped, a value in matching quotes
// loses them, the first of two equal keys counts. A file starting with the
// UTF-16 byte-order mark is UTF-16, one with the UTF-8 mark UTF-8, any other
// is in the system code page. Save always writes UTF-16 with the mark, so
// folder names outside the system code page survive; lines it does not
// understand (comments) are kept as they were.
//
// A section is split into keys only when it is first asked or edited; the
// others are written back as the text they were read as. An object that is
// loaded again reuses its buffers, so a settings file of megabytes read and
// written many times in a run costs the file's bytes, not its lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::wstring, std::wstring>> CMapEntries;

// A file's size and last write time: what tells whether another writer
// changed it since it was read.
struct CMapFileStamp {
  bool exists = false;
  unsigned long long size = 0, written = 0;
  bool operator==(const CMapFileStamp& other) const {
    return exists == other.exists && size == other.size && written == other.written;
  }
  bool operator!=(const CMapFileStamp& other) const { return !(*this == other); }
};
// The stamp of the file at path as it is now; false when it cannot be looked
// at (a missing file is a stamp: exists false).
bool ReadMapFileStamp(const wchar_t* path, CMapFileStamp* stamp);

// The lines of a whole section, built one by one for ReplaceSection: the
// keys and values go straight into the text that is written.
class CMapSectionText {
 public:
  CMapSectionText();
  ~CMapSectionText();
  CMapSectionText(const CMapSectionText&) = delete;
  CMapSectionText& operator=(const CMapSectionText&) = delete;
  void Add(const wchar_t* key, const wchar_t* value);
  // The key is name followed by number ("Directory12").
  void Add(const wchar_t* name, int number, const wchar_t* value);

 private:
  friend class CMapFile;
  std::wstring text_;
};

class CMapFile {
 public:
  CMapFile() = default;
  ~CMapFile();
  CMapFile(const CMapFile&) = delete;
  CMapFile& operator=(const CMapFile&) = delete;
  // A missing file reads as empty: true. False when it exists but cannot be
  // read (the object is then empty).
  bool Load(const wchar_t* path);
  // The file as Load found it; Settled is false when it changed while it
  // was read (another writer was rewriting it: what was read may be cut).
  const CMapFileStamp& LoadedStamp() const { return stamp_; }
  bool Settled() const { return settled_; }
  // Writes the whole file (UTF-16 with byte-order mark, CRLF line ends for
  // what was edited), flushed to the disk; false when it cannot be written
  // completely (GetLastError tells why: ERROR_DISK_FULL for want of room).
  bool Save(const wchar_t* path) const;
  // True once an edit since Load changed a value, a key or a section.
  bool IsChanged() const { return changed_; }

  bool HasKey(const wchar_t* section, const wchar_t* key) const;
  // The value, or defaultText for a missing section or key.
  std::wstring Get(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) const;
  // As Get, without a copy: the value lies at *value for *length characters
  // (not terminated) until the next edit or Load; false for a missing key.
  bool Find(const wchar_t* section, const wchar_t* key, const wchar_t** value, size_t* length) const;
  // Sets one key: an existing key keeps its place, a new one goes to the end
  // of its section, a new section to the end of the file.
  void Set(const wchar_t* section, const wchar_t* key, const wchar_t* value);
  // Replaces every key of the section by the lines (the section is created
  // at the end when missing). The lines are copied, so an edit that is made
  // again on a map read again gives the same map.
  void ReplaceSection(const wchar_t* section, const CMapSectionText& lines);
  void ReplaceSection(const wchar_t* section, const CMapEntries& entries);

 private:
  // A key and its value, or (keyLength 0) a line without a key kept whole in
  // the value. Positions count in the section's text, or in its pool when
  // they carry kPool.
  struct CLine {
    uint32_t keyAt, keyLength, valueAt, valueLength;
  };
  static const uint32_t kPool = 0x80000000u;
  struct CSection {
    std::wstring name;
    // The section's text: text_[rawBegin, rawEnd) as read or, after
    // ReplaceSection, own.
    size_t rawBegin = 0, rawEnd = 0;
    bool ownRaw = false;
    std::wstring own;
    // Split into lines when first asked or edited; values set since then
    // lie in pool.
    mutable bool split = false;
    mutable std::vector<CLine> lines;
    mutable std::wstring pool;
    // Open-addressing table of line numbers + 1 by key (case folded), first
    // of equal keys only.
    mutable std::vector<uint32_t> slots;
    mutable size_t keys = 0;
  };
  const CSection* FindSection(const wchar_t* section) const;
  CSection& FindOrAdd(const wchar_t* section);
  // The section split into lines, with its key table.
  const CSection& Ready(const CSection& section) const;
  void Index(const CSection& section, uint32_t line) const;
  const CLine* FindLine(const CSection& section, const wchar_t* key, size_t keyLength) const;
  const wchar_t* At(const CSection& section, uint32_t position) const;
  const wchar_t* RawData(const CSection& section) const;
  size_t RawSize(const CSection& section) const;
  void AppendSplit(std::wstring& out, const CSection& section) const;
  void SplitSections(size_t begin);

  void Reserve(size_t chars);

  // The file's text; the buffer is kept when the map is read again.
  std::unique_ptr<wchar_t[]> text_;
  size_t textSize_ = 0, textCapacity_ = 0;
  size_t preambleBegin_ = 0, preambleEnd_ = 0;  // lines before the first section
  std::vector<CSection> sections_;
  bool changed_ = false;
  CMapFileStamp stamp_;
  bool settled_ = true;
  mutable size_t lastSection_ = 0;  // the section asked last: asked again mostly
  mutable std::wstring scratch_;
};

// The key in upper case, as keys are compared.
std::wstring MapKey(const std::wstring& name);
