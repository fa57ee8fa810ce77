#include "MapFile.h"

#include <windows.h>

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trim(const std::wstring& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool SameName(const std::wstring& a, const wchar_t* b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b, -1, TRUE) == CSTR_EQUAL;
}

std::wstring Unquoted(const std::wstring& value) {
  if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

std::wstring Decode(const std::string& bytes) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    std::wstring text((size - 2) / 2, L'\0');
    if (!text.empty()) memcpy(&text[0], data + 2, text.size() * sizeof(wchar_t));
    return text;
  }
  UINT codePage = CP_ACP;
  size_t skip = 0;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    codePage = CP_UTF8;
    skip = 3;
  }
  const int inBytes = static_cast<int>(size - skip);
  if (inBytes <= 0) return std::wstring();
  const char* in = bytes.data() + skip;
  int chars = MultiByteToWideChar(codePage, 0, in, inBytes, nullptr, 0);
  std::wstring text(chars > 0 ? chars : 0, L'\0');
  if (chars > 0) MultiByteToWideChar(codePage, 0, in, inBytes, &text[0], chars);
  return text;
}

}  // namespace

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

void CMapFile::CSection::Reindex() const {
  indexed = true;
  index.clear();
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].key.empty()) index.emplace(MapKey(lines[i].key), i);
}

bool CMapFile::Load(const wchar_t* path) {
  preamble_.clear();
  sections_.clear();
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  LARGE_INTEGER size = {};
  bool ok = GetFileSizeEx(file, &size) != 0 && size.QuadPart < 0x40000000;
  std::string bytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    ok = bytes.empty() || (ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                           read == bytes.size());
  }
  CloseHandle(file);
  if (ok) Parse(Decode(bytes));
  return ok;
}

void CMapFile::Parse(const std::wstring& text) {
  // Spans of the text, so that a line costs its key and value strings only:
  // maps of tens of thousands of keys are read at start-up.
  CSection* current = nullptr;
  const wchar_t* data = text.c_str();
  const size_t size = text.size();
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && data[end] != L'\r' && data[end] != L'\n') ++end;
    size_t next = end + 1;
    if (end < size && data[end] == L'\r' && next < size && data[next] == L'\n') ++next;
    size_t first = start, last = end;
    while (first < last && IsBlank(data[first])) ++first;
    while (last > first && IsBlank(data[last - 1])) --last;
    const size_t lineStart = start;
    start = next;
    if (first == last) continue;
    if (data[first] == L'[') {
      size_t close = first + 1;
      while (close < last && data[close] != L']') ++close;
      sections_.push_back(CSection());
      current = &sections_.back();
      current->name = Trim(std::wstring(data + first + 1, close - first - 1));
      continue;
    }
    size_t equals = first;
    while (equals < last && data[equals] != L'=') ++equals;
    CLine entry;
    size_t keyEnd = equals;
    while (keyEnd > first && IsBlank(data[keyEnd - 1])) --keyEnd;
    if (equals == last || data[first] == L';' || keyEnd == first) {
      entry.value.assign(data + lineStart, end - lineStart);
    } else {
      size_t valueStart = equals + 1;
      while (valueStart < last && IsBlank(data[valueStart])) ++valueStart;
      entry.key.assign(data + first, keyEnd - first);
      entry.value.assign(data + valueStart, last - valueStart);
    }
    if (!current) {
      preamble_.push_back(std::wstring(data + lineStart, end - lineStart));
      continue;
    }
    current->lines.push_back(std::move(entry));
  }
}

bool CMapFile::Save(const wchar_t* path) const {
  std::wstring text(1, static_cast<wchar_t>(0xFEFF));
  for (const std::wstring& line : preamble_) text += line + L"\r\n";
  for (const CSection& section : sections_) {
    text += L"[" + section.name + L"]\r\n";
    for (const CLine& line : section.lines) {
      if (line.key.empty()) {
        text += line.value;
      } else {
        text += line.key;
        text += L'=';
        text += line.value;
      }
      text += L"\r\n";
    }
  }
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  DWORD written = 0;
  bool ok = WriteFile(file, text.data(), bytes, &written, nullptr) && written == bytes;
  ok = FlushFileBuffers(file) && ok;
  CloseHandle(file);
  return ok;
}

const CMapFile::CSection* CMapFile::Find(const wchar_t* section) const {
  for (const CSection& candidate : sections_)
    if (SameName(candidate.name, section)) return &candidate;
  return nullptr;
}

CMapFile::CSection& CMapFile::FindOrAdd(const wchar_t* section) {
  for (CSection& candidate : sections_)
    if (SameName(candidate.name, section)) return candidate;
  sections_.push_back(CSection());
  sections_.back().name = section;
  return sections_.back();
}

bool CMapFile::HasKey(const wchar_t* section, const wchar_t* key) const {
  const CSection* found = Find(section);
  if (!found) return false;
  if (!found->indexed) found->Reindex();
  return found->index.count(MapKey(key)) != 0;
}

std::wstring CMapFile::Get(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) const {
  const CSection* found = Find(section);
  if (found) {
    if (!found->indexed) found->Reindex();
    auto line = found->index.find(MapKey(key));
    if (line != found->index.end()) return Unquoted(found->lines[line->second].value);
  }
  return defaultText ? defaultText : L"";
}

void CMapFile::Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  CSection& target = FindOrAdd(section);
  if (!target.indexed) target.Reindex();
  auto line = target.index.find(MapKey(key));
  if (line != target.index.end()) {
    target.lines[line->second].value = value;
    return;
  }
  target.index.emplace(MapKey(key), target.lines.size());
  target.lines.push_back(CLine{key, value});
}

void CMapFile::ReplaceSection(const wchar_t* section, const CMapEntries& entries) {
  CSection& target = FindOrAdd(section);
  target.lines.clear();
  for (const auto& entry : entries) target.lines.push_back(CLine{entry.first, entry.second});
  target.indexed = false;
}
