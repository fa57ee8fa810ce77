// The watch side of CJobQueueManage: the watch library, the scan settings,
// full scans on their own thread and the directory callback's actions.
#include <cwchar>
#include <memory>
#include <string>

#include "DataFolders.h"
#include "FileWait.h"
#include "FolderScan.h"
#include "IniFile.h"
#include "JobQueueManage.h"
#include "MapFile.h"
#include "PathTests.h"
#include "ProgramSysParam.h"
#include "TextConvert.h"

namespace {

// Relative to the user data folder. ReadAutoConvertSettings appends it to the folder that
// GetUserDataFolder fills in, and passes it unchanged to EnsureSettingsFile.
const wchar_t kAutoConvertFile[] = L"SysData\\AutoConvert.ini";
// InitPackagedMasks copies these into packagedMasks_ in this order, so it returns 3.
const wchar_t* const kPackagedMasks[] = {L"*.pdf", L"*.xml", L"*.job"};

// The manager whose constructor registered the directory callback, and the
// lock that lets its destructor wait out a callback in progress.
SRWLOCK g_callbackLock = SRWLOCK_INIT;
// Written only under the exclusive lock and read under the shared one. A later constructor that
// loads a reporting library overwrites it, and a destructor clears it only while it still points
// at that object, so one manager at a time gets the callbacks.
CJobQueueManage* g_callbackManager = nullptr;

CString OwnFolderLibrary() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // An unreadable module path, or one that fills the 260-character buffer, gives an empty path, so
  // Load returns false and nothing is watched.
  if (length == 0 || length >= MAX_PATH) return CString();
  CString text(path);
  return text.Left(text.ReverseFind(L'\\') + 1) + kWatchLibraryName;
}

// The threadStarter_ the constructor installs. Its null result on failure makes StartScan report
// that no scan started.
HANDLE StartThread(LPTHREAD_START_ROUTINE proc, void* parameter) {
  return CreateThread(nullptr, 0, proc, parameter, 0, nullptr);
}

// NoConvertFile1, 2, ... up to NoConvertFileCount, from one read of the
// file: a count far beyond the keys present (2147483647) must not read keys
// for ever, so the reading ends at the first missing key.
void ReadMasks(const CMapFile& file, const wchar_t* section, std::vector<CString>& masks) {
  // Cleared first, so a missing section yields no masks rather than the masks of an earlier read.
  masks.clear();
  const std::wstring countText = file.Get(section, L"NoConvertFileCount", L"");
  // An absent or empty count reads as 0, and wcstol gives 0 for non-numeric text. A negative count
  // also skips the loop.
  const long count = countText.empty() ? 0 : wcstol(countText.c_str(), nullptr, 10);
  for (long i = 1; i <= count; ++i) {
    const std::wstring key = L"NoConvertFile" + std::to_wstring(i);
    // With a count of 5 and key 3 missing, only keys 1 and 2 become masks, even if keys 4 and 5
    // exist.
    if (!file.HasKey(section, key.c_str())) break;
    // As a 259-character read buffer gives it.
    const std::wstring text = file.Get(section, key.c_str(), L"").substr(0, CIniFile::kReadBufferChars - 1);
    // Empty values and the kIniMissing marker add no mask, but unlike a missing key they do not
    // end the reading.
    if (!text.empty() && text != kIniMissing) masks.push_back(text.c_str());
  }
}

// The file system decides: a folder may be named "v1.2".
bool NamesFile(const wchar_t* path) {
  // A path that no longer exists, or whose attributes cannot be read, counts as a file, so
  // OnPathAdded hands it to AddFile and not to ScanAddedFolder.
  const DWORD attributes = GetFileAttributesW(path);
  return attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What a scan thread owns: copies of the pairs, so the caller's CPtrArray may change once
// StartScan returns. StartScan allocates it and ScanThreadProc's unique_ptr deletes it.
struct CScanRun {
  CJobQueueManage* manager;
  std::vector<CDirTemplateItem> pairs;
};

}  // namespace

// Delegates with the library beside the executable. An empty path from OwnFolderLibrary means no
// library is loaded.
CJobQueueManage::CJobQueueManage(IJobQueueHost* host) : CJobQueueManage(host, OwnFolderLibrary()) {}

