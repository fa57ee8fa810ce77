// The export tables and the identification texts of both plug-ins, and
// officeprint's serving of its printed file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plainprint_host.h"
#include "test_support.h"

namespace {

// Walks the loaded image's PE headers: the DOS header's e_lfanew leads to the NT headers, and
// their export data directory gives the export directory. AddressOfNames is an array of
// NumberOfNames addresses relative to the module base, and each one points to a NUL-terminated
// name. Only exports that have a name are listed.
std::vector<std::string> ExportNames(HMODULE m) {
  auto* base = reinterpret_cast<const unsigned char*>(m);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  auto* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto* names = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
  std::vector<std::string> out;
  for (DWORD i = 0; i < exp->NumberOfNames; ++i) out.emplace_back(reinterpret_cast<const char*>(base + names[i]));
  return out;
}

// Thirteen names that each plug-in must export under its plain, undecorated name.
const char* const kShared[] = {
    "InitializeInputPlugIn",          "CloseInputPlugIn",
    "GetOutputDataFromInputPlugIn",   "GetInputPlugInInputDataType",
    "GetVersionNoticeInformation",    "GetInputPlugInParameterBufferSizeInBytes",
    "SetInputPlugInParametersToDefault", "SaveInputPlugInParametersToProfile",
    "RestoreInputPlugInParametersFromProfile", "SetPaperSizeInMM",
    "SetEstimate",                    "SetDefaultImagePath",
    "SetUserFilePath",
};

// One string of a module's table in one language, as UTF-8.
std::string TableString(HMODULE m, unsigned id, WORD language) {
  // String resources are stored in blocks of 16 strings. Block id/16+1 holds the string, at index
  // id%16 within the block. Each entry is a WCHAR length followed by that many characters, with no
  // terminator, so skipping an entry moves 1 + length. For example, id 3 is in block 1, after the
  // entries for ids 0 to 2. A block missing in that language gives "<missing>", which makes the
  // comparison fail with readable text.
  HRSRC r = FindResourceExW(m, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
  if (!r) return "<missing>";
  auto* p = static_cast<const WCHAR*>(LockResource(LoadResource(m, r)));
  for (unsigned i = 0; i < id % 16; ++i) p += 1 + *p;
  return testsupport::Narrow(std::wstring(p + 1, *p));
}

const WORD kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const WORD kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
const WORD kChineseTraditional = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);

}  // namespace

// For each plug-in, checks the total count of named exports and that every shared name binds. It
// also checks that exactly one name, the decorated alias, is not plain, and that the undecorated
// form of that alias does not bind. The decorated spelling differs between 64-bit and 32-bit
// builds.
TEST(Exports, NamesCountsAndDecoratedAliases) {
  struct Case {
    const wchar_t* file;
    const char* decorated;
    const char* hiddenPlain;  // exported only decorated
    const char* extra;        // the one further plain export, or null
    size_t total;
  } cases[] = {
#if defined(_WIN64)
      {L"plainprint.ipn", "?SetConcernedInterfaces@@YAXPEBDI@Z", "SetConcernedInterfaces", "SetupInputPlugIn", 16},
#else
      {L"plainprint.ipn", "?SetConcernedInterfaces@@YAXPBDI@Z", "SetConcernedInterfaces", "SetupInputPlugIn", 16},
#endif
      {L"officeprint.ipn", "?SetUserInterfaceLanguageType@@YAXK@Z", "SetUserInterfaceLanguageType", nullptr, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.file));
    HMODULE m = pptest::Load(c.file).module;
    ASSERT_NE(m, nullptr);
    std::vector<std::string> names = ExportNames(m);
    EXPECT_EQ(names.size(), c.total);
    size_t plain = 0;
    // Adds 1 for each name that binds and does not start with '?'.
    for (const std::string& n : names) plain += GetProcAddress(m, n.c_str()) && n[0] != '?';
    EXPECT_EQ(plain, c.total - 1);  // what a host binding plain names finds
    for (const char* n : kShared) EXPECT_NE(GetProcAddress(m, n), nullptr) << n;
    EXPECT_NE(GetProcAddress(m, c.decorated), nullptr);
    EXPECT_EQ(GetProcAddress(m, c.hiddenPlain), nullptr);
    if (c.extra) EXPECT_NE(GetProcAddress(m, c.extra), nullptr);
    else EXPECT_EQ(GetProcAddress(m, "SetupInputPlugIn"), nullptr);
  }
}

