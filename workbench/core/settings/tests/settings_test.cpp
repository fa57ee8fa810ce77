/*
 * Exercises the settings layer that keeps job ids, file history and batch folder mappings in the
 * per-user dirtpl.map profile file. Each test gets a fresh install tree and a resource library
 * chosen by the fixture, so default strings come from whichever language is loaded. Tests write
 * the map directly, call the load and save functions, then read keys back through
 * GetPrivateProfileStringW to check both values and whether keys are absent. The cases cover
 * defaults, round trips, read-only maps, damaged counts, concurrent writers, Unicode paths,
 * overlong paths and a large mapping count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DirTplMap.h"
#include "JobHistory.h"
#include "PathConstants.h"
#include "IniFile.h"
#include "ResourceHandle.h"
#include "ResourceLibrary.h"
#include "TestInstallTree.h"
#include "test_support.h"

using testsupport::ReadFileBytes;
using wbtest::CTestInstallTree;

namespace {

// A known profile and the Chinese or English resource library as resource handle.
class SettingsTest : public ::testing::Test {
 protected:
  // Frees any previously loaded library before loading the other one, so only one resource module
  // is held at a time. The new handle is then published with TavikSetResourceHandle, so later
  // default strings are read from it.
  void UseLanguage(bool english) {
    if (module_) FreeLibrary(module_);
    module_ = LoadResourceLibrary(english);
    // In a void helper a fatal assertion returns from UseLanguage only. On a failed load the
    // handle is therefore never set.
    ASSERT_NE(module_, nullptr);
    TavikSetResourceHandle(module_);
  }
  void SetUp() override { UseLanguage(false); }
  void TearDown() override {
    // The global handle is cleared before the library is freed, so it never refers to an unloaded
    // module.
    TavikSetResourceHandle(nullptr);
    if (module_) FreeLibrary(module_);
  }
  // This is the same relative path that WriteMap writes, so tests read exactly the file they
  // prepared.
  std::wstring MapPath() const { return tree_.UserDataFolder() + L"ParamTpl\\dirtpl.map"; }
  void WriteMap(const std::string& text) const { tree_.WriteUserFile(L"ParamTpl\\dirtpl.map", text); }
  std::wstring ReadKey(const wchar_t* section, const wchar_t* key) const {
    wchar_t value[300] = {};
    GetPrivateProfileStringW(section, key, L"<none>", value, 300, MapPath().c_str());
    return value;
  }

  // Constructed anew for every test, so each test starts from its own empty profile.
  CTestInstallTree tree_;
  HMODULE module_ = nullptr;
};

TEST_F(SettingsTest, FreshProfileStartsWithTheDefaults) {
  CZelvoTavikOptions options;
  LoadFileHistory(&options);
  EXPECT_STREQ(options.Directory, L"");
  EXPECT_STREQ(options.UnbindResultDirectory, L"");
  EXPECT_STREQ(options.FileName, L"");
  EXPECT_STREQ(options.ResetFontDir, L"C:\\ResetFont\\");
  EXPECT_STREQ(options.AddFontDir, L"C:\\AddFont\\");
  // SetUp loads the non-English library, so the template name is that library's default string,
  // not the English one checked in the next test.
  EXPECT_STREQ(options.ParamTpl, L"\u6807\u51c6\u6a21\u677f");
  EXPECT_STREQ(options.LUMXTpl, L"LUMX");
  EXPECT_EQ(options.ConvertToLumx, 1);
  EXPECT_EQ(options.BatchToLumx, 1);

  // LoadOptions hands back a heap object that the caller owns; unique_ptr deletes it.
  std::unique_ptr<CBatchSettings> batch(LoadOptions());
  EXPECT_EQ(batch->GetMappingCount(), 0);
  EXPECT_EQ(batch->WatchFolder, 0);
  EXPECT_STREQ(batch->Directory, L"C:\\Temp");
  EXPECT_STREQ(batch->FileName, L"*.ps");
  EXPECT_STREQ(batch->ResetFontDir, L"C:\\Temp");
  EXPECT_STREQ(batch->AddFontDir, L"C:\\Temp");
  EXPECT_STREQ(batch->ParamTpl, L"\u6807\u51c6\u6a21\u677f");

  // NextJobId returns the new id and also writes it to its argument. On a fresh, writable map the
  // first id is 20000 and each later call adds one.
  int id = 0;
  EXPECT_EQ(NextJobId(id), 20000);
  EXPECT_EQ(id, 20000);
  EXPECT_EQ(NextJobId(id), 20001);
}

TEST_F(SettingsTest, EnglishTemplatesComeFromTheEnglishLibrary) {
  UseLanguage(true);
  CZelvoTavikOptions options;
  LoadFileHistory(&options);
  EXPECT_STREQ(options.ParamTpl, L"Standard template");
  std::unique_ptr<CBatchSettings> batch(LoadOptions());
  EXPECT_STREQ(batch->ParamTpl, L"Standard template");
}

// Each stored value is taken as the last id handed out. The next id is that value plus one if the
// value lies in 20000..29998; otherwise it restarts at 20000. For example, 29998 gives 29999,
// 29999 wraps to 20000, and 5, -3 and "abc" all give 20000.
TEST_F(SettingsTest, JobIdsRunFrom20000To29999) {
  struct Case {
    const char* stored;
    int next;
  } cases[] = {{"29999", 20000}, {"5", 20000}, {"19999", 20000}, {"20000", 20001},
               {"29998", 29999}, {"-3", 20000}, {"abc", 20000}, {"19998", 20000}};
  for (const Case& c : cases) {
    // A map of its own: no id of it was handed out by this process yet.
    CTestInstallTree fresh;
    fresh.WriteUserFile(L"ParamTpl\\dirtpl.map", std::string("[FileHistory]\r\nJobID=") + c.stored + "\r\n");
    int id = 0;
    // The stored text is streamed into the message, so a failing case names its input.
    EXPECT_EQ(NextJobId(id), c.next) << c.stored;
    wchar_t stored[32] = {};
    // Reading the map back proves the new id was written, not only returned.
    GetPrivateProfileStringW(L"FileHistory", L"JobID", L"", stored, 32, GetDirTplMapPath());
    EXPECT_EQ(std::wstring(stored), std::to_wstring(c.next)) << c.stored;
  }
}

TEST_F(SettingsTest, ReadOnlyMapIsNeverWritten) {
  // With the file read-only, NextJobId still returns stored plus one (20010 gives 20011), but it
  // cannot persist the value. The history and batch saves that follow must leave the bytes exactly
  // as captured in `before`.
  WriteMap("[FileHistory]\r\nJobID=20010\r\n");
  SetFileAttributesW(MapPath().c_str(), FILE_ATTRIBUTE_READONLY);
  std::string before = ReadFileBytes(MapPath());
  int id = 0;
  EXPECT_EQ(NextJobId(id), 20011);
  EXPECT_EQ(NextJobId(id), 20011);  // every job of the run gets the same id
  CZelvoTavikOptions options;
  wcscpy(options.Directory, L"C:\\changed");
  SaveFileHistory(&options);
  CBatchSettings batch;
  batch.AddMapping(new CDirTemplateItem());
  SaveBatchSettings(&batch);
  SetFileAttributesW(MapPath().c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ReadFileBytes(MapPath()), before);
}

TEST_F(SettingsTest, FileHistoryRoundTripsAndOddValuesKeepDefaults) {
  CZelvoTavikOptions saved;
  wcscpy(saved.Directory, L"D:\\in");
  wcscpy(saved.UnbindResultDirectory, L"D:\\split");
  wcscpy(saved.FileName, L"D:\\in\\a.pdf");
  wcscpy(saved.ResetFontDir, L"D:\\reset\\");
  wcscpy(saved.AddFontDir, L"D:\\add\\");
  wcscpy(saved.ParamTpl, L"Mine");
  wcscpy(saved.LUMXTpl, L"Mine X");
  saved.ConvertToLumx = 0;
  saved.BatchToLumx = 1;
  SaveFileHistory(&saved);
  // A null options pointer is expected to write nothing: the values saved just above are still the
  // ones loaded afterwards.
  SaveFileHistory(nullptr);
  // Booleans are stored as the words TRUE and FALSE. Saving the file history writes no JobID key.
  EXPECT_EQ(ReadKey(L"FileHistory", L"ConvertToLumx"), L"FALSE");
  EXPECT_EQ(ReadKey(L"FileHistory", L"JobID"), L"<none>");

  CZelvoTavikOptions loaded;
  LoadFileHistory(&loaded);
  EXPECT_STREQ(loaded.Directory, L"D:\\in");
  EXPECT_STREQ(loaded.UnbindResultDirectory, L"D:\\split");
  EXPECT_STREQ(loaded.FileName, L"D:\\in\\a.pdf");
  EXPECT_STREQ(loaded.ResetFontDir, L"D:\\reset\\");
  EXPECT_STREQ(loaded.AddFontDir, L"D:\\add\\");
  EXPECT_STREQ(loaded.ParamTpl, L"Mine");
  EXPECT_STREQ(loaded.LUMXTpl, L"Mine X");
  EXPECT_EQ(loaded.ConvertToLumx, 0);
  EXPECT_EQ(loaded.BatchToLumx, 1);

  // "no" is neither TRUE nor FALSE, while lower-case "false" counts as FALSE. The 200-character
  // ParamTpl comes back as its first 127 characters.
  WriteMap("[FileHistory]\r\nConvertToLumx=no\r\nBatchToLumx=false\r\nParamTpl=" + std::string(200, 'p') + "\r\n");
  CZelvoTavikOptions odd;
  LoadFileHistory(&odd);
  EXPECT_EQ(odd.ConvertToLumx, 1);  // not TRUE or FALSE: the record's default stays
  EXPECT_EQ(odd.BatchToLumx, 0);
  EXPECT_EQ(std::wstring(odd.ParamTpl), std::wstring(127, L'p'));
}

TEST_F(SettingsTest, BatchSettingsRoundTripAndMappingRules) {
  // Mapping 1 has only Directory and LUMXTemplate, and mapping 2 has only Directory. Mapping 3's
  // template is 200 characters long and is expected back cut to 127.
  WriteMap(
      "[Option]\r\nDirectoryCount=4\r\nWatchFolder=TRUE\r\n"
      "[DirTemplate]\r\nDirectory0=D:\\w0\r\nDestination0=D:\\o0\r\nTemplate0=T0\r\nLUMXTemplate0=TRUE\r\n"
      "Directory1=D:\\w1\r\nLUMXTemplate1=yes\r\nDirectory2=D:\\w2\r\n"
      "Directory3=D:\\w3\r\nLUMXTemplate3=true\r\nTemplate3=" + std::string(200, 't') + "\r\n"
      "[FileHistory]\r\nDirectory=D:\\batch\r\n");
  std::unique_ptr<CBatchSettings> batch(LoadOptions());
  ASSERT_EQ(batch->GetMappingCount(), 4);
  EXPECT_EQ(batch->WatchFolder, 1);
  EXPECT_STREQ(batch->GetMapping(0)->Directory, L"D:\\w0");
  EXPECT_STREQ(batch->GetMapping(0)->Destination, L"D:\\o0");
  EXPECT_STREQ(batch->GetMapping(0)->Template, L"T0");
  EXPECT_EQ(batch->GetMapping(0)->LUMXTemplate, 1);
  EXPECT_STREQ(batch->GetMapping(1)->Destination, L"pszDefault");  // no default replaces it
  EXPECT_EQ(batch->GetMapping(1)->LUMXTemplate, 0);                  // "yes" leaves it false
  EXPECT_EQ(batch->GetMapping(3)->LUMXTemplate, 1);                  // "true" reads as true
  EXPECT_EQ(std::wstring(batch->GetMapping(3)->Template), std::wstring(127, L't'));
  EXPECT_STREQ(batch->Directory, L"D:\\batch");

  // Writing back fewer mappings rewrites the section without the old keys.
  batch->RemoveMapping(3);
  // Removing from the highest index down keeps each remaining index pointing at the intended
  // mapping; only mapping 0 survives.
  batch->RemoveMapping(2);
  batch->RemoveMapping(1);
  batch->WatchFolder = 0;
  wcscpy(batch->ResetFontDir, L"D:\\fonts\\reset");
  // The save also writes the batch's font folder into [FileHistory], next to the mapping sections.
  SaveBatchSettings(batch.get());
  EXPECT_EQ(ReadKey(L"Option", L"DirectoryCount"), L"1");
  EXPECT_EQ(ReadKey(L"Option", L"WatchFolder"), L"FALSE");
  EXPECT_EQ(ReadKey(L"DirTemplate", L"LUMXTemplate0"), L"TRUE");
  EXPECT_EQ(ReadKey(L"DirTemplate", L"Destination0"), L"D:\\o0");
  // The index-3 key is gone, so the save replaced the section rather than overwriting keys one by
  // one.
  EXPECT_EQ(ReadKey(L"DirTemplate", L"LUMXTemplate3"), L"<none>");
  EXPECT_EQ(ReadKey(L"FileHistory", L"ResetFontDir"), L"D:\\fonts\\reset");
  std::unique_ptr<CBatchSettings> again(LoadOptions());
  EXPECT_EQ(again->GetMappingCount(), 1);
  EXPECT_EQ(again->WatchFolder, 0);
}

// A damaged count once made up 10000 mappings and a stop that wrote 40000
// keys one at a time, cutting the file while it ran.
TEST_F(SettingsTest, DamagedCountReadsOnlyTheMappingsThatExistAndStopKeepsTheRest) {
  // The count claims 2147483647 mappings, but only indices with a DirectoryN key are expected to
  // become mappings: 2 here. The lone Template2 key does not add a third.
  WriteMap(
      "[Option]\r\nDirectoryCount=2147483647\r\n"
      "[DirTemplate]\r\nDirectory0=D:\\w0\r\nDestination0=D:\\o0\r\nDirectory1=D:\\w1\r\n"
      "Template2=orphan\r\n"
      "[FileHistory]\r\nJobID=20007\r\nDirectory=D:\\keep\r\n"
      "[JobHistory]\r\nJobFile0=D:\\job.xml\r\n");
  // What an earlier stop ended half-way left beside the map.
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map.new", "[Option]\r\nDirectoryCount=9\r\n");

  std::unique_ptr<CBatchSettings> batch(LoadOptions());
  ASSERT_EQ(batch->GetMappingCount(), 2);
  EXPECT_STREQ(batch->GetMapping(1)->Directory, L"D:\\w1");

  // The save must keep every other section and JobID as they were. It must also leave no
  // dirtpl.map.new beside the map, including the stale one written above.
  SaveBatchSettings(batch.get());
  EXPECT_EQ(ReadKey(L"Option", L"DirectoryCount"), L"2");
  EXPECT_EQ(ReadKey(L"DirTemplate", L"Destination0"), L"D:\\o0");
  EXPECT_EQ(ReadKey(L"DirTemplate", L"Directory2"), L"<none>");
  EXPECT_EQ(ReadKey(L"FileHistory", L"JobID"), L"20007");
  EXPECT_EQ(ReadKey(L"FileHistory", L"Directory"), L"D:\\keep");
  EXPECT_EQ(ReadKey(L"JobHistory", L"JobFile0"), L"D:\\job.xml");
  EXPECT_EQ(GetFileAttributesW((MapPath() + L".new").c_str()), INVALID_FILE_ATTRIBUTES);

  CZelvoTavikOptions options;
  // A file history load and save after that still keeps JobID and the rewritten Option section.
  LoadFileHistory(&options);
  SaveFileHistory(&options);
  EXPECT_EQ(ReadKey(L"FileHistory", L"JobID"), L"20007");
  EXPECT_EQ(ReadKey(L"Option", L"DirectoryCount"), L"2");
  EXPECT_EQ(GetFileAttributesW((MapPath() + L".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(SettingsTest, FirstStopOnAFreshProfileCreatesTheMap) {
  CBatchSettings batch;
  CDirTemplateItem* item = new CDirTemplateItem();
  wcscpy(item->Directory, L"D:\\w0");
  item->LUMXTemplate = 1;
  batch.AddMapping(item);
  // No map exists yet on this profile; the save is expected to create it with the one mapping.
  SaveBatchSettings(&batch);
  EXPECT_EQ(ReadKey(L"Option", L"DirectoryCount"), L"1");
  EXPECT_EQ(ReadKey(L"DirTemplate", L"Directory0"), L"D:\\w0");
  EXPECT_EQ(ReadKey(L"DirTemplate", L"LUMXTemplate0"), L"TRUE");
  EXPECT_EQ(GetFileAttributesW((MapPath() + L".new").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Pages save their history right after each submission, while the woken
// execution thread takes the job's id: no id may be handed out twice.
TEST_F(SettingsTest, JobIdsStayDistinctWhileOtherWritersRewriteTheMap) {
  // A saver thread keeps rewriting the map with all three kinds of writer while this thread takes
  // 100 ids. Starting from the stored 20000, the ids must be exactly 20001 to 20100, and the map
  // must end at 20100.
  WriteMap("[FileHistory]\r\nJobID=20000\r\n");
  const int kIds = 100;
  // The flag is set with InterlockedExchange and read by the saver at the top of each round, which
  // ends its loop after the ids are taken.
  volatile LONG done = 0;
  std::thread saver([&] {
    CZelvoTavikOptions options;
    CBatchSettings batch;
    batch.AddMapping(new CDirTemplateItem());
    std::vector<CJobHistoryEntry> none;
    for (int round = 0; !done; ++round) {
      wsprintfW(options.Directory, L"D:\\in%d", round);
      SaveFileHistory(&options);
      SaveBatchSettings(&batch);
      WriteDirTplMapValue(L"Option", L"IgnoreSkip", round % 2 ? L"TRUE" : L"FALSE");
    }
  });
  std::set<int> ids;
  for (int i = 0; i < kIds; ++i) {
    int id = 0;
    ids.insert(NextJobId(id));
  }
  InterlockedExchange(&done, 1);
  saver.join();
  EXPECT_EQ(static_cast<int>(ids.size()), kIds);
  EXPECT_EQ(*ids.begin(), 20001);
  EXPECT_EQ(*ids.rbegin(), 20000 + kIds);
  EXPECT_EQ(ReadKey(L"FileHistory", L"JobID"), std::to_wstring(20000 + kIds));
}

// An English system's code page holds none of these: the map must not pass
// through it.
TEST_F(SettingsTest, FolderNamesOutsideTheCodePageSurviveAFreshMap) {
  // The folder mixes several scripts and includes a character above U+FFFF, which UTF-16 stores as
  // a surrogate pair.
  const wchar_t* folder = L"C:\\\u6587\u6863\\\U0001F600 \u0416\u0443\u0440\u043d\u0430\u043b";
  CBatchSettings batch;
  CDirTemplateItem* item = new CDirTemplateItem();
  wcscpy(item->Directory, folder);
  wcscpy(item->Destination, L"D:\\\u8f93\u51fa");
  batch.AddMapping(item);
  SaveBatchSettings(&batch);
  // FF FE is the UTF-16 little-endian byte-order mark, so a freshly created map is written as
  // UTF-16.
  EXPECT_EQ(ReadFileBytes(MapPath()).substr(0, 2), "\xFF\xFE");
  std::unique_ptr<CBatchSettings> loaded(LoadOptions());
  ASSERT_EQ(loaded->GetMappingCount(), 1);
  EXPECT_STREQ(loaded->GetMapping(0)->Directory, folder);
  EXPECT_STREQ(loaded->GetMapping(0)->Destination, L"D:\\\u8f93\u51fa");
  EXPECT_EQ(ReadKey(L"DirTemplate", L"Directory0"), folder);  // the profile functions read it too

  // An older map in the system code page is read, then rewritten as UTF-16.
  WriteMap("[Option]\r\nDirectoryCount=1\r\n[DirTemplate]\r\nDirectory0=D:\\caf\xE9\r\n");
  // The single-byte map written just above is loaded and saved back, and the accented name is
  // expected to come through the profile functions unchanged.
  std::unique_ptr<CBatchSettings> ansi(LoadOptions());
  ASSERT_EQ(ansi->GetMappingCount(), 1);
  EXPECT_STREQ(ansi->GetMapping(0)->Directory, L"D:\\caf\u00e9");
  SaveBatchSettings(ansi.get());
  EXPECT_EQ(ReadKey(L"DirTemplate", L"Directory0"), L"D:\\caf\u00e9");
}

// A longer path would be cut in the 260-character field and name another
// folder.
TEST_F(SettingsTest, MappingWithAPathOver259CharactersIsRefused) {
  // longFolder has 3 + 140 + 1 + 160 = 304 characters. Mapping 0 is refused for its directory and
  // mapping 1 for its destination, while mappings 2 and 3 load.
  const std::string longFolder = "D:\\" + std::string(140, 'a') + "\\" + std::string(160, 'b');
  const std::string fits = "D:\\" + std::string(256, 'c');  // 259 characters
  WriteMap("[Option]\r\nDirectoryCount=4\r\n[DirTemplate]\r\n"
           "Directory0=" + longFolder + "\r\nDestination0=D:\\o0\r\n"
           "Directory1=D:\\w1\r\nDestination1=" + longFolder + "\r\n"
           "Directory2=" + fits + "\r\nDestination2=D:\\o2\r\n"
           "Directory3=D:\\w3\r\nDestination3=D:\\o3\r\n");
  CStringArray refused;
  // The optional array collects each refused path; two entries are expected, the first being
  // mapping 0's directory.
  std::unique_ptr<CBatchSettings> batch(LoadOptions(&refused));
  ASSERT_EQ(batch->GetMappingCount(), 2);
  EXPECT_EQ(std::wstring(batch->GetMapping(0)->Directory), testsupport::Widen(fits));
  EXPECT_STREQ(batch->GetMapping(1)->Directory, L"D:\\w3");
  ASSERT_EQ(refused.GetSize(), 2);
  EXPECT_EQ(std::wstring(refused[0].GetString()), testsupport::Widen(longFolder));
}

// Start-up and close once took minutes with thousands of mappings.
TEST_F(SettingsTest, TenThousandMappingsRoundTrip) {
  CBatchSettings batch;
  // The template name repeats every 7 entries and LUMXTemplate alternates by parity. The checks
  // below therefore rebuild each expected value from the index alone.
  for (int i = 0; i < kMaxMapEntries; ++i) {
    CDirTemplateItem* item = new CDirTemplateItem();
    wsprintfW(item->Directory, L"D:\\watched\\%d", i);
    wsprintfW(item->Destination, L"E:\\books\\%d", i);
    wsprintfW(item->Template, L"T%d", i % 7);
    item->LUMXTemplate = i % 2;
    batch.AddMapping(item);
  }
  SaveBatchSettings(&batch);
  std::unique_ptr<CBatchSettings> loaded(LoadOptions());
  ASSERT_EQ(loaded->GetMappingCount(), kMaxMapEntries);
  for (int i : {0, 1, 5000, kMaxMapEntries - 1}) {
    EXPECT_STREQ(loaded->GetMapping(i)->Directory, batch.GetMapping(i)->Directory);
    EXPECT_STREQ(loaded->GetMapping(i)->Destination, batch.GetMapping(i)->Destination);
    EXPECT_STREQ(loaded->GetMapping(i)->Template, batch.GetMapping(i)->Template);
    EXPECT_EQ(loaded->GetMapping(i)->LUMXTemplate, i % 2);
  }
}

}  // namespace
