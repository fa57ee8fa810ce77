// The main window's button menus and their commands, with the application
// object, the converter stand-in and TavikUI behind them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MainWndCommands.h"

#include "BatchPageRes.h"
#include "CommonRes.h"
#include "ConvertPageRes.h"
#include "InputPagesRes.h"
#include "MainMenusRes.h"
#include "MainWndRes.h"
#include "MergePageRes.h"
#include "ProfileRoot.h"
#include "SplitPageRes.h"
#include "TestInstallTree.h"
#include "UiLanguage.h"
#include "UiTestSupport.h"
#include "ZelvoTavikApp.h"
#include "ZelvoTavikDlg.h"
#include "test_support.h"

using testsupport::Narrow;

namespace {

// Seams that also record the shell and the mail, and tell the platform.
class CommandSeams : public ScriptedSeams {
 public:
  // What one shell call asked for. Only whether parameters were given is kept, not their text.
  struct Shell {
    std::wstring verb, file;
    bool parameters;
    int show;
  };
  std::vector<Shell> shellCalls;
  // What the shell answers; 0 hands the call to the real shell.
  INT_PTR shellResult = 42;
  // Returned by IsNative64. The settings menu greys the add-in item when this is true.
  bool native64 = true;
  // Recipient names and addresses are copied into strings, with null becoming empty, so the checks
  // made after the call never read the message's own pointers.
  struct Mail {
    std::vector<MapiRecipDesc> recipients;
    std::vector<std::string> names, addresses;
    bool hasSubject, hasText;
    ULONG attachments, flags;
  };
  std::vector<Mail> mails;

  // Every call is logged. A null verb or file is logged as an empty text.
  HINSTANCE Execute(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                    const wchar_t* directory, int show) override {
    shellCalls.push_back({verb ? verb : L"", file ? file : L"", parameters != nullptr, show});
    // A result of 0 sends the call on to the base seam.
    if (!shellResult) return IUiSeams::Execute(owner, verb, file, parameters, directory, show);
    // Any other value is returned as the HINSTANCE. Following ShellExecute's convention, values
    // above 32 count as success, which the add-in cases use with 33, 32 and 2.
    return reinterpret_cast<HINSTANCE>(shellResult);
  }
  bool IsNative64() override { return native64; }
  // Records the message and always reports success.
  bool SendMail(MapiMessage* message, ULONG flags) override {
    Mail mail = {{}, {}, {}, message->lpszSubject != nullptr, message->lpszNoteText != nullptr, message->nFileCount,
                 flags};
    for (ULONG i = 0; i < message->nRecipCount; ++i) {
      mail.recipients.push_back(message->lpRecips[i]);
      mail.names.push_back(message->lpRecips[i].lpszName ? message->lpRecips[i].lpszName : "");
      mail.addresses.push_back(message->lpRecips[i].lpszAddress ? message->lpRecips[i].lpszAddress : "");
    }
    mails.push_back(mail);
    return true;
  }
};

class MenuMainDlg : public CZelvoTavikDlg {
 public:
  MenuMainDlg() : CZelvoTavikDlg(nullptr) {}
  using CZelvoTavikDlg::OnMenuCommand;
  using CZelvoTavikDlg::PreTranslateMessage;
  // Empty: the test program's own folder.
  std::wstring ownFolder;

 protected:
  // Lets the batch settings test point the window at a folder without TavikUI.dll, or at one whose
  // copy lacks the dialog exports.
  CString GetOwnFolder() override { return ownFolder.empty() ? CZelvoTavikDlg::GetOwnFolder() : CString(ownFolder.c_str()); }
};

std::wstring Text(UINT id) {
  wchar_t text[512] = {};
  // Loads from LexpackEN.dll by id and returns an empty text when the id has no string. Texts are
  // cut at 511 characters.
  LoadStringW(GetModuleHandleW(L"LexpackEN.dll"), id, text, 512);
  return text;
}

// Counts calls of the update command, which SetUp routes to CountUpdate.
int g_updates = 0;
bool CountUpdate() {
  ++g_updates;
  return true;
}

size_t CountLines(const std::vector<std::string>& log, const std::string& prefix) {
  return static_cast<size_t>(std::count_if(log.begin(), log.end(), [&](const std::string& line) {
    // rfind with position 0 is a starts-with test. For example, "ParseJobFile " with its trailing
    // space matches only lines that carry an argument.
    return line.rfind(prefix, 0) == 0;
  }));
}

bool HasLine(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

// A saved convert job the converter stand-in reads back.
std::string ConvertJobText(const std::string& source, const std::string& output) {
  return "[FerrywellJob]\nKind=1\nLumJob\nOutput=" + output + "\nPsFile\nPath=" + source + "\nPsJob\nSource=" +
         source + "\nTemplate=Mine\n";
}

void SetKey(const wchar_t* path, bool present) {
  // The key is created or deleted under ProfileMachineKey(path) in HKEY_LOCAL_MACHINE, so the
  // add-in command sees the office products as present or absent.
  if (present) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, ProfileMachineKey(path), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    if (key) RegCloseKey(key);
  } else {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, ProfileMachineKey(path));
  }
}

