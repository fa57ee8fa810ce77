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
  if (!key.empty()) CharUpperBuffW(&key[0], static_cast<DWORD>(key.size()));
  return key;
}

void CMapFile::CSection::Reindex() {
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
  CSection* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(L"\r\n", start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    start = end + 1;
    if (end < text.size() && text[end] == L'\r' && start < text.size() && text[start] == L'\n') ++start;

    const std::wstring trimmed = Trim(line);
    if (trimmed.empty()) continue;
    if (trimmed[0] == L'[') {
      size_t close = trimmed.find(L']');
      sections_.push_back(CSection());
      current = &sections_.back();
      current->name = Trim(trimmed.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
      continue;
    }
    size_t equals = trimmed.find(L'=');
    CLine entry;
    if (equals == std::wstring::npos || trimmed[0] == L';') {
      entry.value = line;
    } else {
      entry.key = Trim(trimmed.substr(0, equals));
      entry.value = Trim(trimmed.substr(equals + 1));
      if (entry.key.empty()) entry.value = line;
    }
    if (!current) {
      preamble_.push_back(line);
      continue;
    }
    if (!entry.key.empty()) current->index.emplace(MapKey(entry.key), current->lines.size());
    current->lines.push_back(entry);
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
  return found && found->index.count(MapKey(key)) != 0;
}

std::wstring CMapFile::Get(const wchar_t* section, const wchar_t* key, const wchar_t* defaultText) const {
  const CSection* found = Find(section);
  if (found) {
    auto line = found->index.find(MapKey(key));
    if (line != found->index.end()) return Unquoted(found->lines[line->second].value);
  }
  return defaultText ? defaultText : L"";
}

void CMapFile::Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  CSection& target = FindOrAdd(section);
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
  target.Reindex();
}
