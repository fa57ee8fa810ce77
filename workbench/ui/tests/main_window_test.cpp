// The main window in-process with the application object behind it: frame,
// tabs and pages, the command line, keys, closing with waiting jobs, jobs
// kept from the last run, and WM_COPYDATA reaching the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BatchPageRes.h"
#include "CommonRes.h"
#include "ConvertPageRes.h"
#include "DataFolders.h"
#include "DirTplMap.h"
#include "HandleOwners.h"

#include "MainMenusRes.h"
#include "MainWndRes.h"
#include "SplitPageRes.h"
#include "StringIds.h"
#include "TestInstallTree.h"
#include "UiTestSupport.h"
#include "ZelvoTavikApp.h"
#include "ZelvoTavikDlg.h"
#include "test_support.h"

using testsupport::Narrow;

namespace {

const wchar_t* const kPageNames[kPageCount] = {L"convert", L"batch", L"merge", L"split", L"monitor"};

// The main window with the menu commands recorded instead of run.
class TestMainDlg : public CZelvoTavikDlg {
 public:
  TestMainDlg() : CZelvoTavikDlg(nullptr) {}
  std::vector<UINT> commands;
  bool noPicture = false;
  using CZelvoTavikDlg::PreTranslateMessage;
  HBITMAP GetBackgroundBitmap() override {
    return noPicture ? nullptr : CZelvoTavikDlg::GetBackgroundBitmap();
  }

