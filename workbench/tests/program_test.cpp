// The workbench program started under its real name in a prepared install
// tree with the stand-ins beside it: single instance, tray program, estimator
// and converter at start, and what a stop leaves behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestInstallTree.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Class name of the workbench's main window. MainWindows compares it exactly against the name
// GetClassNameW returns into a 64-character buffer.
const wchar_t kMainClass[] = L"Zelvo Tavik";
// The tray program is looked up by window caption, not by class: FindWindowW(nullptr, kTrayTitle)
// matches any top-level window with this title, hidden ones included.
const wchar_t kTrayTitle[] = L"ZelTavikTray";

// A started program, ended at the latest when the object goes.
class CRunningProgram {
 public:
  // The program path is quoted so a path with spaces stays one argument. For example, C:\a b\x.exe
  // with "/F" gives "\"C:\a b\x.exe\" /F". CreateProcessW may write into the command line, so it
  // gets the string's own buffer, not a literal.
  CRunningProgram(const std::wstring& program, const std::wstring& arguments, const wchar_t* cwd = nullptr) {
    std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, cwd, &startup,
                       &info_)) {
      // Only the process handle is kept; the thread handle is closed at once, so the object owns
      // exactly one handle.
      CloseHandle(info_.hThread);
    } else {
      // A null process handle marks a failed start; Started and the destructor test for it.
      info_.hProcess = nullptr;
    }
  }
  // Ends a program still running with exit code 99, so no process outlives the object even when an
  // ASSERT leaves the test early.
  ~CRunningProgram() {
    if (!info_.hProcess) return;
    // A zero timeout only polls; a process that has already ended is not terminated, just closed.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 99);
    CloseHandle(info_.hProcess);
  }
  bool Started() const { return info_.hProcess != nullptr; }
  DWORD ProcessId() const { return info_.dwProcessId; }
  // Exit code, or -1 when it did not end in time.
  int Wait(DWORD ms) {
    // Any result other than WAIT_OBJECT_0, a timeout included, gives -1.
    if (WaitForSingleObject(info_.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    // Read only after the wait has shown the process ended, so the code is the real exit code and
    // not the still-running value.
    GetExitCodeProcess(info_.hProcess, &code);
    return static_cast<int>(code);
  }
  // Polls without waiting; used inside loops that sleep between checks.
  bool HasEnded() { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }

 private:
  PROCESS_INFORMATION info_ = {};
};

// Passes the filter and the results to EnumWindows through its LPARAM. A processId of 0 accepts
// windows of any process.
struct CFindByProcess {
  const wchar_t* className;
  DWORD processId;
  std::vector<HWND> found;
};

// Returns TRUE in every case, so EnumWindows visits every top-level window. A class name cut to 63
// characters can never equal kMainClass.
BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto* find = reinterpret_cast<CFindByProcess*>(context);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (wcscmp(name, find->className) == 0 && (!find->processId || owner == find->processId))
    find->found.push_back(window);
  return TRUE;
}

// Every top-level window of the main class, in the order EnumWindows reports them; with the
// default 0, from every process.
std::vector<HWND> MainWindows(DWORD processId = 0) {
  CFindByProcess find{kMainClass, processId, {}};
  EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The day log's file name is built from the local date: a four-digit year, two-digit month and
// two-digit day, then ".log". It is computed at each call, so a read after midnight looks in the
// next day's file.
std::string DateName() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char name[32];
  // 8 digits plus ".log" plus the terminator is 13 characters, well inside the 32-character
  // buffer.
  wsprintfA(name, "%04u%02u%02u.log", now.wYear, now.wMonth, now.wDay);
  return name;
}

std::wstring ReadKey(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t value[300] = {};
  GetPrivateProfileStringW(section, key, L"<none>", value, 300, file.c_str());
  return value;
}

