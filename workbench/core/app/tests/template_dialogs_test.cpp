// The template manager dialogs run through the TavikUI and Ferrywell
// stand-ins; message boxes are answered into a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ConverterLibrary.h"
#include "ResourceHandle.h"
#include "ResourceLibrary.h"
#include "TemplateDialogs.h"
#include "TestInstallTree.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Each test gets its own install tree and records folder. The dialogs object is given module_, so
// the tests can see what it loads, and TearDown frees it.
class TemplateDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The resource library goes in first, because the message-box texts that Text compares against
    // are read from it.
    resources_ = LoadResourceLibrary(true);
    ASSERT_NE(resources_, nullptr);
    TavikSetResourceHandle(resources_);
    // The TavikUI and Ferrywell libraries read these variables. They keep their call logs and
    // control values under records_, and message boxes are answered into MessageBox.log.
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", records_.Path().c_str());
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", (records_ / L"MessageBox.log").c_str());
    // Gives known starting choices, so each test can tell which of the two the dialog changed and
    // which it left alone.
    wcscpy(options_.ParamTpl, L"Before");
    wcscpy(options_.LUMXTpl, L"BeforeX");
  }
  void TearDown() override {
    // The converter and any TavikUI module still held are freed before the variables are cleared
    // and the resource library goes.
    converter_.Unload();
    if (module_) FreeLibrary(module_);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", nullptr);
    TavikSetResourceHandle(nullptr);
    FreeLibrary(resources_);
  }

  // Tests that never load the converter pass null to the dialogs instead of Converter().
  void LoadConverter() { ASSERT_TRUE(converter_.Load((ProgramDir() + L"Ferrywell.dll").c_str())); }
  std::wstring Library() const { return ProgramDir() + L"TavikUI.dll"; }
  std::vector<std::string> TavikUi() const { return StandinLog(records_.Path(), L"TavikUI"); }
  // The converter's calls that concern templates.
  std::vector<std::string> ConverterTemplateCalls() const {
    std::vector<std::string> calls;
    // Keeps only lines naming templates, so other converter calls do not disturb the expected
    // lists.
    for (const std::string& line : StandinLog(records_.Path(), L"Ferrywell"))
      if (line.find("Template") != std::string::npos) calls.push_back(line);
    return calls;
  }
  void Control(const wchar_t* component, const char* key, const std::string& value) {
    SetStandinControl(records_.Path(), component, key, value);
  }
  std::wstring Stored(const wchar_t* key) const {
    wchar_t value[300] = {};
    GetPrivateProfileStringW(L"FileHistory", key, L"<none>", value, 300,
                             (tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map").c_str());
    return value;
  }
  // The log is empty when no box was raised; otherwise each box is one line of flags, caption and
  // text.
  std::string MessageBoxes() const { return ReadFileBytes(records_ / L"MessageBox.log"); }
  // Narrows the resource text so the expected message-box lines can be built from the same ids the
  // code uses.
  std::string Text(UINT id) const {
    wchar_t buffer[512] = {};
    LoadStringW(resources_, id, buffer, 512);
    return Narrow(buffer);
  }
  CConverterLibrary* Converter() { return &converter_; }

  wbtest::CTestInstallTree tree_;
  TempDir records_;
  HMODULE resources_ = nullptr;
  HMODULE module_ = nullptr;
  CTemplateDialogs dialogs_{&module_};
  CConverterLibrary converter_;
  CZelvoTavikOptions options_;
};

// Across two runs, both DoModal lines carry the same handles while the converter log holds only
// one pair of handle calls, so the handles are read once and kept.
TEST_F(TemplateDialogsTest, OlderTemplatesDialogGetsTheConverterHandlesOnceAndStoresTheChoice) {
  LoadConverter();
  Control(L"TavikUI", "GetTemplateName", "Novel");
  wchar_t name[128] = L"Standard template";
  dialogs_.EditTemplates(Library().c_str(), Converter(), &options_, name, 0);
  EXPECT_STREQ(name, L"Novel");
  dialogs_.EditTemplates(Library().c_str(), Converter(), &options_, name, 0);

  EXPECT_EQ(TavikUi(), (std::vector<std::string>{
                           "CreateTemplateManageDLG_EX",
                           "DoModal name=Standard template packaged=0 type=- handle=0x1001 handle2=0x1002",
                           "TemplatesChanged", "TemplateFilesChanged", "GetTemplateName",
                           "ReleaseTemplateManageDLG set", "CreateTemplateManageDLG_EX",
                           "DoModal name=Novel packaged=0 type=- handle=0x1001 handle2=0x1002", "TemplatesChanged",
                           "TemplateFilesChanged", "GetTemplateName", "ReleaseTemplateManageDLG set"}));
  EXPECT_EQ(ConverterTemplateCalls(), (std::vector<std::string>{"GetTemplateHandle", "GetTemplateHandle2"}));
  // With packaged 0, the choice goes to ParamTpl both in the map and in the options, and LUMXTpl
  // stays untouched in both.
  EXPECT_EQ(Stored(L"ParamTpl"), L"Novel");
  EXPECT_EQ(Stored(L"LUMXTpl"), L"<none>");
  EXPECT_STREQ(options_.ParamTpl, L"Novel");
  EXPECT_STREQ(options_.LUMXTpl, L"BeforeX");
  EXPECT_EQ(MessageBoxes(), "");
}

// Zero answers are not kept, so each call asks again: two calls give two pairs of handle calls.
TEST_F(TemplateDialogsTest, HandlesStayUnreadWhileTheConverterAnswersZero) {
  LoadConverter();
  Control(L"Ferrywell", "GetTemplateHandle", "0");
  Control(L"Ferrywell", "GetTemplateHandle2", "0");
  wchar_t name[128] = L"x";
  dialogs_.EditTemplates(Library().c_str(), Converter(), &options_, name, 0);
  dialogs_.EditTemplates(Library().c_str(), Converter(), &options_, name, 0);
  EXPECT_EQ(ConverterTemplateCalls(), (std::vector<std::string>{"GetTemplateHandle", "GetTemplateHandle2",
                                                                 "GetTemplateHandle", "GetTemplateHandle2"}));
}

// With both change flags set, the converter is told of the change and reloads, and the handles are
// then read again.
TEST_F(TemplateDialogsTest, ChangesReachTheConverterAndReloadedHandlesAreUsedNextTime) {
  LoadConverter();
  Control(L"TavikUI", "TemplatesChanged", "1");
  Control(L"TavikUI", "TemplateFilesChanged", "1");
  Control(L"TavikUI", "GetTemplateName", "Pictures");
  wchar_t name[128] = L"LUMX";
  dialogs_.EditLumxTemplates(Library().c_str(), Converter(), &options_, name, 1, 4);
  EXPECT_EQ(ConverterTemplateCalls(),
            (std::vector<std::string>{"GetTemplateHandle", "GetTemplateHandle2", "NotifyTemplatesChanged",
                                      "ReloadTemplates", "GetTemplateHandle", "GetTemplateHandle2"}));

  // Handles already read are not asked for again before the dialog; a
  // reload replaces them.
  Control(L"Ferrywell", "GetTemplateHandle", "0x2001");
  // TemplateFilesChanged is still 1, so the second dialog still brings a reload. That reload picks
  // up 0x2001, which the third dialog then shows.
  Control(L"TavikUI", "TemplatesChanged", "0");
  dialogs_.EditLumxTemplates(Library().c_str(), Converter(), &options_, name, 1, 2);
  Control(L"TavikUI", "TemplateFilesChanged", "0");
  dialogs_.EditLumxTemplates(Library().c_str(), Converter(), &options_, name, 1, 2);
  std::vector<std::string> log = TavikUi();
  std::vector<std::string> modal;
  // Keeps only the lines that start with DoModal or Create.
  std::copy_if(log.begin(), log.end(), std::back_inserter(modal),
               [](const std::string& l) { return l.rfind("DoModal", 0) == 0 || l.rfind("Create", 0) == 0; });
  // Type 4 reaches the library as 3 and type 2 as 1. The later calls pass in the name the first
  // dialog chose.
  EXPECT_EQ(modal, (std::vector<std::string>{
                       "CreateLUMXTemplateManageDLG_EX",
                       "DoModal name=LUMX packaged=1 type=3 handle=0x1001 handle2=0x1002",
                       "CreateLUMXTemplateManageDLG_EX",
                       "DoModal name=Pictures packaged=1 type=1 handle=0x1001 handle2=0x1002",
                       "CreateLUMXTemplateManageDLG_EX",
                       "DoModal name=Pictures packaged=1 type=1 handle=0x2001 handle2=0x1002"}));
  // EditLumxTemplates writes only LUMXTpl.
  EXPECT_EQ(Stored(L"LUMXTpl"), L"Pictures");
  EXPECT_EQ(Stored(L"ParamTpl"), L"<none>");
  EXPECT_STREQ(options_.LUMXTpl, L"Pictures");
  EXPECT_STREQ(options_.ParamTpl, L"Before");
}

// A DoModal answer of 2 still lets the name be read and stored. The 200-character name is cut to
// 127 characters so it fits the 128-character buffer with its terminator.
TEST_F(TemplateDialogsTest, CancelledDialogStillStoresItsNameCutTo127Characters) {
  LoadConverter();
  Control(L"TavikUI", "DoModal", "2");
  Control(L"TavikUI", "GetTemplateName", std::string(200, 'n'));
  wchar_t name[130];
  name[128] = L'#';  // beyond the 128-character buffer: never written
  wcscpy(name, L"Old");
  dialogs_.EditTemplates(Library().c_str(), Converter(), &options_, name, 1);
  EXPECT_EQ(std::wstring(name), std::wstring(127, L'n'));
  EXPECT_EQ(name[128], L'#');
  // With packaged 1, even the choice from EditTemplates goes to LUMXTpl, as both the map and the
  // options show.
  EXPECT_EQ(Stored(L"LUMXTpl"), std::wstring(127, L'n'));
  EXPECT_EQ(std::wstring(options_.LUMXTpl), std::wstring(127, L'n'));
}

TEST_F(TemplateDialogsTest, DialogWithoutANameLeavesTheChoiceAlone) {
  // A null name from the library leaves the caller's buffer and both stores as they were, yet the
  // dialog is still released.
  Control(L"TavikUI", "GetTemplateName.null", "1");
  wchar_t name[128] = L"Keep";
  dialogs_.EditTemplates(Library().c_str(), nullptr, &options_, name, 0);
  EXPECT_STREQ(name, L"Keep");
  EXPECT_EQ(Stored(L"ParamTpl"), L"<none>");
  EXPECT_STREQ(options_.ParamTpl, L"Before");
  EXPECT_EQ(TavikUi().back(), "ReleaseTemplateManageDLG set");
}

TEST_F(TemplateDialogsTest, DialogThatCannotBeCreatedChangesNothing) {
  // A failed create ends the call at once, with no DoModal, no release and no stored name.
  Control(L"TavikUI", "Create.fail", "1");
  wchar_t name[128] = L"Keep";
  dialogs_.EditLumxTemplates(Library().c_str(), nullptr, &options_, name, 1, 2);
  EXPECT_STREQ(name, L"Keep");
  EXPECT_EQ(TavikUi(), (std::vector<std::string>{"CreateLUMXTemplateManageDLG_EX"}));
  EXPECT_EQ(Stored(L"LUMXTpl"), L"<none>");
  EXPECT_STREQ(options_.LUMXTpl, L"BeforeX");
}

// Without a converter, the handles are 0x0 and Ferrywell logs nothing, even with both change flags
// set; the choice is still stored.
TEST_F(TemplateDialogsTest, WithoutAConverterTheDialogRunsWithZeroHandlesAndNothingIsNotified) {
  Control(L"TavikUI", "TemplatesChanged", "1");
  Control(L"TavikUI", "TemplateFilesChanged", "1");
  wchar_t name[128] = L"Mine";
  dialogs_.EditLumxTemplates(Library().c_str(), nullptr, &options_, name, 1, 3);
  std::vector<std::string> log = TavikUi();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1], "DoModal name=Mine packaged=1 type=2 handle=0x0 handle2=0x0");
  EXPECT_TRUE(StandinLog(records_.Path(), L"Ferrywell").empty());
  EXPECT_EQ(Stored(L"LUMXTpl"), L"Mine");
}

