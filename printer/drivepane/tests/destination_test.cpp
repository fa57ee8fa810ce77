// PopDrivepane's two flows, the template list, the template manager and the
// job file, with the system's dialogs and message boxes answered through the
// class layer's UI seams and the job dialog scripted by the modal hook.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Destination.h"
#include "DriveTree.h"
#include "SettingsFileLock.h"
#include "UiSeams.h"
#include "exchange_folder.h"
#include "resource.h"
#include "test_support.h"

using dptest::CDriveTree;
using drivepane::CCommClass;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// One message box call as the seams received it; a null caption is stored as "(null)" so a test
// can tell it from an empty one.
struct Box {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT flags;
};

// The dialog request as it stood before the scripted answer overwrote lpstrFile, so initialName is
// the name the code proposed.
struct SaveRequest {
  HWND owner;
  std::wstring initialName;
  std::wstring initialDir;
  std::wstring defaultExtension;
  DWORD flags;
};

// Answers the save dialog from a script (an empty entry cancels) and every
// message box with the next scripted answer (IDOK when none is left).
class CScriptedSeams : public IUiSeams {
 public:
  std::deque<std::wstring> saveAnswers;
  std::deque<int> boxAnswers;
  std::vector<Box> boxes;
  std::vector<SaveRequest> saves;

  // Each box is recorded before it is answered, so boxes keeps the full order even when the answer
  // ends the flow.
  int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) override {
    boxes.push_back({owner, text ? text : L"", caption ? caption : L"(null)", flags});
    if (boxAnswers.empty()) return IDOK;
    int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
  }
  // Copies the request first, then answers; an exhausted queue or an empty entry returns FALSE,
  // the same as the user cancelling.
  BOOL SaveFileDialog(OPENFILENAMEW* request) override {
    saves.push_back({request->hwndOwner, request->lpstrFile, request->lpstrInitialDir ? request->lpstrInitialDir : L"",
                     request->lpstrDefExt ? request->lpstrDefExt : L"", request->Flags});
    if (saveAnswers.empty()) return FALSE;
    std::wstring answer = saveAnswers.front();
    saveAnswers.pop_front();
    if (answer.empty()) return FALSE;
    // The answer is cut to the buffer size the caller gave; nFilterIndex 1 reports the first
    // filter as chosen.
    lstrcpynW(request->lpstrFile, answer.c_str(), request->nMaxFile);
    request->nFilterIndex = 1;
    return TRUE;
  }
};

// Run by the modal hook with the dialog while it is up; left null, the dialog runs with nothing
// driving it. TearDown clears it so one test's script never reaches the next.
std::function<void(CDialog*)> g_script;
void RunScript(CDialog* dialog) {
  if (g_script) g_script(dialog);
}

// Wraps the path in curly quotes and appends the text, the form in which the boxes below are
// expected to show a path.
std::wstring Quote(const std::wstring& path, const std::wstring& text) { return L"\u201C" + path + L"\u201D" + text; }

// "(none)" comes back when the key is missing, so an absent value is told apart from an empty one;
// values longer than MAX_PATH are cut.
std::wstring Setting(const wchar_t* section, const wchar_t* key, const std::wstring& file) {
  wchar_t value[MAX_PATH] = {};
  GetPrivateProfileStringW(section, key, L"(none)", value, MAX_PATH, file.c_str());
  return value;
}

// An install tree, a clean 4.0 profile and the seams; everything goes again
// at the end.
class DestinationTest : public ::testing::Test {
 protected:
  // Only ever the 4.0 profile folder is removed.
  static void ClearProfile() {
    // The assertions stop the removal unless the folder ends in the 4.0 suffix; ASSERT in a void
    // function only returns from it, so RemoveTree is never reached then.
    std::wstring user = CCommClass::UserFolder();
    ASSERT_GT(user.size(), 24u);
    ASSERT_EQ(user.substr(user.size() - 24), L"\\Orvent\\Zelvo Tavik\\4.0\\");
    testsupport::RemoveTree(user);
  }
  void SetUp() override {
    ClearProfile();
    // The seams and hook are installed before each test; TearDown undoes them in reverse order and
    // clears the profile again.
    TavikSetUiSeams(&seams_);
    TavikSetModalHook(RunScript);
  }
  void TearDown() override {
    TavikSetModalHook(nullptr);
    g_script = nullptr;
    TavikSetUiSeams(nullptr);
    ClearProfile();
  }

