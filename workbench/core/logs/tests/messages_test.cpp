// The message manager: routing by type and control word, the per-job log
// byte for byte, the prefixes, the job-log name, and use from two threads.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "InfoMessages.h"
#include "InfoWindowManage.h"
#include "LogTestDoubles.h"
#include "ResourceHandle.h"
#include "test_support.h"

using namespace testsupport;
using namespace logtest;

namespace {

// Tests CInfoWindowManage, which takes a text and a type from PostInfoMessage. It splits the text
// into lines for the job monitor or the splash window. It writes the text, with prefixes, to a
// per-job log placed next to the job's output file. It also acts on control words such as Start
// Job, End Job, Show and the font commands. The fixture wires a fake host holding the job record
// and the splash window, two recording windows and a fake clock. Every test opens a job with Start
// Job and closes it with End Job, because the log body is read back from between the job's header
// and its end line. Two tests post from worker threads to check that a send does not deadlock and
// that prefixes stay with their own lines.
class MessagesTest : public CEnglishTextsTest {
 protected:
  void SetUp() override {
    CEnglishTextsTest::SetUp();
    // The fixed time appears in the job log's end line as 2026-03-04, 05:06:07.
    clock_.Set(2026, 3, 4, 5, 6, 7, 0);
    wcscpy(job_.sourcePath, L"C:\\in\\book.pdf");
    // The output file is dir_\book.lumx, so the job log is dir_\book.log: the same name with its
    // extension replaced.
    wcscpy(job_.outputPath, (dir_.Path() + L"book.lumx").c_str());
    host_.job = &job_;
    host_.splash = splash_.Handle();
  }

  // Every post names the recording monitor as the job monitor.
  void Post(const char* text, int type) { manager_.PostInfoMessage(text, type, monitor_.Handle()); }
  std::string JobLog() const { return ReadFileBytes(dir_ / L"book.log"); }
  // What a job logged between its header and its end.
  std::string LoggedBody() const {
    std::string log = JobLog();
    size_t start = log.find("Messages:\r\n");
    size_t end = log.find("End of the job log: ");
    if (start == std::string::npos || end == std::string::npos) return "<no job log>";
    // 11 is the length of "Messages:\r\n", so the body starts just after that heading.
    start += 11;
    return log.substr(start, end - start);
  }
  static std::vector<std::wstring> Texts(const CRecordingWindow& window) {
    std::vector<std::wstring> texts;
    for (const CSentLine& line : window.lines) texts.push_back(line.text);
    return texts;
  }

