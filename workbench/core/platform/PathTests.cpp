/*
 * Offers plain text tests on paths plus a few file-system probes through FindFirstFileW,
 * GetFileAttributesW and CreateFileW. Outputs go through CopyBounded or lstrcpynW, so they never
 * exceed kPathChars. HasAnyExtension and IsImageFile build on HasExtension, and the write probes
 * hold their handles in CKernelHandle.
 */
#include "PathTests.h"

#include <cwchar>

#include "HandleOwners.h"
#include "TavikString.h"

namespace {

void CopyBounded(wchar_t* out, const wchar_t* text, size_t length) {
  if (!out) return;
  // Clamps to 259 so the terminator still fits in a kPathChars buffer.
  if (length > static_cast<size_t>(kPathChars - 1)) length = kPathChars - 1;
  wmemcpy(out, text, length);
  out[length] = L'\0';
}

CString WithTrailingBackslash(const wchar_t* folder) {
  CString text(folder);
  if (text.IsEmpty() || text.GetAt(text.GetLength() - 1) != L'\\') text += L'\\';
  return text;
}

}  // namespace

void SplitPath(const wchar_t* path, wchar_t* fileName, wchar_t* folder) {
  if (!path) path = L"";
  size_t length = wcsnlen(path, kPathChars - 1);
  // slash ends as the index of the last backslash, or stays at length when there is none.
  size_t slash = length;
  for (size_t i = 0; i < length; ++i)
    if (path[i] == L'\\') slash = i;
  if (slash == length) {
    CopyBounded(fileName, path, length);
    CopyBounded(folder, path, length);
    return;
  }
  // Example: "C:\a\b.txt" has slash 4, so folder gets "C:\a\" (5 characters) and fileName gets
  // "b.txt".
  CopyBounded(folder, path, slash + 1);
  CopyBounded(fileName, path + slash + 1, length - slash - 1);
}

bool HasExtension(const wchar_t* path, const wchar_t* ext) {
  if (!path || !ext) return false;
  // Counting up to 261 tells a path longer than 260 characters from one of exactly 260 without
  // reading the whole text.
  size_t length = wcsnlen(path, kPathChars + 1);
  if (length < 4 || length > static_cast<size_t>(kPathChars)) return false;
  const wchar_t* dot = wcsrchr(path, L'.');
  if (!dot) return false;
  CString found(dot + 1), wanted(ext);
  // Example: "x.JPG" and "jpg" both become "JPG" and match.
  return found.MakeUpper() == wanted.MakeUpper();
}

bool HasAnyExtension(const wchar_t* path, std::initializer_list<const wchar_t*> extensions) {
  for (const wchar_t* ext : extensions)
    if (HasExtension(path, ext)) return true;
  return false;
}

bool IsImageFile(const wchar_t* path) {
  return HasAnyExtension(path, {L"jpg", L"tif", L"jpeg", L"tiff", L"bmp", L"png"});
}

bool FileExists(const wchar_t* pathOrPattern) {
  if (!pathOrPattern || !*pathOrPattern) return false;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pathOrPattern, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    // The comparison is exact, so a folder whose attributes carry any other bit, such as
    // read-only, counts as a match.
    if (data.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY) found = true;
  } while (!found && FindNextFileW(find, &data));
  FindClose(find);
  return found;
}

bool IsDirectory(const wchar_t* path) {
  if (!path) return false;
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsInErrorFolder(const wchar_t* path) {
  if (!path) return false;
  CString text(path);
  int last = text.ReverseFind(L'\\');
  if (last < 0) return false;
  if (text.Mid(last + 1).CompareNoCase(L"error") == 0) return true;
  // Example: "D:\x\error\a.tif" fails the test above, then its head "D:\x\error" ends in "error".
  // When the head has no backslash, before is -1 and the whole head is compared.
  CString head = text.Left(last);
  int before = head.ReverseFind(L'\\');
  return head.Mid(before + 1).CompareNoCase(L"error") == 0;
}

bool HasInvalidNameChars(const wchar_t* text) {
  if (!text) return false;
  for (int i = 0; i < kPathChars + 1 && text[i]; ++i)
    if (wcschr(L"*|:\"<>?/\\", text[i])) return true;
  return false;
}

bool IsNestedFolder(const wchar_t* folderA, const wchar_t* folderB) {
  CString a = WithTrailingBackslash(folderA), b = WithTrailingBackslash(folderB);
  // The trailing backslash keeps "C:\a" and "C:\ab" apart, since "C:\a\" is no prefix of "C:\ab\".
  if (a.CompareNoCase(b) == 0) return false;
  // Folder names compare without case, as the file system does.
  return a.Left(b.GetLength()).CompareNoCase(b) == 0 || b.Left(a.GetLength()).CompareNoCase(a) == 0;
}

bool CanOpenForWrite(const wchar_t* path) {
  CKernelHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.Get() != INVALID_HANDLE_VALUE;
}

bool CanCreateFile(const wchar_t* path) {
  {
    // Closed before the delete: the file is opened unshared.
    CKernelHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) return false;
  }
  // CREATE_ALWAYS empties a file already at path, and the delete removes it in either case; the
  // delete's result does not affect the answer.
  DeleteFileW(path);
  return true;
}

// lstrcpynW stops at 259 characters and always writes the terminator.
void CopyPath(wchar_t* target, const wchar_t* text) { lstrcpynW(target, text ? text : L"", kPathChars); }