  // The user and sysdata folders are created first so the settings file has a folder to be written
  // into.
  void SetSaveDir(const std::wstring& folder) {
    CreateDirectoryW(CCommClass::UserFolder().c_str(), nullptr);
    CreateDirectoryW((CCommClass::UserFolder() + L"sysdata").c_str(), nullptr);
    WritePrivateProfileStringW(L"LUM Converter", L"SaveDir", folder.c_str(), CCommClass::SettingsPath().c_str());
  }

  struct Result {
    int32_t code;
    std::wstring destination, secondName, templateName;
    int32_t openAfter, fileType;
  };
  // The outputs start as sentinels ("?", openAfter 7, fileType 0), so a test can see which of them
  // PopDrivepane wrote. The caption is always "Caller".
  Result Pop(int32_t packaged, int32_t jobId, const wchar_t* title = L"book") {
    Result r{};
    wchar_t destination[MAX_PATH] = L"?", second[MAX_PATH] = L"?", templateName[MAX_PATH] = L"?";
    r.openAfter = 7;
    r.fileType = 0;
    r.code = drivepane::PopDrivepane(title, L"Caller", jobId, destination, &r.openAfter, packaged, second,
                                     templateName, &r.fileType);
    r.destination = destination;
    r.secondName = second;
    r.templateName = templateName;
    return r;
  }

  // Declared first, so the install tree exists before out_ and the seams and is removed last.
  CDriveTree tree_;
  testsupport::TempDir out_;
  CScriptedSeams seams_;
};

TEST_F(DestinationTest, JobFileIsThePrintersFourteenLinesAsTheyAre) {
  testsupport::TempDir exchange;
  // Job id 7; the last argument decides whether ViewLUMFile is written, as the checks on it below
  // show.
  CCommClass::WriteJobFilesTo(exchange.Path(), 7, L"C:\\out\\a.lum", L"\u6807\u51C6\u6A21\u677F", 1, false);
  std::wstring ps = exchange.Path() + L"7.ps";
  // The expected job byte for byte: UTF-16LE with a byte-order mark, page end -1, and the template
  // name as the job parameter.
  std::wstring text = L"\xFEFF<?xml version = \"1.0\" ?>\n<!DOCTYPE PS2LUMPARAMETER [ ]>\n<Convert>\n<LUMItem>\n"
                      L"<LUMFile>C:\\out\\a.lum</LUMFile>\n<PSFile>" + ps +
                      L"</PSFile>\n<PageNumberStart>1</PageNumberStart>\n<PageNumberEnd>-1</PageNumberEnd>\n"
                      L"</LUMItem>\n<PSItem>\n<PSFile>" + ps +
                      L"</PSFile>\n<JobParameter>\u6807\u51C6\u6A21\u677F</JobParameter>\n</PSItem>\n</Convert>\n";
  // Two bytes per wchar_t on Windows, so the string holds the raw little-endian image of the text.
  std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  EXPECT_EQ(ReadFileBytes(exchange / L"7.Job"), bytes);
  // The folder is remembered with its backslash; the view choice only when asked.
  EXPECT_EQ(Setting(L"LUM Converter", L"SaveDir", CCommClass::SettingsPath()), L"C:\\out\\");
  EXPECT_EQ(Setting(L"LUM Converter", L"ViewLUMFile", CCommClass::SettingsPath()), L"(none)");
  CCommClass::WriteJobFilesTo(exchange.Path(), 8, L"C:\\R&D\\b.lum", L"T", 1, true);
  EXPECT_EQ(Setting(L"LUM Converter", L"ViewLUMFile", CCommClass::SettingsPath()), L"1");
  // The outside converter reads the texts raw: "&" stays.
  std::string job8 = ReadFileBytes(exchange / L"8.Job");
  std::wstring lum = L"<LUMFile>C:\\R&D\\b.lum</LUMFile>";
  EXPECT_NE(job8.find(std::string(reinterpret_cast<const char*>(lum.data()), lum.size() * 2)), std::string::npos);
  // A negative job id writes nothing at all.
  ClearProfile();
  // The profile was just cleared, so a missing settings file proves the negative id wrote neither
  // the job nor the settings.
  CCommClass::WriteJobFilesTo(exchange.Path(), -1, L"C:\\x\\c.lum", L"T", 1, true);
  EXPECT_FALSE(testsupport::FileExists(exchange / L"-1.Job"));
  EXPECT_FALSE(testsupport::FileExists(CCommClass::SettingsPath()));
}

