// dirtpl.map beside the writers that work on it at the same time: the print
// pane writing through the profile functions in place (another process, as
// Drivepane is), pages reading template types, a program holding the map
// open, a disk with no room for the copy.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DataFolders.h"
#include "DirTplMap.h"
#include "HandleOwners.h"
#include "JobHistory.h"
#include "ParamTemplates.h"
#include "SettingsFileLock.h"
#include "TestInstallTree.h"
#include "test_support.h"

using testsupport::ReadFileBytes;
using wbtest::CTestInstallTree;

namespace {

const wchar_t kWriterStop[] = L"TAVIK_MAP_WRITER_STOP";
const wchar_t kWriterPause[] = L"TAVIK_MAP_WRITER_PAUSE";
const wchar_t kWriterMap[] = L"TAVIK_MAP_WRITER_MAP";
const wchar_t kWriterHeld[] = L"TAVIK_MAP_WRITER_HELD";
const wchar_t kReaderStop[] = L"TAVIK_MAP_READER_STOP";
const wchar_t kHangerStop[] = L"TAVIK_MAP_HANGER_STOP";
const wchar_t kKeysStop[] = L"TAVIK_MAP_KEYS_STOP";
const wchar_t kOneKey[] = L"TAVIK_MAP_ONE_KEY";
const wchar_t kOneKeySection[] = L"TAVIK_MAP_ONE_KEY_SECTION";
const wchar_t kWriterProfile[] = L"TAVIK_MAP_WRITER_PROFILE";
const wchar_t kInPlaceEnd[] = L"TAVIK_MAP_IN_PLACE_END";

std::wstring Variable(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  return GetEnvironmentVariableW(name, value, MAX_PATH) ? value : L"";
}

std::wstring MapKey(const wchar_t* section, const wchar_t* key) {
  wchar_t value[300] = {};
  GetPrivateProfileStringW(section, key, L"<none>", value, 300, GetDirTplMapPath());
  return value;
}

// The print pane's destination step in a process of its own: writes
// [FileHistory] ParamTpl through the profile functions, without the map's
// lock, until the stop file appears. (A test program gets a profile of its
// own: the map's path is handed over.) Run only when started by the tests
// below.
TEST(MapWriterWorker, WritesTheTemplateInPlace) {
  const std::wstring stop = Variable(kWriterStop);
  if (stop.empty()) GTEST_SKIP() << "started by the tests of other writers";
  const DWORD pause = static_cast<DWORD>(_wtoi(Variable(kWriterPause).c_str()));
  const std::wstring map = Variable(kWriterMap);
  const DWORD end = GetTickCount() + 60000;
  for (int i = 0; GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() < end; ++i) {
    WritePrivateProfileStringW(L"FileHistory", L"ParamTpl", (L"Pane" + std::to_wstring(i)).c_str(), map.c_str());
    Sleep(pause);
  }
}

// Drivepane's write in a process of its own: under the map's lock, held for
// a while, it stores JobID 20500.
TEST(MapWriterWorker, WritesUnderTheLock) {
  const std::wstring held = Variable(kWriterHeld);
  if (held.empty()) GTEST_SKIP() << "started by the tests of other writers";
  const std::wstring map = Variable(kWriterMap);
  CSettingsFileLock lock(map.c_str());
  ASSERT_TRUE(lock.Held());
  testsupport::WriteFileBytes(held, "");
  Sleep(300);
  WritePrivateProfileStringW(L"FileHistory", L"JobID", L"20500", map.c_str());
}

// A reader in a process of its own: reads the map through the profile
// functions without a pause until the stop file appears.
TEST(MapWriterWorker, ReadsThroughTheProfileFunctions) {
  const std::wstring stop = Variable(kReaderStop);
  if (stop.empty()) GTEST_SKIP() << "started by the tests of other writers";
  const std::wstring map = Variable(kWriterMap);
  const DWORD end = GetTickCount() + 60000;
  while (GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() < end) {
    wchar_t value[64];
    GetPrivateProfileStringW(L"FileHistory", L"JobID", L"", value, 64, map.c_str());
  }
}

// A writer of the suite that took the map's lock and hangs: it lets go only
// when the stop file appears.
TEST(MapWriterWorker, HoldsTheLockAndHangs) {
  const std::wstring stop = Variable(kHangerStop);
  if (stop.empty()) GTEST_SKIP() << "started by the tests of other writers";
  const std::wstring map = Variable(kWriterMap);
  CSettingsFileLock lock(map.c_str());
  ASSERT_TRUE(lock.Held());
  testsupport::WriteFileBytes(Variable(kWriterHeld), "");
  const DWORD end = GetTickCount() + 60000;
  while (GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() < end) Sleep(10);
}

// A program writing a new key each time through the profile functions,
// without the map's lock, every 5 to 40 ms, until the stop file appears;
// then it writes how many it wrote into the file "<stop>.done". A write the
// profile functions refuse (the map opened by another program for a moment)
// is made again, as a program that looks at the result does.
TEST(MapWriterWorker, WritesNewKeysInPlace) {
  const std::wstring stop = Variable(kKeysStop);
  if (stop.empty()) GTEST_SKIP() << "started by the tests of other writers";
  const std::wstring map = Variable(kWriterMap);
  const DWORD end = GetTickCount() + 60000;
  int written = 0;
  while (GetFileAttributesW(stop.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() < end) {
    const std::wstring key = L"Key" + std::to_wstring(written);
    if (WritePrivateProfileStringW(L"Pane", key.c_str(), L"written", map.c_str())) ++written;
    Sleep(5 + (written * 7) % 36);
  }
  testsupport::WriteFileBytes(stop + L".done", std::to_string(written));
}

// Writes [Pane] <kOneKey>=written, or into the section kOneKeySection names.
TEST(MapWriterWorker, WritesOneKeyInPlace) {
  const std::wstring key = Variable(kOneKey), section = Variable(kOneKeySection);
  if (key.empty()) GTEST_SKIP() << "started by the tests of other writers";
  EXPECT_TRUE(WritePrivateProfileStringW(section.empty() ? L"Pane" : section.c_str(), key.c_str(), L"written",
                                         Variable(kWriterMap).c_str()));
}

// Ends a write in place of the map where it starts: "kill" ends the process
// with the map emptied, "full" finds no room once half of it is written.
const std::wstring* g_inPlaceEnd = nullptr;
bool EndTheWriteInPlace(const wchar_t* path, unsigned long long) {
  if (std::wstring(path) != GetDirTplMapPath().GetString()) return true;
  if (*g_inPlaceEnd == L"kill") TerminateProcess(GetCurrentProcess(), 9);
  return false;
}

// A write of the workbench in a process of its own, on the map of the
// starting test's profile, which holds the map open (sharing writing) so
// that it is written in place; that write ends as kInPlaceEnd says.
TEST(MapWriterWorker, WritesInPlaceAndEndsPartWay) {
  const std::wstring end = Variable(kInPlaceEnd);
  if (end.empty()) GTEST_SKIP() << "started by the tests of other writers";
  testsupport::ScopedVariable profile(L"TAVIK_PROFILE_ROOT", Variable(kWriterProfile).c_str());
  ASSERT_EQ(std::wstring(GetDirTplMapPath().GetString()), Variable(kWriterMap));
  g_inPlaceEnd = &end;
  SetMapRoomForTest(&EndTheWriteInPlace);
  // The copy beside the cut map stands for it: the edit counts as written.
  EXPECT_TRUE(WriteDirTplMapValue(L"Workbench", L"Ended", L"written"));
  SetMapRoomForTest(nullptr);
}

// Starts this program's worker test of that name; the variables tell it
// what to do.
PROCESS_INFORMATION StartWorker(const wchar_t* test) {
  wchar_t exe[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=MapWriterWorker." + test;
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION process = {};
  EXPECT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  return process;
}

void ExpectWorkerEnds(PROCESS_INFORMATION& process) {
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

class OtherWriters : public ::testing::Test {
 protected:
  // A map with everything a user has in it.
  void WriteFullMap(int mappings = kMappings) {
    std::string text = "[Option]\r\nDirectoryCount=" + std::to_string(mappings) +
                       "\r\nWatchFolder=TRUE\r\nJobHistoryCount=" + std::to_string(kKept) + "\r\n[DirTemplate]\r\n";
    for (int i = 0; i < mappings; ++i) {
      const std::string n = std::to_string(i);
      text += "Directory" + n + "=D:\\watched\\" + n + "\r\nDestination" + n + "=E:\\books\\" + n + "\r\nTemplate" +
              n + "=T" + n + "\r\nLUMXTemplate" + n + "=TRUE\r\n";
    }
    text += "[FileHistory]\r\nJobID=20000\r\nDirectory=D:\\keep\r\nParamTpl=Start\r\n[JobHistory]\r\n";
    for (int i = 0; i < kKept; ++i)
      text += "JobFile" + std::to_string(i) + "=D:\\kept\\" + std::to_string(i) + ".job\r\nJobTime" +
              std::to_string(i) + "=2026-12-14\r\n";
    tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", text);
  }
  void ExpectFullMapKept(int mappings = kMappings) {
    std::unique_ptr<CBatchSettings> batch(LoadOptions());
    ASSERT_EQ(batch->GetMappingCount(), mappings);
    EXPECT_EQ(batch->WatchFolder, 1);
    EXPECT_STREQ(batch->GetMapping(mappings - 1)->Destination,
                 (L"E:\\books\\" + std::to_wstring(mappings - 1)).c_str());
    CStringArray files, times;
    ReadJobHistory(files, times);
    ASSERT_EQ(files.GetSize(), kKept);
    EXPECT_EQ(files[kKept - 1], (L"D:\\kept\\" + std::to_wstring(kKept - 1) + L".job").c_str());
    EXPECT_EQ(MapKey(L"FileHistory", L"Directory"), L"D:\\keep");
  }

  void EveryWriteBesideAMapHeldOpen(DWORD holdMs);
  // No copy or second name of the map is left beside it.
  void ExpectNothingBesideTheMap() {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((GetDirTplMapPath() + L".*").GetString(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
      if (lstrcmpiW(found.cFileName, L"dirtpl.map") != 0)
        ADD_FAILURE() << testsupport::Narrow(found.cFileName) << " is left beside the map";
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }

  static constexpr int kMappings = 300;
  static constexpr int kKept = 50;
  CTestInstallTree tree_;
};

// The pane rewrites the map in place: for a moment it is empty or cut. A map
// read then was written back with only what this process changed.
TEST_F(OtherWriters, APaneWritingInPlaceLosesNoKeyAndNoId) {
  // A pane that writes without a pause may keep the map changing through
  // every try of a store: those jobs are refused, never given an id twice.
  struct Case {
    const wchar_t* panePauseMs;
    DWORD idPauseMs;
    bool everyIdStored;
    int ids;
  } cases[] = {{L"2", 2, false, 40}, {L"40", 10, true, 300}};
  for (const Case& c : cases) {
    WriteFullMap();
    testsupport::TempDir control;
    const std::wstring stop = control / L"stop";
    testsupport::ScopedVariable stopVariable(kWriterStop, stop.c_str());
    testsupport::ScopedVariable pauseVariable(kWriterPause, c.panePauseMs);
    testsupport::ScopedVariable mapVariable(kWriterMap, GetDirTplMapPath());
    PROCESS_INFORMATION pane = StartWorker(L"WritesTheTemplateInPlace");
    // The pane is at work before the first id is taken.
    for (int i = 0; i < 500 && MapKey(L"FileHistory", L"ParamTpl").rfind(L"Pane", 0) != 0; ++i) Sleep(10);

    std::set<int> ids;
    int refused = 0;
    for (int i = 0; i < c.ids; ++i) {
      int id = 0;
      if (NextJobId(id) < 0) ++refused;
      else ids.insert(id);
      Sleep(c.idPauseMs);
    }
    testsupport::WriteFileBytes(stop, "");
    ExpectWorkerEnds(pane);

    if (c.everyIdStored) {
      EXPECT_EQ(refused, 0) << c.panePauseMs;
    }
    EXPECT_EQ(static_cast<int>(ids.size()) + refused, c.ids) << c.panePauseMs;
    ExpectFullMapKept();
    EXPECT_EQ(MapKey(L"FileHistory", L"ParamTpl").substr(0, 4), L"Pane");
  }
}

// The suite's writers of the map take one lock across processes: an id is
// taken after the write of the process that holds it, never beside it.
TEST_F(OtherWriters, AWriterHoldingTheLockIsWaitedFor) {
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[FileHistory]\r\nJobID=20000\r\n");
  testsupport::TempDir control;
  const std::wstring held = control / L"held";
  testsupport::ScopedVariable heldVariable(kWriterHeld, held.c_str());
  testsupport::ScopedVariable mapVariable(kWriterMap, GetDirTplMapPath());
  PROCESS_INFORMATION drivepane = StartWorker(L"WritesUnderTheLock");
  for (int i = 0; i < 1000 && GetFileAttributesW(held.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  int id = 0;
  EXPECT_EQ(NextJobId(id), 20501);
  ExpectWorkerEnds(drivepane);
}

// Another writer's older copy of the map puts an older JobID back.
TEST_F(OtherWriters, AnIdIsNotHandedOutAgainWhenAnOlderJobIdComesBack) {
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", "[FileHistory]\r\nJobID=20000\r\n");
  int id = 0;
  EXPECT_EQ(NextJobId(id), 20001);
  EXPECT_EQ(NextJobId(id), 20002);
  WritePrivateProfileStringW(L"FileHistory", L"JobID", L"20000", GetDirTplMapPath());
  EXPECT_EQ(NextJobId(id), 20003);
  EXPECT_EQ(MapKey(L"FileHistory", L"JobID"), L"20003");
}

// A map held open keeps the copy from replacing it: the id was handed out
// without being stored, and again to the next job.
TEST_F(OtherWriters, ReadersHoldingTheMapOpenNeverMakeAnIdRepeat) {
  const std::wstring templateFile = tree_.UserDataFolder() + L"ParamTpl\\Mine.tplx";
  tree_.WriteUserFile(L"ParamTpl\\Mine.tplx", "[GeneralInformation]\r\nLUMXFileType=2\r\n");
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map",
                      "[FileHistory]\r\nJobID=20000\r\n[TPLFileMap]\r\nMine=" + testsupport::Narrow(templateFile) +
                          "\r\n");
  // The pages read template types while the execution thread takes ids.
  volatile LONG done = 0;
  int wrongTypes = 0;
  std::thread page([&] {
    while (!done)
      if (GetTemplateLumxType(L"Mine") != 2) ++wrongTypes;
  });
  std::set<int> ids;
  int refused = 0;
  for (int i = 0; i < 200; ++i) {
    int id = 0;
    if (NextJobId(id) < 0) ++refused;
    else ids.insert(id);
  }
  InterlockedExchange(&done, 1);
  page.join();
  EXPECT_EQ(wrongTypes, 0);
  EXPECT_EQ(refused, 0);
  ASSERT_EQ(static_cast<int>(ids.size()), 200);
  EXPECT_EQ(MapKey(L"FileHistory", L"JobID"), std::to_wstring(*ids.rbegin()));

  // Any program holding it open without leave to replace it or to write it:
  // the id that cannot be stored is not handed out.
  HANDLE held = CreateFileW(GetDirTplMapPath(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  int id = 7;
  const int first = NextJobId(id), second = NextJobId(id);
  CloseHandle(held);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(NextJobId(id), *ids.rbegin() + 1);
}

// Another program holds the map open for a moment, sharing read and write
// but not delete, as the profile functions and most readers open it: a move
// over the map is refused while it is held.
class CMapHeldOpen {
 public:
  // share FILE_SHARE_READ: a reader that lets nobody write the map meanwhile.
  explicit CMapHeldOpen(DWORD ms, DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE)
      : opened_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    const std::wstring map = GetDirTplMapPath().GetString();
    holder_ = std::thread([this, map, ms, share] {
      CKernelHandle held(CreateFileW(map.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr));
      EXPECT_TRUE(held.IsValid());
      SetEvent(opened_.Get());
      Sleep(ms);
    });
    WaitForSingleObject(opened_.Get(), 10000);
  }
  ~CMapHeldOpen() { holder_.join(); }

 private:
  CKernelHandle opened_;
  std::thread holder_;
};

// A job file the workbench wrote into its work folder.
std::wstring OwnJobFile(const std::wstring& name, const std::string& content) {
  CString work;
  GetWorkTempFolder(work);
  CreateDirectoryW(work + L"JobXML", nullptr);
  const std::wstring path = std::wstring(work.GetString()) + L"JobXML\\" + name;
  testsupport::WriteFileBytes(path, content);
  return path;
}

// Every kind of write while the map is held open: the first move is refused
// and the edit is made again on the map read again. The section a write
// replaced was used up by the first edit, so the second wrote it empty and
// counted it written. A reader holding the map past the second that the move
// is tried (1.5 s) made every write give up; it shares writing, so the map
// is written in place.
TEST_F(OtherWriters, EveryWriteBesideAMapHeldOpenKeepsEverySection) {
  for (DWORD holdMs : {120u, 1500u}) {
    SCOPED_TRACE(holdMs);
    EveryWriteBesideAMapHeldOpen(holdMs);
  }
}

void OtherWriters::EveryWriteBesideAMapHeldOpen(DWORD holdMs) {
  WriteFullMap();
  DeleteFileW((tree_.UserDataFolder() + L"ParamTpl\\Yours.tplx").c_str());
  tree_.WriteUserFile(L"ParamTpl\\Mine.tplx", "[GeneralInformation]\r\nLUMXFileType=2\r\n");
  RebuildTemplateMap();
  // What the map holds after each write.
  int mappings = kMappings;
  std::wstring lastDestination = L"E:\\books\\" + std::to_wstring(kMappings - 1);
  std::vector<std::wstring> jobFiles;
  for (int i = 0; i < kKept; ++i) jobFiles.push_back(L"D:\\kept\\" + std::to_wstring(i) + L".job");
  std::wstring directory = L"D:\\keep", jobId = L"20000", keep = L"<none>";
  const wchar_t* yoursType = L"1";

  CBatchSettings batch;
  for (int i = 0; i < 100; ++i) {
    CDirTemplateItem* item = new CDirTemplateItem();
    wsprintfW(item->Directory, L"D:\\new\\%d", i);
    wsprintfW(item->Destination, L"E:\\new\\%d", i);
    batch.AddMapping(item);
  }
  std::vector<std::wstring> own;
  std::vector<std::vector<wchar_t>> buffers;
  std::vector<CJobHistoryEntry> waiting;
  for (int i = 0; i < 5; ++i) {
    own.push_back(OwnJobFile(L"held" + std::to_wstring(i) + L".doc.xml", "job " + std::to_string(i)));
    buffers.emplace_back(own.back().c_str(), own.back().c_str() + own.back().size() + 1);
    buffers.back().resize(MAX_PATH);
  }
  for (auto& buffer : buffers) waiting.push_back({buffer.data(), L"2026-12-14", 0, 0});
  CZelvoTavikOptions options;
  wcscpy(options.Directory, L"D:\\held");

  struct Write {
    const char* name;
    std::function<void()> run;
  } writes[] = {
      {"batch settings",
       [&] {
         SaveBatchSettings(&batch);
         mappings = 100;
         lastDestination = L"E:\\new\\99";
       }},
      {"job history",
       [&] {
         EXPECT_EQ(SaveJobHistory(waiting, false), 5);
         jobFiles.clear();
         for (int i = 0; i < 5; ++i) jobFiles.push_back(tree_.UserDataFolder() + L"ParamTPL\\held" + std::to_wstring(i) + L".doc.xml");
       }},
      {"file history",
       [&] {
         SaveFileHistory(&options);
         directory = L"D:\\held";
       }},
      {"job id",
       [&] {
         // The id after the last one this process handed out.
         int id = 0;
         const int given = NextJobId(id);
         EXPECT_GT(given, 20000);
         jobId = std::to_wstring(given);
       }},
      {"one value",
       [&] {
         EXPECT_TRUE(WriteDirTplMapValue(L"Option", L"KeepIgnoreSkipOperation", L"TRUE"));
         keep = L"TRUE";
       }},
      {"template map",
       [&] {
         tree_.WriteUserFile(L"ParamTpl\\Yours.tplx", "[GeneralInformation]\r\nLUMXFileType=3\r\n");
         RebuildTemplateMap();
         yoursType = L"3";
       }},
  };
  for (const Write& write : writes) {
    {
      CMapHeldOpen held(holdMs);
      write.run();
    }
    std::unique_ptr<CBatchSettings> read(LoadOptions());
    ASSERT_EQ(read->GetMappingCount(), mappings) << write.name;
    EXPECT_STREQ(read->GetMapping(mappings - 1)->Destination, lastDestination.c_str()) << write.name;
    EXPECT_EQ(MapKey(L"Option", L"DirectoryCount"), std::to_wstring(mappings)) << write.name;
    CStringArray files, times;
    ReadJobHistory(files, times);
    ASSERT_EQ(files.GetSize(), static_cast<int>(jobFiles.size())) << write.name;
    for (int i = 0; i < files.GetSize(); ++i) EXPECT_EQ(std::wstring(files[i].GetString()), jobFiles[i]) << write.name;
    EXPECT_EQ(MapKey(L"FileHistory", L"Directory"), directory) << write.name;
    EXPECT_EQ(MapKey(L"FileHistory", L"JobID"), jobId) << write.name;
    EXPECT_EQ(MapKey(L"Option", L"KeepIgnoreSkipOperation"), keep) << write.name;
    EXPECT_EQ(GetTemplateLumxType(L"Mine"), 2) << write.name;
    EXPECT_EQ(std::to_wstring(GetTemplateLumxType(L"Yours")), yoursType) << write.name;
    ExpectNothingBesideTheMap();
  }
  // The kept jobs' files hold their jobs; the work folder's originals went
  // once the map named the copies.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(ReadFileBytes(jobFiles[i]), "job " + std::to_string(i));
    EXPECT_FALSE(testsupport::FileExists(own[i]));
    DeleteFileW(jobFiles[i].c_str());
  }
}

// A reader in another process reading the map in a loop holds it open for a
// moment again and again: the move was tried 20 times, 50 ms apart, and a
// job failed when each found the map held.
TEST_F(OtherWriters, AReaderInALoopFailsNoJob) {
  WriteFullMap(2000);
  testsupport::TempDir control;
  const std::wstring stop = control / L"stop";
  testsupport::ScopedVariable stopVariable(kReaderStop, stop.c_str());
  testsupport::ScopedVariable mapVariable(kWriterMap, GetDirTplMapPath());
  PROCESS_INFORMATION reader = StartWorker(L"ReadsThroughTheProfileFunctions");
  Sleep(300);
  int refused = 0;
  for (int i = 0; i < 150; ++i) {
    int id = 0;
    if (NextJobId(id) < 0) ++refused;
  }
  testsupport::WriteFileBytes(stop, "");
  ExpectWorkerEnds(reader);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(MapKey(L"FileHistory", L"JobID"), L"20150");
  ExpectFullMapKept(2000);
}

// A writer of the suite holding the lock and never letting go: the job id
// waited 10 s for the lock, then 10 s more in the write, and a page reading
// the batch settings meanwhile waited for both and then 10 s of its own.
TEST_F(OtherWriters, AHungLockHolderIsWaitedForOnceWithinTenSeconds) {
  WriteFullMap();
  testsupport::TempDir control;
  const std::wstring stop = control / L"stop", held = control / L"held";
  testsupport::ScopedVariable stopVariable(kHangerStop, stop.c_str());
  testsupport::ScopedVariable heldVariable(kWriterHeld, held.c_str());
  testsupport::ScopedVariable mapVariable(kWriterMap, GetDirTplMapPath());
  PROCESS_INFORMATION hanger = StartWorker(L"HoldsTheLockAndHangs");
  for (int i = 0; i < 1000 && !testsupport::FileExists(held); ++i) Sleep(10);

  DWORD idTook = 0, pageTook = 0;
  int id = 7, given = 0;
  std::thread execution([&] {
    const DWORD start = GetTickCount();
    given = NextJobId(id);
    idTook = GetTickCount() - start;
  });
  Sleep(200);
  std::unique_ptr<CBatchSettings> read;
  std::thread page([&] {
    const DWORD start = GetTickCount();
    read.reset(LoadOptions());
    pageTook = GetTickCount() - start;
  });
  execution.join();
  page.join();
  testsupport::WriteFileBytes(stop, "");
  ExpectWorkerEnds(hanger);

  EXPECT_EQ(given, -1);
  EXPECT_EQ(id, 7);
  // Bounds with room for a slow machine: a second wait took 20 s and more.
  EXPECT_LT(idTook, 15000u);
  EXPECT_LT(pageTook, 15000u);
  EXPECT_EQ(read->GetMappingCount(), kMappings);
  EXPECT_EQ(NextJobId(id), 20001);
}

// The profile functions write a new key every 5 to 40 ms without the lock
// while this process writes keys of its own. Without the lock neither side
// can promise the other every key (see DirTplMap.h); the map stays whole.
TEST_F(OtherWriters, AWriterWithoutTheLockLeavesTheMapWhole) {
  WriteFullMap();
  testsupport::TempDir control;
  const std::wstring stop = control / L"stop";
  testsupport::ScopedVariable stopVariable(kKeysStop, stop.c_str());
  testsupport::ScopedVariable mapVariable(kWriterMap, GetDirTplMapPath());
  PROCESS_INFORMATION pane = StartWorker(L"WritesNewKeysInPlace");
  for (int i = 0; i < 500 && MapKey(L"Pane", L"Key0") != L"written"; ++i) Sleep(10);
  int mine = 0;
  for (const DWORD end = GetTickCount() + 4000; GetTickCount() < end; ++mine)
    WriteDirTplMapValue(L"Workbench", (L"Key" + std::to_wstring(mine)).c_str(), L"written");
  testsupport::WriteFileBytes(stop, "");
  ExpectWorkerEnds(pane);
  EXPECT_GT(std::stoi(ReadFileBytes(stop + L".done")), 0);
  ExpectFullMapKept();
}

int g_movesTried = 0;
void WriteOneKeyFromAnotherProcess() {
  if (g_movesTried++ > 0) return;
  PROCESS_INFORMATION writer = StartWorker(L"WritesOneKeyInPlace");
  ExpectWorkerEnds(writer);
}

// A key written in place by another process after the map was last looked
// at and before the move: the move replaced the file that held it.
TEST_F(OtherWriters, AKeyWrittenInPlaceJustBeforeTheMoveIsKept) {
  WriteFullMap();
  testsupport::ScopedVariable mapVariable(kWriterMap, GetDirTplMapPath());
  testsupport::ScopedVariable keyVariable(kOneKey, L"Between");
  g_movesTried = 0;
  SetBeforeMapMoveForTest(&WriteOneKeyFromAnotherProcess);
  EXPECT_TRUE(WriteDirTplMapValue(L"Workbench", L"Mine", L"written"));
  SetBeforeMapMoveForTest(nullptr);
  EXPECT_GE(g_movesTried, 1);
  EXPECT_EQ(MapKey(L"Pane", L"Between"), L"written");
  EXPECT_EQ(MapKey(L"Workbench", L"Mine"), L"written");
  ExpectFullMapKept();
}

std::vector<std::wstring>* g_reports = nullptr;
void RecordReport(const wchar_t* path) { g_reports->push_back(path); }

// With no room for the copy the map was written in place, cut first: a full
// disk left a part of it.
TEST_F(OtherWriters, AMapWhoseCopyCannotBeWrittenStaysAsItWasAndIsReported) {
  WriteFullMap();
  const std::wstring map = GetDirTplMapPath().GetString();
  const std::string before = ReadFileBytes(map);
  // Where the copy goes nothing can be written.
  ASSERT_TRUE(CreateDirectoryW((map + L".new").c_str(), nullptr));
  std::vector<std::wstring> reports;
  g_reports = &reports;
  SetDirTplMapFailureReport(&RecordReport);

  CBatchSettings batch;
  batch.AddMapping(new CDirTemplateItem());
  SaveBatchSettings(&batch);
  CZelvoTavikOptions options;
  SaveFileHistory(&options);
  int id = 0;
  EXPECT_EQ(NextJobId(id), -1);

  SetDirTplMapFailureReport(nullptr);
  EXPECT_TRUE(ReadFileBytes(map) == before);
  EXPECT_EQ(reports, std::vector<std::wstring>(3, map));
  RemoveDirectoryW((map + L".new").c_str());
  EXPECT_EQ(NextJobId(id), 20001);
  ExpectFullMapKept();
}

// Own job files for the job history, with the waiting list's view of them.
struct COwnJobs {
  std::vector<std::wstring> paths;
  std::vector<std::vector<wchar_t>> buffers;
  std::vector<CJobHistoryEntry> waiting;
  COwnJobs(const wchar_t* stem, int count) {
    for (int i = 0; i < count; ++i) {
      paths.push_back(OwnJobFile(stem + std::to_wstring(i) + L".doc.xml", "job " + std::to_string(i)));
      buffers.emplace_back(paths.back().c_str(), paths.back().c_str() + paths.back().size() + 1);
      buffers.back().resize(MAX_PATH);
    }
    for (auto& buffer : buffers) waiting.push_back({buffer.data(), L"2026-12-14", 0, 0});
  }
};

// Before the first move another process writes a key in place (the edit is
// then made again on what the move replaced); before the second a reader
// opens the map sharing no writing and holds it for 1.5 s.
std::unique_ptr<CMapHeldOpen> g_holder;
void WriteAKeyThenHoldTheMap() {
  if (++g_movesTried == 1) {
    PROCESS_INFORMATION writer = StartWorker(L"WritesOneKeyInPlace");
    ExpectWorkerEnds(writer);
  } else if (!g_holder) {
    g_holder.reset(new CMapHeldOpen(1500, FILE_SHARE_READ));
  }
}

// The first move had put the edit in place, but the refused second move
// made the write count as failed: the job history deleted the copies the map
// named, and the job id stored in the map was not handed out. (For the id,
// the other program writes JobID: the edit made again picks another id, and
// the one handed out must be the one in the map.)
TEST_F(OtherWriters, AWriteThatLandedCountsAsWrittenWhenItsEditMadeAgainIsRefused) {
  for (bool history : {true, false}) {
    SCOPED_TRACE(history ? "job history" : "job id");
    testsupport::ScopedVariable keyVariable(kOneKey, history ? L"Between" : L"JobID");
    testsupport::ScopedVariable sectionVariable(kOneKeySection, history ? nullptr : L"FileHistory");
    WriteFullMap();
    testsupport::ScopedVariable mapVariable(kWriterMap, GetDirTplMapPath());
    COwnJobs own(L"landed", 4);
    CStringArray notKept;
    int written = 0, id = 0;
    g_movesTried = 0;
    SetBeforeMapMoveForTest(&WriteAKeyThenHoldTheMap);
    if (history) written = SaveJobHistory(own.waiting, false, &notKept);
    else written = NextJobId(id);
    SetBeforeMapMoveForTest(nullptr);
    g_holder.reset();
    ASSERT_GE(g_movesTried, 2);

    if (!history) {
      EXPECT_EQ(written, 20001);
      EXPECT_EQ(MapKey(L"FileHistory", L"JobID"), L"20001");
      continue;
    }
    EXPECT_EQ(written, 4);
    EXPECT_EQ(notKept.GetSize(), 0);
    EXPECT_EQ(MapKey(L"Option", L"JobHistoryCount"), L"4");
    CStringArray files, times;
    ReadJobHistory(files, times);
    ASSERT_EQ(files.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_STREQ(files[i], own.buffers[i].data());
      EXPECT_EQ(ReadFileBytes(files[i].GetString()), "job " + std::to_string(i));
      EXPECT_FALSE(testsupport::FileExists(own.paths[i]));
      DeleteFileW(files[i]);
    }
  }
}

// A reader that shares no writing refuses the move and the write in place
// alike: the write gives up as before, named, leaving the map as it was. It
// left the map's second name beside it, which the reader kept from being
// removed.
TEST_F(OtherWriters, AWriteRefusedBothWaysGivesUpNamedAndLeavesNoSecondName) {
  WriteFullMap();
  const std::wstring map = GetDirTplMapPath().GetString();
  const std::string before = ReadFileBytes(map);
  std::vector<std::wstring> reports;
  g_reports = &reports;
  SetDirTplMapFailureReport(&RecordReport);
  COwnJobs own(L"refused", 3);
  CStringArray notKept;
  int written = 0;
  {
    CMapHeldOpen held(1500, FILE_SHARE_READ);
    written = SaveJobHistory(own.waiting, false, &notKept);
  }
  SetDirTplMapFailureReport(nullptr);

  EXPECT_EQ(written, -1);
  ASSERT_EQ(notKept.GetSize(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(std::wstring(notKept[i].GetString()), own.paths[i]);
    EXPECT_EQ(std::wstring(own.buffers[i].data()), own.paths[i]);
    EXPECT_EQ(ReadFileBytes(own.paths[i]), "job " + std::to_string(i));
    EXPECT_FALSE(testsupport::FileExists(tree_.UserDataFolder() + L"ParamTPL\\refused" + std::to_wstring(i) +
                                         L".doc.xml"));
  }
  EXPECT_TRUE(ReadFileBytes(map) == before);
  EXPECT_EQ(reports, std::vector<std::wstring>(1, map));
  ExpectNothingBesideTheMap();
}

// The second name that catches a key written in place just before the move
// is taken by something that cannot be removed: the check was silently off
// and the key was lost.
TEST_F(OtherWriters, ASecondNameThatIsTakenIsPassedOver) {
  testsupport::ScopedVariable keyVariable(kOneKey, L"Between");
  for (bool folder : {true, false}) {
    SCOPED_TRACE(folder ? "a folder" : "a read-only file");
    WriteFullMap();
    testsupport::ScopedVariable mapVariable(kWriterMap, GetDirTplMapPath());
    const std::wstring taken = std::wstring(GetDirTplMapPath().GetString()) + L".old1";
    if (folder) {
      ASSERT_TRUE(CreateDirectoryW(taken.c_str(), nullptr));
    } else {
      ASSERT_TRUE(testsupport::WriteFileBytes(taken, "taken"));
      SetFileAttributesW(taken.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    g_movesTried = 0;
    SetBeforeMapMoveForTest(&WriteOneKeyFromAnotherProcess);
    EXPECT_TRUE(WriteDirTplMapValue(L"Workbench", L"Mine", L"written"));
    SetBeforeMapMoveForTest(nullptr);
    EXPECT_EQ(MapKey(L"Pane", L"Between"), L"written");
    EXPECT_EQ(MapKey(L"Workbench", L"Mine"), L"written");
    ExpectFullMapKept();
    EXPECT_EQ(folder ? 0 : 5, static_cast<int>(ReadFileBytes(taken).size()));
    SetFileAttributesW(taken.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (folder) RemoveDirectoryW(taken.c_str());
    else DeleteFileW(taken.c_str());
    ExpectNothingBesideTheMap();
  }
}

// The map is written in place beside a reader and that write ends part-way:
// the process is ended with the map emptied, or the disk is full with half of
// it written. The finished copy beside the cut map stands for it: every read
// and write under the lock takes the map from it, and the first that can puts
// it in place whole.
TEST_F(OtherWriters, AWriteInPlaceEndedPartWayLeavesTheMapToItsFinishedCopy) {
  struct Case {
    const wchar_t* end;
    DWORD exitCode;
    bool mendBesideAReader;  // the copy is then written in place, else moved
  } cases[] = {{L"kill", 9, true}, {L"full", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.end));
    WriteFullMap();
    const std::wstring map = GetDirTplMapPath().GetString(), whole = map + L".whole";
    testsupport::ScopedVariable mapVariable(kWriterMap, map.c_str());
    testsupport::ScopedVariable profileVariable(kWriterProfile, Variable(L"TAVIK_PROFILE_ROOT").c_str());
    testsupport::ScopedVariable endVariable(kInPlaceEnd, c.end);
    {
      CKernelHandle held(CreateFileW(map.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held.IsValid());
      PROCESS_INFORMATION writer = StartWorker(L"WritesInPlaceAndEndsPartWay");
      EXPECT_EQ(WaitForSingleObject(writer.hProcess, 60000), WAIT_OBJECT_0);
      DWORD code = 99;
      GetExitCodeProcess(writer.hProcess, &code);
      EXPECT_EQ(code, c.exitCode);
      CloseHandle(writer.hProcess);
      CloseHandle(writer.hThread);
    }
    ASSERT_TRUE(testsupport::FileExists(whole));
    EXPECT_LT(ReadFileBytes(map).size(), ReadFileBytes(whole).size());

    // A reader sharing no writing keeps the copy from being put in place:
    // the map is read from it, and a write gives up.
    {
      CKernelHandle held(CreateFileW(map.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(held.IsValid());
      std::unique_ptr<CBatchSettings> batch(LoadOptions());
      EXPECT_EQ(batch->GetMappingCount(), kMappings);
      EXPECT_FALSE(WriteDirTplMapValue(L"Workbench", L"Refused", L"written"));
      EXPECT_TRUE(testsupport::FileExists(whole));
    }
    {
      std::unique_ptr<CMapHeldOpen> held(c.mendBesideAReader ? new CMapHeldOpen(1500) : nullptr);
      std::unique_ptr<CBatchSettings> batch(LoadOptions());
      EXPECT_EQ(batch->GetMappingCount(), kMappings);
    }
    EXPECT_FALSE(testsupport::FileExists(whole));
    ExpectFullMapKept();
    EXPECT_EQ(MapKey(L"Workbench", L"Ended"), L"written");
    int id = 0;
    const int given = NextJobId(id);
    EXPECT_GT(given, 20000);
    EXPECT_EQ(MapKey(L"FileHistory", L"JobID"), std::to_wstring(given));
    ExpectFullMapKept();
    ExpectNothingBesideTheMap();
  }
}

// The bytes of a map as this process writes it: UTF-16 with the mark.
std::string Utf16Map(const std::wstring& text) {
  return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
}

// Something else named as the finished copy of a write in place was taken
// for it: a folder was moved over the map (nothing read, every write
// failed), a read-only file replaced it and left it read-only (writes
// silently dropped, the same id handed out each time), an empty file
// emptied it.
TEST_F(OtherWriters, ANameOfTheFinishedCopyThatIsTakenIsPassedOver) {
  enum Taken { kFolder, kReadOnly, kEmpty };
  struct Case {
    const char* name;
    Taken taken;
    bool inPlace;  // a write in place beside a reader can take the name
  } cases[] = {{"a folder", kFolder, false}, {"a read-only file", kReadOnly, false}, {"an empty file", kEmpty, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFullMap();
    const std::wstring map = GetDirTplMapPath().GetString(), whole = map + L".whole";
    const std::string readOnly = Utf16Map(L"[FileHistory]\r\nJobID=20500\r\n");
    if (c.taken == kFolder) {
      ASSERT_TRUE(CreateDirectoryW(whole.c_str(), nullptr));
    } else {
      ASSERT_TRUE(testsupport::WriteFileBytes(whole, c.taken == kReadOnly ? readOnly : ""));
      if (c.taken == kReadOnly) SetFileAttributesW(whole.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    std::vector<std::wstring> reports;
    g_reports = &reports;
    SetDirTplMapFailureReport(&RecordReport);

    ExpectFullMapKept();
    int id = 0;
    const int first = NextJobId(id);
    EXPECT_GT(first, 20000);
    EXPECT_EQ(NextJobId(id), first + 1);
    EXPECT_EQ(GetFileAttributesW(map.c_str()) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY), 0u);
    // A write in place needs the name: where it cannot have it, it gives up,
    // named, and leaves the map as it was.
    {
      CMapHeldOpen held(1500);
      EXPECT_EQ(WriteDirTplMapValue(L"Workbench", L"Held", L"written"), c.inPlace);
    }
    SetDirTplMapFailureReport(nullptr);
    EXPECT_EQ(reports, std::vector<std::wstring>(c.inPlace ? 0 : 1, map));
    EXPECT_EQ(MapKey(L"Workbench", L"Held"), c.inPlace ? L"written" : L"<none>");
    EXPECT_EQ(MapKey(L"FileHistory", L"JobID"), std::to_wstring(first + 1));
    ExpectFullMapKept();
    if (c.taken == kFolder) {
      EXPECT_TRUE(RemoveDirectoryW(whole.c_str()));
    } else if (c.taken == kReadOnly) {
      EXPECT_TRUE(ReadFileBytes(whole) == readOnly);
      SetFileAttributesW(whole.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(whole.c_str());
    }
    ExpectNothingBesideTheMap();
  }
}

// Another program writes the map through the profile functions while a
// write in place goes out: having read the map emptied, it writes back a map
// of its one key, and the rest of the write lands after a gap of zeros.
void WriteAShortMapMeanwhile(const wchar_t* path) {
  const std::string text = Utf16Map(L"[Pane]\r\nBetween=written\r\n");
  CKernelHandle map(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, TRUNCATE_EXISTING,
                                0, nullptr));
  DWORD written = 0;
  EXPECT_TRUE(map.IsValid() && WriteFile(map.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
}

// The finished copy was removed once its write in place had gone out: the
// map, spoiled meanwhile by another program, read back under the lock with
// only a part of its mappings, and the write counted as written. The same
// when the copy was put in place beside a reader.
TEST_F(OtherWriters, AMapSpoiledDuringAWriteInPlaceKeepsItsFinishedCopy) {
  const int mappings = 2000;
  WriteFullMap(mappings);
  const std::wstring whole = std::wstring(GetDirTplMapPath().GetString()) + L".whole";
  SetDuringWriteInPlaceForTest(&WriteAShortMapMeanwhile);
  // The edit stands in the copy, as after a full disk: it counts as written.
  {
    CMapHeldOpen held(1500);
    EXPECT_TRUE(WriteDirTplMapValue(L"Workbench", L"Mine", L"written"));
  }
  EXPECT_TRUE(testsupport::FileExists(whole));
  // Put in place beside a reader, and spoiled again: the map is read from the
  // copy, which stays.
  {
    CMapHeldOpen held(1500);
    std::unique_ptr<CBatchSettings> batch(LoadOptions());
    EXPECT_EQ(batch->GetMappingCount(), mappings);
  }
  EXPECT_TRUE(testsupport::FileExists(whole));
  SetDuringWriteInPlaceForTest(nullptr);

  // The first read that can puts the copy in place.
  ExpectFullMapKept(mappings);
  EXPECT_FALSE(testsupport::FileExists(whole));
  EXPECT_EQ(MapKey(L"Workbench", L"Mine"), L"written");
  ExpectNothingBesideTheMap();
}

}  // namespace