class MainMenus : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    TavikSetUiSeams(&seams_);
    WNDCLASSEXW dialogClass = {sizeof(dialogClass)};
    // 0x8002 is the atom of the system dialog class. Its settings are copied under
    // kMainWindowClass with the resource module, so IDD_MAIN_WINDOW can name that class.
    ASSERT_TRUE(GetClassInfoExW(nullptr, MAKEINTRESOURCEW(0x8002), &dialogClass));
    dialogClass.lpszClassName = kMainWindowClass;
    dialogClass.hInstance = resources_;
    RegisterClassExW(&dialogClass);
    // An empty command line, so the window starts without a command to apply.
    app_.SetCommandLineText(L"");
    TavikSetUpdateCommand(&CountUpdate);
  }

  void TearDown() override {
    // Exits the application before clearing the hook and setting the English UI back, so settings
    // changed by a test do not reach the next one.
    app_.ExitInstance();
    TavikSetUpdateCommand(nullptr);
    TavikSetUiEnglish(1);
    UiTest::TearDown();
  }

  void Run(MenuMainDlg& dialog, std::function<void(MenuMainDlg&)> body) {
    // The body runs while the dialog is modal. The dialog is then cancelled unless the body
    // already closed it, as the language switch does, and DoModal returns after that.
    OnModal([&](CDialog*) {
      body(dialog);
      if (dialog.m_hWnd && !dialog.IsClosing()) dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal(resources_, IDD_MAIN_WINDOW, nullptr, nullptr);
  }

  // Opens a button's menu and chooses command (0: none); returns the menu.
  ScriptedSeams::MenuCall Menu(MenuMainDlg& main, UINT button, UINT command = 0) {
    // Queued before the click because the button handler tracks its menu while SendMessageW is
    // still running.
    seams_.menuAnswers.push_back(command);
    SendMessageW(main.m_hWnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    EXPECT_FALSE(seams_.menuCalls.empty());
    // With no menu shown an empty call is returned, so a later Find returns null instead of
    // reading a missing entry.
    return seams_.menuCalls.empty() ? ScriptedSeams::MenuCall{} : seams_.menuCalls.back();
  }

  std::vector<std::string> Log(const wchar_t* component) { return testsupport::StandinLog(sandbox_.standins.Path(), component); }
  void Control(const wchar_t* component, const std::string& key, const std::string& value) {
    testsupport::SetStandinControl(sandbox_.standins.Path(), component, key, value);
  }
  // Tests that write this file delete it when they end, because it lives in the install tree's
  // user data folder.
  std::wstring LastJob() const { return tree_.UserDataFolder() + L"ParamTPL\\LastJob.job"; }

  static void TypeInto(HWND page, int id, const std::wstring& text) {
    // Messages are pumped after the text is set, so the page's change handlers update its model
    // before the next command.
    SetWindowTextW(GetDlgItem(page, id), text.c_str());
    PumpMessages();
  }

  wbtest::CTestInstallTree tree_;
  testsupport::TempDir files_;
  testsupport::StandinSandbox sandbox_;
  CommandSeams seams_;
  CZelvoTavikApp app_;
};

// Returns null for an id the menu lacks, which is why tests check the result before using it.
const ScriptedSeams::MenuItem* Find(const ScriptedSeams::MenuCall& call, UINT id) {
  for (const ScriptedSeams::MenuItem& item : call.items)
    if (item.id == id) return &item;
  return nullptr;
}

TEST_F(MainMenus, ButtonMenusShowTheirItemStates) {
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    // Jobs: the last job greyed while it is missing, saving greyed on the monitor.
    ScriptedSeams::MenuCall jobs = Menu(main, IDC_MAIN_JOBS);
    RECT button;
    GetWindowRect(GetDlgItem(main.m_hWnd, IDC_MAIN_JOBS), &button);
    // The menu opens at the button's left edge and 22 pixels below its top.
    EXPECT_EQ(button.left, jobs.point.x);
    EXPECT_EQ(button.top + 22, jobs.point.y);
    ASSERT_NE(nullptr, Find(jobs, IDM_OPEN_LAST_JOB));
    EXPECT_FALSE(Find(jobs, IDM_OPEN_LAST_JOB)->enabled);
    EXPECT_TRUE(Find(jobs, IDM_SAVE_JOB)->enabled);
    EXPECT_TRUE(Find(jobs, IDM_OPEN_JOB)->enabled);
    // Once the last job file exists and the monitor page is shown, opening the last job is enabled
    // and saving is greyed.
    testsupport::WriteFileBytes(LastJob(), "x");
    main.ShowResultPage();
    jobs = Menu(main, IDC_MAIN_JOBS);
    EXPECT_TRUE(Find(jobs, IDM_OPEN_LAST_JOB)->enabled);
    EXPECT_FALSE(Find(jobs, IDM_SAVE_JOB)->enabled);

    // Settings: the language marks follow the UI, two items and the
    // separator after them gone, the add-in greyed on 64-bit Windows.
    struct Case {
      int english;
      bool native64;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
      // Both UI languages are checked, each with the opposite platform, so each language mark and
      // the add-in state are seen both set and clear.
      TavikSetUiEnglish(c.english);
      seams_.native64 = c.native64;
      ScriptedSeams::MenuCall settings = Menu(main, IDC_MAIN_SETTINGS);
      const UINT sep = ScriptedSeams::kMenuSeparator, popup = ScriptedSeams::kMenuPopup;
      EXPECT_EQ((std::vector<UINT>{IDM_TEMPLATES, IDM_OUTPUT_FLAG, IDM_BATCH_SETTINGS, IDM_RESET_FONT, sep,
                                   IDM_OFFICE_ADDIN, sep, popup}),
                settings.entries);
      ASSERT_NE(nullptr, Find(settings, IDM_CHINESE));
      ASSERT_NE(nullptr, Find(settings, IDM_ENGLISH));
      EXPECT_EQ(c.english == 0, Find(settings, IDM_CHINESE)->checked) << c.english;
      EXPECT_EQ(c.english == 1, Find(settings, IDM_ENGLISH)->checked) << c.english;
      // The add-in item is enabled only when the platform is not native 64-bit.
      EXPECT_EQ(!c.native64, Find(settings, IDM_OFFICE_ADDIN)->enabled) << c.native64;
    }
    TavikSetUiEnglish(1);

    // Help: as loaded.
    ScriptedSeams::MenuCall help = Menu(main, IDC_MAIN_HELP);
    EXPECT_EQ((std::vector<UINT>{IDM_WEB_PAGE, IDM_UPDATE, IDM_SUPPORT_MAIL, ScriptedSeams::kMenuSeparator, IDM_ABOUT}),
              help.entries);
    for (const ScriptedSeams::MenuItem& item : help.items) EXPECT_TRUE(item.enabled && !item.checked) << item.id;

    // A chosen item runs its command.
    Menu(main, IDC_MAIN_HELP, IDM_WEB_PAGE);
    // Choosing an item runs its command. shellResult is 42, so no real browser opens.
    EXPECT_EQ(1u, seams_.shellCalls.size());
  });
  DeleteFileW(LastJob().c_str());
}