  TempDir dir_;
  CFakeClock clock_;
  CJobParameters job_;
  CHost host_;
  CRecordingWindow monitor_;
  CRecordingWindow splash_;
  CInfoWindowManage manager_{&host_, &clock_};
};


TEST_F(MessagesTest, EachTypeAndControlWordReachesItsPlaces) {
  struct Case {
    const char* text;
    int type;
    std::vector<std::wstring> monitor;
    std::vector<std::wstring> splash;
    std::string logged;
    int show;
  };
  // In these cases, types 0 to 3 reach the monitor and the log, and types 2 and 3 are logged with
  // a prefix. Type 4 is logged only, and type 5 reaches only the splash window, one line per \n.
  // The font control words reach the monitor but are not logged. Show and Not Show are logged and
  // set the host's show value. An empty type 1 text gives one empty monitor line and no log line.
  const Case cases[] = {
      {"plain", 0, {L"plain"}, {}, "plain\r\n", -1},
      {"first\r\nsecond", 1, {L"first\r", L"second"}, {}, "first\r\nsecond\r\n", -1},
      {"careful", 2, {L"careful"}, {}, "Warning: careful\r\n", -1},
      {"broken", 3, {L"broken"}, {}, "Error: broken\r\n", -1},
      {"log only", 4, {}, {}, "log only\r\n", -1},
      {"Loading\nfonts\n", 5, {}, {L"Loading", L"fonts", L""}, "", -1},
      {"Reset Font", 0, {L"Reset Font"}, {}, "", -1},
      {"Add Font", 1, {L"Add Font"}, {}, "", -1},
      {"Show", 0, {}, {}, "Show\r\n", 1},
      {"Not Show", 0, {}, {}, "Not Show\r\n", 0},
      {"", 1, {L""}, {}, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case runs in a job of its own, so its log body is read alone.
    Post("Start Job", 0);
    monitor_.lines.clear();
    splash_.lines.clear();
    // -1 marks that SetShowMessages was not called; Show sets 1 and Not Show sets 0.
    host_.show = -1;
    Post(c.text, c.type);
    std::vector<std::wstring> monitor = Texts(monitor_);
    for (const CSentLine& line : monitor_.lines) {
      EXPECT_EQ(line.message, kMsgInfoLine);
      // The monitor receives the message type as wParam, while splash lines always carry 5.
      EXPECT_EQ(line.wParam, static_cast<WPARAM>(c.type));
    }
    for (const CSentLine& line : splash_.lines) {
      EXPECT_EQ(line.message, kMsgSplashLine);
      EXPECT_EQ(line.wParam, 5u);
    }
    EXPECT_EQ(monitor, c.monitor);
    EXPECT_EQ(Texts(splash_), c.splash);
    EXPECT_EQ(host_.show, c.show);
    Post("End Job", 0);
    EXPECT_EQ(LoggedBody(), c.logged);
  }
}

TEST_F(MessagesTest, FailingJobLogIsWrittenByteForByte) {
  Post("Start Job", 0);
  Post("Converting page 1", 1);
  Post("Font Arial replaced", 2);
  Post("Cannot write page 3", 3);
  Post("End Job", 0);

  // The expected log holds the output path as narrow text.
  const std::string output = Narrow(dir_.Path()) + "book.lumx";
  // The header is a title, a rule of 70 '=' and the source and output paths. The end line carries
  // the output path, the clock time and the result word, and is followed by a rule of 59 '='.
  const std::string expected = "Zelvo Tavik Log File\r\n" + std::string(70, '=') +
                               "\r\n"
                               "Source file: C:\\in\\book.pdf\r\n"
                               "Output file: " + output +
                               "\r\n"
                               "Messages:\r\n"
                               "Converting page 1\r\n"
                               "Warning: Font Arial replaced\r\n"
                               "Error: Cannot write page 3\r\n"
                               "End of the job log: " + output + "  2026-03-04, 05:06:07  ERROR\r\n" +
                               std::string(59, '=') + "\r\n";
  EXPECT_EQ(JobLog(), expected);
  EXPECT_FALSE(manager_.IsJobWithoutError());
  EXPECT_TRUE(manager_.HasFontWarning());
}

TEST_F(MessagesTest, FooterWordFollowsWhatTheJobSaw) {
  struct Case {
    std::vector<std::pair<const char*, int>> messages;
    const char* word;
    bool withoutError;
    bool fontWarning;
  };
  // The word is OK when nothing went wrong, WARING after a warning alone and ERROR after any
  // error. The font-warning flag ends up false in all three cases.
  const Case cases[] = {
      {{{"fine", 1}}, "  OK\r\n", true, false},
      {{{"Font Arial replaced", 2}}, "  WARING\r\n", true, false},  // cleared when no error came
      {{{"odd", 2}, {"bad", 3}}, "  ERROR\r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Post("Start Job", 3);  // the type's flags are cleared with the rest
    for (const auto& m : c.messages) Post(m.first, m.second);
    // Errors only count once End Job arrives: until then IsJobWithoutError reports true, even
    // after a type 3 post.
    EXPECT_TRUE(manager_.IsJobWithoutError());
    Post("End Job", 0);
    std::string log = JobLog();
    // The closing rule of 59 '=' plus "\r\n" is 61 bytes, so cutting it off leaves the end line
    // last.
    std::string footerLine = log.substr(0, log.size() - 61);
    EXPECT_EQ(footerLine.substr(footerLine.size() - strlen(c.word)), c.word);
    EXPECT_EQ(manager_.IsJobWithoutError(), c.withoutError);
    EXPECT_EQ(manager_.HasFontWarning(), c.fontWarning);
  }
}

TEST_F(MessagesTest, PrefixesWaitForTheNextLoggedLine) {
  Post("Start Job", 0);
  Post("Reset Font", 2);  // not logged: the warning prefix stays pending
  Post("next", 1);
  Post("after", 1);
  Post("Delete Font", 2);
  Post("boom", 3);  // both pending
  Post("End Job", 0);
  // "Delete Font" is not logged either, and its warning prefix waits, then joins the error prefix
  // on "boom". "after" has no prefix because "next" already used the pending warning.
  EXPECT_EQ(LoggedBody(), "Warning: next\r\nafter\r\nWarning: Error: boom\r\n");
}

TEST_F(MessagesTest, WithoutWindowsOrJobRecordOnlyTheRestHappens) {
  host_.splash = nullptr;
  // With a null monitor and no splash window, the window output is lost, but the log is still
  // written.
  manager_.PostInfoMessage("Start Job", 0, nullptr);
  manager_.PostInfoMessage("logged", 1, nullptr);
  manager_.PostInfoMessage("startup", 5, nullptr);
  manager_.PostInfoMessage("End Job", 0, nullptr);
  EXPECT_EQ(LoggedBody(), "logged\r\n");
  EXPECT_TRUE(splash_.lines.empty());

  // No current-job record: no log, "Show" reaches the job monitor as text.
  DeleteFileW((dir_ / L"book.log").c_str());
  host_.job = nullptr;
  Post("Start Job", 0);
  Post("Show", 0);
  EXPECT_FALSE(FileExists(dir_ / L"book.log"));
  EXPECT_EQ(Texts(monitor_), (std::vector<std::wstring>{L"Start Job", L"Show"}));
  // The host's show value is untouched, because "Show" was treated as text.
  EXPECT_EQ(host_.show, -1);
}

TEST(JobLogNameTest, OnlyTheFileNamesExtensionIsReplaced) {
  const struct {
    const wchar_t* output;
    const wchar_t* log;
  } cases[] = {
      {L"C:\\out\\book.lumx", L"C:\\out\\book.log"},
      {L"C:\\out.v2\\book", L"C:\\out.v2\\book.log"},
      {L"C:\\out\\book.tar.lum", L"C:\\out\\book.tar.log"},
      {L"\\\\server\\share.x/book", L"\\\\server\\share.x/book.log"},
      {L"book", L"book.log"},
      {L"", L""},
  };
  // Only the extension of the last path component is replaced. A dot in a folder name is ignored,
  // a forward slash counts as a separator, a name without a dot gets ".log" appended, and an empty
  // path stays empty.
  for (const auto& c : cases) EXPECT_EQ(JobLogPathFor(c.output).Str(), c.log) << Narrow(c.output);
}

// A job monitor that posts a message of its own while it handles one, as the
// main window does when it relays: the sender must not hold the lock then.
TEST_F(MessagesTest, AWindowMayPostWhileItHandlesAMessage) {
  Post("Start Job", 0);
  // The monitor's handler posts a type 4 "pong" back into the manager from inside the send, on
  // this thread, which owns the window.
  monitor_.context = &manager_;
  monitor_.onLine = [](CRecordingWindow* self, const CSentLine& line) {
    if (line.text == L"ping") static_cast<CInfoWindowManage*>(self->context)->PostInfoMessage("pong", 4, nullptr);
  };
  struct Args {
    CInfoWindowManage* manager;
    HWND monitor;
  } args{&manager_, monitor_.Handle()};
  // The worker's send to a window of this thread is delivered only while this thread dispatches
  // messages.
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* a = static_cast<Args*>(p);
        a->manager->PostInfoMessage("ping", 1, a->monitor);
        return 0;
      },
      &args, 0, nullptr);
  ASSERT_NE(worker, nullptr);
  DWORD start = GetTickCount();
  bool done = false;
  // This loop pumps messages for up to 10 s. If the worker still held the manager during its send,
  // the nested "pong" post on this thread would block, and the worker would never finish.
  while (!done && GetTickCount() - start < 10000) {
    DWORD wait = MsgWaitForMultipleObjects(1, &worker, FALSE, 100, QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) done = true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  ASSERT_TRUE(done) << "the worker is stuck in its send";
  CloseHandle(worker);
  monitor_.onLine = nullptr;
  Post("End Job", 0);
  // "pong" is type 4, so it is logged only, after "ping".
  EXPECT_EQ(LoggedBody(), "ping\r\npong\r\n");
}

// Errors posted by one thread take their own prefix, never another thread's line.
TEST_F(MessagesTest, PrefixesStayWithTheirLinesAcrossThreads) {
  Post("Start Job", 0);
  struct Args {
    CInfoWindowManage* manager;
    int type;
  } errors{&manager_, 3}, infos{&manager_, 1};
  // Each thread posts 300 lines, 600 in all. An error line must read "Error: E-n", and an info
  // line must carry no prefix.
  auto run = [](void* p) -> DWORD {
    auto* a = static_cast<Args*>(p);
    for (int i = 0; i < 300; ++i) {
      std::string text = (a->type == 3 ? "E-" : "I-") + std::to_string(i);
      a->manager->PostInfoMessage(text.c_str(), a->type, nullptr);
    }
    return 0;
  };
  HANDLE threads[2] = {CreateThread(nullptr, 0, run, &errors, 0, nullptr),
                       CreateThread(nullptr, 0, run, &infos, 0, nullptr)};
  ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 60000), WAIT_OBJECT_0);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  Post("End Job", 0);