// Compares whole lines for equality, so a line that only starts with the text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Each test gets its own install tree and sandbox, built as members before SetUp runs and removed
// after TearDown.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tree is set to ENU; ResourceText reads the English texts from LexpackEN.dll to compare
    // with what the program wrote.
    tree_.SetUiLanguage(L"ENU");
    std::wstring missing;
    // On failure the names InstallProgram reports are printed, and the ASSERT stops the test
    // before any program is started.
    ASSERT_TRUE(tree_.InstallProgram(&missing)) << Narrow(missing);
    // Message boxes are answered into a file.
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", (sandbox_.standins / L"MessageBox.log").c_str());
  }

  // The tray is closed first. The variables are then cleared from the test's own environment,
  // which each started program inherits, so they cannot reach later tests.
  void TearDown() override {
    CloseTray();
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", nullptr);
    SetEnvironmentVariableW(L"TAVIK_START_JOBS", nullptr);
  }

  // The tray program keeps running after the workbench; each test ends the
  // one it caused.
  static void CloseTray() {
    // Up to 50 rounds of 100 ms, about 5 s. WM_CLOSE is posted again each round until no window
    // has the tray title; after that it returns without reporting.
    for (int i = 0; i < 50; ++i) {
      HWND tray = FindWindowW(nullptr, kTrayTitle);
      if (!tray) return;
      PostMessageW(tray, WM_CLOSE, 0, 0);
      Sleep(100);
    }
  }

  std::wstring Program() const { return tree_.ProgramPath(); }
  std::wstring WorkFolder() const { return sandbox_.temp.Path() + L"Tavik\\"; }
  // The lines the named component logged into the sandbox folder.
  std::vector<std::string> Log(const wchar_t* component) const { return StandinLog(sandbox_.standins.Path(), component); }
  std::string MessageBoxes() const { return ReadFileBytes(sandbox_.standins / L"MessageBox.log"); }
  // Loaded as a data file, so none of the library's code runs. The string is read up to 511
  // characters and narrowed so it can be searched in the byte logs.
  std::string ResourceText(UINT id) const {
    HMODULE texts = LoadLibraryExW((ProgramDir() + L"LexpackEN.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    wchar_t buffer[512] = {};
    LoadStringW(texts, id, buffer, 512);
    FreeLibrary(texts);
    return Narrow(buffer);
  }

  // The main window of process, once it shows; null when the process ended
  // or nothing appeared within 30 s.
  static HWND WaitForMainWindow(CRunningProgram& program) {
    // 300 polls of 100 ms make the 30 s. Only the first window found is taken, and only once
    // visible; a process that has ended returns null early instead of using up the time.
    for (int i = 0; i < 300; ++i) {
      std::vector<HWND> windows = MainWindows(program.ProcessId());
      if (!windows.empty() && IsWindowVisible(windows[0])) return windows[0];
      if (program.HasEnded()) return nullptr;
      Sleep(100);
    }
    return nullptr;
  }

  // Posted rather than sent, so the test never blocks inside the window's handler. The result is
  // the exit code, or -1 after 30 s.
  static int CloseAndWait(CRunningProgram& program, HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return program.Wait(30000);
  }

  // Declared before sandbox_, so it is built first and destroyed last.
  wbtest::CTestInstallTree tree_;
  StandinSandbox sandbox_;
};

// The refused second start is expected to end with exit code 1, show no window and no message box,
// and bring the minimised first window back.
TEST_F(ProgramTest, SecondStartRestoresTheFirstWindowAndEndsQuietly) {
  CRunningProgram first(Program(), L"");
  ASSERT_TRUE(first.Started());
  HWND window = WaitForMainWindow(first);
  ASSERT_NE(window, nullptr);
  // The file in the work folder is checked afterwards, so the second start must not empty the
  // folder.
  CreateDirectoryW(WorkFolder().c_str(), nullptr);
  ASSERT_TRUE(WriteFileBytes(WorkFolder() + L"running.tmp", "in use"));
  ShowWindow(window, SW_MINIMIZE);
  // Minimising is polled for up to 5 s before it is relied on.
  for (int i = 0; i < 50 && !IsIconic(window); ++i) Sleep(100);
  ASSERT_TRUE(IsIconic(window));

  CRunningProgram second(Program(), L"");
  ASSERT_TRUE(second.Started());
  EXPECT_EQ(second.Wait(30000), 1);
  EXPECT_TRUE(MainWindows(second.ProcessId()).empty());
  EXPECT_EQ(MessageBoxes(), "");
  // The other process restores the window, so its state is polled again rather than read once.
  for (int i = 0; i < 50 && IsIconic(window); ++i) Sleep(100);
  EXPECT_FALSE(IsIconic(window));
  // The second instance leaves the first one's work folder alone.
  EXPECT_TRUE(FileExists(WorkFolder() + L"running.tmp"));

  // A normal close by WM_CLOSE ends with exit code 0.
  EXPECT_EQ(CloseAndWait(first, window), 0);
}

TEST_F(ProgramTest, NormalStopEmptiesTheWorkFolderAndWritesTheLogAndSettings) {
  // The empty name comes first, so the work folder itself exists before its subfolders are created
  // in it.
  for (const wchar_t* folder : {L"", L"empty", L"kept", L"JobXML"})
    ASSERT_TRUE(CreateDirectoryW((WorkFolder() + folder).c_str(), nullptr));
  ASSERT_TRUE(WriteFileBytes(WorkFolder() + L"a.tmp", "x"));
  ASSERT_TRUE(WriteFileBytes(WorkFolder() + L"kept\\b.txt", "y"));
  ASSERT_TRUE(WriteFileBytes(WorkFolder() + L"JobXML\\job.xml", "<Job/>"));

  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CloseAndWait(program, window), 0);

  // After the stop the loose .tmp file, the empty folder and the JobXML folder with its .xml are
  // gone, while kept\b.txt stays.
  EXPECT_FALSE(FileExists(WorkFolder() + L"a.tmp"));
  EXPECT_EQ(GetFileAttributesW((WorkFolder() + L"empty").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FileExists(WorkFolder() + L"kept\\b.txt"));
  EXPECT_EQ(GetFileAttributesW((WorkFolder() + L"JobXML").c_str()), INVALID_FILE_ATTRIBUTES);

  std::string dayLog = ReadFileBytes(tree_.UserDataFolder() + L"log\\" + Widen(DateName()));
  ASSERT_FALSE(dayLog.empty());
  // "hh:mm:ss Start Zelvo Tavik 5.0", a blank line, then the footer.
  EXPECT_EQ(dayLog.substr(8, 26), " Start Zelvo Tavik 5.0\r\n\r\n");
  // Both counts are 0 because no job ran.
  size_t footer = dayLog.find(" Stop Zelvo Tavik 5.0\r\nSucceeded: 0, failed: 0, run time: ");
  ASSERT_NE(footer, std::string::npos) << dayLog;
  // The run time is the log's last text, so the file ends in exactly these four bytes.
  EXPECT_EQ(dayLog.substr(dayLog.size() - 4), " s\r\n");


  // Written as UTF-16 with a byte-order mark.
  std::string bytes = ReadFileBytes(tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map");
  // At least the two bytes of the byte-order mark must be there before they are compared.
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the little-endian UTF-16 byte-order mark.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The remaining bytes are read as UTF-16 characters; an odd trailing byte is dropped by the
  // division by 2.
  std::wstring settings(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  EXPECT_NE(settings.find(L"[FileHistory]"), std::wstring::npos);
  EXPECT_NE(settings.find(L"[Option]"), std::wstring::npos);

  // Without "/F" no font folder is handed over.
  std::vector<std::string> converter = Log(L"Ferrywell");
  // Without this check, a converter that never logged would also pass the zero count below.
  ASSERT_FALSE(converter.empty());
  // rfind with position 0 tests whether the line starts with the text.
  EXPECT_EQ(std::count_if(converter.begin(), converter.end(),
                          [](const std::string& l) { return l.rfind("SetFontFolder", 0) == 0; }),
            0);
}

TEST_F(ProgramTest, StartJobsRunThroughTheConverterIntoOutputsAndTheDayLog) {
  TempDir documents;
  std::wstring sample = documents / L"sample.ps", missing = documents / L"missing.doc";
  std::wstring sampleOut = documents / L"sample.lum", missingOut = documents / L"missing.lum";
  ASSERT_TRUE(WriteFileBytes(sample, "%!PS\nshowpage\n"));
  std::wstring packaged = documents / L"sample.lumx";
  // Pairs of source and output separated by "|": sample.ps to .lum, a .doc that does not exist to
  // .lum, and sample.ps again to .lumx. It is set before the start so the program inherits it.
  std::wstring jobs = sample + L"|" + sampleOut + L"|" + missing + L"|" + missingOut + L"|" + sample + L"|" + packaged;
  SetEnvironmentVariableW(L"TAVIK_START_JOBS", jobs.c_str());

  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  std::wstring dayLogPath = tree_.UserDataFolder() + L"log\\" + Widen(DateName());
  std::string dayLog;
  // Jobs run after the window shows, so the log is polled for up to 60 s until the third job's
  // output line appears.
  for (int i = 0; i < 600; ++i) {
    dayLog = ReadFileBytes(dayLogPath);
    if (dayLog.find("Output: " + Narrow(packaged)) != std::string::npos) break;
    Sleep(100);
  }
  EXPECT_EQ(CloseAndWait(program, window), 0);

  dayLog = ReadFileBytes(dayLogPath);
  // The 14-byte sample is logged as "Size: 0 KB".
  size_t first = dayLog.find(" Conversion started\r\nSource: " + Narrow(sample) + "\r\nSize: 0 KB\r\n");
  size_t firstEnd = dayLog.find("Output: " + Narrow(sampleOut) + "\r\nSize: 0 KB\r\nPages: ");
  // The second job's block is found by its Source line followed directly by a Template line.
  size_t second = dayLog.find(" Conversion started\r\nSource: " + Narrow(missing) + "\r\nTemplate: ");
  // The search starts at the second block, so the first job's Output line cannot match.
  size_t secondEnd = dayLog.find("Output: " + Narrow(missingOut) + "\r\n", second);
  ASSERT_NE(first, std::string::npos) << dayLog;
  ASSERT_NE(firstEnd, std::string::npos) << dayLog;
  ASSERT_NE(second, std::string::npos) << dayLog;
  ASSERT_NE(secondEnd, std::string::npos) << dayLog;
  // The first job is fully logged before the second starts, so the jobs run one after another.
  EXPECT_TRUE(first < firstEnd && firstEnd < second);
  // Each outcome is searched after its own block's output line.
  EXPECT_NE(dayLog.find(" Conversion succeeded in ", firstEnd), std::string::npos);
  EXPECT_NE(dayLog.find(" Conversion failed after ", secondEnd), std::string::npos);
  size_t third = dayLog.find("Output: " + Narrow(packaged) + "\r\nSize: 0 KB\r\nPages: ");
  ASSERT_NE(third, std::string::npos) << dayLog;
  EXPECT_NE(dayLog.find(" Conversion succeeded in ", third), std::string::npos) << dayLog;
  // Two successes for the two sample.ps jobs, one failure for the missing source.
  EXPECT_NE(dayLog.find("Succeeded: 2, failed: 1, run time: "), std::string::npos) << dayLog;
  // The .lumx output carries different content from the .lum output checked below.
  EXPECT_EQ(ReadFileBytes(packaged), "Jobmule stand-in output\r\n");

  EXPECT_EQ(ReadFileBytes(sampleOut).rfind("Ferrywell stand-in output", 0), 0u);
  EXPECT_FALSE(FileExists(missingOut));
  // Only the failed job leaves a .log beside its source: sample.log is absent, missing.log is
  // present.
  EXPECT_FALSE(FileExists(documents / L"sample.log"));
  std::string jobLog = ReadFileBytes(documents / L"missing.log");
  // The job log holds resource string 298 followed directly by string 336.
  EXPECT_NE(jobLog.find(ResourceText(298) + ResourceText(336)), std::string::npos) << jobLog;
  EXPECT_NE(jobLog.find("  ERROR"), std::string::npos) << jobLog;

  // Fresh history: the jobs took the ids 20000, 20001 and 20002.
  EXPECT_EQ(ReadKey(tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map", L"FileHistory", L"JobID"), L"20002");
  std::vector<std::string> converter = Log(L"Ferrywell");
  // The converter was asked to run a job.
  EXPECT_TRUE(Contains(converter, "RunJob 0"));
  EXPECT_TRUE(Contains(converter, "output: wrote " + Narrow(sampleOut)));
  // The packaged job left the engine initialised: it is released at stop.
  std::vector<std::string> engine = Log(L"LUMXCore");
  // The engine was started during the run and released as its last logged call.
  EXPECT_TRUE(Contains(engine, "InitLUMXCoreDLL"));
  ASSERT_FALSE(engine.empty());
  EXPECT_EQ(engine.back(), "DestroyLUMXCoreDLL");
  // Only the ".xml" files of the job queue's folder could stay, and the stop
  // removes that folder as well.
  WIN32_FIND_DATAW found;
  // Counts every entry in the work folder except "." and "..".
  HANDLE find = FindFirstFileW((WorkFolder() + L"*").c_str(), &found);
  int left = 0;
  // If the work folder does not exist, the count stays 0 and the check passes as well.
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) ++left;
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  EXPECT_EQ(left, 0);
}

// Another program holds the map open for the whole run, sharing no writing:
// the job's id cannot be stored, and the job once ran under the id the last
// job had.
TEST_F(ProgramTest, AJobWhoseIdCannotBeStoredFailsWithAMessage) {
  TempDir documents;
  const std::wstring sample = documents / L"sample.ps", sampleOut = documents / L"sample.lum";
  ASSERT_TRUE(WriteFileBytes(sample, "%!PS\nshowpage\n"));
  SetEnvironmentVariableW(L"TAVIK_START_JOBS", (sample + L"|" + sampleOut).c_str());
  // The stored id is 20042; it must still be there after the run.
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[FileHistory]\r\nJobID=20042\r\n");
  const std::wstring map = tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map";
  // The only sharing granted is read, so every attempt by the program to open the map for writing
  // fails while this handle is open.
  HANDLE held = CreateFileW(map.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  const std::wstring dayLogPath = tree_.UserDataFolder() + L"log\\" + Widen(DateName());
  // Polls for up to 60 s until the job's failure is logged.
  for (int i = 0; i < 600 && ReadFileBytes(dayLogPath).find(" Conversion failed after ") == std::string::npos; ++i)
    Sleep(100);
  EXPECT_EQ(CloseAndWait(program, window), 0);
  // Closed only after the program has ended, so every write during the run and the stop meets the
  // held file.
  CloseHandle(held);

  const std::string dayLog = ReadFileBytes(dayLogPath);
  EXPECT_NE(dayLog.find("Succeeded: 0, failed: 1, run time: "), std::string::npos) << dayLog;
  const std::string jobLog = ReadFileBytes(documents / L"sample.log");
  // The job log holds resource string 298 followed directly by string 392.
  EXPECT_NE(jobLog.find(ResourceText(298) + ResourceText(392)), std::string::npos) << jobLog;
  EXPECT_FALSE(FileExists(sampleOut));
  // The converter was never asked to run, so the job stopped before conversion.
  EXPECT_FALSE(Contains(Log(L"Ferrywell"), "RunJob 0"));
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"JobID"), L"20042");
}

TEST_F(ProgramTest, StopWritesTheSettingsWithTheOptionsFontFoldersLast) {
  // No font folders stored: the batch settings read "C:\\Temp", the options
  // record its own defaults, and the record's values are the ones that stay.
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[FileHistory]\r\nJobID=20042\r\nDirectory=D:\\in\r\n");
  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CloseAndWait(program, window), 0);

  const std::wstring map = tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map";
  // The options record's values: no directory mappings and no watch folder.
  EXPECT_EQ(ReadKey(map, L"Option", L"DirectoryCount"), L"0");
  EXPECT_EQ(ReadKey(map, L"Option", L"WatchFolder"), L"FALSE");
  // The options record's font folders, not the "C:\Temp" from the batch settings, because its
  // write comes after theirs.
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"ResetFontDir"), L"C:\\ResetFont\\");
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"AddFontDir"), L"C:\\AddFont\\");
  // The directory history read at start is written back unchanged.
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"Directory"), L"D:\\in");
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"LUMXTpl"), L"LUMX");
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"ConvertToLumx"), L"TRUE");
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"BatchToLumx"), L"TRUE");
  // A run that made no job leaves the job id alone.
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"JobID"), L"20042");
}

