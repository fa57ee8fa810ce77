// Loads the TavikUI stand-in by name as the workbench does and drives its
// dialog objects by slot.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchCvtCfgDlg.h"
#include "TemplateManageDlg.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// Each test gets its own temporary folder, named through TAVIK_STANDIN_DIR, so the TavikUI log and
// control file start empty. The fixture loads the module by name, as the workbench does, and
// resolves the three template-manager exports. An ASSERT in SetUp ends the test before any null
// function pointer is called.
class TavikUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir_.Path().c_str());
    module_ = LoadLibraryW(TAVIKUI_LIBRARY);
    ASSERT_NE(module_, nullptr);
    create_ = reinterpret_cast<PFN_CreateTemplateManageDLG_EX>(
        reinterpret_cast<void*>(GetProcAddress(module_, "CreateTemplateManageDLG_EX")));
    createLumx_ = reinterpret_cast<PFN_CreateLUMXTemplateManageDLG_EX>(
        reinterpret_cast<void*>(GetProcAddress(module_, "CreateLUMXTemplateManageDLG_EX")));
    release_ = reinterpret_cast<PFN_ReleaseTemplateManageDLG>(
        reinterpret_cast<void*>(GetProcAddress(module_, "ReleaseTemplateManageDLG")));
    ASSERT_TRUE(create_ && createLumx_ && release_);
  }
  // The variable is cleared so that later fixtures in the same process do not write into a folder
  // that has already been removed.
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  }
  std::vector<std::string> Log() { return StandinLog(dir_.Path(), L"TavikUI"); }
  void Control(const char* key, const std::string& value) { SetStandinControl(dir_.Path(), L"TavikUI", key, value); }

  TempDir dir_;
  HMODULE module_ = nullptr;
  PFN_CreateTemplateManageDLG_EX create_ = nullptr;
  PFN_CreateLUMXTemplateManageDLG_EX createLumx_ = nullptr;
  PFN_ReleaseTemplateManageDLG release_ = nullptr;
};

// The first dialog runs with no control file and shows the defaults: DoModal 1, both change slots
// 0, and the name the dialog was created with. Control keys are written only after the first
// release, because every slot reads the file on each call.
TEST_F(TavikUiTest, DialogRecordsItsCreationAndAnswersTheControlFile) {
  wchar_t name[128] = L"Mine";
  // These handle values come back as "handle=0x1001 handle2=0x1002", which checks the hex
  // formatting of DoModal.
  ITemplateManageDlg* dialog = create_(name, 0, reinterpret_cast<LumTemplateHandle>(0x1001),
                                       reinterpret_cast<LumTemplateHandle>(0x1002));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->DoModal(), 1);
  EXPECT_EQ(dialog->TemplatesChanged(), 0);
  EXPECT_EQ(dialog->TemplateFilesChanged(), 0);
  EXPECT_STREQ(dialog->GetTemplateName(), L"Mine");
  EXPECT_EQ(dialog->Reserved84(), 0);
  release_(dialog);

  Control("TemplatesChanged", "1");
  Control("TemplateFilesChanged", "1");
  Control("GetTemplateName", "\xE6\x88\x91\xE7\x9A\x84");  // "my" in Chinese, UTF-8
  // The LUMX create passes a real type. The expected DoModal line therefore shows "type=3" instead
  // of "-", and null handles show as "0x0".
  dialog = createLumx_(name, 1, 3, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  dialog->DoModal();
  EXPECT_EQ(dialog->TemplatesChanged(), 1);
  EXPECT_EQ(dialog->TemplateFilesChanged(), 1);
  EXPECT_STREQ(dialog->GetTemplateName(), L"\u6211\u7684");
  release_(dialog);

  // The earlier keys stay in the file. The ".null" key makes GetTemplateName return nullptr even
  // though a "GetTemplateName" value is also present.
  Control("GetTemplateName.null", "1");
  dialog = create_(name, 0, nullptr, nullptr);
  EXPECT_EQ(dialog->GetTemplateName(), nullptr);
  release_(dialog);
  // Releasing null is allowed and still logs "ReleaseTemplateManageDLG null".
  release_(nullptr);

  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "CreateTemplateManageDLG_EX", "DoModal name=Mine packaged=0 type=- handle=0x1001 handle2=0x1002",
                       "TemplatesChanged", "TemplateFilesChanged", "GetTemplateName", "slot 84",
                       "ReleaseTemplateManageDLG set", "CreateLUMXTemplateManageDLG_EX",
                       "DoModal name=Mine packaged=1 type=3 handle=0x0 handle2=0x0", "TemplatesChanged",
                       "TemplateFilesChanged", "GetTemplateName", "ReleaseTemplateManageDLG set",
                       "CreateTemplateManageDLG_EX", "GetTemplateName", "ReleaseTemplateManageDLG set",
                       "ReleaseTemplateManageDLG null"}));
}

