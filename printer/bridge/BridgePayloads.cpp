/*
 * Keeps the byte payloads of one bridge call as files in a subfolder of the user's temporary
 * folder. CPayloadFiles asks the system for a unique name in that folder on each Add, records it,
 * and deletes every recorded file in its destructor, so the files last exactly as long as the
 * object. The two writers reserve all of their files first, then fill only those whose source is
 * present, so a null pointer or a zero size still leaves an existing empty file.
 */
#include "BridgePayloads.h"

#include <windows.h>

#include "payload_files.h"

namespace bridge {

std::wstring TempFolder() {
  wchar_t temp[MAX_PATH + 1];
  DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  // A return of zero is failure, and one above MAX_PATH is the size the buffer would need; both
  // give an empty folder, after which every Add returns an empty path.
  if (n == 0 || n > MAX_PATH) return std::wstring();
  std::wstring folder = std::wstring(temp, n) + L"Tavik\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

CPayloadFiles::~CPayloadFiles() {
  for (const std::wstring& file : files_) DeleteFileW(file.c_str());
}

std::wstring CPayloadFiles::Add() {
  wchar_t name[MAX_PATH];
  // With a unique value of 0 the call creates the file itself, so the name is taken and the empty
  // file already exists before anything is written.
  if (folder_.empty() || GetTempFileNameW(folder_.c_str(), L"", 0, name) == 0) return std::wstring();
  files_.push_back(name);
  return name;
}

PathPayloads WritePathPayloads(const printer::PathNodeRecord& record, CPayloadFiles& files) {
  // Braced initialisers run left to right, so the path file is made before the clip file.
  PathPayloads p{files.Add(), files.Add()};
  if (!p.path.empty()) printer::WriteSegmentListFile(p.path.c_str(), record.pPath);
  if (!p.clip.empty()) printer::WriteSegmentListFile(p.clip.c_str(), record.pClip);
  return p;
}

ImagePayloads WriteImagePayloads(const printer::ImageNodeRecord& record, CPayloadFiles& files) {
  ImagePayloads p{files.Add(), files.Add(), files.Add(), files.Add()};
  if (!p.info.empty() && record.pBitmapInfo && record.nBmpInfoSize > 0)
    printer::WritePayloadBytes(p.info.c_str(), record.pBitmapInfo, static_cast<size_t>(record.nBmpInfoSize));
  if (!p.data.empty() && record.pBitmapData && record.nBmpDataSize > 0)
    printer::WritePayloadBytes(p.data.c_str(), record.pBitmapData, static_cast<size_t>(record.nBmpDataSize));
  if (!p.digest.empty()) printer::WritePayloadBytes(p.digest.c_str(), record.abMD5, sizeof record.abMD5);
  if (!p.clip.empty() && record.pClip) printer::WriteImageClipFile(p.clip.c_str(), record.pClip);
  return p;
}

}  // namespace bridge
