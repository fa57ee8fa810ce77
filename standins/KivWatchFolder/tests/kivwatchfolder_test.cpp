// The folder-watch stand-in: what its watcher reports for real changes below
// a watched folder, the test delivery, a callback that blocks, and the builds
// that lack an export.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "OutsideCall.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Same shape as the library's directory callback: path, second path (null when absent) and action.
typedef int32_t(OUTSIDE_CALL* Callback)(const wchar_t*, const wchar_t*, int32_t);
typedef int32_t(OUTSIDE_CALL* NoArgFn)();
typedef int32_t(OUTSIDE_CALL* PathFn)(const wchar_t*);
typedef int32_t(OUTSIDE_CALL* SetCallbackFn)(Callback);
typedef int32_t(OUTSIDE_CALL* DeliverFn)(const wchar_t*, const wchar_t*, int32_t);

// One callback call as recorded; a null path is stored as an empty string.
struct Seen {
  std::wstring path;
  std::wstring second;
  int action;
};

// Guards g_seen, which Record fills on the library's delivery thread while the test thread reads
// it through SeenNow.
CRITICAL_SECTION g_seenLock;
std::vector<Seen> g_seen;
// Manual-reset, so one SetEvent frees every blocked call until ResetEvent.
HANDLE g_release = nullptr;  // a blocking callback waits for it
// Counts entries into Block, so a test can poll until the delivery thread is held inside the
// callback.
std::atomic<int> g_blocked{0};

// Returns action × 10, so a test delivery of action 4 must answer 40.
int32_t OUTSIDE_CALL Record(const wchar_t* path, const wchar_t* second, int32_t action) {
  EnterCriticalSection(&g_seenLock);
  g_seen.push_back({path ? path : L"", second ? second : L"", action});
  LeaveCriticalSection(&g_seenLock);
  return action * 10;
}

// Counts itself before waiting, so the count shows a callback already in progress and not yet
// recorded.
int32_t OUTSIDE_CALL Block(const wchar_t* path, const wchar_t* second, int32_t action) {
  ++g_blocked;
  WaitForSingleObject(g_release, INFINITE);
  return Record(path, second, action);
}

class KivWatchFolderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitializeCriticalSection(&g_seenLock); }
  // The library's control file and call log for this test live in standins_, a fresh folder per
  // test.
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", standins_.Path().c_str());
    g_seen.clear();
    g_blocked = 0;
    g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  // Releases any blocked callback first: WatchFolderDestroy waits for the delivery thread, which
  // would otherwise never leave Block.
  void TearDown() override {
    SetEvent(g_release);
    if (module_) {
      if (auto destroy = Fn<NoArgFn>("WatchFolderDestroy")) destroy();
      FreeLibrary(module_);
    }
    CloseHandle(g_release);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }
  void Load(const wchar_t* name) {
    module_ = LoadLibraryW((ProgramDir() + name).c_str());
    ASSERT_NE(module_, nullptr);
  }
  template <typename F>
  F Fn(const char* name) {
    // Yields null when the loaded build lacks the export.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
  }
  // Installs the callback before any folder is watched, so no event arrives without it.
  void Start(Callback callback) {
    Load(L"KivWatchFolder.dll");
    Fn<NoArgFn>("WatchFolderInit")();
    Fn<SetCallbackFn>("SetDirectoryWatchCallBack")(callback);
  }
  std::vector<Seen> SeenNow() {
    EnterCriticalSection(&g_seenLock);
    std::vector<Seen> copy = g_seen;
    LeaveCriticalSection(&g_seenLock);
    return copy;
  }
  // Waits up to 10 s for `count` callbacks.
  std::vector<Seen> WaitForSeen(size_t count) {
    // 500 polls of 20 ms; returns whatever was seen, so the caller's size check reports a
    // shortfall.
    for (int i = 0; i < 500 && SeenNow().size() < count; ++i) Sleep(20);
    return SeenNow();
  }
  std::vector<std::string> Log() const { return StandinLog(standins_.Path(), L"KivWatchFolder"); }

  TempDir standins_;
  TempDir watched_;
  HMODULE module_ = nullptr;
};

TEST_F(KivWatchFolderTest, ReportsCreatedRenamedAndDeletedPathsBelowTheFolder) {
  Start(&Record);
  // Drops the trailing backslash; the library adds one back when joining, so reported paths still
  // equal watched_ / name.
  std::wstring root = watched_.Path().substr(0, watched_.Path().size() - 1);
  ASSERT_EQ(Fn<PathFn>("BeginWatch")(root.c_str()), 1);

  // Each change waits for its callback before the next, so the four calls arrive one per step and
  // in this order.
  ASSERT_TRUE(CreateDirectoryW((watched_ / L"sub").c_str(), nullptr));
  ASSERT_EQ(WaitForSeen(1).size(), 1u);
  ASSERT_TRUE(WriteFileBytes(watched_ / L"sub\\a.tmp", "data"));
  ASSERT_EQ(WaitForSeen(2).size(), 2u);
  // A rename within one folder arrives as an old-name and a new-name record, which the library
  // joins into one action 4 carrying both paths.
  ASSERT_TRUE(MoveFileW((watched_ / L"sub\\a.tmp").c_str(), (watched_ / L"sub\\a.ps").c_str()));
  ASSERT_EQ(WaitForSeen(3).size(), 3u);
  ASSERT_TRUE(DeleteFileW((watched_ / L"sub\\a.ps").c_str()));
  std::vector<Seen> seen = WaitForSeen(4);

  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].action, 1);
  EXPECT_EQ(seen[0].path, watched_ / L"sub");
  EXPECT_EQ(seen[1].action, 1);
  EXPECT_EQ(seen[1].path, watched_ / L"sub\\a.tmp");
  EXPECT_EQ(seen[2].action, 4);
  EXPECT_EQ(seen[2].path, watched_ / L"sub\\a.tmp");
  EXPECT_EQ(seen[2].second, watched_ / L"sub\\a.ps");
  EXPECT_EQ(seen[3].action, 2);
  EXPECT_EQ(seen[3].path, watched_ / L"sub\\a.ps");

  // Ended: nothing more is reported.
  Fn<PathFn>("EndWatch")(root.c_str());
  // After EndWatch, a new file must add no callback within 300 ms.
  WriteFileBytes(watched_ / L"late.doc", "x");
  Sleep(300);
  EXPECT_EQ(SeenNow().size(), 4u);
}

