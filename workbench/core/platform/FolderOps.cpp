/*
 * Provides folder creation, existence and writability tests, plus copy and move helpers on Win32
 * paths. FolderExists tries PathNamesSomething first and CreateFolderChain last. MoveFileToFolder
 * derives a target name and defers to MoveFileToPath, which copies and then deletes the source.
 */
#include "FolderOps.h"

#include "HandleOwners.h"
#include "PathTests.h"

bool CreateFolderChain(const wchar_t* folder) {
  if (!folder) return false;
  CString path(folder);
  bool share = path.Left(2) == L"\\\\";
  bool drive = path.GetLength() >= 3 && path.GetAt(1) == L':' && path.GetAt(2) == L'\\' &&
               ((path.GetAt(0) >= L'A' && path.GetAt(0) <= L'Z') || (path.GetAt(0) >= L'a' && path.GetAt(0) <= L'z'));
  if (!share && !drive) return false;
  if (path.GetAt(path.GetLength() - 1) != L'\\') path += L'\\';

  bool created = false;
  // The drive "C:\" or the share's leading backslashes are only carried along.
  for (int i = 3; i < path.GetLength(); ++i) {
    if (path.GetAt(i) != L'\\') continue;
    // Example: "C:\a\b" becomes "C:\a\b\"; the backslashes at index 4 and 6 create "C:\a\" and
    // then "C:\a\b\". Only the second result is kept, so an existing deepest level gives false.
    created = CreateDirectoryW(path.Left(i + 1), nullptr) != FALSE;
  }
  return created;
}

bool PathNamesSomething(const wchar_t* pathText) {
  if (!pathText) return false;
  CString path(pathText);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(path, &data);
  if (find != INVALID_HANDLE_VALUE) {
    bool isFolder = false;
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) isFolder = true;
    } while (!isFolder && FindNextFileW(find, &data));
    FindClose(find);
    if (isFolder) return true;
  }

  // Drive roots are accepted by their type; DRIVE_UNKNOWN and DRIVE_NO_ROOT_DIR fall through to
  // the open test.
  if (GetDriveTypeW(path) > DRIVE_NO_ROOT_DIR) return true;

  // No access rights are requested, so an existing file opens; any error outside the list below
  // counts as existing.
  CKernelHandle handle(CreateFileW(path, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (handle.Get() != INVALID_HANDLE_VALUE) return true;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_NO_LOGON_SERVERS:
    case ERROR_BAD_PATHNAME:
      return false;
    default:
      return true;  // it exists, we may only not open it
  }
}

bool FolderExists(const wchar_t* folder) {
  if (!folder) return false;
  CString path(folder);
  path.TrimRight();
  if (path.IsEmpty()) return false;
  if (PathNamesSomething(path)) return true;
  // As the last step the folder is created, and the result is true only when its deepest level was
  // made now.
  return CreateFolderChain(path);
}

bool IsFolderWritable(const wchar_t* folder) {
  if (!IsDirectory(folder)) return false;
  CString path(folder);
  path.TrimRight();
  wchar_t probe[MAX_PATH] = {};
  // With a unique value of 0, GetTempFileNameW itself creates the probe file; CanCreateFile then
  // reopens and deletes it, so no file stays behind.
  if (!GetTempFileNameW(path, L"tmp", 0, probe)) return false;
  return CanCreateFile(probe);
}

bool CopyFileReplacing(const wchar_t* source, const wchar_t* target) {
  DWORD attributes = GetFileAttributesW(target);
  // CopyFileW will not overwrite a read-only file, hence the attribute reset.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
  return CopyFileW(source, target, FALSE) != FALSE;
}

bool MoveFileToFolder(const wchar_t* filePath, const wchar_t* folder, CString& resultPath) {
  CString source(filePath);
  resultPath = source;
  if (source.IsEmpty() || !folder || !*folder) return false;

  int slash = source.ReverseFind(L'\\');
  // Example: "D:\in\a.txt" into "D:\out" gives "D:\out\a.txt"; a bare name gets a backslash put in
  // front.
  CString target = CString(folder) + (slash >= 0 ? source.Mid(slash) : L"\\" + source);
  return MoveFileToPath(filePath, folder, target, resultPath);
}

bool MoveFileToPath(const wchar_t* filePath, const wchar_t* folder, const CString& target, CString& resultPath) {
  CString source(filePath);
  resultPath = source;
  if (source.IsEmpty() || !folder || !*folder) return false;
  if (target.GetLength() >= kPathChars) return false;
  if (target.CompareNoCase(source) == 0) return true;  // already there; never delete it
  // Only the last level is created, so a missing parent makes the move fail.
  if (!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  if (!CopyFileW(source, target, FALSE)) return false;
  // A read-only source could not be deleted otherwise.
  SetFileAttributesW(source, FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(source);
  resultPath = target;
  return true;
}