// A path with no library behind it raises one box built from texts 255 and 256 and leaves module_
// null.
TEST_F(TemplateDialogsTest, MissingLibraryShowsString256AndStoresNothing) {
  wchar_t name[128] = L"Keep";
  dialogs_.EditTemplates((records_.Path() + L"TavikUI.dll").c_str(), nullptr, &options_, name, 0);
  EXPECT_EQ(MessageBoxes(), "flags=0x30 caption=" + Text(255) + " text=" + Text(256) + "\n");
  EXPECT_EQ(module_, nullptr);
  EXPECT_STREQ(name, L"Keep");
  EXPECT_EQ(Stored(L"ParamTpl"), L"<none>");
  EXPECT_STREQ(options_.ParamTpl, L"Before");
}

// A library that lacks the release export is refused with text 257 and unloaded, as
// GetModuleHandleW shows. module_ stays null, so the next call loads from the path again.
TEST_F(TemplateDialogsTest, LibraryLackingAnExportIsRefusedFreedAndLoadedAgainNextTime) {
  TempDir install;
  const std::wstring library = install / L"TavikUI.dll";
  ASSERT_TRUE(CopyInto(ProgramDir() + L"TavikUINoRelease.dll", library));
  wchar_t name[128] = L"Keep";
  dialogs_.EditTemplates(library.c_str(), nullptr, &options_, name, 0);
  EXPECT_EQ(MessageBoxes(), "flags=0x30 caption=" + Text(255) + " text=" + Text(257) + "\n");
  EXPECT_EQ(module_, nullptr);
  EXPECT_EQ(GetModuleHandleW(library.c_str()), nullptr);
  EXPECT_TRUE(TavikUi().empty());
  EXPECT_EQ(Stored(L"ParamTpl"), L"<none>");

  // A complete library put in its place is taken at the next call.
  ASSERT_TRUE(CopyInto(ProgramDir() + L"TavikUI.dll", library));
  // The same path now loads and the dialog runs. module_ stays set, so the test frees it and
  // clears it before TearDown.
  dialogs_.EditTemplates(library.c_str(), nullptr, &options_, name, 0);
  EXPECT_NE(module_, nullptr);
  std::vector<std::string> log = TavikUi();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "CreateTemplateManageDLG_EX");
  EXPECT_EQ(Stored(L"ParamTpl"), L"Keep");
  FreeLibrary(module_);
  module_ = nullptr;
}

}  // namespace