// The order is needed: the sections and the stop event exist before ReadAutoConvertSettings takes
// masksSection_, and before the callback is registered and can reach OnPathAdded.
CJobQueueManage::CJobQueueManage(IJobQueueHost* host, const wchar_t* watchLibraryPath) : host_(host) {
  InitializeCriticalSection(&masksSection_);
  InitializeCriticalSection(&pairsSection_);
  InitializeCriticalSection(&threadsSection_);
  InitializeCriticalSection(&converterSection_);
  // Manual reset and unsignalled. Once the destructor sets it, it stays set, so every later pause
  // in WaitForComplete ends at once.
  stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  threadStarter_ = &StartThread;
  InitPackagedMasks();
  ReadSysParamSettings();
  ReadAutoConvertSettings();
  SetBusy(false);
  SetScanning(false);
  SetPairScanning(false);
  // Optional: without it nothing is watched, scans work the same.
  if (watchLibrary_.Load(watchLibraryPath) && watchLibrary_.CanReport()) {
    // Published before Init and SetCallback, so a report that arrives as soon as the library
    // starts already finds this manager.
    AcquireSRWLockExclusive(&g_callbackLock);
    g_callbackManager = this;
    ReleaseSRWLockExclusive(&g_callbackLock);
    watchLibrary_.Init();
    watchLibrary_.SetCallback(&DirectoryWatchCallback);
  }
}

CJobQueueManage::~CJobQueueManage() {
  // Set first, so scan threads stop between pairs and StartScan starts no new thread. The event
  // then cuts short any pause in WaitForComplete.
  InterlockedExchange(&stopping_, 1);
  SetEvent(stopEvent_);
  // Every scan thread has ended before the library is unloaded and the members are torn down.
  EndScanThreads();
  // WatchFolderDestroy returns once the library's thread has left the
  // callback; a library without it may still be inside: wait for that too.
  watchLibrary_.Unload();
  // After this no callback can pick up the manager. Callbacks that already incremented callbacks_
  // are waited out by the polling loop.
  AcquireSRWLockExclusive(&g_callbackLock);
  if (g_callbackManager == this) g_callbackManager = nullptr;
  ReleaseSRWLockExclusive(&g_callbackLock);
  while (callbacks_ != 0) Sleep(10);
  // Released in reverse order of creation, once no scan thread or callback can still use them.
  CloseHandle(stopEvent_);
  DeleteCriticalSection(&converterSection_);
  DeleteCriticalSection(&threadsSection_);
  DeleteCriticalSection(&pairsSection_);
  DeleteCriticalSection(&masksSection_);
}

int CJobQueueManage::InitPackagedMasks() {
  packagedMasks_.assign(std::begin(kPackagedMasks), std::end(kPackagedMasks));
  return static_cast<int>(packagedMasks_.size());
}

void CJobQueueManage::ReadSysParamSettings() {
  // Without a host the application folder is passed as an empty CString.
  modifyOutputName_ = IsModifyAutoPrintFileNameSet(host_ ? host_->GetAppFolder() : CString());
}

// Always returns 1. The masks are read outside the lock and moved in under masksSection_, so
// CopyNoConvertMasks never sees half a read.
int CJobQueueManage::ReadAutoConvertSettings() {
  wchar_t user[kPathChars] = {};
  GetUserDataFolder(user);
  const CString path = CString(user) + kAutoConvertFile;
  // The user's copy is requested from EnsureSettingsFile only when it is absent. Loading then
  // proceeds either way.
  if (!FileExists(path)) EnsureSettingsFile(kAutoConvertFile, nullptr);
  CMapFile file;
  file.Load(path);
  CNoConvertMasks masks;
  ReadMasks(file, L"ConvertFileTypeInformation", masks.lum);
  ReadMasks(file, L"LUMXConvertFileTypeInformation", masks.lumx);
  EnterCriticalSection(&masksSection_);
  noConvert_ = std::move(masks);
  LeaveCriticalSection(&masksSection_);
  return 1;
}

// A scan works on its own copy, so a re-read during the scan does not change the masks it is
// using.
CNoConvertMasks CJobQueueManage::CopyNoConvertMasks() {
  EnterCriticalSection(&masksSection_);
  CNoConvertMasks copy = noConvert_;
  LeaveCriticalSection(&masksSection_);
  return copy;
}

// The converter is called and its ANSI text widened while converterSection_ is held. Without a
// converter the result is empty and *more is 0.
CString CJobQueueManage::GetConverterMask(int index, int* more) {
  *more = 0;
  if (!converter_) return CString();
  EnterCriticalSection(&converterSection_);
  int32_t flag = 0;
  const char* text = converter_->GetInputMask(index, &flag);
  std::unique_ptr<wchar_t[]> wide(text ? AnsiToWide(text) : nullptr);
  LeaveCriticalSection(&converterSection_);
  *more = flag != 0 ? 1 : 0;
  // A null text from the converter gives an empty CString, not an error.
  return wide ? CString(wide.get()) : CString();
}

// Waits through WaitForCompleteFile with a pause function of its own.
bool CJobQueueManage::WaitForComplete(const wchar_t* path) {
  return WaitForCompleteFile(path, [this](DWORD ms) {
    // Once stopping, the pause returns at once, so the file wait ends quickly during destruction.
    if (IsStopping()) return;
    if (fileWaitSleep_) {
      fileWaitSleep_(ms);
    } else {
      // A wait on stopEvent_ rather than Sleep, so the destructor's SetEvent ends the pause early.
      // When fileWaitSleep_ is set, it does the pausing instead.
      WaitForSingleObject(stopEvent_, ms);
    }
  });
}