TEST_F(MainMenus, OpenJobFillsItsPageAndFreesTheParsedJob) {
  const std::wstring source = files_ / L"essay.txt";
  testsupport::WriteFileBytes(source, "text");
  const std::wstring saved = files_ / L"saved.job";
  testsupport::WriteFileBytes(saved, ConvertJobText(Narrow(source), Narrow(files_ / L"essay.lumx")));
  testsupport::WriteFileBytes(LastJob(), ConvertJobText(Narrow(source), Narrow(files_ / L"last.lumx")));
  tree_.WriteUserFile(L"ParamTPL\\Mine.tplx", "[GeneralInformation]\r\nParameterTemplateName=Mine\r\nLUMXFileType=1\r\n");
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    // The options' file name sets the folder the open dialog starts in, which is checked below as
    // files_.
    lstrcpyW(app_.GetOptions()->FileName, (files_ / L"essay.txt").c_str());
    main.ShowResultPage();

    // Kind 1: the convert page, filled from the job.
    seams_.fileAnswers.push_back(saved);
    // The open dialog is answered with the saved convert job.
    main.OnMenuCommand(IDM_OPEN_JOB);
    ASSERT_EQ(1u, seams_.fileRequests.size());
    const ScriptedSeams::FileRequest& request = seams_.fileRequests[0];
    EXPECT_EQ(Text(IDS_JOB_FILTER), request.filter);
    EXPECT_EQ(Text(IDS_OPEN_JOB_TITLE), request.title);
    EXPECT_EQ(files_.Path(), request.initialFolder);
    // The hook flag is masked off, so only these two flags may remain.
    EXPECT_EQ(static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY), request.flags & ~OFN_ENABLEHOOK);
    EXPECT_EQ(kPageConvert, main.GetCurrentPage());
    EXPECT_TRUE(IsWindowVisible(main.GetConvertPage().m_hWnd));
    EXPECT_EQ(source, main.GetConvertPage().Model().m_source.GetString());
    EXPECT_EQ(files_ / L"essay.lumx", main.GetConvertPage().Model().m_output.GetString());

    // Ctrl+L's command opens the last job.
    main.OnMenuCommand(IDM_OPEN_LAST_JOB);
    // The last job is read from the user data folder without a dialog and replaces the output.
    EXPECT_EQ(files_ / L"last.lumx", main.GetConvertPage().Model().m_output.GetString());

    // A file the converter cannot read: its path and the message.
    Control(L"Ferrywell", "ParseJobFile", "0");
    seams_.boxAnswers.push_back(IDOK);
    seams_.fileAnswers.push_back(saved);
    main.OnMenuCommand(IDM_OPEN_JOB);
    ASSERT_EQ(1u, seams_.boxes.size());
    EXPECT_EQ(saved + L" " + Text(IDS_NOT_A_JOB), seams_.boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), seams_.boxes[0].flags);
    EXPECT_EQ(files_ / L"last.lumx", main.GetConvertPage().Model().m_output.GetString());

    // Cancel opens nothing.
    seams_.fileAnswers.push_back(L"");
    // An empty answer stands for Cancel: nothing is parsed and nothing changes.
    main.OnMenuCommand(IDM_OPEN_JOB);
  });
  std::vector<std::string> log = Log(L"Ferrywell");
  // Three parses for the two opens and the failed one, none for Cancel. Each parse is freed, the
  // failed one included.
  EXPECT_EQ(3u, CountLines(log, "ParseJobFile "));
  EXPECT_EQ(3u, CountLines(log, "FreeParsedJob freed"));
  EXPECT_EQ(0u, CountLines(log, "FreeParsedJob unknown"));
  DeleteFileW(LastJob().c_str());
}

TEST_F(MainMenus, OpenJobWithoutConverterDoesNothing) {
  // When the converter cannot be created, opening the last job neither parses it nor shows any
  // message.
  Control(L"Ferrywell", "Ferrywell_CreateConvertLUM_Ex.fail", "1");
  testsupport::WriteFileBytes(LastJob(), ConvertJobText("C:\\in\\a.txt", "C:\\out\\a.lumx"));
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    main.OnMenuCommand(IDM_OPEN_LAST_JOB);
    EXPECT_TRUE(main.GetConvertPage().Model().m_output.IsEmpty());
  });
  EXPECT_EQ(0u, CountLines(Log(L"Ferrywell"), "ParseJobFile"));
  EXPECT_TRUE(seams_.boxes.empty());
  DeleteFileW(LastJob().c_str());
}

TEST_F(MainMenus, SaveJobWritesTheConvertPagesJob) {
  const std::wstring source = files_ / L"essay.txt";
  testsupport::WriteFileBytes(source, "text");
  const std::wstring target = files_ / L"kept.job";
  const std::wstring opened = files_ / L"opened.job";
  tree_.WriteUserFile(L"ParamTPL\\Mine.tplx", "[GeneralInformation]\r\nParameterTemplateName=Mine\r\nLUMXFileType=1\r\n");
  const std::wstring noteA = files_ / L"a\\note.txt", noteB = files_ / L"b\\note.txt";
  wbtest::CreateFoldersFor(noteA);
  wbtest::CreateFoldersFor(noteB);
  testsupport::WriteFileBytes(noteA, "a");
  testsupport::WriteFileBytes(noteB, "b");
  testsupport::WriteFileBytes(opened, ConvertJobText(Narrow(source), Narrow(files_ / L"essay.lumx")));
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    HWND page = main.GetConvertPage().m_hWnd;
    // Pages without jobs of their own save nothing.
    for (int other : {kPageBatch, kPageMonitor}) {
      main.SelectPage(other);
      main.OnMenuCommand(IDM_SAVE_JOB);
    }
    EXPECT_TRUE(seams_.fileRequests.empty());
    // The page filled from a job file, as a user would have it.
    seams_.fileAnswers.push_back(opened);
    // The convert page is filled from a job file before its fields are edited.
    main.OnMenuCommand(IDM_OPEN_JOB);
    ASSERT_EQ(kPageConvert, main.GetCurrentPage());
    seams_.fileRequests.clear();

    // A failing first check: its message and nothing more.
    TypeInto(page, IDC_CONVERT_ATTACHMENTS, noteA + L" | " + noteB);
    // Both attachments are named note.txt, though they sit in different folders, and that is
    // reported as a duplicate.
    seams_.boxAnswers.push_back(IDOK);
    main.OnMenuCommand(IDM_SAVE_JOB);
    ASSERT_EQ(1u, seams_.boxes.size());
    EXPECT_EQ(Text(IDS_DUPLICATE_ATTACHMENT), seams_.boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), seams_.boxes[0].flags);
    TypeInto(page, IDC_CONVERT_ATTACHMENTS, L"");

    // A failing second check: its own message, no save dialog.
    TypeInto(page, IDC_CONVERT_OUTPUT, files_ / L"bad?.lumx");
    // The output name holds "?", so the second check names the path and no save dialog appears.
    seams_.boxAnswers.push_back(IDOK);
    main.OnMenuCommand(IDM_SAVE_JOB);
    ASSERT_EQ(2u, seams_.boxes.size());
    EXPECT_NE(std::wstring::npos, seams_.boxes[1].text.find(L"bad?.lumx"));
    EXPECT_TRUE(seams_.fileRequests.empty());
    TypeInto(page, IDC_CONVERT_OUTPUT, files_ / L"essay.lumx");

    // Valid data: one job file of kind 1.
    seams_.fileAnswers.push_back(target);
    // Once both checks pass, the save dialog appears and the job is written once with kind 1.
    main.OnMenuCommand(IDM_SAVE_JOB);
    ASSERT_EQ(1u, seams_.fileRequests.size());
    const ScriptedSeams::FileRequest& request = seams_.fileRequests[0];
    EXPECT_EQ(L"*.job", request.defaultExtension);
    // This filter is a fixed literal rather than a text loaded from LexpackEN.dll.
    EXPECT_EQ(testsupport::Widen("工作单文件(*.job)|*.job|"), request.filter);
    EXPECT_EQ(Text(IDS_SAVE_JOB_TITLE), request.title);
    EXPECT_EQ(static_cast<DWORD>(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT), request.flags & ~OFN_ENABLEHOOK);

    // Cancel writes nothing.
    seams_.fileAnswers.push_back(L"");
    // Cancel leaves just the one CreateJobFile line checked below.
    main.OnMenuCommand(IDM_SAVE_JOB);
  });
  std::vector<std::string> log = Log(L"Ferrywell");
  EXPECT_EQ(1u, CountLines(log, "CreateJobFile "));
  EXPECT_EQ(1u, CountLines(log, "CreateJobFile " + Narrow(target) + " kind=1 "));
  // The texts reached the converter as ANSI: its file names the source.
  std::string written = testsupport::ReadFileBytes(target);
  // The written file names the source, which shows the path reached the converter intact in the
  // ANSI code page.
  EXPECT_NE(std::string::npos, written.find("Source=" + Narrow(source))) << written;
  EXPECT_NE(std::string::npos, written.find(Narrow(files_ / L"essay.lumx"))) << written;
}

