// dirtpl.map beside the writers that work on it at the same time: the print
// pane writing through the profile functions in place (another process, as
// Drivepane is), pages reading template types, a program holding the map
// open, a disk with no room for the copy.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DirTplMap.h"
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
  void WriteFullMap() {
    std::string text = "[Option]\r\nDirectoryCount=" + std::to_string(kMappings) +
                       "\r\nWatchFolder=TRUE\r\nJobHistoryCount=" + std::to_string(kKept) + "\r\n[DirTemplate]\r\n";
    for (int i = 0; i < kMappings; ++i) {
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
  void ExpectFullMapKept() {
    std::unique_ptr<CBatchSettings> batch(LoadOptions());
    ASSERT_EQ(batch->GetMappingCount(), kMappings);
    EXPECT_EQ(batch->WatchFolder, 1);
    EXPECT_STREQ(batch->GetMapping(kMappings - 1)->Destination,
                 (L"E:\\books\\" + std::to_wstring(kMappings - 1)).c_str());
    CStringArray files, times;
    ReadJobHistory(files, times);
    ASSERT_EQ(files.GetSize(), kKept);
    EXPECT_EQ(files[kKept - 1], (L"D:\\kept\\" + std::to_wstring(kKept - 1) + L".job").c_str());
    EXPECT_EQ(MapKey(L"FileHistory", L"Directory"), L"D:\\keep");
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

  // Any program holding it open without leave to replace it: the id that
  // cannot be stored is not handed out.
  HANDLE held = CreateFileW(GetDirTplMapPath(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  int id = 7;
  const int first = NextJobId(id), second = NextJobId(id);
  CloseHandle(held);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(NextJobId(id), *ids.rbegin() + 1);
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

}  // namespace