// No room beside the map for its copy: the stop once wrote the map in place,
// cut first, and said nothing.
TEST_F(ProgramTest, AMapThatCannotBeWrittenStaysAsItWasAndIsNamedInTheDayLog) {
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[FileHistory]\r\nJobID=20042\r\nDirectory=D:\\in\r\n");
  const std::wstring map = tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map";
  // A directory under the copy's name means no file of that name can be created, so writing the
  // copy fails.
  ASSERT_TRUE(CreateDirectoryW((map + L".new").c_str(), nullptr));
  const std::string before = ReadFileBytes(map);
  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CloseAndWait(program, window), 0);
  // Removed only after the program has ended, so every write of the stop meets it.
  RemoveDirectoryW((map + L".new").c_str());

  // Byte-for-byte the same as before the start.
  EXPECT_TRUE(ReadFileBytes(map) == before);
  std::string dayLog = ReadFileBytes(tree_.UserDataFolder() + L"log\\" + Widen(DateName()));
  EXPECT_NE(dayLog.find("dirtpl.map could not be written; the settings file keeps its earlier contents.\r\n"),
            std::string::npos)
      << dayLog;
}

// Only the last write of the stop fails: the options record's. The day log
// was closed and the failure report taken away before it, so it was named
// nowhere.
TEST_F(ProgramTest, TheLastSettingsWriteOfTheStopIsNamedInTheDayLogWhenItFails) {
  // The batch settings as the stop writes them back: that write changes
  // nothing and writes nothing.
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map",
                      "[Option]\r\nDirectoryCount=0\r\nWatchFolder=FALSE\r\n[DirTemplate]\r\n[FileHistory]\r\n"
                      "JobID=20042\r\nResetFontDir=C:\\Temp\r\nAddFontDir=C:\\Temp\r\n[TPLFileMap]\r\n");
  const std::wstring map = tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map";
  // Blocks the copy's name as in the test above, so every settings write of the stop fails.
  ASSERT_TRUE(CreateDirectoryW((map + L".new").c_str(), nullptr));
  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CloseAndWait(program, window), 0);
  RemoveDirectoryW((map + L".new").c_str());

  // No LUMXTpl key shows that the options record's write did not land.
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"LUMXTpl"), L"<none>");
  const std::string dayLog = ReadFileBytes(tree_.UserDataFolder() + L"log\\" + Widen(DateName()));
  const std::string line = "dirtpl.map could not be written; the settings file keeps its earlier contents.\r\n";
  const size_t named = dayLog.find(line);
  ASSERT_NE(named, std::string::npos) << dayLog;
  // Searching again past the first hit shows the failure is named only once.
  EXPECT_EQ(dayLog.find("could not be written", named + line.size()), std::string::npos) << dayLog;
  // rfind finds the stop footer's line, the last one naming the version, so the failure line comes
  // before it.
  EXPECT_LT(named, dayLog.rfind("Zelvo Tavik 5.0")) << "before the stop's footer";
}