// A job file that is not written, or not there to write it, is reported:
// the converter that writes nothing (over nothing or over an older file) and
// a missing converter each show the warning once.
TEST_F(MainMenus, SaveJobThatWasNotWrittenSaysSo) {
  const std::wstring source = files_ / L"essay.txt";
  testsupport::WriteFileBytes(source, "text");
  const std::wstring opened = files_ / L"opened.job", fresh = files_ / L"fresh.job", older = files_ / L"older.job";
  testsupport::WriteFileBytes(opened, ConvertJobText(Narrow(source), Narrow(files_ / L"essay.lumx")));
  testsupport::WriteFileBytes(older, "old");
  tree_.WriteUserFile(L"ParamTPL\\Mine.tplx", "[GeneralInformation]\r\nParameterTemplateName=Mine\r\nLUMXFileType=1\r\n");
  for (bool withConverter : {true, false}) {
    SCOPED_TRACE(withConverter);
    Control(L"Ferrywell", "CreateJobFile.write", "0");
    if (!withConverter) Control(L"Ferrywell", "Ferrywell_CreateConvertLUM_Ex.fail", "1");
    seams_.boxes.clear();
    MenuMainDlg dialog;
    Run(dialog, [&](MenuMainDlg& main) {
      TypeInto(main.GetConvertPage().m_hWnd, IDC_CONVERT_SOURCE, source);
      TypeInto(main.GetConvertPage().m_hWnd, IDC_CONVERT_OUTPUT, files_ / L"essay.lumx");
      // Both a new target and an existing older file are tried, and each attempt should end in one
      // warning.
      for (const std::wstring& target : {fresh, older}) {
        seams_.fileAnswers.push_back(target);
        seams_.boxAnswers.push_back(IDOK);
        main.OnMenuCommand(IDM_SAVE_JOB);
      }
      EXPECT_EQ(2u, seams_.fileRequests.size());
    });
    ASSERT_EQ(2u, seams_.boxes.size());
    for (const ScriptedSeams::Box& box : seams_.boxes) {
      EXPECT_EQ(Text(IDS_JOB_NOT_SAVED), box.text);
      // The caption is string 255 of LexpackEN.dll.
      EXPECT_EQ(Text(255), box.caption);
    }
    EXPECT_FALSE(Text(IDS_JOB_NOT_SAVED).empty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(fresh.c_str()));
    // An older file at the target is left as it was when nothing was written.
    EXPECT_EQ("old", testsupport::ReadFileBytes(older));
    seams_.fileRequests.clear();
  }
  // A written file says nothing.
  Control(L"Ferrywell", "Ferrywell_CreateConvertLUM_Ex.fail", "0");
  // With writing back on, saving over the older file shows no warning and replaces its content.
  Control(L"Ferrywell", "CreateJobFile.write", "1");
  seams_.boxes.clear();
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    TypeInto(main.GetConvertPage().m_hWnd, IDC_CONVERT_SOURCE, source);
    TypeInto(main.GetConvertPage().m_hWnd, IDC_CONVERT_OUTPUT, files_ / L"essay.lumx");
    seams_.fileAnswers.push_back(older);
    main.OnMenuCommand(IDM_SAVE_JOB);
  });
  EXPECT_TRUE(seams_.boxes.empty());
  EXPECT_NE("old", testsupport::ReadFileBytes(older));
}

// A saved merge job: a cover, two ranges of one source and a second source.
std::string MergeJobText(const std::string& cover, const std::string& a, const std::string& b,
                         const std::string& output) {
  // A cover file marked Cover=1, source a in the ranges 1 to 5 and 6 to -1, source b in 2 to 3,
  // and one source job for each of a and b.
  return "[FerrywellJob]\nKind=2\nLumJob\nOutput=" + output + "\nPsFile\nPath=" + cover +
         "\nFirst=1\nLast=1\nCover=1\nPsFile\nPath=" + a + "\nFirst=1\nLast=5\nPsFile\nPath=" + a +
         "\nFirst=6\nLast=-1\nPsFile\nPath=" + b + "\nFirst=2\nLast=3\nPsJob\nSource=" + a +
         "\nTemplate=Mine\nPsJob\nSource=" + b + "\nTemplate=Mine\n";
}

// A saved split job: two parts of one source.
std::string SplitJobText(const std::string& source, const std::string& part1, const std::string& part2) {
  // Two outputs, each taking a range of the same source: 1 to 3 and 4 to -1.
  return "[FerrywellJob]\nKind=3\nLumJob\nOutput=" + part1 + "\nPsFile\nPath=" + source +
         "\nFirst=1\nLast=3\nLumJob\nOutput=" + part2 + "\nPsFile\nPath=" + source +
         "\nFirst=4\nLast=-1\nPsJob\nSource=" + source + "\nTemplate=Mine\n";
}

