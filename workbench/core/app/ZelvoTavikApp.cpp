/*
 * Runs the workbench process from start to stop. InitInstance starts GDI+ and sets up the resource
 * library, the window class, the single-instance mutex, the tray program, COM and the estimator,
 * then runs the main window through the runner. Run calls ExitInstance whether or not the start
 * succeeded, so ExitInstance releases everything in a fixed order and tolerates parts that were
 * never created. InitEnvironment builds the folders, day log, job lists, converter, settings and
 * worker threads. The object records itself in g_app so that static callbacks can reach it.
 */
#include "ZelvoTavikApp.h"

#include <commctrl.h>
#include <objbase.h>

#include <memory>

#include "CrashFilter.h"
#include "CrashReport.h"
#include "DataFolders.h"
#include "DirTplMap.h"
#include "EngineCallbacks.h"
#include "FolderOps.h"
#include "JobProcess.h"
#include "JobmuleProcess.h"
#include "LUMXCore.h"
#include "LoadLibraryHook.h"
#include "MessageBoxHelper.h"
#include "ParamTemplates.h"
#include "PlatformProbe.h"
#include "QueuedJob.h"
#include "ResourceLibrary.h"
#include "StringIds.h"
#include "TextConvert.h"
#include "TrayProcess.h"

// The flat start and stop of GDI+; the pictures of the pages draw with it.
struct TavikGdiplusStartupInput {
  // Fields are in the order that GdiplusStartup reads; version 1 is passed at start.
  UINT32 GdiplusVersion;
  void* DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
};
extern "C" int WINAPI GdiplusStartup(ULONG_PTR* token, const TavikGdiplusStartupInput* input, void* output);
extern "C" void WINAPI GdiplusShutdown(ULONG_PTR token);

namespace {

// Set by the constructor and cleared only by the same object's destructor.
CZelvoTavikApp* g_app = nullptr;

const ATOM kDialogClassAtom = 0x8002;
const DWORD kComInitFlags = COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE | COINIT_SPEED_OVER_MEMORY;

// Returns the folder of the running executable with its trailing backslash: "D:\Wb\wb.exe" gives
// "D:\Wb\". The result is empty when the path has no backslash.
CString ModuleFolder() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  CString folder(std::wstring(path, length));
  int slash = folder.ReverseFind(L'\\');
  return slash >= 0 ? folder.Left(slash + 1) : CString();
}

// Looked up through GetProcAddress, so the program still starts where the function is missing;
// that case counts as not 64-bit.
bool IsNative64Windows() {
  typedef void(WINAPI * PFN_GetNativeSystemInfo)(SYSTEM_INFO*);
  auto getNativeSystemInfo = reinterpret_cast<PFN_GetNativeSystemInfo>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"Kernel32.dll"), "GetNativeSystemInfo")));
  if (!getNativeSystemInfo) return false;
  SYSTEM_INFO info = {};
  getNativeSystemInfo(&info);
  return info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool IsListed(const CStringArray& paths, const CString& path) {
  for (int i = 0; i < paths.GetSize(); ++i)
    if (CompareStringOrdinal(paths[i], -1, path, -1, TRUE) == CSTR_EQUAL) return true;
  return false;
}