 protected:
  void OnMenuCommand(UINT id) override { commands.push_back(id); }
};

RECT ChildRect(HWND parent, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring Text(UINT id) {
  wchar_t text[256] = {};
  LoadStringW(GetModuleHandleW(L"LexpackEN.dll"), id, text, 256);
  return text;
}

std::wstring ReadKey(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
  wchar_t value[300] = {};
  GetPrivateProfileStringW(section, key, L"<none>", value, 300, file.c_str());
  return value;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Click(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A saved job the converter stand-in reads back: one document to one output.
std::string JobText(const std::string& source) {
  return "[FerrywellJob]\nKind=1\nLumJob\nOutput=D:\\out\\book.lum\nPsFile\nPath=" + source +
         "\nPsJob\nSource=" + source + "\nTemplate=Default\n";
}

class MainWindow : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    WNDCLASSEXW dialogClass = {sizeof(dialogClass)};
    ASSERT_TRUE(GetClassInfoExW(nullptr, MAKEINTRESOURCEW(0x8002), &dialogClass));
    dialogClass.lpszClassName = kMainWindowClass;
    dialogClass.hInstance = resources_;
    RegisterClassExW(&dialogClass);
    app_.SetCommandLineText(L"");
  }

  void TearDown() override {
    app_.ExitInstance();
    UiTest::TearDown();
  }

  // Runs the main window; body runs once it is up and ends it unless it
  // closed it itself.
  void Run(TestMainDlg& dialog, std::function<void(TestMainDlg&)> body) {
    OnModal([&](CDialog*) {
      body(dialog);
      if (dialog.m_hWnd && !dialog.IsClosing()) dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal(resources_, IDD_MAIN_WINDOW, nullptr, nullptr);
  }

  std::wstring MapFile() const { return tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map"; }
  void SetOption(const wchar_t* key, const wchar_t* value) {
    WritePrivateProfileStringW(L"Option", key, value, MapFile().c_str());
  }
  std::wstring Option(const wchar_t* key) { return ReadKey(MapFile(), L"Option", key); }
  std::wstring History(const wchar_t* key) { return ReadKey(MapFile(), L"JobHistory", key); }
  std::string TodaysDayLog() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t name[32];
    wsprintfW(name, L"log\\%04u%02u%02u.log", now.wYear, now.wMonth, now.wDay);
    return testsupport::ReadFileBytes(tree_.UserDataFolder() + name);
  }

  // A saved job file in a folder of the test; returns its path.
  std::wstring SavedJob(const std::wstring& name, const std::string& source) {
    std::wstring path = saved_ / name;
    testsupport::WriteFileBytes(path, JobText(source));
    return path;
  }

  static std::vector<std::wstring> PendingJobFiles(CZelvoTavikApp& app, std::vector<int>* paused = nullptr) {
    std::vector<std::wstring> files;
    CJobListGuard guard(app.GetJobListLock());
    CPtrArray* pending = app.GetPendingJobs();
    for (int i = 0; pending && i < pending->GetSize(); ++i) {
      auto* job = static_cast<CQueuedJob*>(pending->GetAt(i));
      files.push_back(job->jobFile);
      if (paused) paused->push_back(job->paused);
    }
    return files;
  }

  wbtest::CTestInstallTree tree_;
  testsupport::TempDir saved_;
  // The work folder %TEMP%\Tavik of this test alone, and the stand-ins' records.
  testsupport::StandinSandbox sandbox_;
  CZelvoTavikApp app_;
};

TEST(MainWindowLayout, FactorsFromWindowAndPicture) {
  struct Case {
    int w, h, bw, bh;
    float fx, fy;
  } cases[] = {
      {780, 500, 780, 500, 0.0f, 0.0f},
      {975, 625, 780, 500, 0.15f, 0.11f},
      {800, 400, 780, 500, 0.01875f, -0.1375f},
      {0, 0, 780, 500, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    float fx = -1, fy = -1;
    ComputeLayoutFactors(c.w, c.h, c.bw, c.bh, &fx, &fy);
    EXPECT_FLOAT_EQ(c.fx, fx) << c.w;
    EXPECT_FLOAT_EQ(c.fy, fy) << c.h;
  }
}

TEST_F(MainWindow, FrameTabsAndPages) {
  // One packaged-e-book template for the convert page's list.
  tree_.WriteUserFile(L"ParamTPL\\Mine.tplx", "[GeneralInformation]\r\nParameterTemplateName=Mine\r\nLUMXFileType=1\r\n");
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    HWND window = main.m_hWnd;
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(kMainWindowClass, className);
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    EXPECT_EQ(L"Zelvo Tavik" + Text(IDS_TITLE_SUFFIX), std::wstring(title));
    EXPECT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_MINIMIZEBOX);

    RECT frame;
    GetWindowRect(window, &frame);
    EXPECT_EQ(783, frame.right - frame.left);
    EXPECT_EQ(500, frame.bottom - frame.top);
    EXPECT_EQ(96, main.GetLayout().dpi);
    EXPECT_EQ(0.0f, main.GetLayout().factorX);
    EXPECT_EQ(0.0f, main.GetLayout().factorY);
    EXPECT_EQ(0.0f, app_.GetLayoutFactorX());

    for (int i = 0; i < kPageCount; ++i) {
      RECT tab = ChildRect(window, main.GetTab(i).m_hWnd);
      EXPECT_EQ(24, tab.left) << i;
      EXPECT_EQ(126, tab.right) << i;
      EXPECT_EQ(84 + 74 * i, tab.top) << i;
      EXPECT_EQ(72, tab.bottom - tab.top) << i;
    }
    HWND pages[kPageCount] = {main.GetConvertPage().m_hWnd, main.GetBatchPage().m_hWnd, main.GetMeldPage().m_hWnd,
                              main.GetSplitPage().m_hWnd, main.GetResultPage().m_hWnd};
    for (int i = 0; i < kPageCount; ++i) {
      ASSERT_NE(nullptr, pages[i]) << i;
      RECT rect = ChildRect(window, pages[i]);
      EXPECT_EQ(128, rect.left);
      EXPECT_EQ(80, rect.top);
      EXPECT_EQ(756, rect.right);
      EXPECT_EQ(458, rect.bottom);
      EXPECT_EQ(i == 0, IsWindowVisible(pages[i]) != FALSE) << i;
    }
    EXPECT_EQ(2, main.GetTab(0).GetState());

    // Each tab click shows its page; the screenshot of every page is kept.
    HWND convertTemplates = GetDlgItem(main.GetConvertPage().m_hWnd, IDC_CONVERT_TEMPLATE);
    HWND splitTemplates = GetDlgItem(main.GetSplitPage().m_hWnd, IDC_SPLIT_TEMPLATE);
    HWND batchTemplates = GetDlgItem(main.GetBatchPage().m_hWnd, IDC_BATCH_TEMPLATE);
    for (int page : {1, 2, 3, 4, 0}) {
      SendMessageW(convertTemplates, CB_RESETCONTENT, 0, 0);
      SendMessageW(batchTemplates, CB_RESETCONTENT, 0, 0);
      SendMessageW(splitTemplates, CB_RESETCONTENT, 0, 0);
      SendMessageW(main.GetTab(page).m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      SendMessageW(main.GetTab(page).m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
      EXPECT_EQ(page, main.GetCurrentPage());
      for (int i = 0; i < kPageCount; ++i) EXPECT_EQ(i == page, IsWindowVisible(pages[i]) != FALSE) << page << i;
      EXPECT_EQ(2, main.GetTab(page).GetState());
      // Pages with a template list refresh it when they come up.
      EXPECT_EQ(page == 0, SendMessageW(convertTemplates, CB_GETCOUNT, 0, 0) > 0) << page;
      EXPECT_EQ(page == 1, SendMessageW(batchTemplates, CB_GETCOUNT, 0, 0) > 0) << page;
      EXPECT_EQ(page == 3, SendMessageW(splitTemplates, CB_GETCOUNT, 0, 0) > 0) << page;
      EXPECT_TRUE(SaveScreenshot(window, (std::wstring(L"ui-main-") + kPageNames[page]).c_str()));
    }

    // The selected tab does nothing.
    SendMessageW(convertTemplates, CB_RESETCONTENT, 0, 0);
    SendMessageW(main.GetTab(0).m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(0, SendMessageW(convertTemplates, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(0, main.GetCurrentPage());
  });
}

// The header buttons lie where the picture draws them, also under a code
// page whose system font has other base units than the 9 x 16 the template
// was laid out for (7 x 16 under 936: the ctest workbench_main_window_zh_test
// runs this case so).
TEST_F(MainWindow, HeaderButtonsSitOnThePictureWhateverTheBaseUnits) {
  // Left to right, with their template places in dialog units.
  const struct {
    int id, left, top;
  } buttons[] = {{IDC_MAIN_JOBS, 164, 6},
                 {IDC_MAIN_SETTINGS, 194, 6},
                 {IDC_MAIN_HELP, 224, 6},
                 {IDC_MAIN_MINIMIZE, 272, 6},
                 {IDC_MAIN_CLOSE, 308, 6}};
  const LONG units = GetDialogBaseUnits();
  SCOPED_TRACE("base units " + std::to_string(LOWORD(units)) + " x " + std::to_string(HIWORD(units)) +
               ", code page " + std::to_string(GetACP()));
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    RECT previous = {};
    for (const auto& button : buttons) {
      RECT rect = ChildRect(main.m_hWnd, GetDlgItem(main.m_hWnd, button.id));
      EXPECT_NEAR(MulDiv(button.left, 9, 4), rect.left, 1) << button.id;
      EXPECT_NEAR(button.top * 2, rect.top, 1) << button.id;
      // Hot areas side by side, never over each other.
      EXPECT_LE(previous.right, rect.left) << button.id;
      previous = rect;
    }
    EXPECT_GE(783, previous.right);
    EXPECT_TRUE(SaveScreenshot(main.m_hWnd, GetACP() == 936 ? L"ui-main-header-936" : L"ui-main-header"));
  });
}

TEST_F(MainWindow, EachPageFillsItsOwnBackground) {
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    const COLORREF white = RGB(255, 255, 255), grey = RGB(244, 244, 244);
    const struct {
      const char* name;
      HWND page;
      COLORREF fill;
      int mode;  // the background mode the page leaves on the DC
    } cases[] = {
        {"convert", main.GetConvertPage().m_hWnd, white, TRANSPARENT},
        {"batch", main.GetBatchPage().m_hWnd, grey, OPAQUE},
        {"merge", main.GetMeldPage().m_hWnd, grey, OPAQUE},
        {"split", main.GetSplitPage().m_hWnd, grey, OPAQUE},
        {"monitor", main.GetResultPage().m_hWnd, white, OPAQUE},
    };
    CClientDC screen(nullptr);
    CMemoryDC dc(screen);
    CGdiObject<HBITMAP> canvas(CreateCompatibleBitmap(screen, 700, 420));
    CSelection onCanvas(dc, canvas);
    COLORREF underCorner = 0;
    {
      // The main window's picture where the page's corner lies on it.
      CMemoryDC picture(screen);
      CSelection onPicture(picture, main.GetBackgroundBitmap());
      underCorner = GetPixel(picture, 128 + 10, 80 + 10);
    }
    CGdiObject<HBRUSH> marker(CreateSolidBrush(RGB(1, 2, 3)));
    RECT all = {0, 0, 700, 420};
    for (bool withPicture : {false, true}) {
      main.noPicture = !withPicture;
      for (const auto& c : cases) {
        FillRect(dc, &all, marker);
        SetBkMode(dc, OPAQUE);
        LRESULT answer = SendMessageW(c.page, WM_ERASEBKGND, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)), 0);
        EXPECT_EQ(withPicture ? 1 : 0, answer) << c.name << " picture " << withPicture;
        EXPECT_EQ(withPicture ? underCorner : c.fill, GetPixel(dc, 10, 10)) << c.name << " picture " << withPicture;
        EXPECT_EQ(c.mode, GetBkMode(dc)) << c.name;
      }
    }
    main.noPicture = false;
  });
}

// Job files the converter stand-in was asked to write for source: they are
// named after its file name, in the work folder's "JobXML\".
size_t JobFilesWritten(const std::wstring& records, const std::wstring& source) {
  std::string name = "\\JobXML\\" + Narrow(source.substr(source.rfind(L'\\') + 1));
  size_t count = 0;
  for (const std::string& line : testsupport::StandinLog(records, L"Ferrywell"))
    if (line.rfind("CreateJobFile ", 0) == 0 && line.find(name) != std::string::npos) ++count;
  return count;
}

TEST_F(MainWindow, CommandLineAtStart) {
  // A Convert command line queues its document, and the job monitor comes up.
  const std::wstring source = saved_ / L"a.txt";
  testsupport::WriteFileBytes(source, "text");
  const std::wstring convertLine = L"Convert " + std::to_wstring(source.size()) + L" " + source + L"|";
  struct Case {
    const wchar_t* text;
    int page;
    size_t convertJobs;
    size_t meldRows;
  } cases[] = {
      {convertLine.c_str(), 4, 1, 0},
      {L"Meld 8 C:\\a.pdf ", 2, 0, 1},
      {L"Batch 3 C:\\x", 0, 0, 0},
      {L"", 0, 0, 0},
  };
  size_t jobsBefore = 0;
  for (const Case& c : cases) {
    app_.SetCommandLineText(c.text);
    TestMainDlg dialog;
    Run(dialog, [&](TestMainDlg& main) {
      EXPECT_EQ(c.page, main.GetCurrentPage()) << Narrow(c.text);
      size_t jobs = JobFilesWritten(sandbox_.standins.Path(), source);
      EXPECT_EQ(c.convertJobs, jobs - jobsBefore) << Narrow(c.text);
      jobsBefore = jobs;
      EXPECT_EQ(c.meldRows, main.GetMeldPage().Model().rows.size()) << Narrow(c.text);
      EXPECT_EQ(c.page == 2, IsWindowVisible(main.GetMeldPage().m_hWnd) != FALSE);
    });
    app_.ExitInstance();
  }
}

TEST_F(MainWindow, KeysAndBackgroundClick) {
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    HWND window = main.m_hWnd;
    auto key = [&](HWND target, WPARAM code) {
      MSG message = {target, WM_KEYDOWN, code, 0};
      return main.PreTranslateMessage(&message);
    };
    // Enter on a menu button runs its command; elsewhere it goes on.
    for (UINT id : {1003u, 1004u, 1005u}) {
      main.commands.clear();
      EXPECT_TRUE(key(GetDlgItem(window, static_cast<int>(id)), VK_RETURN)) << id;
      EXPECT_EQ(std::vector<UINT>{id}, main.commands);
    }
    main.commands.clear();
    EXPECT_FALSE(key(main.GetConvertPage().m_hWnd, VK_RETURN));
    EXPECT_TRUE(key(window, VK_ESCAPE));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(key(window, VK_F1));
    EXPECT_FALSE(key(window, 'L')) << "L without Ctrl";
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    EXPECT_TRUE(key(window, 'L'));
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_EQ((std::vector<UINT>{IDM_WEB_PAGE, IDM_OPEN_LAST_JOB}), main.commands);
    EXPECT_FALSE(key(window, 'A'));

    // Enter on the minimise button minimises.
    EXPECT_TRUE(key(GetDlgItem(window, IDC_MAIN_MINIMIZE), VK_RETURN));
    EXPECT_TRUE(IsIconic(window));
    ShowWindow(window, SW_RESTORE);

    // A click on the background drags the window.
    PumpMessages();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 470));
    MSG posted = {};
    ASSERT_TRUE(PeekMessageW(&posted, window, WM_NCLBUTTONDOWN, WM_NCLBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(static_cast<WPARAM>(HTCAPTION), posted.wParam);
    EXPECT_EQ(MAKELPARAM(400, 470), posted.lParam);
    // Help requests are swallowed.
    HELPINFO help = {sizeof(help)};
    EXPECT_EQ(TRUE, SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&help)));
  });
  EXPECT_FALSE(dialog.IsClosing());
}