TEST_F(DestinationTest, SaveFlowAddsTheExtensionAndReturnsTheChoices) {
  SetSaveDir(out_.Path());
  struct Case {
    const wchar_t* chosen;
    const wchar_t* destination;
  } cases[] = {{L"book", L"book.lumx"}, {L"book.LUMX", L"book.LUMX"}, {L"book.pdf", L"book.pdf.lumx"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.chosen));
    // One answer per round, and job id -1 so no job file is written.
    seams_.saveAnswers = {out_ / c.chosen};
    Result r = Pop(1, -1);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.destination, out_ / c.destination);
    EXPECT_EQ(r.secondName, L"");
    EXPECT_EQ(r.templateName, L"LUMX\u5168\u96C6");
    EXPECT_EQ(r.fileType, 1);
    EXPECT_EQ(r.openAfter, 1);
    ASSERT_FALSE(seams_.saves.empty());
    // The save dialog has no owner, proposes the title "book", opens in SaveDir and defaults to
    // lumx.
    EXPECT_EQ(seams_.saves.back().owner, nullptr);
    EXPECT_EQ(seams_.saves.back().initialName, L"book");
    EXPECT_EQ(seams_.saves.back().initialDir, out_.Path());
    EXPECT_EQ(seams_.saves.back().defaultExtension, L"lumx");
    EXPECT_TRUE(seams_.saves.back().flags & OFN_OVERWRITEPROMPT);
    EXPECT_TRUE(seams_.saves.back().flags & OFN_HIDEREADONLY);
    // A new destination is left empty for the engine to fill.
    EXPECT_TRUE(testsupport::FileExists(r.destination));
    EXPECT_EQ(ReadFileBytes(r.destination), "");
  }
  // None of the three rounds showed a message box.
  EXPECT_TRUE(seams_.boxes.empty());
  // Job id -1: nothing remembered.
  EXPECT_EQ(Setting(L"LUM Converter", L"SaveDir", CCommClass::SettingsPath()), out_.Path());
}

TEST_F(DestinationTest, SaveFlowKeepsAnEarlierEbookUntilTheEngineReplacesIt) {
  SetSaveDir(out_.Path());
  // Choosing an existing file must leave its content untouched; the test only checks that the
  // bytes are unchanged.
  WriteFileBytes(out_ / L"old.lumx", "earlier book");
  seams_.saveAnswers = {out_ / L"old.lumx"};
  EXPECT_EQ(Pop(1, -1).code, 1);
  EXPECT_EQ(ReadFileBytes(out_ / L"old.lumx"), "earlier book");
}

TEST_F(DestinationTest, SaveFlowAsksAgainAfterATooLongOrUnwritablePath) {
  SetSaveDir(out_.Path());
  // Enough x's that adding ".lumx" makes exactly 260 characters: with a 40-character folder that
  // is 215 x's, 255 characters, 260 with the extension.
  std::wstring tooLong = out_.Path() + std::wstring(260 - out_.Path().size() - 5, L'x');  // 260 with ".lumx"
  // Format characters in the path are shown as they are.
  std::wstring unwritable = out_ / L"missing%s%n\\b.lumx";
  // Too long, then unwritable (its folder does not exist), then cancel: three dialogs, two boxes
  // and result -1.
  seams_.saveAnswers = {tooLong, unwritable, L""};
  Result r = Pop(1, -1);
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(seams_.saves.size(), 3u);
  ASSERT_EQ(seams_.boxes.size(), 2u);
  // The too-long box uses the caller's caption; the unwritable box uses a fixed caption and names
  // the path in quotes.
  EXPECT_EQ(seams_.boxes[0].text, drivepane::LoadText(IDS_PATH_TOO_LONG));
  EXPECT_EQ(seams_.boxes[0].caption, L"Caller");
  EXPECT_EQ(seams_.boxes[0].owner, nullptr);
  EXPECT_EQ(seams_.boxes[1].text,
            Quote(unwritable, L"\u65E0\u6CD5\u5199\u5165\uFF0C\u8BF7\u91CD\u65B0\u9009\u62E9\u6587\u4EF6\u540D\uFF01"));
  EXPECT_EQ(seams_.boxes[1].caption, L"Orvent LUMX Converter");
}