// Deletes the files of folder (with its backslash) but those in left, and
// removes its empty subfolders; subfolders with content stay.
void EmptyWorkFolder(const CString& folder, const CStringArray& left) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"*", &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    CString name(data.cFileName);
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // RemoveDirectoryW removes only empty folders, so folders with content fail quietly and
      // stay.
      if (name != L"." && name != L"..") RemoveDirectoryW(folder + name);
    } else if (!IsListed(left, folder + name)) {
      DeleteFileW(folder + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

}  // namespace

CZelvoTavikApp::CZelvoTavikApp() {
  g_app = this;
  // The crash filter goes in here, before anything else of the application runs.
  InstallCrashFilter(&ZelvoTavikCrashFilter);
}

CZelvoTavikApp::~CZelvoTavikApp() {
  if (g_app == this) g_app = nullptr;
}

CZelvoTavikApp* CZelvoTavikApp::Get() { return g_app; }

int CZelvoTavikApp::Run(MainWindowRunner runMainWindow) {
  runMainWindow_ = runMainWindow;
  // ExitInstance runs even after a failed start, so every release in it first checks that its part
  // was created. Run returns 0 after a complete start and 1 otherwise.
  bool started = InitInstance();
  ExitInstance();
  return started ? 0 : 1;
}

CString CZelvoTavikApp::OwnLibraryPath(const wchar_t* name) const { return ownFolder_ + name; }

bool CZelvoTavikApp::InitInstance() {
  // The main window makes the user's documents folder current: no library
  // may ever be picked up from there.
  SetDllDirectoryW(L"");
  ownFolder_ = ModuleFolder();

  TavikGdiplusStartupInput gdiplus = {1, nullptr, FALSE, FALSE};
  // A failed start leaves the token at 0, which ExitInstance reads as nothing to shut down.
  if (GdiplusStartup(&gdiplusToken_, &gdiplus, nullptr) != 0) gdiplusToken_ = 0;

  resources_ = LoadUiResourceLibrary(&englishUi_);
  // The main window class is registered on this module, so the start cannot go on without it.
  if (!resources_) return false;

  native64_ = IsNative64Windows();

  // The first field is the structure's size in bytes.
  INITCOMMONCONTROLSEX controls = {8, 0xFF};
  InitCommonControlsEx(&controls);

  if (!RegisterMainWindowClass()) return false;
  if (!EnsureSingleInstance()) return false;
  // Leftover jobmule processes are ended only once this process holds the mutex.
  EndAllJobmuleProcesses();

  title_.LoadString(kIdsAppTitle);

  wchar_t folder[kPathChars] = {};
  FindProgramFolder(folder);
  programFolder_ = folder;

  if (!StartTrayProcess(programFolder_, title_)) return false;

  InstallLoadLibraryHook();
  // The result is kept so that ExitInstance uninitialises COM only after an S_OK.
  comResult_ = CoInitializeEx(nullptr, kComInitFlags);

  if (!LoadEstimator()) {
    CString text, caption;
    text.LoadString(kIdsEstimatorMissing);
    caption.LoadString(kIdsWarningCaption);
    TavikMessageBox(nullptr, text, caption, MB_ICONWARNING);
    return false;
  }

  LoadFileHistory(&options_);
  // Marks that options_ now holds the file history, so ExitInstance may write it back.
  fileHistoryRead_ = true;

  // Blocks until the main window is closed.
  if (runMainWindow_) runMainWindow_(splash_);
  return true;
}

// Copies the system dialog class's attributes and registers them under kMainWindowClass on the
// resource module, so the main window behaves as a dialog under a class name of its own.
bool CZelvoTavikApp::RegisterMainWindowClass() {
  WNDCLASSW windowClass = {};
  if (!GetClassInfoW(nullptr, MAKEINTATOM(kDialogClassAtom), &windowClass)) return false;
  windowClass.hInstance = resources_;
  windowClass.lpszClassName = kMainWindowClass;
  return RegisterClassW(&windowClass) != 0;
}

bool CZelvoTavikApp::EnsureSingleInstance() {
  // Asks for initial ownership. ERROR_ALREADY_EXISTS means another process created the mutex
  // first; the handle is then closed without ownership.
  mutex_ = CreateMutexW(nullptr, TRUE, kSingleInstanceMutex);
  if (mutex_ && GetLastError() != ERROR_ALREADY_EXISTS) {
    mutexOwner_ = true;
    return true;
  }
  // Another instance runs: bring its window back and end without a word.
  HWND first = FindWindowW(kMainWindowClass, nullptr);
  if (first) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(first, &placement);
    placement.showCmd = SW_SHOWNORMAL;
    SetWindowPlacement(first, &placement);
    // Some systems leave another process's minimised window as it was.
    if (IsIconic(first)) ShowWindow(first, SW_SHOWNORMAL);
    // Places the window above all non-topmost windows without moving or resizing it.
    SetWindowPos(first, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  if (mutex_) CloseHandle(mutex_);
  mutex_ = nullptr;
  return false;
}

bool CZelvoTavikApp::LoadEstimator() {
  estimatorModule_ = LoadLibraryW(OwnLibraryPath(kEstimatorLibrary));
  if (!estimatorModule_) return false;
  createEstimator_ = reinterpret_cast<PFN_CreateEstimateEngine>(
      reinterpret_cast<void*>(GetProcAddress(estimatorModule_, "CreateEstimateEngine")));
  releaseEstimator_ = reinterpret_cast<PFN_ReleaseEstimateEngine>(
      reinterpret_cast<void*>(GetProcAddress(estimatorModule_, "ReleaseEstimateEngine")));
  // A library without its two exports is as good as missing.
  if (!createEstimator_ || !releaseEstimator_) {
    FreeLibrary(estimatorModule_);
    estimatorModule_ = nullptr;
    createEstimator_ = nullptr;
    releaseEstimator_ = nullptr;
    return false;
  }
  // A null engine still counts as loaded; in that case the progress callback is never set.
  estimator_ = createEstimator_();
  if (estimator_) {
    estimator_->SetReportCallback(&EngineProgressCallback);
    estimator_->Restart();
  }
  return true;
}

// Sets up what the pages and jobs need: folders under the user data folder, the template map, the
// day log, the job lists, the converter, the settings and the worker threads.
bool CZelvoTavikApp::InitEnvironment() {
  wchar_t userData[kPathChars] = {};
  GetUserDataFolder(userData);
  CreateFolderChain(CString(userData) + L"ParamTPL");
  CreateFolderChain(CString(userData) + L"Sysdata");
  RebuildTemplateMap();

  // The day log object is created only on the first call and opened on each call.
  if (!dayLog_) dayLog_ = new CDayLog(CString(userData) + L"log\\");
  dayLog_->Open();
  // From here on, map write failures reach the day log through ReportMapNotWritten.
  SetDirTplMapFailureReport(&ReportMapNotWritten);

  jobParameters_ = new CJobParameters;
  pendingJobs_ = new CPtrArray;
  finishedJobs_ = new CPtrArray;
  messages_ = new CInfoWindowManage(this);
  // messages_ goes to the engine's message side here; ExitInstance takes it back before deleting
  // it.
  SetEngineMessageManager(messages_);

  // Without Ferrywell the workbench runs without a converter, silently.
  if (converter_.Load(OwnLibraryPath(FERRYWELL_LIBRARY))) {
    converter_.SetEstimate(estimator_);
    CString commandLine(GetCommandLineW());
    // Any "/F" in the upper-cased command line, "/f" included, selects the Font folder under the
    // program folder, converted to ANSI.
    if (commandLine.MakeUpper().Find(L"/F") >= 0) {
      std::unique_ptr<char[]> fontFolder(WideToAnsi(programFolder_ + L"Font\\"));
      if (fontFolder) converter_.SetFontFolder(fontFolder.get());
    }
  }

  // A mapping refused for a path too long is named in the day log.
  CStringArray refused;
  // LoadOptions collects the refused paths, and each one gets a day log line with the resource
  // text.
  batchSettings_ = LoadOptions(&refused);
  COutput* log = dayLog_->Get();
  for (int i = 0; log && i < refused.GetSize(); ++i)
    log->WriteLogText(refused[i] + L" " + LoadResourceText(kIdsPathTooLong) + L"\r\n");

  // Manual reset, opened by name when it exists: the execution thread waits
  // on it and the queue sets it.
  if (!userJobEvent_) userJobEvent_ = CreateEventW(nullptr, TRUE, FALSE, kUserJobEvent);
  if (!jobQueue_) jobQueue_ = new CJobQueueManage(this);
  BuildInputFormatLists();
  StartWorkerThreads();
  return true;
}

// Starts both threads only once. The disk thread is handed to the execute thread, and the engine
// gets the execute thread's stop flag, before either thread starts.
void CZelvoTavikApp::StartWorkerThreads() {
  if (!executeThread_) {
    diskThread_ = new CCheckDiskSpaceThread;
    executeThread_ = new CExecuteThread(this);
    executeThread_->SetDiskSpaceThread(diskThread_);
    SetEngineCancelFlag(executeThread_->GetStopFlag());
    executeThread_->Start();
    diskThread_->Start();
  }
}

void CZelvoTavikApp::StopWorkerThreads() {
  if (executeThread_) {
    executeThread_->RequestStop();
    executeThread_->Stop();
  }
  if (diskThread_) {
    diskThread_->RequestStop();
    diskThread_->Stop();
  }
  // The engine's pointer to the stop flag is dropped before the execute thread object it came from
  // is deleted.
  SetEngineCancelFlag(nullptr);
  delete executeThread_;
  executeThread_ = nullptr;
  delete diskThread_;
  diskThread_ = nullptr;
}

int CZelvoTavikApp::RunJob(CQueuedJob* job, HWND /*window*/, int runNumber) {
  // An id that could not be stored would be handed out again.
  if (NextJobId(currentJobId_) < 0) return RefuseQueuedJob(this, job, runNumber, LoadResourceText(kIdsJobIdNotStored));
  return RunQueuedJob(this, diskThread_, job, runNumber);
}

void CZelvoTavikApp::WriteDayLogLine(const wchar_t* path, unsigned textId) {
  COutput* log = dayLog_ ? dayLog_->Get() : nullptr;
  if (log) log->WriteLogText(CString(path) + L" " + LoadResourceText(textId) + L"\r\n");
}

void CZelvoTavikApp::LeaveJobFile(const wchar_t* path) {
  // Remembered so that RemoveTempFolders spares the file; it is also named in the day log.
  leftJobFiles_.Add(CString(path));
  WriteDayLogLine(path, kIdsJobNotKept);
}

// Static so it can be passed as the map's failure report; it finds the object through Get and does
// nothing when there is none.
void CZelvoTavikApp::ReportMapNotWritten(const wchar_t* mapPath) {
  if (CZelvoTavikApp* app = Get()) app->WriteDayLogLine(mapPath, kIdsMapNotWritten);
}

int CZelvoTavikApp::GetPageCount(const wchar_t* path) { return ::GetPageCount(path); }

void CZelvoTavikApp::SetMainDlg(IMainWindow* mainDlg) {
  mainDlg_ = mainDlg;
  // Once the main window is set, the splash is no longer referred to.
  splash_ = nullptr;
  SetEngineJobMonitor(mainDlg_ ? mainDlg_->GetResultDlg() : nullptr);
}

bool CZelvoTavikApp::HasPendingJobs() {
  // Reads the pending list under jobListLock_, the same lock ExitInstance takes to delete the
  // lists.
  CJobListGuard guard(jobListLock_);
  return pendingJobs_ && !pendingJobs_->IsEmpty();
}

void CZelvoTavikApp::SetUserJobEvent() {
  if (userJobEvent_) SetEvent(userJobEvent_);
}

void CZelvoTavikApp::ShowJobMonitor() {
  if (mainDlg_) mainDlg_->ShowResultPage();
}

HWND CZelvoTavikApp::GetSplashWindow() { return splash_ ? splash_->GetHwnd() : nullptr; }

void CZelvoTavikApp::SetShowMessages(int show) {
  if (mainDlg_) mainDlg_->SetShowMessages(show);
}

bool CZelvoTavikApp::PreTranslateMessage(MSG* message) {
  if (!mainDlg_) return false;
  ISplashWindow* splash = mainDlg_->GetSplashWnd();
  // While the main window still has a splash, only the splash may consume messages, and only while
  // its window exists.
  if (splash) {
    HWND splashWindow = splash->GetHwnd();
    return splashWindow && IsWindow(splashWindow) && splash->FilterAppMessage(message);
  }
  // Otherwise, only a key-down of virtual key 0x4C goes on to the main window.
  if (mainDlg_->GetHwnd() && message->message == WM_KEYDOWN && message->wParam == 0x4C)
    return mainDlg_->PreTranslateMessage(message);
  return false;
}

// Deletes each entry as a CQueuedJob, then the array, and nulls the caller's pointer, so a second
// call does nothing.
void CZelvoTavikApp::DeleteJobList(CPtrArray*& list) {
  if (!list) return;
  for (int i = 0; i < list->GetSize(); ++i) delete static_cast<CQueuedJob*>(list->GetAt(i));
  list->RemoveAll();
  delete list;
  list = nullptr;
}

void CZelvoTavikApp::ExitInstance() {
  // The worker threads are stopped before the queue, the lists and the libraries below are
  // released.
  StopWorkerThreads();
  ReleaseLumxCoreAtStop();
  SetEngineJobMonitor(nullptr);
  mainDlg_ = nullptr;
  if (gdiplusToken_) GdiplusShutdown(gdiplusToken_);
  gdiplusToken_ = 0;

  delete jobQueue_;
  jobQueue_ = nullptr;
  {
    CJobListGuard guard(jobListLock_);
    DeleteJobList(pendingJobs_);
    DeleteJobList(finishedJobs_);
  }
  ClearOutputNames();
  if (userJobEvent_) CloseHandle(userJobEvent_);
  userJobEvent_ = nullptr;

  converter_.Unload();
  if (tavikUi_) FreeLibrary(tavikUi_);
  tavikUi_ = nullptr;

  // The engine goes back to its library's release function before the library itself is freed.
  if (releaseEstimator_) releaseEstimator_(estimator_);
  estimator_ = nullptr;
  if (estimatorModule_) FreeLibrary(estimatorModule_);
  estimatorModule_ = nullptr;
  createEstimator_ = nullptr;
  releaseEstimator_ = nullptr;

  if (comResult_ == S_OK) CoUninitialize();
  comResult_ = E_FAIL;

  if (batchSettings_) {
    SaveBatchSettings(batchSettings_);
    delete batchSettings_;
    batchSettings_ = nullptr;
  }
  // The last write of the settings, while the day log can still name it
  // when it fails; after the batch settings, so the record's font folders
  // stay.
  if (mutexOwner_ && fileHistoryRead_) SaveFileHistory(&options_);

  delete jobParameters_;
  jobParameters_ = nullptr;

  // Map failures stop going to the day log before the log is deleted.
  SetDirTplMapFailureReport(nullptr);
  if (dayLog_) {
    dayLog_->WriteFooter();
    delete dayLog_;
    dayLog_ = nullptr;
  }

  // The engine's message manager is taken back before the object is deleted.
  SetEngineMessageManager(nullptr);
  delete messages_;
  messages_ = nullptr;

  // Only the instance that owned the mutex clears the work folders; a refused second start returns
  // with mutexOwner_ false.
  if (mutexOwner_) RemoveTempFolders();

  if (mutex_) CloseHandle(mutex_);
  mutex_ = nullptr;
  mutexOwner_ = false;
  if (resources_) FreeLibrary(resources_);
  resources_ = nullptr;
}

// Empties the work folder, then its JobXML subfolder, keeping the left job files. The first pass
// cannot remove JobXML while it still holds files, so JobXML is emptied and removed afterwards.
void CZelvoTavikApp::RemoveTempFolders() {
  CString work;
  if (!GetWorkTempFolder(work)) return;
  // The job files the day log names as left where they are stay.
  EmptyWorkFolder(work, leftJobFiles_);
  CString jobXml = work + L"JobXML\\";
  EmptyWorkFolder(jobXml, leftJobFiles_);
  RemoveDirectoryW(jobXml);
}
