// Every failure reaches the host as exactly one type-3 message and a null
// handle, in the system's language; COM is left as it was found and the
// user's printer is put back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "conversion.h"
#include "office_fixture.h"
#include "plugin_context.h"
#include "printed_file_wait.h"

namespace {

class OfficeFailures : public optest::OfficeTest {};

struct Text {
  int id;
  const char* english;
  const char* chinese;
};
// The texts the host should show, by identifier, in English and Chinese. The prefix with id 4
// starts every message.
const Text kTexts[] = {
    {4, "DOC2LUM SubSyster Error", "DOC转换为LUM子系统发生错误："},
    {5, "LUM Converter Printer Error", "LUM Converter打印机调用失败"},
    {7, "File I/O Error", "文件读写错误"},
    {8, "Cannot start Word; Word may not be installed", "启动Word失败，可能没有安装Word"},
    {9, "Cannot open the Word document", "打开Wrod文件失败"},
    {10, "Cannot start Excel; Excel may not be installed", "启动Excel失败，可能没有安装Excel"},
    {12, "Excel must be version 9 or later", "Excel的版本必须大于等于9"},
    {13, "Cannot start PowerPoint; PowerPoint may not be installed", "启动PowerPoint失败，可能没有安装PowerPoint"},
    {15, "Cannot start Visio; Visio may not be installed", "启动Visio失败，可能没有安装Visio"},
    {16, "Cannot open the Visio drawing", "打开Visio文件失败"},
    {17, "Visio must be version 11 or later", "Visio的版本必须大于等于11"},
    {18, "Unknown error", "未命名的错误"},
};

// Builds the prefix text of id 4, then the text of id, in the language of the user's interface,
// then the type the fixture appends. Example: id 12 on an English system gives the prefix, the
// Excel version text and " (type 3)".
std::string Expected(int id) {
  const bool chinese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE;
  // The Chinese run must really be one.
  if (getenv("TAVIK_EXPECT_CHINESE")) {
    EXPECT_TRUE(chinese);
  }
  std::string text;
  for (int want : {4, id}) {
    for (const Text& t : kTexts) {
      if (t.id == want) text += chinese ? t.chinese : t.english;
    }
  }
  return text + " (type 3)";
}

// The thread's COM is as the test found it: not initialised.
bool ComLeftAlone() {
  // Returns S_OK only on a thread without COM. S_FALSE (still initialised) or RPC_E_CHANGED_MODE
  // (another model) both make the result false. A successful probe is undone at once.
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(hr)) CoUninitialize();
  return hr == S_OK;
}

}  // namespace