TEST_F(MainMenus, MergeJobSavesAndOpensAgain) {
  const std::wstring cover = files_ / L"front.jpg", a = files_ / L"a.txt", b = files_ / L"b.txt";
  for (const std::wstring& path : {cover, a, b}) testsupport::WriteFileBytes(path, "x");
  const std::wstring opened = files_ / L"merge.job", saved = files_ / L"again.job";
  testsupport::WriteFileBytes(opened, MergeJobText(Narrow(cover), Narrow(a), Narrow(b), Narrow(files_ / L"m.lumx")));
  tree_.WriteUserFile(L"ParamTPL\\Mine.tplx", "[GeneralInformation]\r\nParameterTemplateName=Mine\r\nLUMXFileType=1\r\n");
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    CKivMeldDlg& page = main.GetMeldPage();
    auto expectFilled = [&] {
      EXPECT_EQ(kPageMerge, main.GetCurrentPage());
      EXPECT_TRUE(IsWindowVisible(page.m_hWnd));
      const CMeldPageModel& m = page.Model();
      EXPECT_EQ(2, m.outputType);
      EXPECT_EQ(files_ / L"m.lumx", m.output.Str());
      EXPECT_EQ(cover, m.cover.Str());
      // The cover is kept in the model's cover field, so only the three source ranges become rows.
      ASSERT_EQ(3u, m.rows.size());
      const wchar_t* expected[3][4] = {{L"a.txt", L"Mine", L"1", L"5"},
                                       {L"a.txt", L"Mine", L"6", L"-1"},
                                       {L"b.txt", L"Mine", L"2", L"3"}};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(std::wstring(expected[r][c]), m.rows[r].cells[c].Str()) << r << c;
      // The row shows only the file name, but its record holds the full path.
      EXPECT_EQ(b, m.rows[2].record->path);
      // The list shows the rows and the cover row is open.
      EXPECT_EQ(3, ListView_GetItemCount(page.List().m_hWnd));
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(page.m_hWnd, IDC_MERGE_BROWSE_COVER)));
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(page.m_hWnd, IDC_MERGE_COVER)));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page.m_hWnd, IDC_MERGE_SUBMIT)));
    };
    seams_.fileAnswers.push_back(opened);
    main.OnMenuCommand(IDM_OPEN_JOB);
    expectFilled();
    EXPECT_TRUE(SaveScreenshot(main.m_hWnd, L"ui-merge-job"));

    seams_.fileAnswers.push_back(saved);
    main.OnMenuCommand(IDM_SAVE_JOB);
    EXPECT_TRUE(seams_.boxes.empty());

    // The model is emptied before the saved file is opened again, so the second check proves the
    // save round-trips.
    page.Model().Clear();
    seams_.fileAnswers.push_back(saved);
    main.OnMenuCommand(IDM_OPEN_JOB);
    expectFilled();
  });
  std::vector<std::string> log = Log(L"Ferrywell");
  EXPECT_EQ(1u, CountLines(log, "CreateJobFile "));
  EXPECT_EQ(1u, CountLines(log, "CreateJobFile " + Narrow(saved) + " kind=2 "));
  // One free for each of the two opens.
  EXPECT_EQ(2u, CountLines(log, "FreeParsedJob freed"));
  // The texts reached the converter as ANSI; no bitmap is made for a saved job.
  std::string written = testsupport::ReadFileBytes(saved);
  EXPECT_NE(std::string::npos, written.find("Source=" + Narrow(b))) << written;
  // Saving a merge job makes no cover bitmap, so no such path under files_ appears in the written
  // file.
  EXPECT_EQ(std::string::npos, written.find("CoverBitmap=" + Narrow(files_.Path()))) << written;
  EXPECT_EQ(0u, CountLines(log, "MakeCoverBitmap"));
}

TEST_F(MainMenus, SplitJobSavesAndOpensAgain) {
  const std::wstring source = files_ / L"long.txt";
  testsupport::WriteFileBytes(source, "x");
  const std::wstring opened = files_ / L"split.job", saved = files_ / L"again.job";
  const std::wstring part1 = files_ / L"p1.lumx", part2 = files_ / L"p2.lumx";
  testsupport::WriteFileBytes(opened, SplitJobText(Narrow(source), Narrow(part1), Narrow(part2)));
  tree_.WriteUserFile(L"ParamTPL\\Mine.tplx", "[GeneralInformation]\r\nParameterTemplateName=Mine\r\nLUMXFileType=1\r\n");
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    CKivUnBindDlg& page = main.GetSplitPage();
    auto expectFilled = [&] {
      EXPECT_EQ(kPageSplit, main.GetCurrentPage());
      EXPECT_TRUE(IsWindowVisible(page.m_hWnd));
      const CSplitPageModel& m = page.Model();
      EXPECT_EQ(source, m.m_source.Str());
      ASSERT_EQ(2u, m.rows.size());
      EXPECT_EQ(part1, m.rows[0].Path().Str());
      // Cells 1 and 2 of a row hold its first and last page: 3 ends part one, and part two runs
      // from 4 to -1.
      EXPECT_EQ(std::wstring(L"3"), m.rows[0].cells[2].Str());
      EXPECT_EQ(std::wstring(L"4"), m.rows[1].cells[1].Str());
      EXPECT_EQ(std::wstring(L"-1"), m.rows[1].cells[2].Str());
    };
    seams_.fileAnswers.push_back(opened);
    main.OnMenuCommand(IDM_OPEN_JOB);
    expectFilled();

    seams_.fileAnswers.push_back(saved);
    main.OnMenuCommand(IDM_SAVE_JOB);
    EXPECT_TRUE(seams_.boxes.empty());

    seams_.fileAnswers.push_back(saved);
    main.OnMenuCommand(IDM_OPEN_JOB);
    expectFilled();
  });
  std::vector<std::string> log = Log(L"Ferrywell");
  EXPECT_EQ(1u, CountLines(log, "CreateJobFile "));
  EXPECT_EQ(1u, CountLines(log, "CreateJobFile " + Narrow(saved) + " kind=3 "));
  EXPECT_EQ(2u, CountLines(log, "FreeParsedJob freed"));
}

TEST_F(MainMenus, TemplatesAndOutputFlag) {
  tree_.WriteUserFile(L"ParamTPL\\Mine.tplx", "[GeneralInformation]\r\nParameterTemplateName=Mine\r\nLUMXFileType=1\r\n");
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    // Neither selected template is listed. The test expects one TavikUI dialog per run, with
    // packaged following m_lumxOutput: 1 in this first run and 0 in the second.
    lstrcpyW(app_.GetOptions()->LUMXTpl, L"Not listed");
    main.GetConvertPage().Model().m_lumxOutput = 1;
    // The batch and split pages fill their template lists again.
    HWND batchTemplates = GetDlgItem(main.GetBatchPage().m_hWnd, IDC_BATCH_TEMPLATE);
    HWND splitTemplates = GetDlgItem(main.GetSplitPage().m_hWnd, IDC_SPLIT_TEMPLATE);
    // Both lists are emptied first, so a count above zero proves the templates command filled them
    // again.
    SendMessageW(batchTemplates, CB_RESETCONTENT, 0, 0);
    SendMessageW(splitTemplates, CB_RESETCONTENT, 0, 0);
    main.OnMenuCommand(IDM_TEMPLATES);
    EXPECT_GT(SendMessageW(batchTemplates, CB_GETCOUNT, 0, 0), 0);
    EXPECT_GT(SendMessageW(splitTemplates, CB_GETCOUNT, 0, 0), 0);
    lstrcpyW(app_.GetOptions()->ParamTpl, L"Not listed either");
    main.GetConvertPage().Model().m_lumxOutput = 0;
    main.OnMenuCommand(IDM_TEMPLATES);
    // The output flag is sent with the page's current m_lumxOutput, giving SetOutputFlag 0 and
    // then 1.
    main.OnMenuCommand(IDM_OUTPUT_FLAG);
    main.GetConvertPage().Model().m_lumxOutput = 1;
    main.OnMenuCommand(IDM_OUTPUT_FLAG);
  });
  std::vector<std::string> tavikUi = Log(L"TavikUI");
  EXPECT_EQ(1u, CountLines(tavikUi, "DoModal name=" + Narrow(Text(326)) + " packaged=1"));
  EXPECT_EQ(1u, CountLines(tavikUi, "DoModal name=" + Narrow(Text(241)) + " packaged=0"));
  std::vector<std::string> ferrywell = Log(L"Ferrywell");
  EXPECT_TRUE(HasLine(ferrywell, "SetOutputFlag 0"));
  EXPECT_TRUE(HasLine(ferrywell, "SetOutputFlag 1"));
}