TEST_F(DestinationTest, SaveFlowWithAJobWritesTheJobFileAndTheFolderOnly) {
  SetSaveDir(out_.Path());
  // Preset to "0" so the end can show that the save flow leaves ViewLUMFile alone.
  WritePrivateProfileStringW(L"LUM Converter", L"ViewLUMFile", L"0", CCommClass::SettingsPath().c_str());
  std::wstring exchange;
  // The job lands in the exchange folder; it is read and deleted at once so no 4711.Job lingers
  // after the test.
  ASSERT_TRUE(printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &exchange));
  testsupport::TempDir elsewhere;
  // A folder other than SaveDir, so the check at the end shows SaveDir moved to the chosen file's
  // folder.
  seams_.saveAnswers = {elsewhere / L"job"};
  Result r = Pop(1, 4711);
  EXPECT_EQ(r.code, 1);
  std::string job = ReadFileBytes(exchange + L"4711.Job");
  DeleteFileW((exchange + L"4711.Job").c_str());
  // The save flow always names this fixed template; it is searched for as UTF-16LE bytes in the
  // job.
  std::wstring line = L"<JobParameter>LUMX\u5168\u96C6</JobParameter>";
  EXPECT_NE(job.find(std::string(reinterpret_cast<const char*>(line.data()), line.size() * 2)), std::string::npos);
  EXPECT_EQ(Setting(L"LUM Converter", L"SaveDir", CCommClass::SettingsPath()), elsewhere.Path());
  EXPECT_EQ(Setting(L"LUM Converter", L"ViewLUMFile", CCommClass::SettingsPath()), L"0");
}

// The profile is cleared and SaveDir never set, so the dialog must start in Documents with a
// trailing backslash.
TEST_F(DestinationTest, EmptySaveDirIsTheDocumentsFolder) {
  seams_.saveAnswers = {L""};
  EXPECT_EQ(Pop(1, -1).code, -1);
  wchar_t documents[MAX_PATH] = {};
  SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE);
  ASSERT_EQ(seams_.saves.size(), 1u);
  EXPECT_EQ(seams_.saves[0].initialDir, std::wstring(documents) + L"\\");
}

// An empty user folder yields only the four built-in names, in this fixed order.
TEST_F(DestinationTest, TemplateListOrderAndUserTemplates) {
  std::wstring user = CCommClass::UserFolder();
  auto write = [](const std::wstring& path) {
    CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    WriteFileBytes(path, "t");
  };
  CreateDirectoryW(user.c_str(), nullptr);
  drivepane::CTPLManager manager;
  manager.BuildTemplateList();
  std::vector<std::wstring> base = {L"\u6807\u51C6\u6A21\u677F", L"\u6700\u4F73\u8D28\u91CF",
                                    L"\u6700\u5C0F\u6587\u4EF6", L"POD\u6A21\u677F"};
  EXPECT_EQ(manager.Names(), base);

  // Data folder = per-user folder here (no 4.0 install info).
  write(user + L"ParamTPL\\OCR.tpd");
  manager.BuildTemplateList();
  EXPECT_EQ(manager.Names(), base) << "OCR needs the library too";
  CreateDirectoryW((tree_.Root() + L"Plugins").c_str(), nullptr);
  CreateDirectoryW((tree_.Root() + L"Plugins\\OCRLib").c_str(), nullptr);
  testsupport::CopyInto(testsupport::ProgramDir() + L"Runeread.dll", tree_.Root() + L"Plugins\\OCRLib\\Runeread.dll");
  for (const wchar_t* name : {L"\u6253\u5370\u6A21\u677F", L"\u7F51\u4E0A\u6D4F\u89C8", L"\u5149\u76D8\u51FA\u7248"})
    write(user + L"ParamTpl\\" + name + L".tpd");
  // "a.b.tpl" is listed as "a.b", with only the final extension dropped; "x.tplx" is not listed.
  write(user + L"ParamTpl\\a.b.tpl");
  write(user + L"ParamTpl\\x.tplx");
  manager.BuildTemplateList();
  // Nine names: an entry now appears just before the POD one, the three .tpd names follow POD, and
  // the user's .tpl file comes last.
  std::vector<std::wstring> all = {L"\u6807\u51C6\u6A21\u677F", L"\u6700\u4F73\u8D28\u91CF",
                                   L"\u6700\u5C0F\u6587\u4EF6", L"\u6587\u5B57\u8BC6\u522B",
                                   L"POD\u6A21\u677F",          L"\u6253\u5370\u6A21\u677F",
                                   L"\u7F51\u4E0A\u6D4F\u89C8", L"\u5149\u76D8\u51FA\u7248",
                                   L"a.b"};
  EXPECT_EQ(manager.Names(), all);
  // The suffix test ignores case, fails for a bare "tpl" with no dot, and fails for ".tplx".
  EXPECT_TRUE(drivepane::CTPLManager::IsTplFileName(L"C:\\x.TPL"));
  EXPECT_FALSE(drivepane::CTPLManager::IsTplFileName(L"tpl"));
  EXPECT_FALSE(drivepane::CTPLManager::IsTplFileName(L"C:\\x.tplx"));
}