// Each case provokes one failure and expects its text id. Version and start failures have their
// own texts. An exception inside any automation call gives id 18. A printer that delivers nothing
// or only an empty file gives id 5.
TEST_F(OfficeFailures, OneMessageANullHandleAndEverythingPutBack) {
  typedef std::vector<std::pair<std::string, std::string>> Controls;
  struct Case {
    const char* name;
    Controls control;
    std::string source;
    int text;
    bool withoutWorkFolder;
  } cases[] = {
      {"Excel 8.0", {{"Excel.version", "8.0"}}, "C:\\docs\\book.xls", 12, false},
      {"Visio 10.0", {{"Visio.version", "10.0"}}, "C:\\docs\\a.vsd", 17, false},
      {"Word cannot be created", {{"Word.create", "fail"}}, "C:\\docs\\report.docx", 8, false},
      {"Excel cannot be created", {{"Excel.create", "fail"}}, "C:\\docs\\book.xlsx", 10, false},
      {"PowerPoint cannot be created", {{"PowerPoint.create", "fail"}}, "C:\\docs\\talk.ppt", 13, false},
      {"Visio cannot be created", {{"Visio.create", "fail"}}, "C:\\docs\\a.vsd", 15, false},
      {"Word's PrintOut fails", {{"fail", "Word.Document.0x6D"}}, "C:\\docs\\report.docx", 18, false},
      {"Excel's Open fails", {{"fail", "Excel.Workbooks.0x2AA"}}, "C:\\docs\\book.xls", 18, false},
      {"PowerPoint's slide count fails", {{"fail", "PowerPoint.Slides.0xB"}}, "C:\\docs\\talk.ppt", 18, false},
      {"Visio's PrintOut fails", {{"fail", "Visio.Document.0x600200D0"}}, "C:\\docs\\a.vsd", 18, false},
      {"Word prints nothing", {{"printer", "never"}}, "C:\\docs\\report.docx", 5, false},
      {"Excel prints an empty file", {{"printer", "empty"}}, "C:\\docs\\book.xls", 5, false},
      {"a sheet's part never arrives",
       {{"printer", "never"}, {"Excel.sheets", "2"}, {"Excel.hidden", "1"}},
       "C:\\docs\\book.xls",
       5,
       false},
      {"PowerPoint prints an empty file", {{"printer", "empty"}}, "C:\\docs\\talk.pptx", 5, false},
      {"Visio prints an empty file", {{"printer", "empty"}}, "C:\\docs\\a.vsd", 5, false},
      {"Word opens nothing", {{"Word.open", "none"}}, "C:\\docs\\report.docx", 9, false},
      {"Visio opens nothing", {{"Visio.open", "none"}}, "C:\\docs\\a.vsd", 16, false},
      {"no work folder", {}, "C:\\docs\\report.docx", 7, true},
      {"a path of 260 characters", {}, "C:\\" + std::string(252, 'a') + ".docx", 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    for (const auto& kv : c.control) Control(kv.first, kv.second);
    if (c.withoutWorkFolder) {
      ASSERT_TRUE(RemoveDirectoryW(TavikFolder().c_str()));
    }
    optest::Outcome o = Convert(c.source);
    EXPECT_FALSE(o.handle);
    EXPECT_EQ(o.messages, std::vector<std::string>{Expected(c.text)});
    // Every failure path, start failures included, must leave the thread's COM uninitialised.
    EXPECT_TRUE(ComLeftAlone());
    for (const std::string& line : o.log) {
      // Word and Visio end with the user's printer, whatever went wrong.
      if (line.rfind("Word ", 0) == 0 || line.rfind("Visio ", 0) == 0) {
        // Only an application's closing log line has the form printer "name". Any Word or Visio
        // line found here therefore means the virtual printer was still active at the end.
        EXPECT_EQ(line.find("printer \"Orvent LUM Converter\""), std::string::npos) << line;
      }
    }
  }
}

TEST_F(OfficeFailures, AnUnregisteredApplicationIsTriedFiveTimes) {
  // Static so that the capture-less lambda below, converted to the hooks' function pointer, can
  // reach it.
  static std::vector<DWORD> sleeps;
  sleeps.clear();
  const officeprint::WaitHooks hooks = {[](DWORD ms) { sleeps.push_back(ms); }, officeprint::ProbeFile};
  struct Case {
    const wchar_t* name;
    const char* source;
    int code;
    int text;
  } cases[] = {
      {L"Word", "C:\\docs\\report.doc", 4000, 8},
      {L"Excel", "C:\\docs\\book.xls", 4010, 10},
      {L"PowerPoint", "C:\\docs\\talk.ppt", 4020, 13},
      {L"Visio", "C:\\docs\\a.vsd", 4015, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.name));
    ASSERT_TRUE(optest::UnregisterStandin(c.name));
    // In-process, with the waits recorded.
    officeprint::SetWaitHooks(&hooks);
    sleeps.clear();
    plugin::CInputPlugInContext* context =
        plugin::CreateContext(plugin::kInputKindPath, nullptr, nullptr, nullptr, const_cast<char*>(c.source), nullptr);
    EXPECT_EQ(officeprint::ConvertSourceToPostScript(context), c.code);
    // Five attempts give five pauses of 500 ms, the last one after the fifth failure.
    EXPECT_EQ(sleeps, std::vector<DWORD>(5, 500));
    plugin::FreeContext(context);
    // The defaults are restored so that the run through the exports below is not recorded.
    officeprint::SetWaitHooks(nullptr);
    // Through the exports, with its text.
    optest::Outcome o = Convert(c.source);
    EXPECT_FALSE(o.handle);
    EXPECT_EQ(o.messages, std::vector<std::string>{Expected(c.text)});
    EXPECT_TRUE(o.log.empty());
    // Registered again so that the next case and the later tests find it.
    ASSERT_TRUE(optest::RegisterStandin(c.name));
  }
}
