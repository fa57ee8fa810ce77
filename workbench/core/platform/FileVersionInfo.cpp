/*
 * Loads a file's whole version resource into block_ in Open and caches what is later asked for.
 * That covers the fixed file and product versions, the first translation's language and code page,
 * and three strings that ReadText reads with that translation. Release clears all of it; it runs
 * at the start of Open and on each failure after the block is read, so a failed Open keeps no
 * older values. The getters only copy or split the cached fields.
 */
#include "FileVersionInfo.h"

#include <cwchar>

namespace {

void CopyOut(const wchar_t* text, wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return;
  buffer[0] = L'\0';
  if (size < 2) return;
  // lstrcpynW counts the terminator, so size - 1 copies size - 2 characters: a 10-character buffer
  // receives at most 8.
  lstrcpynW(buffer, text, size - 1);
}

void Split(DWORD ms, DWORD ls, WORD parts[4]) {
  // Example: ms 0x00050002 and ls 0x00030004 give the parts 5, 2, 3, 4.
  parts[0] = HIWORD(ms);
  parts[1] = LOWORD(ms);
  parts[2] = HIWORD(ls);
  parts[3] = LOWORD(ls);
}

}  // namespace

void CFileVersionInfo::Release() {
  block_.clear();
  block_.shrink_to_fit();
  path_[0] = company_[0] = product_[0] = description_[0] = L'\0';
  fileMS_ = fileLS_ = productMS_ = productLS_ = 0;
  language_ = codePage_ = 0;
}

void CFileVersionInfo::ReadText(const wchar_t* name, wchar_t* text) const {
  wchar_t query[80];
  // Example: language_ 0x0409 and codePage_ 0x04B0 give \StringFileInfo\040904b0\CompanyName; with
  // no Translation entry both stay 0 and the query uses 00000000.
  swprintf(query, 80, L"\\StringFileInfo\\%04x%04x\\%ls", language_, codePage_, name);
  void* value = nullptr;
  UINT length = 0;
  // On failure the text keeps the empty value Release gave it.
  if (VerQueryValueW(block_.data(), query, &value, &length) && value && length)
    lstrcpynW(text, static_cast<const wchar_t*>(value), kTextChars);
}

bool CFileVersionInfo::Open(const wchar_t* path) {
  Release();
  if (!path) return false;
  lstrcpynW(path_, path, kTextChars);
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) return false;
  block_.resize(size);
  if (!GetFileVersionInfoW(path, 0, size, block_.data())) {
    Release();
    return false;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The fixed block must be complete before its fields are read.
  if (!VerQueryValueW(block_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO)) {
    Release();
    return false;
  }
  fileMS_ = fixed->dwFileVersionMS;
  fileLS_ = fixed->dwFileVersionLS;
  productMS_ = fixed->dwProductVersionMS;
  productLS_ = fixed->dwProductVersionLS;

  WORD* translation = nullptr;
  if (VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                     &length) &&
      translation && length >= 2 * sizeof(WORD)) {
    language_ = translation[0];
    codePage_ = translation[1];
  }
  ReadText(L"CompanyName", company_);
  ReadText(L"FileDescription", description_);
  ReadText(L"ProductName", product_);
  return true;
}

void CFileVersionInfo::GetFilePath(wchar_t* buffer, int size) const { CopyOut(path_, buffer, size); }
void CFileVersionInfo::GetCompanyName(wchar_t* buffer, int size) const { CopyOut(company_, buffer, size); }
void CFileVersionInfo::GetProductName(wchar_t* buffer, int size) const { CopyOut(product_, buffer, size); }
void CFileVersionInfo::GetFileDescription(wchar_t* buffer, int size) const { CopyOut(description_, buffer, size); }
void CFileVersionInfo::GetFileVersion(WORD parts[4]) const { Split(fileMS_, fileLS_, parts); }
void CFileVersionInfo::GetProductVersion(WORD parts[4]) const { Split(productMS_, productLS_, parts); }
