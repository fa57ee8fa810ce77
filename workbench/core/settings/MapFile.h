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
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::wstring, std::wstring>> CMapEntries;

class CMapFile {
 public:
  // A missing file reads as empty: true. False when it exists but cannot be
  // read.
  bool Load(const wchar_t* path);
  // Writes the whole file (UTF-16 with byte-order mark, CRLF lines); false
  // when it cannot be written completely.
  bool Save(const wchar_t* path) const;

  bool HasKey(const wchar_t* section, const wchar_t* key) const;
  // The value, or defaultText for a missing section or key.
  std::wstring Get(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) const;
  // Sets one key: an existing key keeps its place, a new one goes to the end
  // of its section, a new section to the end of the file.
  void Set(const wchar_t* section, const wchar_t* key, const wchar_t* value);
  // Replaces every key of the section by entries (the section is created at
  // the end when missing).
  void ReplaceSection(const wchar_t* section, const CMapEntries& entries);

 private:
  struct CLine {
    std::wstring key;    // empty: a line kept as it was
    std::wstring value;  // or the whole line
  };
  struct CSection {
    std::wstring name;
    std::vector<CLine> lines;
    // Upper-cased key -> first line; built when the section is first asked.
    mutable std::unordered_map<std::wstring, size_t> index;
    mutable bool indexed = false;
    void Reindex() const;
  };
  const CSection* Find(const wchar_t* section) const;
  CSection& FindOrAdd(const wchar_t* section);
  void Parse(const std::wstring& text);

  std::vector<std::wstring> preamble_;  // lines before the first section
  std::vector<CSection> sections_;
};

// The key in upper case, as the index keeps it.
std::wstring MapKey(const std::wstring& name);