// False without a waiting list; otherwise the list is read under the host's job list lock.
bool CJobQueueManage::HasWaitingJobs() {
  if (!waiting_) return false;
  CJobListGuard guard(host_->GetJobListLock());
  return !waiting_->IsEmpty();
}

// Copies the pairs, re-reads the masks, lets go of finished threads and starts one new scan
// thread. On failure, or while stopping, it returns 0 and the unique_ptr frees the run.
int CJobQueueManage::StartScan(const CPtrArray& pairs) {
  std::unique_ptr<CScanRun> run(new CScanRun{this, {}});
  for (int i = 0; i < pairs.GetSize(); ++i) {
    const CDirTemplateItem* pair = static_cast<const CDirTemplateItem*>(pairs.GetAt(i));
    // Null entries are skipped, not copied.
    if (pair) run->pairs.push_back(*pair);
  }
  ReadAutoConvertSettings();

  EnterCriticalSection(&threadsSection_);
  // Threads of earlier scans that have ended are let go here.
  for (size_t i = 0; i < scanThreads_.size();) {
    // A zero timeout only tests the handle: signalled means the thread has ended, and it is closed
    // and dropped.
    if (WaitForSingleObject(scanThreads_[i], 0) == WAIT_OBJECT_0) {
      CloseHandle(scanThreads_[i]);
      scanThreads_.erase(scanThreads_.begin() + i);
    } else {
      ++i;
    }
  }
  // Testing IsStopping inside threadsSection_ means the destructor, which sets stopping_ before
  // EndScanThreads takes this section, either waits for the new thread or prevents it from
  // starting.
  HANDLE thread = IsStopping() ? nullptr : threadStarter_(&ScanThreadProc, run.get());
  if (thread) {
    // The thread owns the run only once it has started.
    run.release();
    scanThreads_.push_back(thread);
  }
  LeaveCriticalSection(&threadsSection_);
  // The scanning flag is cleared here because no ScanThreadProc will reach its last line.
  if (!thread) {
    SetScanning(false);
    return 0;
  }
  return 1;
}

// Scans the copied pairs in order and stops between pairs once stopping. It then resets the
// output-name registry so numbering restarts with the next scan, sets the job event only when
// something waits, and clears the scanning flag last.
DWORD WINAPI CJobQueueManage::ScanThreadProc(void* parameter) {
  std::unique_ptr<CScanRun> run(static_cast<CScanRun*>(parameter));
  CJobQueueManage* manager = run->manager;
  for (const CDirTemplateItem& pair : run->pairs) {
    if (manager->IsStopping()) break;
    manager->ScanFolderPair(&pair);
  }
  // Numbers such as a(1).lum are unique within this scan only. After the clear, the next scan
  // starts again from the plain name.
  manager->host_->ClearOutputNames();
  if (manager->HasWaitingJobs()) manager->host_->SetUserJobEvent();
  manager->SetScanning(false);
  return 0;
}

// Waits for the threads that were listed at the call. The handles are copied so the wait happens
// outside threadsSection_.
void CJobQueueManage::WaitForScans() {
  EnterCriticalSection(&threadsSection_);
  std::vector<HANDLE> threads = scanThreads_;
  LeaveCriticalSection(&threadsSection_);
  for (HANDLE thread : threads) WaitForSingleObject(thread, INFINITE);
}

// threadsSection_ stays held through the infinite waits, so a StartScan on another thread blocks
// until every scan thread has ended.
void CJobQueueManage::EndScanThreads() {
  EnterCriticalSection(&threadsSection_);
  for (HANDLE thread : scanThreads_) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
  scanThreads_.clear();
  LeaveCriticalSection(&threadsSection_);
}

// FetchLinks runs first. A missing waiting list, batch settings, converter or pair skips the pair
// without a message.
void CJobQueueManage::ScanFolderPair(const CDirTemplateItem* pair) {
  FetchLinks();
  if (!waiting_ || !batchSettings_ || !converter_ || !pair) return;
  CFolderScan scan(this, *pair, CopyNoConvertMasks());
  // Each mask text of the pair gets its own pass over the folder.
  scan.ForEachMaskText([&scan](const CString& maskText) { scan.ScanFolder(maskText); });
  SetPairScanning(false);
}