TEST_F(DestinationTest, TemplateManagerAnswersAndFailures) {
  CreateDirectoryW(CCommClass::UserFolder().c_str(), nullptr);
  CreateDirectoryW((CCommClass::UserFolder() + L"ParamTpl").c_str(), nullptr);
  wchar_t name[MAX_PATH] = L"mine";
  {
    CCommClass comm;
    // No TavikUI.dll in bin: -1 and a warning box with a null caption.
    EXPECT_EQ(comm.EditTemplates(name), -1);
    ASSERT_EQ(seams_.boxes.size(), 1u);
    EXPECT_EQ(seams_.boxes[0].text, L"\u52A0\u8F7DTavikUI.dll\u5931\u8D25\uFF01");
    EXPECT_EQ(seams_.boxes[0].caption, L"(null)");
    EXPECT_EQ(seams_.boxes[0].flags, (UINT)MB_ICONWARNING);
  }
  tree_.SetEngine(L"TavikUI.dll", L"TavikUINoRelease.dll");
  {
    CCommClass comm;
    EXPECT_EQ(comm.EditTemplates(name), -2);
  }
  tree_.SetEngine(L"TavikUI.dll", L"TavikUI.dll");
  testsupport::SetStandinControl(tree_.Logs(), L"TavikUI", "GetTemplateName", "chosen");
  {
    CCommClass comm;
    // Success is 1: the caller's buffer is overwritten and the name is remembered as the last
    // template.
    EXPECT_EQ(comm.EditTemplates(name), 1);
    EXPECT_STREQ(name, L"chosen");
    EXPECT_EQ(CCommClass::ReadLastTemplate(), L"chosen");
    // With TemplateFilesChanged set, the same object's next call returns -1.
    testsupport::SetStandinControl(tree_.Logs(), L"TavikUI", "TemplateFilesChanged", "1");
    EXPECT_EQ(comm.EditTemplates(name), -1);
  }
  std::vector<std::string> log = testsupport::StandinLog(tree_.Logs(), L"TavikUI");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "CreateTemplateManageDLG parent=null");
  EXPECT_NE(std::find(log.begin(), log.end(), "ReleaseTemplateManageDLG set"), log.end());
}

// The workbench writes the same map: the choice is written under the lock
// both take, after the workbench's write that holds it.
TEST_F(DestinationTest, TheChosenTemplateIsWrittenUnderTheMapLock) {
  CreateDirectoryW(CCommClass::UserFolder().c_str(), nullptr);
  CreateDirectoryW((CCommClass::UserFolder() + L"ParamTpl").c_str(), nullptr);
  tree_.SetEngine(L"TavikUI.dll", L"TavikUI.dll");
  testsupport::SetStandinControl(tree_.Logs(), L"TavikUI", "GetTemplateName", "chosen");
  const std::wstring map = CCommClass::TemplateMapPath();
  // Manual-reset event set once the thread holds the lock; EditTemplates starts only after that
  // and must wait about 300 ms for the workbench write. Its own write comes after, so "chosen" is
  // the value left; a write outside the lock would be replaced by "workbench".
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread workbench([&] {
    CSettingsFileLock lock(map.c_str());
    SetEvent(held);
    Sleep(300);
    WritePrivateProfileStringW(L"FileHistory", L"ParamTpl", L"workbench", map.c_str());
  });
  WaitForSingleObject(held, INFINITE);
  wchar_t name[MAX_PATH] = L"mine";
  {
    CCommClass comm;
    EXPECT_EQ(comm.EditTemplates(name), 1);
  }
  workbench.join();
  CloseHandle(held);
  EXPECT_EQ(CCommClass::ReadLastTemplate(), L"chosen");
}