TEST_F(ProgramTest, StartRewritesTheTemplateMap) {
  // A stale entry pointing at a file that does not exist.
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[TPLFileMap]\r\nGone=C:\\old.tplx\r\n");
  // The user template's key comes from the name inside it, not from its file name.
  tree_.WriteUserFile(L"ParamTpl\\mine.tplx", "[GeneralInformation]\r\nParameterTemplateName=Mine\r\n");
  // An empty shared template file.
  tree_.WriteSharedFile(L"ParamTpl\\LUMX.tpdx", "");
  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CloseAndWait(program, window), 0);

  const std::wstring map = tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map";
  // The stale entry is dropped rather than carried over.
  EXPECT_EQ(ReadKey(map, L"TPLFileMap", L"Gone"), L"<none>");
  EXPECT_EQ(ReadKey(map, L"TPLFileMap", L"Mine"), tree_.UserDataFolder() + L"ParamTpl\\mine.tplx");
  // Even the empty file is listed, under the same key as its base name.
  EXPECT_EQ(ReadKey(map, L"TPLFileMap", L"LUMX"), tree_.SharedDataFolder() + L"ParamTpl\\LUMX.tpdx");
}

TEST_F(ProgramTest, DamagedMappingCountStopsQuicklyAndKeepsTheFileHistory) {
  // The count is 2147483647, while only two mappings are present.
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map",
                      "[Option]\r\nDirectoryCount=2147483647\r\nWatchFolder=FALSE\r\n"
                      "[DirTemplate]\r\nDirectory0=D:\\w0\r\nDestination0=D:\\o0\r\nTemplate0=T0\r\n"
                      "Directory1=D:\\w1\r\nDestination1=D:\\o1\r\nTemplate1=T1\r\n"
                      "[FileHistory]\r\nJobID=20007\r\nDirectory=D:\\keep\r\n");
  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CloseAndWait(program, window), 0);

  const std::wstring map = tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map";
  // Written back as 2, the number of mappings actually present.
  EXPECT_EQ(ReadKey(map, L"Option", L"DirectoryCount"), L"2");
  EXPECT_EQ(ReadKey(map, L"DirTemplate", L"Destination1"), L"D:\\o1");
  // Nothing is written past the last mapping present.
  EXPECT_EQ(ReadKey(map, L"DirTemplate", L"Directory2"), L"<none>");
  // The history section survives the damaged count.
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"JobID"), L"20007");
  EXPECT_EQ(ReadKey(map, L"FileHistory", L"Directory"), L"D:\\keep");
}