TEST_F(MainWindow, PackagedOutputFollowsTheCurrentPage) {
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    struct Case {
      int page, convert, batch, outputType, split, expected;
    } cases[] = {
        {0, 1, 0, 0, 0, 1}, {0, 0, 1, 2, 1, 0}, {1, 0, 1, 0, 0, 1}, {1, 1, 0, 2, 1, 0},
        {2, 0, 0, 2, 0, 1}, {2, 1, 1, 1, 1, 0}, {3, 0, 0, 0, 1, 1}, {3, 1, 1, 2, 0, 0},
        {4, 0, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
      main.GetConvertPage().Model().m_lumxOutput = c.convert;
      main.GetBatchPage().m_lumxOutput = c.batch;
      main.GetMeldPage().Model().outputType = c.outputType;
      main.GetSplitPage().Model().m_lumxOutput = c.split;
      main.SelectPage(c.page);
      EXPECT_EQ(c.expected, main.IsLumxOutput()) << c.page << " " << c.convert << c.batch << c.outputType << c.split;
    }
  });
}

TEST_F(MainWindow, CopyDataReachesThePagesAndOtherThreadsShowTheMonitor) {
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    HWND window = main.m_hWnd;
    auto send = [&](ULONG_PTR kind, const std::wstring& text, DWORD bytes) {
      COPYDATASTRUCT data = {kind, bytes, const_cast<wchar_t*>(text.c_str())};
      return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    };
    auto whole = [](const std::wstring& text) { return static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)); };
    // A Convert line from another process queues its document and shows the monitor.
    const std::wstring source = saved_ / L"sent.txt";
    testsupport::WriteFileBytes(source, "text");
    const std::wstring line = L"Convert " + std::to_wstring(source.size()) + L" " + source + L"|";
    EXPECT_EQ(1, send(7, line, whole(line)));
    EXPECT_EQ(1u, JobFilesWritten(sandbox_.standins.Path(), source));
    EXPECT_EQ(4, main.GetCurrentPage());
    EXPECT_EQ(0, send(7, L"", whole(L"")));
    const std::wstring meld = L"Meld 10 C:\\a b.pdf 6 b.lumx ";
    EXPECT_EQ(1, send(0, meld, whole(meld)));
    EXPECT_EQ(2, main.GetCurrentPage());
    const auto& rows = main.GetMeldPage().Model().rows;
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(std::wstring(L"a b.pdf"), rows[0].cells[0].Str());
    EXPECT_EQ(std::wstring(L"b.lumx"), rows[1].cells[0].Str());
    EXPECT_EQ(2, ListView_GetItemCount(main.GetMeldPage().List().m_hWnd));

    // Another thread's request is carried to the window's thread.
    HANDLE thread = CreateThread(
        nullptr, 0, [](void* target) -> DWORD {
          static_cast<TestMainDlg*>(target)->ShowResultPage();
          return 0;
        },
        &main, 0, nullptr);
    // The other thread waits until this one has shown the page.
    while (MsgWaitForMultipleObjects(1, &thread, FALSE, 5000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) PumpMessages();
    CloseHandle(thread);
    EXPECT_EQ(4, main.GetCurrentPage());
    EXPECT_TRUE(IsWindowVisible(main.GetResultPage().m_hWnd));
  });
}

