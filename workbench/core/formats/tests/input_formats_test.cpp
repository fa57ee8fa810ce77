/*
 * Checks the built format lists against a test install tree with English resource texts, and the
 * path tests against fixed cases. Each test drops chosen plug-in files into the tree and calls
 * Build on its root, then compares the accessor results with the expected strings. Table order,
 * case-blind names, the bin scan plug-in and repeated builds are each covered. The last test
 * writes PrintLUMX into the shared SysParam.ini to switch office documents into the PostScript
 * step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InputFormats.h"
#include "ResourceHandle.h"
#include "ResourceLibrary.h"
#include "TestInstallTree.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// The expected input masks: "*.lumx" followed by every entry of the fixed mask table, joined with
// ';'.
const wchar_t kAllInputMasks[] =
    L"*.lumx;*.lum;*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.txt;*.epub;*.zip;*.rar;*.doc;*.docx;*.ppt;*.pptx;"
    L"*.xls;*.xlsx;*.wps;*.dps;*.et;*.eio;*.rtf;*.djvu";

// Copies a CStringList into a vector so that gtest can compare and print it.
std::vector<std::wstring> Items(const CStringList& list) {
  std::vector<std::wstring> items;
  for (const CString& s : list) items.push_back(s.Str());
  return items;
}

// The English texts, a known install tree and its PlugIns folder.
class InputFormatsTest : public ::testing::Test {
 protected:
  // The labels built by Build come from the loaded resource module, and the expected filter texts
  // are the English ones.
  void SetUp() override {
    module_ = LoadResourceLibrary(true);
    ASSERT_NE(module_, nullptr);
    TavikSetResourceHandle(module_);
  }
  void TearDown() override {
    // The handle is cleared before the module is freed, so it never refers to an unloaded module.
    TavikSetResourceHandle(nullptr);
    FreeLibrary(module_);
  }
  // Only the file's presence matters to Build; its content is never read.
  void PlugIn(const std::wstring& name) const { tree_.WriteInstallFile(L"PlugIns\\" + name, "MZ"); }
  // Writes [Others] PrintLUMX of the tree's shared SysParam.ini, the setting read by
  // IsPrintedOfficeType.
  void SetPrintLumx(const wchar_t* value) const {
    WritePrivateProfileStringW(L"Others", L"PrintLUMX", value,
                               (tree_.SharedDataFolder() + L"SysData\\SysParam.ini").c_str());
  }
  std::wstring Root() const { return tree_.Root(); }

  wbtest::CTestInstallTree tree_;
  HMODULE module_ = nullptr;
};

TEST_F(InputFormatsTest, WithoutPlugInsOnlyTheFixedListsAreFilledAndNothingRepeats) {
  RemoveTree(Root() + L"PlugIns");
  // No Build: the first accessor builds from the install folder.
  CInputFormats formats;
  // Two rounds, with Build called on an already built object in between: the second round must see
  // identical lists, which shows the later Build added nothing.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(formats.GetInputTypeMasks().Str(), kAllInputMasks);
    EXPECT_EQ(formats.GetPrintedTypeMasks().Str(), L"");

    CStringList masks, printed, open, group;
    formats.GetInputMaskList(masks);
    formats.GetPrintedExtensions(printed);
    formats.GetOpenFilters(open);
    formats.GetGroupOpenFilters(group);
    std::vector<std::wstring> maskItems = Items(masks);
    // 23 table entries, without *.lumx; prefixing "*.lumx" and joining must rebuild
    // kAllInputMasks.
    ASSERT_EQ(maskItems.size(), 23u);
    std::wstring joined = L"*.lumx";
    for (const std::wstring& mask : maskItems) joined += L";" + mask;
    EXPECT_EQ(joined, kAllInputMasks);
    EXPECT_TRUE(printed.IsEmpty());
    EXPECT_TRUE(open.IsEmpty());
    // Group filters appear even with no plug-in installed; text, TIFF and JPG have none.
    EXPECT_EQ(Items(group),
              (std::vector<std::wstring>{
                  L"MS Office Documents(*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx)|*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx|",
                  L"Kingsoft Office Documents(*.wps;*.dps;*.et)|*.wps;*.dps;*.et|",
                  L"EIO Documents(*.eio)|*.eio|",
                  L"RTF Files(*.rtf)|*.rtf|",
                  L"DjVu Files(*.djvu)|*.djvu|",
              }));
    // Building again keeps what was built.
    formats.Build(Root().c_str());
  }
}

TEST_F(InputFormatsTest, OfficePlugInsAreListedInTableOrderWhateverTheirCase) {
  PlugIn(L"sheetprint.ipn");
  PlugIn(L"OFFICEPRINT.IPN");
  // The extension is bak, not ipn, so this file does not count as the scan plug-in.
  PlugIn(L"scanprint.ipn.bak");
  CInputFormats formats;
  formats.Build(Root().c_str());
  // Office rows are listed in table order (officeprint before sheetprint), not in the order the
  // files were written.
  EXPECT_EQ(formats.GetPrintedTypeMasks().Str(), L"*.doc;*.docx;*.xls;*.xlsx");
  CStringList open, printed;
  formats.GetOpenFilters(open);
  formats.GetPrintedExtensions(printed);
  EXPECT_EQ(Items(open), (std::vector<std::wstring>{
                             L"MS Office Documents(*.doc;*.docx;*.xls;*.xlsx)|*.doc;*.docx;*.xls;*.xlsx|"}));
  EXPECT_EQ(Items(printed), (std::vector<std::wstring>{L"doc", L"docx", L"xls", L"xlsx"}));
}

TEST_F(InputFormatsTest, ScanPlugInInTheBinFolderAloneCounts) {
  // Only the bin folder holds the scan plug-in; that alone marks it installed.
  tree_.WriteInstallFile(L"bin\\scanprint.ipn", "MZ");
  CInputFormats formats;
  formats.Build(Root().c_str());
  EXPECT_EQ(formats.GetPrintedTypeMasks().Str(), L"*.tif;*.tiff");
  CStringList open, printed;
  formats.GetOpenFilters(open);
  formats.GetPrintedExtensions(printed);
  EXPECT_EQ(Items(open), (std::vector<std::wstring>{L"TIFF Files(*.tif;*.tiff)|*.tif;*.tiff|"}));
  EXPECT_EQ(Items(printed), (std::vector<std::wstring>{L"tif", L"tiff"}));
}

TEST_F(InputFormatsTest, TheRepositoryPlainTextPlugInAddsText) {
  // Uses the real plug-in file from ProgramDir(); the test stops if it cannot be copied.
  ASSERT_TRUE(CopyInto(ProgramDir() + L"plainprint.ipn", Root() + L"PlugIns\\plainprint.ipn"));
  CInputFormats formats;
  formats.Build(Root().c_str());
  EXPECT_EQ(formats.GetPrintedTypeMasks().Str(), L"*.txt");
  CStringList open;
  formats.GetOpenFilters(open);
  EXPECT_EQ(Items(open), (std::vector<std::wstring>{L"Text Files(*.txt)|*.txt|"}));
}

TEST_F(InputFormatsTest, EveryPlugInInstalledGivesTheFullListsInTableOrder) {
  // Written in reverse table order, so matching results prove the output follows the table.
  for (const wchar_t* name : {L"styledprint.ipn", L"photoprint.ipn", L"scanprint.ipn", L"plainprint.ipn",
                              L"quenprint.ipn", L"gridprint.ipn", L"showprint.ipn", L"prosaprint.ipn",
                              L"sheetprint.ipn", L"slideprint.ipn", L"officeprint.ipn"})
    PlugIn(name);
  CInputFormats formats;
  formats.Build(Root().c_str());
  EXPECT_EQ(formats.GetPrintedTypeMasks().Str(),
            L"*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx;*.wps;*.dps;*.et;*.eio;*.txt;*.tif;*.tiff;*.jpg;*.jpeg;*.rtf");
  CStringList open, printed;
  formats.GetOpenFilters(open);
  formats.GetPrintedExtensions(printed);
  EXPECT_EQ(Items(open),
            (std::vector<std::wstring>{
                L"MS Office Documents(*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx)|*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx|",
                L"Kingsoft Office Documents(*.wps;*.dps;*.et)|*.wps;*.dps;*.et|", L"EIO Documents(*.eio)|*.eio|",
                L"Text Files(*.txt)|*.txt|", L"TIFF Files(*.tif;*.tiff)|*.tif;*.tiff|",
                L"JPG Files(*.jpg;*.jpeg)|*.jpg;*.jpeg|", L"RTF Files(*.rtf)|*.rtf|"}));
  EXPECT_EQ(Items(printed), (std::vector<std::wstring>{L"doc", L"docx", L"ppt", L"pptx", L"xls", L"xlsx", L"wps",
                                                       L"dps", L"et", L"eio", L"txt", L"tif", L"tiff", L"jpg",
                                                       L"jpeg", L"rtf"}));
  // The fixed lists do not change with the plug-ins.
  EXPECT_EQ(formats.GetInputTypeMasks().Str(), kAllInputMasks);
}

TEST_F(InputFormatsTest, PathsAreClassifiedByExtension) {
  struct Case {
    const wchar_t* path;
    bool inputType;
    // Always false here: with PrintLUMX unset, each input type is either excluded or a printed
    // office type.
    bool postScript;  // with PrintLUMX at its default
    bool supported;
  } const cases[] = {
      {L"C:\\in\\x.PDF", true, false, true},    {L"C:\\in\\x.lumx", false, false, true},
      {L"C:\\in\\x.s10", false, false, false},  {L"C:\\in\\x.lum", true, false, true},
      {L"C:\\in\\x.docx", true, false, true},   {L"C:\\in\\x.wps", true, false, false},
      {L"C:\\in\\x.djvu", true, false, false},  {L"C:\\in\\x.txt", true, false, false},
      {L"C:\\in\\x.epub", true, false, false},  {L"C:\\in\\x.jpeg", true, false, true},
      {L"C:\\in\\x.Bmp", true, false, true},    {L"C:\\in\\x.eps", false, false, false},
      {L"x.e", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInputType(c.path), c.inputType) << Narrow(c.path);
    EXPECT_EQ(NeedsPostScriptStep(c.path), c.postScript) << Narrow(c.path);
    EXPECT_EQ(IsSupportedInput(c.path), c.supported) << Narrow(c.path);
  }
  for (const wchar_t* ext : {L"lum", L"pdf", L"jpg", L"tif", L"jpeg", L"tiff", L"lumx", L"doc", L"docx", L"ppt",
                             L"pptx", L"bmp", L"png"})
    EXPECT_TRUE(IsSupportedInput((std::wstring(L"C:\\in\\book.") + ext).c_str())) << Narrow(ext);
}

TEST_F(InputFormatsTest, PrintLumxSendsOfficeDocumentsThroughThePostScriptStep) {
  const wchar_t* office[] = {L"a.doc", L"a.docx", L"a.ppt", L"a.pptx", L"a.xls", L"a.xlsx",
                             L"a.wps", L"a.dps",  L"a.et",  L"a.rtf",  L"a.eio"};
  for (const wchar_t* path : office) {
    EXPECT_TRUE(IsPrintedOfficeType(path)) << Narrow(path);
    EXPECT_FALSE(NeedsPostScriptStep(path)) << Narrow(path);
  }
  // After this, office documents are no longer printed types and must go through the PostScript
  // step.
  SetPrintLumx(L"true");  // booleans are read without regard to case
  for (const wchar_t* path : office) {
    EXPECT_FALSE(IsPrintedOfficeType(path)) << Narrow(path);
    EXPECT_TRUE(NeedsPostScriptStep(path)) << Narrow(path);
  }
  // pdf stays excluded, s10 is no input type, and txt was never a printed office type.
  EXPECT_FALSE(NeedsPostScriptStep(L"a.pdf"));
  EXPECT_FALSE(NeedsPostScriptStep(L"a.s10"));
  EXPECT_FALSE(IsPrintedOfficeType(L"a.txt"));
}

}  // namespace
