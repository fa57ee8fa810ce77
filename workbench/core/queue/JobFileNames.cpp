#include "JobFileNames.h"

#include <windows.h>

#include <cwchar>
#include <set>
#include <string>

#include "DataFolders.h"
#include "PathTests.h"

namespace {

const int kLastJobFileNumber = 9999;

// Stem of a file name: the text before its last dot (all of it without one).
std::wstring StemOf(const std::wstring& fileName) {
  size_t dot = fileName.rfind(L'.');
  return dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
}

std::wstring FileNameOf(const wchar_t* path) {
  std::wstring text(path ? path : L"");
  size_t slash = text.find_last_of(L"\\/");
  return slash == std::wstring::npos ? text : text.substr(slash + 1);
}

}  // namespace

bool GetJobFileFolder(CString& folder) {
  CString work;
  if (!GetWorkTempFolder(work)) return false;
  folder = work + L"JobXML\\";
  if (!IsDirectory(folder)) CreateDirectoryW(folder, nullptr);
  return true;
}

void MakeJobFilePath(const wchar_t* name, wchar_t* out) {
  out[0] = L'\0';
  CString folder;
  if (!GetJobFileFolder(folder)) return;
  const std::wstring base = std::wstring(folder.GetString()) + FileNameOf(name);
  std::wstring candidate = base + L".xml";
  for (int n = 1; FileExists(candidate.c_str()); ++n) {
    if (n > kLastJobFileNumber) return;
    candidate = base + L"-" + std::to_wstring(n) + L".xml";
  }
  if (candidate.size() >= kPathChars) return;
  wcscpy(out, candidate.c_str());
}

int JobFileExists(const wchar_t* source) {
  CString folder;
  if (!source || !GetJobFileFolder(folder)) return 0;
  const std::wstring stem = StemOf(FileNameOf(source));
  // Only names that begin with the stem can match, so the search asks for
  // those alone instead of listing a folder that may hold thousands of jobs.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((std::wstring(folder.GetString()) + stem + L"*.xml").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int exists = 0;
  do {
    // "report.doc-1.xml" -> "report.doc-1" -> stem "report"
    if (StemOf(StemOf(found.cFileName)) == stem) exists = 1;
  } while (!exists && FindNextFileW(search, &found));
  FindClose(search);
  return exists;
}

int ProbeJobFiles(const wchar_t* source, wchar_t* out) {
  out[0] = L'\0';
  CString folder;
  if (!source || !GetJobFileFolder(folder)) return 0;
  const std::wstring fileName = FileNameOf(source);
  const std::wstring stem = StemOf(fileName);
  // Every candidate name begins with the file name, which begins with the
  // stem: one listing of "<stem>*.xml" answers both questions.
  int exists = 0;
  std::set<std::wstring> taken;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((std::wstring(folder.GetString()) + stem + L"*.xml").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (StemOf(StemOf(found.cFileName)) == stem) exists = 1;
      CString upper(found.cFileName);
      taken.insert(upper.MakeUpper().GetString());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  const std::wstring base = std::wstring(folder.GetString()) + fileName;
  auto isTaken = [&](const std::wstring& name) {
    CString upper(name.c_str());
    return taken.count(upper.MakeUpper().GetString()) != 0;
  };
  std::wstring name = fileName + L".xml";
  for (int n = 1; isTaken(name); ++n) {
    if (n > kLastJobFileNumber) return exists;
    name = fileName + L"-" + std::to_wstring(n) + L".xml";
  }
  const std::wstring candidate = std::wstring(folder.GetString()) + name;
  if (candidate.size() < kPathChars) wcscpy(out, candidate.c_str());
  return exists;
}

CString AnsiSafeFileName(const wchar_t* name) {
  std::wstring text(name ? name : L"");
  std::wstring safe;
  for (size_t i = 0; i < text.size(); ++i) {
    int units = (IS_HIGH_SURROGATE(text[i]) && i + 1 < text.size() && IS_LOW_SURROGATE(text[i + 1])) ? 2 : 1;
    BOOL usedDefault = FALSE;
    char buffer[8];
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &text[i], units, buffer, sizeof buffer, nullptr,
                                &usedDefault);
    if (n <= 0 || usedDefault) {
      safe += L'_';
    } else {
      safe.append(text, i, units);
    }
    i += units - 1;
  }
  return CString(safe);
}

bool IsInWorkFolder(const wchar_t* path) {
  CString work;
  if (!path || !GetWorkTempFolder(work)) return false;
  const int length = work.GetLength();
  return static_cast<int>(wcslen(path)) > length &&
         CompareStringOrdinal(path, length, work.GetString(), length, TRUE) == CSTR_EQUAL;
}