TEST_F(ProgramTest, FreshProfileStartsInTheSharedLanguageTheFirstTime) {
  // Without a user profile, the language comes from the shared SysParam.ini.
  RemoveTree(tree_.UserDataFolder());
  tree_.WriteSharedFile(L"SysData\\SysParam.ini", "[LanguageVersion]\r\nLanguage=ENU\r\n");
  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CloseAndWait(program, window), 0);

  // The user-side folder is spelled "Sysdata"; Windows paths are case-insensitive.
  EXPECT_EQ(ReadKey(tree_.UserDataFolder() + L"Sysdata\\SysParam.ini", L"LanguageVersion", L"Language"), L"ENU");
  std::string dayLog = ReadFileBytes(tree_.UserDataFolder() + L"log\\" + Widen(DateName()));
  // Makes sure substr(8, 26) below is within the text.
  ASSERT_GE(dayLog.size(), 34u);
  EXPECT_EQ(dayLog.substr(8, 26), " Start Zelvo Tavik 5.0\r\n\r\n");
}

TEST_F(ProgramTest, RefusedSecondStartEndsNoJobRunnerOfTheFirst) {
  CRunningProgram first(Program(), L"");
  HWND window = WaitForMainWindow(first);
  ASSERT_NE(window, nullptr);
  // A job runner of the running instance, started after its start-up.
  const std::wstring runner = sandbox_.temp.Path() + L"jobmule.exe";
  // A copy of a sleeper under the runner's file name, started by the test itself.
  ASSERT_TRUE(CopyInto(ProgramDir() + L"wb_sleeper.exe", runner));
  CRunningProgram job(runner, L"");
  ASSERT_TRUE(job.Started());

  CRunningProgram second(Program(), L"");
  ASSERT_TRUE(second.Started());
  EXPECT_EQ(second.Wait(30000), 1);
  // The refused second start did not end the process with the runner's name.
  EXPECT_FALSE(job.HasEnded());

  EXPECT_EQ(CloseAndWait(first, window), 0);
}