// Resource ids 1, 2 and 3 hold the type name, the file filter and the notice, each checked in the
// languages the module carries.
TEST(Exports, IdentificationTextsInBothLanguages) {
  HMODULE plain = pptest::Load(L"plainprint.ipn").module;
  HMODULE office = pptest::Load(L"officeprint.ipn").module;
  ASSERT_TRUE(plain && office);
  EXPECT_EQ(TableString(plain, 1, kEnglish), "Text Documents");
  EXPECT_EQ(TableString(plain, 2, kEnglish), "*.TXT");
  std::string notice = TableString(plain, 3, kEnglish);
  // rfind with position 0 matches only at the start, so this is a starts-with check.
  EXPECT_EQ(notice.rfind("\t    plainprint Version 1.00\n\n", 0), 0u) << notice;
  EXPECT_NE(notice.find("\n\n\nA input plugin for transferring text files to PS files"), std::string::npos);
  EXPECT_EQ(TableString(plain, 1, kChineseSimplified), "文本文件");
  EXPECT_NE(TableString(plain, 3, kChineseSimplified).find("文本文件到PS文件转换程序"), std::string::npos);
  EXPECT_NE(TableString(plain, 3, kChineseTraditional).find("文本文件到PS文件轉換程序"), std::string::npos);
  EXPECT_EQ(TableString(office, 1, kEnglish), "DOC Data Type");
  EXPECT_EQ(TableString(office, 2, kEnglish), "*.DOC");
  EXPECT_EQ(TableString(office, 1, kChineseSimplified), "Word 文件");
  EXPECT_EQ(TableString(office, 2, kChineseSimplified), "*.doc;*.docx;*.mht");
  std::string officeNotice = TableString(office, 3, kEnglish);
  EXPECT_EQ(officeNotice.rfind("Zelvo Tavik InputPlugIn officeprint 1.00 ", 0), 0u);
  EXPECT_EQ(officeNotice.back(), '\n');

  // Through the exports: kinds, sizes, and texts in the system's language.
  char name[260], filter[260], text[260];
  int kind = -1;
  const pptest::Exports& p = pptest::Plain();
  EXPECT_EQ(p.dataType(name, filter, &kind), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_STREQ(filter, "*.TXT");
  // The notice follows the system's language, so only its length is checked.
  p.notice(text);
  EXPECT_GT(strlen(text), 20u);
  EXPECT_EQ(p.parameterSize(), 528);
  const pptest::Exports& o = pptest::Load(L"officeprint.ipn");
  EXPECT_EQ(o.dataType(name, filter, &kind), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(o.parameterSize(), 1);
}

namespace {
// Records each message callback with its type, so a test can count the reports for each
// initialize.
std::vector<std::pair<std::string, int>> g_messages;
void __cdecl Message(const char* text, int type) { g_messages.emplace_back(text, type); }

// Points the system temporary folder somewhere else for one test.
class TempFolderOverride {
 public:
  // Saves at most MAX_PATH characters of the old TMP. If TMP was unset, old_ stays empty and the
  // destructor removes the variable instead of setting it to an empty string.
  explicit TempFolderOverride(const std::wstring& dir) {
    GetEnvironmentVariableW(L"TMP", old_, MAX_PATH);
    SetEnvironmentVariableW(L"TMP", dir.c_str());
  }
  ~TempFolderOverride() { SetEnvironmentVariableW(L"TMP", old_[0] ? old_ : nullptr); }

 private:
  wchar_t old_[MAX_PATH] = {};
};
}  // namespace

// TMP points at an empty folder. Initialize must fail with exactly one message of type 3. Once the
// work folder exists, initialize must succeed silently and serve the file as an empty stream.
TEST(Exports, OfficeprintServesItsPrintedFileOrReportsOneFailure) {
  const pptest::Exports& o = pptest::Load(L"officeprint.ipn");
  testsupport::TempDir dir;
  TempFolderOverride tmp(dir.Path());
  char source[] = "notes.txt";

  // No work folder: the printed file cannot be made.
  g_messages.clear();
  EXPECT_EQ(o.initialize(nullptr, nullptr, nullptr, source, Message), nullptr);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0].second, 3);

  // A source without a filter is served as an empty stream.
  ASSERT_TRUE(CreateDirectoryW((dir / L"Tavik").c_str(), nullptr));
  g_messages.clear();
  void* h = o.initialize(nullptr, nullptr, nullptr, source, Message);
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(g_messages.empty());
  char buffer[300];
  int size = sizeof buffer;
  // Result 1 with size 0 ends the stream at the first pull.
  EXPECT_EQ(o.pull(h, buffer, &size), 1);
  EXPECT_EQ(size, 0);
  o.close(h);
  // A null handle must be accepted by close.
  o.close(nullptr);
}