TEST_F(MainWindow, ClosingKeepsOrDropsWaitingJobs) {
  enum Answer { kNone, kYes, kNo };
  struct Case {
    const char* name;
    const wchar_t* keep;    // KeepIgnoreSkipOperation stored, or null
    const wchar_t* ignore;  // IgnoreSkip stored, or null
    Answer answer;          // the question's answer (with the box ticked)
    bool kept;
    const wchar_t* storedKeep;
    const wchar_t* storedIgnore;
  } cases[] = {
      {"remembered drop", L"TRUE", L"TRUE", kNone, false, L"TRUE", L"TRUE"},
      {"remembered keep", L"TRUE", L"FALSE", kNone, true, L"TRUE", L"FALSE"},
      {"asked, yes", nullptr, nullptr, kYes, false, L"TRUE", L"TRUE"},
      {"asked, no", L"FALSE", nullptr, kNo, true, L"TRUE", L"FALSE"},
  };
  for (const Case& c : cases) {
    DeleteFileW(MapFile().c_str());
    if (c.keep) SetOption(L"KeepIgnoreSkipOperation", c.keep);
    if (c.ignore) SetOption(L"IgnoreSkip", c.ignore);
    std::wstring saved = SavedJob(L"kept.job", "C:\\in\\a.doc");
    bool asked = false;
    TestMainDlg dialog;
    Run(dialog, [&](TestMainDlg& main) {
      ASSERT_EQ(1, app_.AddJobFile(saved.c_str(), L"2026-12-14"));
      if (c.answer != kNone) {
        OnModal([&](CDialog* question) {
          asked = true;
          // The job list stops redrawing meanwhile; its page, not shown, stays hidden.
          EXPECT_EQ(0, main.GetCurrentPage()) << c.name;
          EXPECT_FALSE(IsWindowVisible(main.GetResultPage().m_hWnd)) << c.name;
          SendDlgItemMessageW(question->m_hWnd, IDC_SAVE_JOB_REMEMBER, BM_SETCHECK, BST_CHECKED, 0);
          Click(question->m_hWnd, c.answer == kYes ? IDYES : IDNO);
        });
      }
      SendMessageW(main.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
      EXPECT_TRUE(main.IsClosing());
    });
    EXPECT_EQ(c.answer != kNone, asked) << c.name;
    EXPECT_EQ(std::wstring(c.storedKeep), Option(L"KeepIgnoreSkipOperation")) << c.name;
    EXPECT_EQ(std::wstring(c.storedIgnore), Option(L"IgnoreSkip")) << c.name;
    std::wstring keptPath = tree_.UserDataFolder() + L"ParamTPL\\kept.job";
    if (c.kept) {
      EXPECT_EQ(0, lstrcmpiW(keptPath.c_str(), History(L"JobFile0").c_str())) << c.name;
      EXPECT_EQ(L"2026-12-14", History(L"JobTime0")) << c.name;
      EXPECT_EQ(L"1", Option(L"JobHistoryCount")) << c.name;
      EXPECT_TRUE(Exists(keptPath)) << c.name;
      EXPECT_TRUE(Exists(saved)) << c.name << ": the user's own file is copied, never taken away";
    } else {
      EXPECT_EQ(L"<none>", History(L"JobFile0")) << c.name;
      EXPECT_TRUE(Exists(saved)) << c.name;
    }
    app_.ExitInstance();
    DeleteFileW(keptPath.c_str());
    DeleteFileW(saved.c_str());
  }
}

// A full disk at close: the user's saved job could not be copied, and the
// history named the file itself, which the next start took away.
TEST_F(MainWindow, AUsersJobThatCannotBeKeptIsLeftOutAndNamedInTheDayLog) {
  SetOption(L"KeepIgnoreSkipOperation", L"TRUE");
  SetOption(L"IgnoreSkip", L"FALSE");
  const std::wstring saved = SavedJob(L"mine.job", "C:\\in\\a.doc");
  HANDLE held = INVALID_HANDLE_VALUE;
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    ASSERT_EQ(1, app_.AddJobFile(saved.c_str(), L"2026-12-14"));
    // Held without sharing, as a copy that fails for want of room.
    held = CreateFileW(saved.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SendMessageW(main.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
  });
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  CloseHandle(held);
  EXPECT_EQ(L"<none>", History(L"JobFile0"));
  app_.ExitInstance();
  EXPECT_EQ(testsupport::ReadFileBytes(saved), JobText("C:\\in\\a.doc"));
  const std::string dayLog = TodaysDayLog();
  EXPECT_NE(std::string::npos,
            dayLog.find(Narrow(saved) + " could not be kept for the next start and is left where it is.\r\n"))
      << dayLog;
}

// A program holds the map open, sharing no writing, while the workbench
// closes: the history cannot be written, and the waiting jobs went with the
// work folder without a word to the user. Then the day log named the
// workbench's own job file as left where it is, and the stop's clean-up of
// the work folder deleted it.
TEST_F(MainWindow, AHistoryThatCannotBeWrittenAtTheCloseIsToldWhileTheWindowIsUp) {
  SetOption(L"KeepIgnoreSkipOperation", L"TRUE");
  SetOption(L"IgnoreSkip", L"FALSE");
  const std::wstring saved = SavedJob(L"mine.job", "C:\\in\\a.doc");
  CString work;
  ASSERT_TRUE(GetWorkTempFolder(work));
  CreateDirectoryW(work + L"JobXML", nullptr);
  const std::wstring own = std::wstring(work.GetString()) + L"JobXML\\d13.txt.xml";
  ASSERT_TRUE(testsupport::WriteFileBytes(own, JobText("C:\\in\\d13.txt")));
  seams_.boxAnswers.push_back(IDOK);
  HWND window = nullptr;
  bool windowUp = false;
  seams_.afterBox = [&](HWND owner) { windowUp = owner == window && IsWindowVisible(window); };
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    window = main.m_hWnd;
    ASSERT_EQ(1, app_.AddJobFile(saved.c_str(), L"2026-12-14"));
    ASSERT_EQ(1, app_.AddJobFile(own.c_str(), L"2026-12-14"));
    CKernelHandle held(
        CreateFileW(MapFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsValid());
    SendMessageW(main.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
  });
  ASSERT_EQ(seams_.boxes.size(), 1u);
  EXPECT_EQ(seams_.boxes[0].text, Text(kIdsHistoryNotWritten));
  EXPECT_TRUE(windowUp);
  EXPECT_EQ(L"<none>", History(L"JobFile0"));
  app_.ExitInstance();
  app_.RemoveTempFolders();
  EXPECT_EQ(testsupport::ReadFileBytes(saved), JobText("C:\\in\\a.doc"));
  EXPECT_EQ(testsupport::ReadFileBytes(own), JobText("C:\\in\\d13.txt"));
  const std::string dayLog = TodaysDayLog();
  EXPECT_NE(std::string::npos,
            dayLog.find(Narrow(own) + " could not be kept for the next start and is left where it is.\r\n"))
      << dayLog;
}

TEST_F(MainWindow, ClosingWithoutWaitingJobsAsksNothing) {
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) { SendMessageW(main.m_hWnd, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_TRUE(dialog.IsClosing());
  EXPECT_EQ(L"<none>", Option(L"JobHistoryCount"));
  EXPECT_EQ(L"<none>", Option(L"KeepIgnoreSkipOperation"));
}

TEST_F(MainWindow, KeptJobsComeBackAtStart) {
  enum Answer { kNone, kYes, kNo };
  struct Case {
    const char* name;
    const wchar_t* keep;
    const wchar_t* skip;
    Answer answer;
    bool paused;
    const wchar_t* storedSkip;
  } cases[] = {
      {"asked, no", nullptr, nullptr, kNo, true, L"TRUE"},
      {"remembered skip", L"TRUE", L"TRUE", kNone, true, L"TRUE"},
      {"asked, yes", nullptr, nullptr, kYes, false, L"FALSE"},
  };
  for (const Case& c : cases) {
    DeleteFileW(MapFile().c_str());
    // Kept by the workbench at its last close, and the user's own saved job
    // named by an older history.
    const std::wstring first = tree_.UserDataFolder() + L"ParamTPL\\first.job";
    const std::wstring third = tree_.UserDataFolder() + L"ParamTPL\\third.job";
    testsupport::WriteFileBytes(first, JobText("C:\\in\\a.doc"));
    testsupport::WriteFileBytes(third, JobText("C:\\in\\c.doc"));
    const std::wstring mine = SavedJob(L"mine.job", "C:\\in\\d.doc");
    SetOption(L"JobHistoryCount", L"4");
    WritePrivateProfileStringW(L"JobHistory", L"JobFile3", mine.c_str(), MapFile().c_str());
    WritePrivateProfileStringW(L"JobHistory", L"JobFile0", first.c_str(), MapFile().c_str());
    WritePrivateProfileStringW(L"JobHistory", L"JobTime0", L"2026-12-1", MapFile().c_str());
    WritePrivateProfileStringW(L"JobHistory", L"JobFile1", (saved_ / L"gone.job").c_str(), MapFile().c_str());
    WritePrivateProfileStringW(L"JobHistory", L"JobTime1", L"2026-12-2", MapFile().c_str());
    WritePrivateProfileStringW(L"JobHistory", L"JobFile2", third.c_str(), MapFile().c_str());
    WritePrivateProfileStringW(L"JobHistory", L"JobTime2", L"2026-12-3", MapFile().c_str());
    if (c.keep) SetOption(L"KeepSkipStartJobOperation", c.keep);
    if (c.skip) SetOption(L"SkipStartJob", c.skip);
    if (c.answer != kNone) {
      OnModal([&](CDialog* question) {
        // The execution thread is not woken before the answer.
        HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, kUserJobEvent);
        EXPECT_NE(WAIT_OBJECT_0, WaitForSingleObject(event, 0)) << c.name;
        CloseHandle(event);
        SendDlgItemMessageW(question->m_hWnd, IDC_SAVE_JOB_REMEMBER, BM_SETCHECK, BST_CHECKED, 0);
        Click(question->m_hWnd, c.answer == kYes ? IDYES : IDNO);
      });
    }
    TestMainDlg dialog;
    Run(dialog, [&](TestMainDlg& main) {
      // The rows came in the kept order, the missing file skipped.
      std::vector<std::wstring> rows;
      CKivJobQueueListCtrl& list = main.GetResultPage().GetList();
      for (int row = 0; row < list.GetItemCount(); ++row)
        rows.push_back(reinterpret_cast<CQueuedJob*>(list.GetItemData(row))->sourceItems->sourcePath);
      EXPECT_EQ((std::vector<std::wstring>{L"C:\\in\\a.doc", L"C:\\in\\c.doc", L"C:\\in\\d.doc"}), rows) << c.name;
      if (c.paused) {
        std::vector<int> paused;
        std::vector<std::wstring> files = PendingJobFiles(app_, &paused);
        ASSERT_EQ(3u, files.size()) << c.name;
        EXPECT_EQ((std::vector<int>{1, 1, 1}), paused) << c.name;
        EXPECT_EQ(0, lstrcmpiW((sandbox_.temp / L"Tavik\\first.job").c_str(), files[0].c_str())) << Narrow(files[0]);
        EXPECT_EQ(0, lstrcmpiW((sandbox_.temp / L"Tavik\\third.job").c_str(), files[1].c_str())) << Narrow(files[1]);
        // The user's file is queued where it lies: only the workbench's own
        // files are moved into the work folder, which is emptied.
        EXPECT_EQ(0, lstrcmpiW(mine.c_str(), files[2].c_str())) << Narrow(files[2]);
      }
    });
    EXPECT_EQ(std::wstring(c.storedSkip), Option(L"SkipStartJob")) << c.name;
    EXPECT_EQ(L"TRUE", Option(L"KeepSkipStartJobOperation")) << c.name;
    EXPECT_FALSE(Exists(first)) << "moved into the work folder";
    app_.ExitInstance();
    EXPECT_TRUE(Exists(mine)) << c.name;
  }
}

// Whether the execution thread took any job: one runs or has ended.
bool AnyJobTaken(CZelvoTavikApp& app) {
  CJobListGuard guard(app.GetJobListLock());
  CPtrArray* finished = app.GetFinishedJobs();
  if (finished && finished->GetSize() > 0) return true;
  CPtrArray* pending = app.GetPendingJobs();
  for (int i = 0; pending && i < pending->GetSize(); ++i)
    if (static_cast<CQueuedJob*>(pending->GetAt(i))->running) return true;
  return false;
}

TEST_F(MainWindow, KeptJobsWaitForTheAnswerWhateverArrives) {
  // Kept by the workbench at its last close.
  const std::wstring first = tree_.UserDataFolder() + L"ParamTPL\\first.job";
  const std::wstring second = tree_.UserDataFolder() + L"ParamTPL\\second.job";
  testsupport::WriteFileBytes(first, JobText("C:\\in\\a.doc"));
  testsupport::WriteFileBytes(second, JobText("C:\\in\\b.doc"));
  SetOption(L"JobHistoryCount", L"2");
  WritePrivateProfileStringW(L"JobHistory", L"JobFile0", first.c_str(), MapFile().c_str());
  WritePrivateProfileStringW(L"JobHistory", L"JobTime0", L"2026-12-1", MapFile().c_str());
  WritePrivateProfileStringW(L"JobHistory", L"JobFile1", second.c_str(), MapFile().c_str());
  WritePrivateProfileStringW(L"JobHistory", L"JobTime1", L"2026-12-2", MapFile().c_str());
  const std::wstring source = saved_ / L"sent.txt";
  testsupport::WriteFileBytes(source, "text");
  const std::wstring line = L"Convert " + std::to_wstring(source.size()) + L" " + source + L"|";

  TestMainDlg dialog;
  bool takenBeforeAnswer = false;
  OnModal([&](CDialog* question) {
    // Another program sends a document while the question is on screen.
    const DWORD bytes = static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t));
    COPYDATASTRUCT data = {7, bytes, const_cast<wchar_t*>(line.c_str())};
    EXPECT_EQ(1, SendMessageW(dialog.m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    EXPECT_EQ(1u, JobFilesWritten(sandbox_.standins.Path(), source));
    // Woken, the execution thread would take the first kept job at once.
    for (DWORD start = GetTickCount(); !takenBeforeAnswer && GetTickCount() - start < 1500; Sleep(20)) {
      PumpMessages();
      takenBeforeAnswer = AnyJobTaken(app_);
    }
    Click(question->m_hWnd, IDNO);
  });
  Run(dialog, [&](TestMainDlg&) {
    // "No" pauses the kept jobs; the sent one is taken once the question has gone.
    for (DWORD start = GetTickCount(); !AnyJobTaken(app_) && GetTickCount() - start < 10000; Sleep(20)) PumpMessages();
    std::vector<int> paused;
    std::vector<std::wstring> files = PendingJobFiles(app_, &paused);
    ASSERT_LE(2u, files.size());
    EXPECT_EQ(0, lstrcmpiW((sandbox_.temp / L"Tavik\\first.job").c_str(), files[0].c_str())) << Narrow(files[0]);
    EXPECT_EQ(0, lstrcmpiW((sandbox_.temp / L"Tavik\\second.job").c_str(), files[1].c_str())) << Narrow(files[1]);
    EXPECT_EQ(1, paused[0]);
    EXPECT_EQ(1, paused[1]);
    EXPECT_TRUE(AnyJobTaken(app_)) << "the sent document is converted after the answer";
  });
  EXPECT_FALSE(takenBeforeAnswer);
}

// Another program sends a document whose output exists; the overwrite prompt
// has no owner, so the user can click Close under it before answering
// "Overwrite". The job accepted there was started after the close and
// dropped with the program.
TEST_F(MainWindow, AJobAcceptedUnderTheOverwritePromptIsKeptByTheClose) {
  const std::wstring source = saved_ / L"sent.txt";
  const std::wstring output = saved_ / L"sent.lumx";
  testsupport::WriteFileBytes(source, "text");
  testsupport::WriteFileBytes(output, "older e-book");
  const std::wstring line = L"Convert " + std::to_wstring(source.size()) + L" " + source + L"|";
  bool closingUnderPrompt = true, asked = false, takenBeforeAnswer = true;
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    OnModal([&](CDialog* prompt) {
      SendMessageW(main.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
      closingUnderPrompt = main.IsClosing();
      OnModal([&](CDialog* question) {
        asked = true;
        // Woken, the execution thread would take the accepted job at once.
        for (DWORD start = GetTickCount(); GetTickCount() - start < 1000; Sleep(20)) PumpMessages();
        takenBeforeAnswer = AnyJobTaken(app_);
        Click(question->m_hWnd, IDNO);
      });
      Click(prompt->m_hWnd, IDC_PROMPT_OVERWRITE);
    });
    const DWORD bytes = static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t));
    COPYDATASTRUCT data = {7, bytes, const_cast<wchar_t*>(line.c_str())};
    EXPECT_EQ(1, SendMessageW(main.m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    EXPECT_EQ(1u, JobFilesWritten(sandbox_.standins.Path(), source));
    // The close follows the answer.
    for (DWORD start = GetTickCount(); !main.IsClosing() && GetTickCount() - start < 10000; Sleep(20)) PumpMessages();
  });
  EXPECT_FALSE(closingUnderPrompt);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(takenBeforeAnswer);
  EXPECT_FALSE(AnyJobTaken(app_)) << "started after the close was decided";
  EXPECT_EQ(L"1", Option(L"JobHistoryCount"));
  const std::wstring kept = History(L"JobFile0");
  const std::wstring keptFolder = kept.substr(0, kept.rfind(L'\\') + 1);
  EXPECT_EQ(0, lstrcmpiW((tree_.UserDataFolder() + L"ParamTPL\\").c_str(), keptFolder.c_str())) << Narrow(kept);
  EXPECT_TRUE(Exists(kept)) << Narrow(kept);
  EXPECT_EQ("older e-book", testsupport::ReadFileBytes(output));
}