TEST_F(ProgramTest, ConverterIsCreatedGivenTheFontFolderAndReleasedAtStop) {
  // A lower-case "/f" inside a path argument counts too.
  CRunningProgram program(Program(), L"C:\\books/fonts");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(CloseAndWait(program, window), 0);

  std::vector<std::string> converter = Log(L"Ferrywell");
  // Exactly these four calls, in this order.
  ASSERT_EQ(converter.size(), 4u);
  EXPECT_EQ(converter[0], "Ferrywell_CreateConvertLUM_Ex message=set cancel=set progress=set data=set");
  EXPECT_EQ(converter[1], "SetEstimate set");
  EXPECT_EQ(converter[2], "SetFontFolder " + Narrow(tree_.Root()) + "Font\\");
  EXPECT_EQ(converter[3], "Release_ConvertLUM set");

  std::vector<std::string> estimator = Log(L"KivEstimateTimeAndProgress");
  // At least four lines; only the first three and the last are checked.
  ASSERT_GE(estimator.size(), 4u);
  EXPECT_EQ(estimator[0], "CreateEstimateEngine");
  EXPECT_EQ(estimator[1], "slot 11 SetReportCallback set");
  EXPECT_EQ(estimator[2], "slot 2 Restart");
  // The estimator is released as its last logged call.
  EXPECT_EQ(estimator.back(), "ReleaseEstimateEngine set");
}