// The job dialog for real: its look, then the OK checks in order.
TEST_F(DestinationTest, UnreadableInstallFolderLoadsNoTemplateManager) {
  // Runs only under Wine, because CPlantedDriveRoot writes into the drive's root.
  if (!testsupport::RunningUnderWine()) GTEST_SKIP() << "plants files at the drive's root";
  // With InstallDir unreadable the install folder is empty and there is no OCR plugin; the DLLs
  // planted at the drive root must not be loaded, so the call fails with a box and the name stays
  // "mine".
  tree_.MakeInstallDirUnreadable();
  dptest::CPlantedDriveRoot planted(tree_);
  EXPECT_EQ(CCommClass::InstallFolder(), L"");
  EXPECT_FALSE(CCommClass::HasOcrPlugin());
  wchar_t name[MAX_PATH] = L"mine";
  {
    CCommClass comm;
    EXPECT_EQ(comm.EditTemplates(name), -1);
  }
  ASSERT_EQ(seams_.boxes.size(), 1u);
  EXPECT_EQ(seams_.boxes[0].text, L"\u52A0\u8F7DTavikUI.dll\u5931\u8D25\uFF01");
  EXPECT_EQ(GetModuleHandleW(L"TavikUI.dll"), nullptr);
  EXPECT_EQ(std::wstring(name), L"mine");
}

TEST_F(DestinationTest, JobDialogChecksInOrderThenWritesTheJob) {
  SetSaveDir(out_.Path());
  // ViewLUMFile 1 makes the open-after box start checked; the map remembers "pod", which must
  // select the POD template.
  WritePrivateProfileStringW(L"LUM Converter", L"ViewLUMFile", L"1", CCommClass::SettingsPath().c_str());
  CreateDirectoryW((CCommClass::UserFolder() + L"ParamTpl").c_str(), nullptr);
  WritePrivateProfileStringW(L"FileHistory", L"ParamTpl", L"pod", CCommClass::TemplateMapPath().c_str());
  WriteFileBytes(out_ / L"exists.lum", "old");
  std::wstring exchange;
  ASSERT_TRUE(printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &exchange));
  // One answer per check below, in order: four warnings take OK, the first overwrite prompt takes
  // No, the second Yes.
  seams_.boxAnswers = {IDOK, IDOK, IDOK, IDOK, IDNO, IDYES};
  g_script = [&](CDialog* dialog) {
    HWND w = dialog->GetHwnd();
    HWND edit = GetDlgItem(w, IDC_DESTINATION);
    wchar_t text[MAX_PATH] = {};
    GetWindowTextW(w, text, MAX_PATH);
    EXPECT_STREQ(text, L"Orvent LUM Converter");
    GetWindowTextW(edit, text, MAX_PATH);
    EXPECT_EQ(std::wstring(text), out_ / L"doc.lum");
    // The red-head controls are hidden and the template label moved up to where the hidden label
    // was.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, IDC_REDHEAD_LABEL)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, IDC_REDHEAD_PATH)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(w, IDC_BROWSE_REDHEAD)));
    RECT hidden, moved;
    GetWindowRect(GetDlgItem(w, IDC_REDHEAD_LABEL), &hidden);
    GetWindowRect(GetDlgItem(w, IDC_TEMPLATE_LABEL), &moved);
    EXPECT_EQ(hidden.top, moved.top);
    // The remembered template, by prefix and case-insensitively.
    GetWindowTextW(GetDlgItem(w, IDC_TEMPLATES), text, MAX_PATH);
    EXPECT_STREQ(text, L"POD\u6A21\u677F");
    EXPECT_EQ(IsDlgButtonChecked(w, IDC_OPEN_AFTER), (UINT)BST_CHECKED);

    // Sets the text, moves focus to OK and sends the click, as a user pressing OK would.
    auto ok = [&](const std::wstring& destination) {
      SetWindowTextW(edit, destination.c_str());
      SetFocus(GetDlgItem(w, IDOK));
      SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    // Empty name: a warning and focus back on the edit.
    ok(L"");
    EXPECT_EQ(GetFocus(), edit);
    // Lifts the edit's text limit so the 260-character path below fits.
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    // Exactly 260 characters is rejected as too long.
    ok(out_.Path() + std::wstring(260 - out_.Path().size(), L'y'));
    EXPECT_EQ(GetFocus(), edit);
    // A relative name is rejected with a box naming it and saying its folder does not exist.
    ok(L"abc.lum");
    // No template selected: rejected, and focus goes to the template list.
    SendDlgItemMessageW(w, IDC_TEMPLATES, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    ok(out_ / L"new.lum");
    EXPECT_EQ(GetFocus(), GetDlgItem(w, IDC_TEMPLATES));
    SendDlgItemMessageW(w, IDC_TEMPLATES, CB_SETCURSEL, 0, 0);
    // An existing file asks to overwrite; No keeps the dialog open with focus on the edit.
    ok(out_ / L"exists.lum");
    EXPECT_TRUE(IsWindow(w)) << "No keeps the dialog open";
    EXPECT_EQ(GetFocus(), edit);
    CheckDlgButton(w, IDC_OPEN_AFTER, BST_UNCHECKED);
    // The open-after box unchecked, then Yes on the same file closes the dialog with a result.
    ok(out_ / L"exists.lum");
  };
  Result r = Pop(0, 4712, L"doc");
  g_script = nullptr;
  std::string job = ReadFileBytes(exchange + L"4712.Job");
  DeleteFileW((exchange + L"4712.Job").c_str());

  // Six boxes, all with the dialog's caption and the dialog as owner.
  ASSERT_EQ(seams_.boxes.size(), 6u);
  std::vector<std::wstring> texts = {
      L"\u8BF7\u8F93\u5165\u6B63\u786E\u7684\u7ED3\u679C\u6587\u4EF6\u540D\uFF01",
      drivepane::LoadText(IDS_PATH_TOO_LONG),
      L"abc.lum \u76EE\u5F55\u4E0D\u5B58\u5728\uFF0C\u8BF7\u68C0\u67E5\u8DEF\u5F84\u8BBE\u7F6E!",
      L"\u8BF7\u9009\u62E9\u6B63\u786E\u7684\u6A21\u677F\u540D\u79F0\uFF01",
      Quote(out_ / L"exists.lum", L"\u6587\u4EF6\u5DF2\u7ECF\u5B58\u5728\uFF0C\u662F\u5426\u8986\u76D6\uFF1F"),
      Quote(out_ / L"exists.lum", L"\u6587\u4EF6\u5DF2\u7ECF\u5B58\u5728\uFF0C\u662F\u5426\u8986\u76D6\uFF1F")};
  for (size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seams_.boxes[i].text, texts[i]);
    EXPECT_EQ(seams_.boxes[i].caption, L"Orvent LUM Converter");
    EXPECT_NE(seams_.boxes[i].owner, nullptr);
  }
  EXPECT_EQ(seams_.boxes[0].flags, (UINT)MB_ICONWARNING);
  // The overwrite prompt is Yes/No with No as the default button.
  EXPECT_EQ(seams_.boxes[4].flags, (UINT)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));

  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.destination, out_ / L"exists.lum");
  // The first list entry, selected just before the last two clicks.
  EXPECT_EQ(r.templateName, L"\u6807\u51C6\u6A21\u677F");
  // Unchecked before OK, so 0 is returned and also saved as ViewLUMFile.
  EXPECT_EQ(r.openAfter, 0);
  EXPECT_EQ(r.secondName, L"");
  // Yes does not destroy the earlier e-book before the conversion.
  EXPECT_EQ(ReadFileBytes(out_ / L"exists.lum"), "old");
  EXPECT_FALSE(job.empty());
  EXPECT_EQ(Setting(L"LUM Converter", L"SaveDir", CCommClass::SettingsPath()), out_.Path());
  EXPECT_EQ(Setting(L"LUM Converter", L"ViewLUMFile", CCommClass::SettingsPath()), L"0");
}