// Every modal dialog of a test that installs RunEachModal runs this.
std::function<void(CDialog*)> g_eachModal;
void RunEachModal(CDialog* dialog) {
  if (g_eachModal) g_eachModal(dialog);
}

// Another program's window: on kSendLine it sends its command line to the
// main window, as a program whose line comes right after another's prompt
// was answered, before the close that answer let through.
constexpr UINT kSendLine = WM_APP + 7;
struct LineSender {
  HWND main;
  std::wstring line;
};
LRESULT CALLBACK LineSenderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSendLine) return DefWindowProcW(window, message, wParam, lParam);
  auto* sender = reinterpret_cast<LineSender*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  const DWORD bytes = static_cast<DWORD>((sender->line.size() + 1) * sizeof(wchar_t));
  COPYDATASTRUCT data = {7, bytes, const_cast<wchar_t*>(sender->line.c_str())};
  return SendMessageW(sender->main, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// Close is clicked under an overwrite prompt, and two command lines each let
// a close through: one question is asked, and its answer counts.
TEST_F(MainWindow, ACloseAskedWhileTheCloseIsUnderWayAsksNothingMore) {
  const std::wstring first = saved_ / L"d01.txt", second = saved_ / L"d02.txt";
  testsupport::WriteFileBytes(first, "text");
  testsupport::WriteFileBytes(second, "text");
  testsupport::WriteFileBytes(saved_ / L"d01.lumx", "older e-book");
  auto lineOf = [](const std::wstring& path) {
    return L"Convert " + std::to_wstring(path.size()) + L" " + path + L"|";
  };
  WNDCLASSW senderClass = {};
  senderClass.lpfnWndProc = LineSenderProc;
  senderClass.hInstance = GetModuleHandleW(nullptr);
  senderClass.lpszClassName = L"TavikTestLineSender";
  RegisterClassW(&senderClass);
  int prompts = 0, questions = 0;
  TestMainDlg dialog;
  LineSender sender{nullptr, lineOf(second)};
  HWND senderWindow = CreateWindowExW(0, senderClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                      senderClass.hInstance, nullptr);
  ASSERT_NE(nullptr, senderWindow);
  SetWindowLongPtrW(senderWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&sender));
  Run(dialog, [&](TestMainDlg& main) {
    sender.main = main.m_hWnd;
    TavikSetModalHook(&RunEachModal);
    g_eachModal = [&](CDialog* modal) {
      if (!GetDlgItem(modal->m_hWnd, IDC_SAVE_JOB_REMEMBER)) {
        ++prompts;
        SendMessageW(main.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAIN_CLOSE, BN_CLICKED), 0);
        Click(modal->m_hWnd, IDC_PROMPT_OVERWRITE);
        PostMessageW(senderWindow, kSendLine, 0, 0);
        return;
      }
      // Were a second question asked on top, "keep" there and "drop" in
      // the first would be the user's last word.
      ++questions;
      Click(modal->m_hWnd, questions == 1 ? IDYES : IDNO);
    };
    const std::wstring line = lineOf(first);
    const DWORD bytes = static_cast<DWORD>((line.size() + 1) * sizeof(wchar_t));
    COPYDATASTRUCT data = {7, bytes, const_cast<wchar_t*>(line.c_str())};
    EXPECT_EQ(1, SendMessageW(main.m_hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)));
    for (DWORD start = GetTickCount(); !main.IsClosing() && GetTickCount() - start < 10000; Sleep(20)) PumpMessages();
    // Whatever close is still on its way comes now.
    PumpMessages();
  });
  g_eachModal = nullptr;
  DestroyWindow(senderWindow);
  EXPECT_EQ(1, prompts);
  EXPECT_EQ(1, questions);
  EXPECT_EQ(1u, JobFilesWritten(sandbox_.standins.Path(), second)) << "the second line was handled";
  EXPECT_FALSE(AnyJobTaken(app_));
  EXPECT_EQ(L"<none>", Option(L"JobHistoryCount"));
  EXPECT_EQ(L"<none>", History(L"JobFile0"));
}