TEST_F(ProgramTest, TrayAlreadyRunningIsNeitherStartedAgainNorHidden) {
  CRunningProgram tray(tree_.BinDir() + L"ZelTavikTray.exe", L"");
  HWND trayWindow = nullptr;
  // Sleep sits in the increment, so the tray is looked for up to 100 times at 100 ms.
  for (int i = 0; i < 100 && !trayWindow; ++i, Sleep(100)) trayWindow = FindWindowW(nullptr, kTrayTitle);
  ASSERT_NE(trayWindow, nullptr);

  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  // The tray that was already running stays visible.
  EXPECT_TRUE(IsWindowVisible(trayWindow));
  EXPECT_EQ(CloseAndWait(program, window), 0);

  std::vector<std::string> log = Log(L"ZelTavikTray");
  // One "start" line only: the test's own launch, none by the workbench.
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("start", 0) == 0; }),
            1);
}

TEST_F(ProgramTest, TrayStartedByTheWorkbenchIsHidden) {
  CRunningProgram program(Program(), L"");
  HWND window = WaitForMainWindow(program);
  ASSERT_NE(window, nullptr);
  // FindWindowW also finds hidden windows, so the tray is found even though it is not shown.
  HWND trayWindow = FindWindowW(nullptr, kTrayTitle);
  ASSERT_NE(trayWindow, nullptr);
  EXPECT_FALSE(IsWindowVisible(trayWindow));
  EXPECT_EQ(CloseAndWait(program, window), 0);
}