// Calls through the raw table (x86_64 member calls pass the object first), so
// that the slot numbers, not the names, are what is checked.
TEST_F(TavikUiTest, SlotsSitAtTheirNumbers) {
  Control("TemplatesChanged", "5");
  Control("TemplateFilesChanged", "6");
  wchar_t name[128] = L"Slots";
  ITemplateManageDlg* dialog = create_(name, 0, nullptr, nullptr);
  ASSERT_NE(dialog, nullptr);
  // The first pointer-sized word of the object is taken as its table of slot addresses. Each entry
  // is then called with the object as its only argument.
  void** table = *reinterpret_cast<void***>(dialog);
  typedef int32_t (*IntSlot)(ITemplateManageDlg*);
  typedef const wchar_t* (*TextSlot)(ITemplateManageDlg*);
  // Slot 83 answers DoModal's default of 1. Slots 89 and 90 answer the 5 and 6 written above, and
  // slot 91 returns the creation name.
  EXPECT_EQ(reinterpret_cast<IntSlot>(table[83])(dialog), 1);
  EXPECT_EQ(reinterpret_cast<IntSlot>(table[89])(dialog), 5);
  EXPECT_EQ(reinterpret_cast<IntSlot>(table[90])(dialog), 6);
  EXPECT_STREQ(reinterpret_cast<TextSlot>(table[91])(dialog), L"Slots");
  // Slot 82 is a reserved slot: it returns 0 and logs "slot 82", which confirms that the reserved
  // handler received its own index.
  EXPECT_EQ(reinterpret_cast<IntSlot>(table[82])(dialog), 0);
  release_(dialog);
  std::vector<std::string> log = Log();
  // Seven lines are expected: the create, DoModal, the two change slots, GetTemplateName, "slot
  // 82" and the release.
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[1], "DoModal name=Slots packaged=0 type=- handle=0x0 handle2=0x0");
  EXPECT_EQ(log[2], "TemplatesChanged");
  EXPECT_EQ(log[3], "TemplateFilesChanged");
  EXPECT_EQ(log[4], "GetTemplateName");
  EXPECT_EQ(log[5], "slot 82");
}

// "Create.fail" makes both template create functions return null before any object exists, and no
// dialog line is logged.
TEST_F(TavikUiTest, CreationCanFailAndTheSecondBuildLacksTheReleaseExport) {
  Control("Create.fail", "1");
  wchar_t name[128] = L"x";
  EXPECT_EQ(create_(name, 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(createLumx_(name, 1, 1, nullptr, nullptr), nullptr);

  // The second build is loaded by file name and is expected to export both create functions but
  // not the release function.
  HMODULE second = LoadLibraryW(L"TavikUINoRelease.dll");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(GetProcAddress(second, "CreateTemplateManageDLG_EX"), nullptr);
  EXPECT_NE(GetProcAddress(second, "CreateLUMXTemplateManageDLG_EX"), nullptr);
  EXPECT_EQ(GetProcAddress(second, "ReleaseTemplateManageDLG"), nullptr);
  FreeLibrary(second);
}

// The batch functions are resolved here rather than in SetUp, because only this test uses them.
TEST_F(TavikUiTest, BatchDialogRecordsItsMasksFlagsAndCalls) {
  auto create = reinterpret_cast<PFN_CreateBatchCvtCfgDLG>(
      reinterpret_cast<void*>(GetProcAddress(module_, "CreateBatchCvtCfgDLG")));
  auto release = reinterpret_cast<PFN_ReleaseBatchCvtCfgDLG>(
      reinterpret_cast<void*>(GetProcAddress(module_, "ReleaseBatchCvtCfgDLG")));
  ASSERT_TRUE(create && release);
  const wchar_t* masks[] = {L"*.doc", L"*.pdf", nullptr};
  IBatchCvtCfgDlg* dialog = create(masks, 1, 0);
  ASSERT_NE(dialog, nullptr);
  // The key is written after the dialog exists. DoModal still sees the value because it reads the
  // control file when it is called.
  Control("BatchDoModal", "2");
  EXPECT_EQ(dialog->DoModal(), 2);
  release(dialog);
  Control("BatchCreate.fail", "1");
  // The create line is logged before "BatchCreate.fail" is checked. So a failed create still
  // appears in the log, with the new flags.
  EXPECT_EQ(create(masks, 0, 1), nullptr);
  release(nullptr);
  EXPECT_EQ(Log(), (std::vector<std::string>{"CreateBatchCvtCfgDLG masks=*.doc;*.pdf packaged=1 watch=0",
                                             "BatchDoModal", "ReleaseBatchCvtCfgDLG set",
                                             "CreateBatchCvtCfgDLG masks=*.doc;*.pdf packaged=0 watch=1",
                                             "ReleaseBatchCvtCfgDLG null"}));
}

}  // namespace
