// CFileVersionInfo: reads a file's version resource, the fixed version block
// and the company name, product name and file description of its first
// translation. The one reader of version resources in the workbench.
#pragma once

#include <windows.h>

#include <vector>

class CFileVersionInfo {
 public:
  CFileVersionInfo() = default;
  CFileVersionInfo(const CFileVersionInfo&) = delete;
  CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

  // Reads the resource anew; false when the file has none or no fixed block.
  bool Open(const wchar_t* path);
  // Drops what was read.
  void Release();

  // Copy into buffer of size characters, at most size - 2 characters and the
  // terminator; an empty text when nothing was read.
  void GetFilePath(wchar_t* buffer, int size) const;
  void GetCompanyName(wchar_t* buffer, int size) const;
  void GetProductName(wchar_t* buffer, int size) const;
  void GetFileDescription(wchar_t* buffer, int size) const;

  // Four 16-bit parts each, most significant first.
  void GetFileVersion(WORD parts[4]) const;
  void GetProductVersion(WORD parts[4]) const;
  DWORD GetProductVersionMS() const { return productMS_; }
  DWORD GetProductVersionLS() const { return productLS_; }

 private:
  static constexpr int kTextChars = 520;
  void ReadText(const wchar_t* name, wchar_t* text) const;

  std::vector<BYTE> block_;
  wchar_t path_[kTextChars] = {};
  DWORD fileMS_ = 0, fileLS_ = 0, productMS_ = 0, productLS_ = 0;
  wchar_t company_[kTextChars] = {};
  wchar_t product_[kTextChars] = {};
  wchar_t description_[kTextChars] = {};
  WORD language_ = 0, codePage_ = 0;
};