TEST_F(MainMenus, BatchSettingsDialog) {
  const std::wstring bin = testsupport::ProgramDir();
  testsupport::TempDir empty, noRelease;
  // The copy is named TavikUI.dll but lacks the exports the batch dialog needs.
  ASSERT_TRUE(testsupport::CopyInto(bin + L"TavikUINoRelease.dll", noRelease / L"TavikUI.dll"));
  Control(L"Ferrywell", "GetInputMask.list", "*.doc;*.mht;*.rtf");
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    // No library: a warning without an owner; a library without the exports:
    // the other message, and it is freed again.
    main.ownFolder = empty.Path();
    // One answer for each of the two warnings that follow.
    seams_.boxAnswers = {IDOK, IDOK};
    main.OnMenuCommand(IDM_BATCH_SETTINGS);
    main.ownFolder = noRelease.Path();
    main.OnMenuCommand(IDM_BATCH_SETTINGS);
    ASSERT_EQ(2u, seams_.boxes.size());
    EXPECT_EQ(Text(256), seams_.boxes[0].text);
    EXPECT_EQ(Text(IDS_BATCH_DIALOG_MISSING), seams_.boxes[1].text);
    for (const ScriptedSeams::Box& box : seams_.boxes) {
      EXPECT_EQ(nullptr, box.owner);
      EXPECT_EQ(static_cast<UINT>(MB_ICONWARNING), box.flags);
    }
    // A library without the exports is unloaded again after the warning.
    EXPECT_EQ(nullptr, GetModuleHandleW((noRelease / L"TavikUI.dll").c_str()));

    // The converter's masks, and then the application's list.
    main.ownFolder.clear();
    // BatchToLumx 0 takes the converter's masks, with packaged=0 and watch=0. The second run, with
    // BatchToLumx 1 and watch checked, takes the application's own list and passes packaged=1 and
    // watch=1. Both runs append *.pdf;*.xml;*.job.
    app_.GetOptions()->BatchToLumx = 0;
    main.OnMenuCommand(IDM_BATCH_SETTINGS);
    app_.GetOptions()->BatchToLumx = 1;
    SendDlgItemMessageW(main.GetBatchPage().m_hWnd, IDC_BATCH_WATCH, BM_SETCHECK, BST_CHECKED, 0);
    main.OnMenuCommand(IDM_BATCH_SETTINGS);
  });
  std::vector<std::string> calls;
  for (const std::string& line : Log(L"TavikUI"))
    if (line.find("Batch") != std::string::npos) calls.push_back(line);
  CStringList appMasks;
  app_.GetInputMaskList(appMasks);
  std::string appList;
  for (const CString& mask : appMasks) appList += Narrow(mask.GetString()) + ";";
  EXPECT_FALSE(appMasks.IsEmpty());
  EXPECT_EQ((std::vector<std::string>{
                "CreateBatchCvtCfgDLG masks=*.doc;*.pdf;*.xml;*.job packaged=0 watch=0", "BatchDoModal",
                "ReleaseBatchCvtCfgDLG set",
                "CreateBatchCvtCfgDLG masks=" + appList + "*.pdf;*.xml;*.job packaged=1 watch=1", "BatchDoModal",
                "ReleaseBatchCvtCfgDLG set"}),
            calls);
}

// Masks split at blanks and semicolons, skip empty pieces and stop at *.mht in any case. For
// example, "*.doc *.docx;;*.rtf" gives three masks, and "*.MHT;*.htm" gives none.
TEST(MaskPieces, SplitAtBlanksAndSemicolonsUpToMht) {
  struct Case {
    const char* text;
    std::vector<std::wstring> pieces;
  } cases[] = {
      {"*.doc;*.mht;*.rtf", {L"*.doc"}},
      {"*.doc *.docx;;*.rtf", {L"*.doc", L"*.docx", L"*.rtf"}},
      {"*.MHT;*.htm", {}},
      // Longer than 31 characters: taken whole, no mask cut.
      {"*.tif;*.tiff;*.jpeg;*.jpg;*.png;*.bmp", {L"*.tif", L"*.tiff", L"*.jpeg", L"*.jpg", L"*.png", L"*.bmp"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> masks;
    AppendMaskPieces(c.text, masks);
    EXPECT_EQ(c.pieces, masks) << c.text;
  }
}

TEST_F(MainMenus, ResetFont) {
  // Removed again when the test ends.
  CreateDirectoryW(L"C:\\f", nullptr);
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    lstrcpyW(app_.GetOptions()->ResetFontDir, L"C:\\old");
    // The monitor page's text pane with id 1054. It holds a line beforehand, so the test can tell
    // whether it was cleared.
    HWND pane = GetDlgItem(main.GetResultPage().m_hWnd, 1054);
    ASSERT_NE(nullptr, pane);
    auto paneHasEarlierLine = [&]() {
      wchar_t shown[1024] = {};
      GetWindowTextW(pane, shown, 1024);
      return std::wstring(shown).find(L"an earlier line") != std::wstring::npos;
    };
    SetWindowTextW(pane, L"an earlier line");
    // Cancel changes nothing.
    OnModal([](CDialog* font) { PostMessageW(font->m_hWnd, WM_COMMAND, IDCANCEL, 0); });
    // A posted IDCANCEL closes the font dialog. The folder, the page and the pane all stay as they
    // were.
    main.OnMenuCommand(IDM_RESET_FONT);
    EXPECT_EQ(std::wstring(L"C:\\old"), app_.GetOptions()->ResetFontDir);
    EXPECT_EQ(kPageConvert, main.GetCurrentPage());
    EXPECT_TRUE(paneHasEarlierLine());

    OnModal([](CDialog* font) {
      // With OK and the folder C:\f, both option sets take the folder, the monitor page is shown
      // and its pane starts afresh.
      SetDlgItemTextW(font->m_hWnd, IDC_RESET_FONT_FOLDER, L"C:\\f");
      PostMessageW(font->m_hWnd, WM_COMMAND, IDOK, 0);
    });
    main.OnMenuCommand(IDM_RESET_FONT);
    EXPECT_EQ(std::wstring(L"C:\\f"), app_.GetOptions()->ResetFontDir);
    EXPECT_EQ(std::wstring(L"C:\\f"), app_.GetBatchSettings()->ResetFontDir);
    EXPECT_EQ(kPageMonitor, main.GetCurrentPage());
    EXPECT_TRUE(IsWindowVisible(main.GetResultPage().m_hWnd));
    // The "Reset Font" line started the monitor's pane afresh.
    EXPECT_FALSE(paneHasEarlierLine());
  });
  std::vector<std::string> log = Log(L"Ferrywell");
  // The converter receives the folder with a trailing backslash added and is told afterwards that
  // it changed. Cancel sends no folder, so there is only one SetFontFolder.
  auto folder = std::find(log.begin(), log.end(), "SetFontFolder C:\\f\\");
  ASSERT_NE(log.end(), folder);
  EXPECT_NE(log.end(), std::find(folder, log.end(), "FontFolderChanged 1"));
  EXPECT_EQ(1u, CountLines(log, "SetFontFolder"));
  RemoveDirectoryW(L"C:\\f");
}

