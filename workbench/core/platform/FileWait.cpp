/*
 * Polls a file until its writer is done, charging each pass against kFileWaitBudget.
 */
#include "FileWait.h"

#include "HandleOwners.h"

bool WaitForCompleteFile(const wchar_t* path) {
  return WaitForCompleteFile(path, [](DWORD ms) { Sleep(ms); });
}

bool WaitForCompleteFile(const wchar_t* path, const std::function<void(DWORD)>& sleep) {
  int spent = 0;
  while (spent < kFileWaitBudget) {
    // The sleep comes before the first test, so even a ready file costs one second.
    sleep(1000);
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY)) {
      spent += 1;
      continue;
    }
    CKernelHandle file(CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
      // Still held by its writer; a file that never opens must not wait forever.
      spent += 1;
      continue;
    }
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0) return true;
    // An empty file costs 18 of the 180, so it is given up after ten passes, while a file that
    // stays missing takes 180.
    spent += 18;
  }
  return false;
}