// Returns 0 only when a link is missing; otherwise 1, whatever the library did.
int CJobQueueManage::BeginWatch(const CPtrArray& pairs) {
  FetchLinks();
  if (!waiting_ || !batchSettings_ || !converter_) return 0;
  for (int i = 0; i < pairs.GetSize(); ++i) {
    const CDirTemplateItem* pair = static_cast<const CDirTemplateItem*>(pairs.GetAt(i));
    // The library's BeginWatch wrapper returns false only when its entry point is missing, so the
    // loop ends at the first non-null pair in that case.
    if (pair && !watchLibrary_.BeginWatch(pair->Directory)) break;
  }
  return 1;
}

// Always returns 0.
int CJobQueueManage::EndWatch(const CPtrArray& pairs) {
  for (int i = 0; i < pairs.GetSize(); ++i) {
    const CDirTemplateItem* pair = static_cast<const CDirTemplateItem*>(pairs.GetAt(i));
    if (pair && !watchLibrary_.EndWatch(pair->Directory)) break;
  }
  return 0;
}

// Takes the first mapping whose folder is a prefix of the path, ignoring case, and copies it out
// under the pairs guard. The order of mappings decides between nested folders: with C:\in listed
// before C:\in\sub, C:\in\sub\x.doc gets the C:\in pair.
bool CJobQueueManage::FindPairFor(const wchar_t* path, CDirTemplateItem* pair) {
  if (!batchSettings_) return false;
  const CString text(path);
  CPairsGuard guard(*this);
  for (int i = 0; i < batchSettings_->GetMappingCount(); ++i) {
    const CDirTemplateItem* item = batchSettings_->GetMapping(i);
    // A mapping with an empty Directory is skipped, so GetAt(-1) is never reached on an empty
    // prefix.
    if (!item || !item->Directory[0]) continue;
    CString prefix(item->Directory);
    // C:\in claims C:\in\x.doc, never C:\input\x.doc.
    if (prefix.GetAt(prefix.GetLength() - 1) != L'\\') prefix += L'\\';
    if (text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0) {
      *pair = *item;
      return true;
    }
  }
  return false;
}

// Always returns 1. Empty paths, paths in the error folder, paths while stopping and paths outside
// every mapping are ignored.
int CJobQueueManage::OnPathAdded(const wchar_t* path) {
  if (!path || !path[0] || IsInErrorFolder(path)) return 1;
  if (IsStopping()) return 1;
  FetchLinks();
  // The masks are re-read on every event, so edits to the settings file apply to the next change
  // reported.
  ReadAutoConvertSettings();
  CDirTemplateItem pair;
  if (!FindPairFor(path, &pair)) return 1;

  // Decided once, before the mask loop, so every mask text handles the path the same way.
  const bool isFile = NamesFile(path);
  CFolderScan scan(this, pair, CopyNoConvertMasks());
  scan.ForEachMaskText([&](const CString& maskText) {
    if (isFile) {
      scan.AddFile(maskText, path);
    } else {
      scan.ScanAddedFolder(maskText, path);
    }
  });

  // The same ending as a full scan: the registry is cleared and the event is set only when an
  // entry waits.
  SetPairScanning(false);
  host_->ClearOutputNames();
  if (HasWaitingJobs()) host_->SetUserJobEvent();
  return 1;
}

// User flag 0: only entries that came from watch folders are taken out.
int CJobQueueManage::OnPathRemoved(const wchar_t* path) { return host_->RemoveJob(path, 0); }

// A rename is a removal of the old path followed by an addition of the new one. RemoveJob gives 0
// for an absent path, and then the new path is not added.
int CJobQueueManage::OnPathRenamed(const wchar_t* oldPath, const wchar_t* newPath) {
  if (OnPathRemoved(oldPath) == 0) return 0;
  return OnPathAdded(newPath);
}

// Called on the library's thread. Any action other than added, removed or renamed returns 0
// without touching the manager.
int32_t OUTSIDE_CALL DirectoryWatchCallback(const wchar_t* path, const wchar_t* secondPath, int32_t action) {
  if (action != kWatchPathAdded && action != kWatchPathRemoved && action != kWatchPathRenamed) return 0;
  AcquireSRWLockShared(&g_callbackLock);
  CJobQueueManage* manager = g_callbackManager;
  // Incremented while the shared lock is held, so the destructor, after clearing the global under
  // the exclusive lock, sees every callback that got the manager.
  if (manager) InterlockedIncrement(&manager->callbacks_);
  ReleaseSRWLockShared(&g_callbackLock);
  // No manager is registered, or it is being destroyed: the report is dropped.
  if (!manager) return 0;
  int32_t result = 0;
  switch (action) {
    case kWatchPathAdded:
      result = manager->OnPathAdded(path);
      break;
    case kWatchPathRemoved:
      result = manager->OnPathRemoved(path);
      break;
    // Only kWatchPathRenamed reaches this branch, and it is the only action that reads secondPath.
    default:
      result = manager->OnPathRenamed(path, secondPath);
      break;
  }
  InterlockedDecrement(&manager->callbacks_);
  return result;
}