  std::string body = LoggedBody();
  int lines = 0;
  // The loop counts lines by the "\r\n" that ends each one.
  for (size_t start = 0, end; (end = body.find("\r\n", start)) != std::string::npos; start = end + 2, ++lines) {
    std::string line = body.substr(start, end - start);
    bool error = line.rfind("Error: E-", 0) == 0;
    bool info = line.rfind("I-", 0) == 0;
    EXPECT_TRUE(error || info) << line;
  }
  EXPECT_EQ(lines, 600);
}

TEST(ProgressRecordTest, FreshRecordOverwritesWhateverWasThere) {
  JobProgressRecord record;
  // Filling with 0xAB makes any field or padding byte that InitJobProgressRecord leaves alone show
  // up.
  memset(&record, 0xAB, sizeof(record));
  InitJobProgressRecord(&record);
  // size holds the record's own byte count.
  EXPECT_EQ(record.size, static_cast<int32_t>(sizeof(JobProgressRecord)));
  EXPECT_EQ(record.pageReport, 0);
  EXPECT_EQ(record.page, 1u);
  EXPECT_EQ(record.firstText[0], '\0');
  EXPECT_EQ(record.secondText[0], '\0');
  EXPECT_EQ(record.fraction, 0.0f);
  EXPECT_EQ(record.remaining, 0);
  EXPECT_EQ(record.jobId, -1);
  EXPECT_EQ(record.context, nullptr);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&record);
  EXPECT_EQ(bytes[5] | bytes[6] | bytes[7], 0);  // padding too: the record is copied byte for byte
}

}  // namespace