TEST_F(KivWatchFolderTest, TestDeliveryReturnsTheCallbacksResultFromTheLibrarysThread) {
  Start(&Record);
  // DeliverWatchEvent returns only after the callback has returned, so SeenNow needs no waiting
  // here.
  EXPECT_EQ(Fn<DeliverFn>("DeliverWatchEvent")(L"C:\\in\\a.tmp", L"C:\\in\\a.ps", 4), 40);
  std::vector<Seen> seen = SeenNow();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second, L"C:\\in\\a.ps");
  bool logged = false;
  for (const std::string& line : Log()) logged |= line == "callback 4 C:\\in\\a.tmp C:\\in\\a.ps = 40";
  EXPECT_TRUE(logged);
}

TEST_F(KivWatchFolderTest, BlockingCallbackHoldsBackOnlyLaterCallsAndDestroyWaitsForIt) {
  Start(&Block);
  // Keeps the trailing backslash, which the library then uses unchanged as the path base.
  std::wstring root = watched_.Path();
  Fn<PathFn>("BeginWatch")(root.c_str());
  WriteFileBytes(watched_ / L"one.doc", "1");
  for (int i = 0; i < 500 && g_blocked == 0; ++i) Sleep(20);
  ASSERT_EQ(g_blocked.load(), 1);
  // The watcher goes on collecting while the callback blocks.
  WriteFileBytes(watched_ / L"two.doc", "2");
  Sleep(200);
  SetEvent(g_release);
  std::vector<Seen> seen = WaitForSeen(2);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].path, watched_ / L"two.doc");

  // DeliverWatchEvent waits for its callback, so it runs on its own thread while this one drives
  // Destroy.
  ResetEvent(g_release);
  g_blocked = 0;
  HANDLE deliverer = CreateThread(
      nullptr, 0,
      [](void* fn) -> DWORD { return reinterpret_cast<DeliverFn>(fn)(L"C:\\x.doc", nullptr, 1); },
      reinterpret_cast<void*>(Fn<DeliverFn>("DeliverWatchEvent")), 0, nullptr);
  for (int i = 0; i < 500 && g_blocked == 0; ++i) Sleep(20);
  ASSERT_EQ(g_blocked.load(), 1);
  std::atomic<bool> destroyed{false};
  struct Args {
    NoArgFn destroy;
    std::atomic<bool>* done;
  } args{Fn<NoArgFn>("WatchFolderDestroy"), &destroyed};
  HANDLE destroyer = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        Args* a = static_cast<Args*>(p);
        a->destroy();
        *a->done = true;
        return 0;
      },
      &args, 0, nullptr);
  Sleep(200);
  // Destroy is still waiting for the delivery thread, which sits inside Block.
  EXPECT_FALSE(destroyed.load());
  SetEvent(g_release);
  // Release lets Block return, then the delivery call and Destroy both finish.
  EXPECT_EQ(WaitForSingleObject(destroyer, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(deliverer, 10000), WAIT_OBJECT_0);
  CloseHandle(destroyer);
  CloseHandle(deliverer);
  // Freed here and module_ cleared, so TearDown neither destroys nor frees a second time.
  FreeLibrary(module_);
  module_ = nullptr;
}

TEST_F(KivWatchFolderTest, BeginWatchCanBeToldToFail) {
  // Written before Start so BeginWatch reads the key on its first call.
  SetStandinControl(standins_.Path(), L"KivWatchFolder", "BeginWatch.fail", "1");
  Start(&Record);
  EXPECT_EQ(Fn<PathFn>("BeginWatch")(watched_.Path().c_str()), 0);
  WriteFileBytes(watched_ / L"a.doc", "x");
  Sleep(300);
  EXPECT_TRUE(SeenNow().empty());
}

TEST_F(KivWatchFolderTest, BuildsLackOneExportEach) {
  const struct {
    const wchar_t* library;
    const char* missing;
  } cases[] = {{L"KivWatchFolder_noBeginWatch.dll", "BeginWatch"},
               {L"KivWatchFolder_noCallback.dll", "SetDirectoryWatchCallBack"},
               {L"KivWatchFolder_noDestroy.dll", "WatchFolderDestroy"}};
  const char* all[] = {"WatchFolderInit", "WatchFolderDestroy", "BeginWatch", "EndWatch",
                       "SetDirectoryWatchCallBack", "DeliverWatchEvent"};
  for (const auto& c : cases) {
    HMODULE module = LoadLibraryW((ProgramDir() + c.library).c_str());
    ASSERT_NE(module, nullptr);
    // Each build must lack exactly its named export and keep every other.
    for (const char* name : all)
      EXPECT_EQ(GetProcAddress(module, name) == nullptr, std::string(name) == c.missing) << name;
    FreeLibrary(module);
  }
}

}  // namespace