TEST_F(DestinationTest, JobDialogCancelClearsTheOpenChoice) {
  SetSaveDir(out_.Path());
  WritePrivateProfileStringW(L"LUM Converter", L"ViewLUMFile", L"1", CCommClass::SettingsPath().c_str());
  // Cancel returns -1 and clears openAfter even though ViewLUMFile was 1.
  g_script = [](CDialog* dialog) {
    SendMessageW(dialog->GetHwnd(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  Result r = Pop(0, -1);
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(r.openAfter, 0);
}

TEST_F(DestinationTest, JobDialogTemplateButtonSelectsOrRebuilds) {
  SetSaveDir(out_.Path());
  CreateDirectoryW((CCommClass::UserFolder() + L"ParamTpl").c_str(), nullptr);
  tree_.SetEngine(L"TavikUI.dll", L"TavikUI.dll");
  // The name is given as UTF-8 bytes; the first click must select the matching list entry.
  testsupport::SetStandinControl(tree_.Logs(), L"TavikUI", "GetTemplateName", "\xE6\x9C\x80\xE5\xB0\x8F\xE6\x96\x87\xE4\xBB\xB6");
  std::vector<std::wstring> selections;
  int countBefore = 0, countAfter = 0;
  g_script = [&](CDialog* dialog) {
    HWND w = dialog->GetHwnd();
    HWND list = GetDlgItem(w, IDC_TEMPLATES);
    wchar_t text[MAX_PATH] = {};
    // The first click changes no files, so the count stays as it was and only the selection moves.
    countBefore = (int)SendMessageW(list, CB_GETCOUNT, 0, 0);
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_EDIT_TEMPLATES, BN_CLICKED), 0);
    GetWindowTextW(list, text, MAX_PATH);
    selections.push_back(text);
    // A change: the list is built again and the remembered name selected.
    WriteFileBytes(CCommClass::UserFolder() + L"ParamTpl\\mine.tpl", "t");
    testsupport::SetStandinControl(tree_.Logs(), L"TavikUI", "TemplatesChanged", "1");
    testsupport::SetStandinControl(tree_.Logs(), L"TavikUI", "GetTemplateName", "mine");
    // After a new .tpl file and TemplatesChanged, the list is rebuilt with one more entry and
    // "mine" is selected.
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDC_EDIT_TEMPLATES, BN_CLICKED), 0);
    countAfter = (int)SendMessageW(list, CB_GETCOUNT, 0, 0);
    GetWindowTextW(list, text, MAX_PATH);
    selections.push_back(text);
    SendMessageW(w, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  };
  EXPECT_EQ(Pop(0, -1).code, -1);
  ASSERT_EQ(selections.size(), 2u);
  EXPECT_EQ(selections[0], L"\u6700\u5C0F\u6587\u4EF6");
  EXPECT_EQ(countAfter, countBefore + 1);
  EXPECT_EQ(selections[1], L"mine");
}