TEST_F(ProgramTest, TrayThatNeverShowsItsWindowEndsTheStartAfterThreePolls) {
  SetStandinControl(sandbox_.standins.Path(), L"ZelTavikTray", "nowindow", "1");
  // The tray lives 6 s without a window and then ends by itself.
  SetStandinControl(sandbox_.standins.Path(), L"ZelTavikTray", "nowindow.lifetimeMs", "6000");
  DWORD started = GetTickCount();
  CRunningProgram program(Program(), L"");
  EXPECT_EQ(program.Wait(30000), 1);
  // Unsigned subtraction stays correct even if the tick count wraps.
  DWORD elapsed = GetTickCount() - started;
  // At least about 3 s of polling and well under the 30 s wait.
  EXPECT_GE(elapsed, 2900u);
  EXPECT_LT(elapsed, 15000u);
  // Such an end shows no message box.
  EXPECT_EQ(MessageBoxes(), "");
  EXPECT_TRUE(Contains(Log(L"ZelTavikTray"), "no window"));
  // The stand-in ends on its own; wait for it so no process outlives the test.
  for (int i = 0; i < 100 && !Contains(Log(L"ZelTavikTray"), "exit"); ++i) Sleep(100);
  EXPECT_TRUE(Contains(Log(L"ZelTavikTray"), "exit"));
}

TEST_F(ProgramTest, MissingTrayProgramEndsTheStartWithString130) {
  // With the tray program gone, the start ends with exit code 1 and one logged message box.
  ASSERT_TRUE(DeleteFileW((tree_.BinDir() + L"ZelTavikTray.exe").c_str()));
  CRunningProgram program(Program(), L"");
  EXPECT_EQ(program.Wait(30000), 1);
  // The box's flags, caption and resource string 130, one line per box.
  EXPECT_EQ(MessageBoxes(), "flags=0x40 caption=Zelvo Tavik text=" + ResourceText(130) + "\n");
}

TEST_F(ProgramTest, MissingEstimatorEndsTheStartWithString316AndKeepsStoredSettings) {
  ASSERT_TRUE(DeleteFileW((tree_.BinDir() + L"KivEstimateTimeAndProgress.dll").c_str()));
  // The stored history, compared byte for byte afterwards.
  const std::string stored = "[FileHistory]\r\nDirectory=D:\\books\\\r\nParamTpl=Novel\r\n";
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", stored);

  CRunningProgram program(Program(), L"");
  EXPECT_EQ(program.Wait(30000), 1);
  // A box with the caption Warning and resource string 316.
  EXPECT_EQ(MessageBoxes(), "flags=0x30 caption=Warning text=" + ResourceText(316) + "\n");
  // The history was never read, so defaults must not replace it.
  EXPECT_EQ(ReadFileBytes(tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map"), stored);
}

TEST_F(ProgramTest, OptionalLibrariesAreNeverTakenFromTheCurrentDirectory) {
  TempDir planted;
  ASSERT_TRUE(CopyInto(ProgramDir() + L"Ferrywell.dll", planted / L"Ferrywell.dll"));
  ASSERT_TRUE(CopyInto(ProgramDir() + L"KivEstimateTimeAndProgress.dll", planted / L"KivEstimateTimeAndProgress.dll"));

  // Ferrywell only in the current directory: the workbench runs without it.
  ASSERT_TRUE(DeleteFileW((tree_.BinDir() + L"Ferrywell.dll").c_str()));
  {
    // Started with "/F" and the folder holding the copies as its current directory, while the bin
    // folder has no converter library.
    CRunningProgram program(Program(), L"/F", planted.Path().c_str());
    HWND window = WaitForMainWindow(program);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CloseAndWait(program, window), 0);
  }
  // No converter log: the copy in the current directory was not loaded.
  EXPECT_TRUE(Log(L"Ferrywell").empty());
  // TearDown only runs at the end of the test, so the first run's tray is closed here before the
  // second start.
  CloseTray();

  // The estimator only there: the start ends as without it.
  ASSERT_TRUE(DeleteFileW((tree_.BinDir() + L"KivEstimateTimeAndProgress.dll").c_str()));
  // The old estimator log is removed so the empty check covers the second run only.
  DeleteFileW((sandbox_.standins / L"KivEstimateTimeAndProgress.log").c_str());
  CRunningProgram program(Program(), L"", planted.Path().c_str());
  EXPECT_EQ(program.Wait(30000), 1);
  EXPECT_TRUE(Log(L"KivEstimateTimeAndProgress").empty());
  // Searched rather than compared, so the box line only has to contain the text.
  EXPECT_NE(MessageBoxes().find(ResourceText(316)), std::string::npos);
}

}  // namespace