TEST_F(MainMenus, WebPageAboutUpdateAndMail) {
  g_updates = 0;
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    main.OnMenuCommand(IDM_WEB_PAGE);
    // F1 on the main window itself is taken by PreTranslateMessage and opens the same web page as
    // the menu, giving two shell calls.
    MSG f1 = {main.m_hWnd, WM_KEYDOWN, VK_F1, 0};
    EXPECT_TRUE(main.PreTranslateMessage(&f1));
    ASSERT_EQ(2u, seams_.shellCalls.size());
    for (const CommandSeams::Shell& call : seams_.shellCalls) {
      EXPECT_EQ(L"open", call.verb);
      // Both calls open an http address that names the product and the version.
      EXPECT_EQ(0u, call.file.find(L"http://"));
      EXPECT_NE(std::wstring::npos, call.file.find(L"product=Tavik"));
      EXPECT_NE(std::wstring::npos, call.file.find(L"version=5.0.0"));
      EXPECT_EQ(SW_SHOWNORMAL, call.show);
    }

    // F1 on a page's control walks up to the page, which opens its help and
    // ends the walk: the main window's web page is not opened as well. The
    // batch page has no topic of its own: the help's general one (1).
    const struct {
      const char* name;
      CWnd* page;
      DWORD_PTR context;
    } pages[] = {
        {"convert", &main.GetConvertPage(), 2}, {"batch", &main.GetBatchPage(), 1},
        {"merge", &main.GetMeldPage(), 3},      {"split", &main.GetSplitPage(), 4},
        {"monitor", &main.GetResultPage(), 27},
    };
    const std::wstring helpFile = std::wstring(app_.GetAppFolder().GetString()) + L"HELP\\ZelTavikHelp.chm";
    for (const auto& p : pages) {
      seams_.shellCalls.clear();
      seams_.helpCalls.clear();
      // The page's first child control stands for any focused control on that page.
      HWND control = ::GetWindow(p.page->m_hWnd, GW_CHILD);
      ASSERT_NE(nullptr, control) << p.name;
      MSG pageF1 = {control, WM_KEYDOWN, VK_F1, 0};
      EXPECT_TRUE(TavikWalkPreTranslate(&pageF1)) << p.name;
      EXPECT_TRUE(seams_.shellCalls.empty()) << p.name;
      EXPECT_FALSE(seams_.helpCalls.empty()) << p.name;
      if (seams_.helpCalls.empty()) continue;
      EXPECT_EQ(helpFile, seams_.helpCalls[0].file) << p.name;
      EXPECT_EQ(p.context, seams_.helpCalls[0].data) << p.name;
      // Each page's last help call asks for the general topic 1. For the batch page that is its
      // only topic.
      EXPECT_EQ(1u, seams_.helpCalls.back().data) << p.name << ": the general topic when the page's fails";
    }

    // About: the splash window in about mode over the main window; a second
    // one takes the place of the first.
    main.OnMenuCommand(IDM_ABOUT);
    auto* about = static_cast<CSplashWnd*>(main.GetSplashWnd());
    ASSERT_NE(nullptr, about);
    // Mode 1 is the splash window's about mode.
    EXPECT_EQ(1, about->GetMode());
    HWND first = about->GetHwnd();
    EXPECT_TRUE(IsWindowVisible(first));
    main.OnMenuCommand(IDM_ABOUT);
    // A second About destroys the first window before showing its own.
    EXPECT_FALSE(IsWindow(first));
    ASSERT_NE(nullptr, main.GetSplashWnd());
    EXPECT_TRUE(IsWindowVisible(main.GetSplashWnd()->GetHwnd()));

    main.OnMenuCommand(IDM_UPDATE);
    EXPECT_EQ(1, g_updates);

    // The support mail goes to one TO recipient, TavikSupport, at an smtp: address, with no
    // subject, text or attachment. The user's mail program is asked for a logon, a new session and
    // its dialog.
    main.OnMenuCommand(IDM_SUPPORT_MAIL);
    ASSERT_EQ(1u, seams_.mails.size());
    const CommandSeams::Mail& mail = seams_.mails[0];
    ASSERT_EQ(1u, mail.recipients.size());
    EXPECT_EQ(static_cast<ULONG>(MAPI_TO), mail.recipients[0].ulRecipClass);
    EXPECT_EQ("TavikSupport", mail.names[0]);
    EXPECT_EQ(0u, mail.addresses[0].find("smtp:"));
    EXPECT_GT(mail.addresses[0].find('@'), 5u);
    EXPECT_FALSE(mail.hasSubject);
    EXPECT_FALSE(mail.hasText);
    EXPECT_EQ(0u, mail.attachments);
    EXPECT_EQ(static_cast<ULONG>(MAPI_LOGON_UI | MAPI_NEW_SESSION | MAPI_DIALOG), mail.flags);
  });
}

const wchar_t kMicrosoftOffice[] = L"SOFTWARE\\Microsoft\\Office";
const wchar_t kKingsoftOffice[] = L"SOFTWARE\\Kingsoft\\Office";