// The driver stand-in's whole printed job: the real job dialog in the
// driver's process, answered with OK from here, then the conversion.
struct FoundWindow {
  DWORD process;
  HWND window;
};

// EnumWindows callback: returning FALSE stops the search at the first visible window with the
// dialog's title owned by the child process.
BOOL CALLBACK FindJobDialog(HWND window, LPARAM data) {
  FoundWindow* found = reinterpret_cast<FoundWindow*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t title[64] = {};
  GetWindowTextW(window, title, 64);
  if (process == found->process && wcscmp(title, L"Orvent LUM Converter") == 0 && IsWindowVisible(window)) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

TEST_F(DestinationTest, PrintedJobThroughTheDialogBecomesAnEbook) {
  SetSaveDir(out_.Path());
  std::wstring cmd = L"\"" + testsupport::ProgramDir() + L"PrinterDriver.exe\" print doc 4714 0";
  std::vector<wchar_t> line(cmd.begin(), cmd.end());
  line.push_back(0);
  STARTUPINFOW si = {sizeof si};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  CloseHandle(pi.hThread);
  FoundWindow found{pi.dwProcessId, nullptr};
  // Polls up to 600 times at 100 ms, about a minute, and stops early if the driver exits.
  for (int i = 0; i < 600 && !found.window; ++i) {
    if (WaitForSingleObject(pi.hProcess, 100) != WAIT_TIMEOUT) break;
    EnumWindows(FindJobDialog, reinterpret_cast<LPARAM>(&found));
  }
  EXPECT_NE(found.window, nullptr);
  // Posted, not sent, so this thread does not block on the other process's dialog.
  if (found.window) PostMessageW(found.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  // A hung driver is ended after 60 s; its exit code is then 1 and the check below fails.
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_TIMEOUT) TerminateProcess(pi.hProcess, 1);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  std::wstring exchange;
  printer::GetExchangeFolder(printer::ExchangeFolderCreation::kLastFolderOnly, &exchange);
  // Leftovers are removed before the assertions, so a failure does not leave them in the shared
  // exchange folder.
  for (const wchar_t* leftover : {L"4714.Job", L"4714.ps", L"4714.ini", L"Result\\4714.ini"})
    DeleteFileW((exchange + leftover).c_str());
  EXPECT_EQ(code, 0u);
  std::vector<std::string> log = testsupport::StandinLog(tree_.Logs(), L"PrinterDriver");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "pop 4714 1 " + testsupport::Narrow(out_ / L"doc.lum") + " \xE6\xA0\x87\xE5\x87\x86\xE6\xA8\xA1\xE6\x9D\xBF");
  EXPECT_EQ(ReadFileBytes(out_ / L"doc.lum"), "LUM placeholder\n");
}

}  // namespace