TEST_F(MainWindow, AKeptJobThatCannotBeQueuedStaysWhereItWasKept) {
  std::wstring kept = saved_ / L"unreadable.job";
  ASSERT_TRUE(testsupport::WriteFileBytes(kept, "not a saved job"));
  SetOption(L"JobHistoryCount", L"1");
  WritePrivateProfileStringW(L"JobHistory", L"JobFile0", kept.c_str(), MapFile().c_str());
  WritePrivateProfileStringW(L"JobHistory", L"JobTime0", L"2026-12-1", MapFile().c_str());
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg&) { EXPECT_TRUE(PendingJobFiles(app_).empty()); });
  EXPECT_TRUE(Exists(kept));
  EXPECT_FALSE(Exists(sandbox_.temp / L"Tavik\\unreadable.job"));
}

}  // namespace

namespace {

TEST_F(MainWindow, BatchPairsComeBackAfterARestart) {
  testsupport::TempDir folders;
  const std::wstring in = folders / L"in", out = folders / L"out";
  CreateDirectoryW(in.c_str(), nullptr);
  CreateDirectoryW(out.c_str(), nullptr);
  {
    TestMainDlg dialog;
    Run(dialog, [&](TestMainDlg& main) {
      CKivBatchDlg& batch = main.GetBatchPage();
      SetDlgItemTextW(batch.m_hWnd, IDC_BATCH_SOURCE, in.c_str());
      SetDlgItemTextW(batch.m_hWnd, IDC_BATCH_OUTPUT, out.c_str());
      SetDlgItemTextW(batch.m_hWnd, IDC_BATCH_TEMPLATE, L"LUMX");
      SendMessageW(batch.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_BATCH_ADD, BN_CLICKED), 0);
      EXPECT_EQ(1u, batch.Pairs().size());
    });
  }
  app_.ExitInstance();
  EXPECT_EQ(L"1", ReadKey(MapFile(), L"Option", L"DirectoryCount"));
  EXPECT_EQ(in, ReadKey(MapFile(), L"DirTemplate", L"Directory0"));
  TestMainDlg dialog;
  Run(dialog, [&](TestMainDlg& main) {
    CKivBatchDlg& batch = main.GetBatchPage();
    ASSERT_EQ(1u, batch.Pairs().size());
    EXPECT_EQ(in, std::wstring(batch.Pairs()[0]->Directory));
    EXPECT_EQ(out, batch.List().GetItemText(0, 1).Str());
    EXPECT_EQ(L"LUMX", batch.List().GetItemText(0, 2).Str());
  });
}

}  // namespace
