// What happens to the source of a job from a watched folder once the job has
// ended: [SrcFileMoveInformation] of the per-user SysData\AutoConvert.ini.
#include "DataFolders.h"
#include "FolderOps.h"
#include "IniFile.h"
#include "JobFileNames.h"
#include "JobProcess.h"
#include "PathTests.h"

namespace {

const wchar_t kAutoConvertFile[] = L"SysData\\AutoConvert.ini";

struct CSourceMoveSettings {
  int deleteSource = 0;    // DeletePsFile
  int moveBeside = 0;      // MovePsFile
  int keepPosition = 0;    // KeepFilePos
  int moveToFolder = 0;    // MoveToPosition
  CString folderName;      // FolderName
};

CSourceMoveSettings ReadSourceMoveSettings() {
  wchar_t user[kPathChars] = {};
  GetUserDataFolder(user);
  const CString path = CString(user) + kAutoConvertFile;
  if (!FileExists(path)) EnsureSettingsFile(kAutoConvertFile, nullptr);
  CIniFile ini;
  ini.Open(path);
  ini.SetSection(L"SrcFileMoveInformation");
  CSourceMoveSettings settings;
  int watchFolder = 0;
  ini.ReadBoolDefault(L"WatchFolder", watchFolder, false);
  ini.ReadBoolDefault(L"DeletePsFile", settings.deleteSource, false);
  ini.ReadBoolDefault(L"MovePsFile", settings.moveBeside, false);
  ini.ReadBoolDefault(L"KeepFilePos", settings.keepPosition, watchFolder == 0);
  ini.ReadBoolDefault(L"MoveToPosition", settings.moveToFolder, watchFolder != 0);
  wchar_t folder[CIniFile::kReadBufferChars] = {};
  ini.ReadStringDefault(L"FolderName", folder, L"");
  settings.folderName = folder;
  return settings;
}

CString WithoutBackslash(const CString& folder) {
  CString text = folder;
  while (!text.IsEmpty() && text.GetAt(text.GetLength() - 1) == L'\\') text = text.Left(text.GetLength() - 1);
  return text;
}

// The folder of a path, without its trailing backslash.
CString FolderOf(const wchar_t* path) {
  CString text(path);
  int slash = text.ReverseFind(L'\\');
  return slash < 0 ? CString() : text.Left(slash);
}

bool EndsWith(const CString& text, const CString& tail) {
  return !tail.IsEmpty() && text.GetLength() >= tail.GetLength() &&
         text.Mid(text.GetLength() - tail.GetLength()) == tail;
}

// A saved job file found in the watched folder is the source of its entry;
// a document's entry carries a job file of the workbench's own work folder,
// which is no source. True for a job-file source.
bool SourceOf(const CQueuedJob* job, CString* source) {
  if (job->jobFile[0] && !IsInWorkFolder(job->jobFile)) {
    *source = job->jobFile;
    return true;
  }
  *source = job->sourceItems ? CString(job->sourceItems->sourcePath) : CString();
  return false;
}

}  // namespace

void CJobProcess::HandleSourceFile(int result) {
  if (!job_ || job_->userFlag != 0) return;
  CInfoWindowManage* messages = host_->GetInfoWindowManage();
  const bool ok = (messages ? messages->IsJobWithoutError() : true) && result == 0;
  const CSourceMoveSettings settings = ReadSourceMoveSettings();
  CString source;
  SourceOf(job_, &source);
  if (source.IsEmpty()) return;

  if (ok) {
    if (settings.deleteSource) {
      SetFileAttributesW(source, FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(source);
    }
    if (settings.moveBeside) MoveSourceFile(CString());
    if (settings.moveToFolder) MoveSourceFile(settings.folderName);
    return;
  }
  if (settings.moveToFolder) {
    MoveSourceToErrorFolder(settings.folderName);
  } else if (!settings.keepPosition) {
    MoveSourceToErrorFolder(CString());
  } else {
    // The folder pair's Directory: the source's folder less the subfolder
    // below it, so that the subfolder comes back on the way to "error".
    CString own = FolderOf(job_->sourceItems ? job_->sourceItems->sourcePath : L"");
    const CString subfolder(job_->subfolder);
    if (EndsWith(own, subfolder)) own = own.Left(own.GetLength() - subfolder.GetLength());
    MoveSourceToErrorFolder(own);
  }
}

void CJobProcess::MoveSourceFile(const CString& destination) {
  CString source;
  const bool isJobFile = SourceOf(job_, &source);
  if (source.IsEmpty()) return;
  const CString subfolder(job_->subfolder);
  const CString target = WithoutBackslash(destination);
  CString folder;
  if (isJobFile) {
    if (!target.IsEmpty()) {
      folder = target;
    } else if (job_->destinationFolder[0]) {
      folder = WithoutBackslash(job_->destinationFolder);
    } else {
      folder = FolderOf(job_->sourceItems ? job_->sourceItems->sourcePath : L"");
    }
    folder += subfolder;
  } else if (!target.IsEmpty()) {
    folder = target + subfolder;
  } else {
    folder = FolderOf(job_->targetItems ? job_->targetItems->outputPath : L"");
  }
  if (folder.IsEmpty()) return;
  CreateFolderChain(folder);
  const int slash = source.ReverseFind(L'\\');
  const CString newPath = folder + L"\\" + source.Mid(slash + 1);
  // Copied first, deleted only once the copy is there; the same file (case
  // ignored) is left as it is.
  CString moved;
  MoveFileToPath(source, folder, newPath, moved);
}

void CJobProcess::MoveSourceToErrorFolder(const CString& destination) {
  CString source;
  const bool isJobFile = SourceOf(job_, &source);
  if (source.IsEmpty()) return;
  const CString subfolder(job_->subfolder);
  CString folder;
  if (!destination.IsEmpty()) {
    folder = WithoutBackslash(destination) + subfolder;
  } else if (isJobFile) {
    folder = job_->destinationFolder[0] ? WithoutBackslash(job_->destinationFolder)
                                        : FolderOf(job_->sourceItems ? job_->sourceItems->sourcePath : L"");
    folder += subfolder;
  } else {
    folder = FolderOf(job_->targetItems ? job_->targetItems->outputPath : L"");
  }
  if (folder.IsEmpty()) return;
  folder += L"\\error";
  // The levels above "error" may be missing as well (FolderName\sub).
  CreateFolderChain(folder);
  CString moved;
  MoveFileToFolder(source, folder, moved);
}
