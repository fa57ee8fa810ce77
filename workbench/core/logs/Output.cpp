/*
 * Implements COutput on CFile. OpenLog closes any open file, checks the folder, opens for writing
 * with other writers denied, and moves to the end. open_ gates writing, flushing and closing, so
 * calls on a closed log do nothing.
 */
#include "Output.h"

#include <cstring>
#include <memory>
#include <string>

#include "TextConvert.h"

namespace {

bool FolderOfPathExists(const wchar_t* path) {
  std::wstring folder(path);
  size_t slash = folder.rfind(L'\\');
  // Keeps the trailing backslash: "C:\log\x.log" tests "C:\log\".
  if (slash != std::wstring::npos) folder.resize(slash + 1);
  DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

DWORD COutput::OpenLog(const wchar_t* path, int createNew) {
  CloseLog();
  if (!path || !*path || !FolderOfPathExists(path)) return kOpenLogFailed;
  unsigned flags = modeWrite | shareDenyWrite | modeCreate;
  // With no truncate, an existing file keeps its content; createNew 1 truncates it.
  if (!createNew) flags |= modeNoTruncate;
  if (!Open(path, flags)) return kOpenLogFailed;
  open_ = 1;
  // Moves to the end so new text is added after existing bytes.
  if (GetLength() > 0) SeekToEnd();
  return 0;
}

void COutput::WriteLog(const void* bytes, DWORD count) {
  if (open_ && count) Write(bytes, count);
}

void COutput::WriteLogText(const wchar_t* text) {
  if (!open_) return;
  std::unique_ptr<char[]> ansi(WideToAnsi(text ? text : L""));
  // strlen stops at the first null byte; a failed conversion writes nothing.
  if (ansi) WriteLog(ansi.get(), static_cast<DWORD>(std::strlen(ansi.get())));
}

void COutput::Flush() {
  if (open_) FlushFileBuffers(Handle());
}

void COutput::CloseLog() {
  if (!open_) return;
  Close();
  open_ = 0;
}
