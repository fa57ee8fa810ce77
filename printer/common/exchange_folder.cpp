/*
 * Derives the shared exchange folder from the spooler's printer-driver directory and makes sure it
 * exists. GetExchangeFolder asks the spooler for that directory and hands it to
 * ExchangeFolderFromDriverDirectory, which works on text only. The result then goes to
 * CreateExchangeFolder, which creates one or two levels and judges success only by whether the
 * path is a directory afterwards.
 */
#include "exchange_folder.h"

#include <windows.h>
#include <winspool.h>

namespace printer {
namespace {

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // first or a missing path would pass.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// "a\b\c\" -> "a\b\"; empty when there is no parent.
std::wstring ParentFolder(const std::wstring& folder) {
  std::wstring::size_type end = folder.size();
  if (end > 0 && folder[end - 1] == L'\\') --end;
  // Searching from end - 1 skips the trailing backslash, so "a\b\c\" cuts at the backslash after
  // "b".
  std::wstring::size_type cut = folder.rfind(L'\\', end == 0 ? 0 : end - 1);
  if (end == 0 || cut == std::wstring::npos) return std::wstring();
  return folder.substr(0, cut + 1);
}

}  // namespace

bool ExchangeFolderFromDriverDirectory(const std::wstring& driverDirectory, std::wstring* folder) {
  folder->clear();
  std::wstring base = driverDirectory;
  for (int i = 0; i < 2; ++i) {
    std::wstring::size_type cut = base.rfind(L'\\');
    if (cut == std::wstring::npos) return false;
    // Each pass drops the last component: "a\b\c" becomes "a\b", then "a".
    base.resize(cut);
  }
  *folder = base + L"\\PRINTERS\\" + L"Tavik\\";
  return true;
}

bool CreateExchangeFolder(const std::wstring& folder, ExchangeFolderCreation creation) {
  if (creation == ExchangeFolderCreation::kBothFolders) {
    std::wstring parent = ParentFolder(folder);
    // CreateDirectoryW makes one level only, so the parent comes first; its result is ignored
    // because the final check decides.
    if (!parent.empty()) CreateDirectoryW(parent.c_str(), nullptr);
  }
  // An existing folder is fine; only the end state counts.
  CreateDirectoryW(folder.c_str(), nullptr);
  return IsFolder(folder);
}

bool GetExchangeFolder(ExchangeFolderCreation creation, std::wstring* folder) {
  try {
    folder->clear();
    wchar_t driverDirectory[260] = {};
    DWORD needed = 0;
    // Level 1 returns a plain UTF-16 path; the size argument is in bytes (520 here).
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(driverDirectory),
                                    sizeof driverDirectory, &needed) ||
        driverDirectory[0] == L'\0') {
      return false;
    }
    if (!ExchangeFolderFromDriverDirectory(driverDirectory, folder)) return false;
    return CreateExchangeFolder(*folder, creation);
  } catch (...) {
    return false;
  }
}

}  // namespace printer