// Reports whether the key exists under ProfileMachineKey(path), so the test can put the machine's
// keys back afterwards.
bool KeyPresent(const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, ProfileMachineKey(path), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST_F(MainMenus, OfficeAddinRegistration) {
  // Runs only under Wine, because it creates and deletes machine-wide keys.
  if (!testsupport::RunningUnderWine()) GTEST_SKIP() << "changes machine-wide keys";
  const bool hadMicrosoft = KeyPresent(kMicrosoftOffice), hadKingsoft = KeyPresent(kKingsoftOffice);
  // One or both office keys choose the success message. With neither, nothing is started and
  // IDS_NO_OFFICE is shown. A shell result of 32 or below gives IDS_ADDIN_FAILED.
  struct Case {
    bool microsoft, kingsoft;
    INT_PTR shell;
    UINT message;
    size_t starts;
  } cases[] = {
      {true, true, 42, IDS_ADDIN_BOTH, 1},      {true, false, 33, IDS_ADDIN_MICROSOFT, 1},
      {false, true, 42, IDS_ADDIN_KINGSOFT, 1}, {false, false, 42, IDS_NO_OFFICE, 0},
      {true, false, 32, IDS_ADDIN_FAILED, 1},   {false, true, 2, IDS_ADDIN_FAILED, 1},
  };
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    for (const Case& c : cases) {
      SetKey(kMicrosoftOffice, c.microsoft);
      SetKey(kKingsoftOffice, c.kingsoft);
      seams_.shellCalls.clear();
      seams_.boxes.clear();
      seams_.shellResult = c.shell;
      seams_.boxAnswers.push_back(IDOK);
      main.OnMenuCommand(IDM_OFFICE_ADDIN);
      std::string what = std::to_string(c.microsoft) + std::to_string(c.kingsoft) + " " + std::to_string(c.shell);
      ASSERT_EQ(c.starts, seams_.shellCalls.size()) << what;
      if (c.starts) {
        // The tool beside the program is started with the verb "Open", no parameters and SW_SHOW.
        EXPECT_EQ(L"Open", seams_.shellCalls[0].verb);
        EXPECT_EQ(testsupport::ProgramDir() + L"Addinreg.exe", seams_.shellCalls[0].file);
        EXPECT_FALSE(seams_.shellCalls[0].parameters);
        EXPECT_EQ(SW_SHOW, seams_.shellCalls[0].show);
      }
      ASSERT_EQ(1u, seams_.boxes.size()) << what;
      EXPECT_EQ(Text(c.message), seams_.boxes[0].text) << what;
      EXPECT_EQ(L"Zelvo Tavik", seams_.boxes[0].caption);
      EXPECT_EQ(static_cast<UINT>(MB_OK), seams_.boxes[0].flags);
    }

    // The real shell starts the tool beside the program, which registers the
    // add-in library beside it through the system's registration tool.
    SetKey(kMicrosoftOffice, true);
    SetKey(kKingsoftOffice, false);
    // 0 hands the call to the real shell, so the tool actually runs.
    seams_.shellResult = 0;
    seams_.boxAnswers.push_back(IDOK);
    main.OnMenuCommand(IDM_OFFICE_ADDIN);
    EXPECT_EQ(Text(IDS_ADDIN_MICROSOFT), seams_.boxes.back().text);
    const std::wstring marker = sandbox_.standins / L"KivOfficeAddin.registered";
    // Polls for up to 300 × 100 ms = 30 seconds for the add-in's registration marker, because the
    // tool runs in its own process.
    for (int i = 0; i < 300 && !testsupport::FileExists(marker); ++i) Sleep(100);
    EXPECT_TRUE(testsupport::FileExists(marker));
  });
  // Puts back the keys as they were before the test.
  SetKey(kMicrosoftOffice, hadMicrosoft);
  SetKey(kKingsoftOffice, hadKingsoft);
  std::vector<std::string> log = Log(L"KivOfficeAddin");
  EXPECT_EQ(1u, CountLines(log, "DllRegisterServer " + Narrow(testsupport::ProgramDir()) + "KivOfficeAddin.dll"));
}

bool ProcessRunning(DWORD id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (!process) return false;
  // A zero wait that times out means the process has not ended. A process that cannot be opened
  // counts as not running.
  bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

TEST_F(MainMenus, LanguageSwitchOnAChineseUi) {
  const std::wstring sysParam = tree_.UserDataFolder() + L"Sysdata\\SysParam.ini";
  auto language = [&]() {
    wchar_t value[32] = {};
    GetPrivateProfileStringW(L"LanguageVersion", L"Language", L"<none>", value, 32, sysParam.c_str());
    return std::wstring(value);
  };
  TavikSetUiEnglish(0);
  // The tray program of this session.
  std::wstring commandLine = L"\"" + testsupport::ProgramDir() + L"ZelTavikTray.exe\"";
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION tray = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &tray));
  CloseHandle(tray.hThread);
  // Waits up to 5 seconds for the tray to finish starting before the window opens.
  WaitForInputIdle(tray.hProcess, 5000);

  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    // The language in use, and Cancel: nothing.
    main.OnMenuCommand(IDM_CHINESE);
    // Choosing the language already in use asks nothing.
    EXPECT_TRUE(seams_.boxes.empty());
    seams_.boxAnswers.push_back(IDCANCEL);
    // Cancel writes no setting, leaves the window open and the tray running.
    main.OnMenuCommand(IDM_ENGLISH);
    ASSERT_EQ(1u, seams_.boxes.size());
    EXPECT_EQ(Text(IDS_LANGUAGE_QUESTION), seams_.boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2), seams_.boxes[0].flags);
    EXPECT_EQ(L"<none>", language());
    EXPECT_FALSE(main.IsClosing());
    EXPECT_TRUE(ProcessRunning(tray.dwProcessId));

    // OK: the setting written, the tray program ended, the window closed.
    seams_.boxAnswers.push_back(IDOK);
    // OK writes ENU to SysParam.ini and starts closing the window.
    main.OnMenuCommand(IDM_ENGLISH);
    EXPECT_EQ(L"ENU", language());
    EXPECT_TRUE(main.IsClosing());
  });
  // The tray must end within 5 seconds of the switch.
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(tray.hProcess, 5000));
  CloseHandle(tray.hProcess);
}

// The settings menu as the user sees it, kept as a picture.
class ScreenshotSeams : public CommandSeams {
 public:
  HWND window = nullptr;
  bool saved = false;
  // Starts a 700 ms timer and then runs the real menu with TPM_RETURNCMD, so the timer fires
  // inside the menu's modal loop while the menu is on screen.
  UINT TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner) override {
    window = owner;
    SetTimer(owner, kTimer, 700, &Shoot);
    return TrackPopupMenu(menu, flags | TPM_RETURNCMD, x, y, 0, owner, nullptr);
  }
  // Static because a TIMERPROC gets no user pointer. The test sets it before any menu opens.
  static ScreenshotSeams* current;

 private:
  static const UINT_PTR kTimer = 0x4D31;
  static void CALLBACK Shoot(HWND, UINT, UINT_PTR, DWORD) {
    // The timer is killed first so it fires only once. EndMenu then closes the menu, which ends
    // TrackPopupMenu.
    KillTimer(current->window, kTimer);
    current->saved = SaveScreenshot(current->window, L"ui-menu");
    EndMenu();
  }
};
ScreenshotSeams* ScreenshotSeams::current = nullptr;

TEST_F(MainMenus, SettingsMenuScreenshot) {
  ScreenshotSeams shots;
  ScreenshotSeams::current = &shots;
  TavikSetUiSeams(&shots);
  MenuMainDlg dialog;
  Run(dialog, [&](MenuMainDlg& main) {
    // The window is brought to the front and messages are pumped, so the menu is drawn over the
    // main window in the picture.
    SetForegroundWindow(main.m_hWnd);
    PumpMessages();
    SendMessageW(main.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAIN_SETTINGS, BN_CLICKED), 0);
  });
  // The recording seams are put back before shots goes out of scope, and the picture's result is
  // checked afterwards.
  TavikSetUiSeams(&seams_);
  EXPECT_TRUE(shots.saved);
}

}  // namespace
