/*
 * Tests CMapFile's loading, lookups and saving against a map file in a temporary folder, and
 * checks that saving unchanged batch settings leaves the map's file untouched. The fixture writes
 * UTF-8 text with a byte-order mark and loads it. After the edits it saves and decodes the UTF-16
 * result so whole texts can be compared. Each test loads first, then edits through Set or
 * ReplaceSection, then checks IsChanged and the saved text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DirTplMap.h"
#include "MapFile.h"
#include "TestInstallTree.h"
#include "test_support.h"

namespace {

// A map file in a temporary folder, written as UTF-8 text and read back as
// the UTF-16 text Save wrote (without its byte-order mark).
class MapFileTest : public ::testing::Test {
 protected:
  std::wstring Path() const { return temp_ / L"test.map"; }
  void Load(CMapFile& map, const std::string& utf8) {
    // The three prefixed bytes are the UTF-8 byte-order mark, so Load sees the text as UTF-8.
    ASSERT_TRUE(testsupport::WriteFileBytes(Path(), "\xEF\xBB\xBF" + utf8));
    ASSERT_TRUE(map.Load(Path().c_str()));
  }
  std::wstring Saved(const CMapFile& map) {
    EXPECT_TRUE(map.Save(Path().c_str()));
    const std::string bytes = testsupport::ReadFileBytes(Path());
    EXPECT_GE(bytes.size(), 2u);
    // Save must open with the UTF-16 little-endian mark; the remaining bytes are halved into
    // wchar_t, so 10 bytes after the mark give 5 characters.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
  }

  testsupport::TempDir temp_;
};

// Sections nobody edits are written back as they were read; edited ones as
// key=value lines; a new section goes to the end.
TEST_F(MapFileTest, EditsRewriteOnlyTheirSection) {
  // Each case loads text, applies its edit, and must save exactly the expected text.
  struct Case {
    const char* name;
    const char* text;
    std::function<void(CMapFile&)> edit;
    const wchar_t* saved;
  } cases[] = {
      {"set in a later section", "[A]\r\n; note\r\nx = 1\r\n\r\n[B]\r\ny=2\r\n",
       [](CMapFile& map) { map.Set(L"b", L"Y", L"3"); }, L"[A]\r\n; note\r\nx = 1\r\n\r\n[B]\r\ny=3\r\n"},
      {"new section after a last line without a break", "top\r\n[A]\r\nx=1",
       [](CMapFile& map) { map.Set(L"C", L"k", L"v"); }, L"top\r\n[A]\r\nx=1\r\n[C]\r\nk=v\r\n"},
      {"section replaced", "[A]\r\nold=1\r\n[B]\r\nz=0\n",
       [](CMapFile& map) {
         CMapSectionText lines;
         // The number is joined to the key name, giving the line Key7=seven; section B keeps its
         // lone \n because nobody edited it.
         lines.Add(L"Key", 7, L"seven");
         map.ReplaceSection(L"A", lines);
       },
       L"[A]\r\nKey7=seven\r\n[B]\r\nz=0\n"},
      {"new key at the end of its section", "[A]\r\nx=1\r\n[B]\r\n",
       [](CMapFile& map) { map.Set(L"A", L"y", L"2"); }, L"[A]\r\nx=1\r\ny=2\r\n[B]\r\n"},
  };
  for (const Case& c : cases) {
    CMapFile map;
    Load(map, c.text);
    c.edit(map);
    EXPECT_TRUE(map.IsChanged()) << c.name;
    EXPECT_EQ(Saved(map), c.saved) << c.name;
  }
}

// Lookups follow the profile functions. Section and key names match regardless of case, including
// Ä/ä. Spaces before a header and around values are dropped, and so are surrounding quotes. A lone
// \r or \n ends a line.
TEST_F(MapFileTest, ReadsAsTheProfileFunctions) {
  CMapFile map;
  Load(map,
       "  [A]\r\nx=[not a header]\r\n y = \"quoted\" \r\n\xC3\x84pfel=1\r\n\xC3\xA4PFEL=2\r\n"
       "[B]\ry=lone\rz=breaks\r"
       "[C]\nk=v\n");
  // A line holding a key is a key line even when its value starts with '['.
  EXPECT_EQ(map.Get(L"a", L"X", L""), L"[not a header]");
  EXPECT_EQ(map.Get(L"A", L"y", L""), L"quoted");
  EXPECT_EQ(map.Get(L"A", L"\u00e4PFEL", L""), L"1");  // the first of two equal keys
  EXPECT_EQ(map.Get(L"B", L"z", L""), L"breaks");
  EXPECT_EQ(map.Get(L"C", L"k", L""), L"v");
  EXPECT_EQ(map.Get(L"C", L"missing", L"default"), L"default");
  EXPECT_FALSE(map.HasKey(L"D", L"k"));
}

// A rewrite that changes nothing must not touch the file.
TEST_F(MapFileTest, EditsThatChangeNothingAreNoChange) {
  CMapFile map;
  Load(map, "[A]\r\nx=1\r\n");
  // Setting the same value under a key differing only in case, then replacing the section with
  // identical content, must leave the map unchanged.
  map.Set(L"A", L"X", L"1");
  CMapSectionText same;
  same.Add(L"x", L"1");
  map.ReplaceSection(L"A", same);
  EXPECT_FALSE(map.IsChanged());
  CMapSectionText other;
  other.Add(L"x", L"2");
  map.ReplaceSection(L"A", other);
  EXPECT_TRUE(map.IsChanged());
}

TEST(DirTplMapWrites, AnUnchangedCloseLeavesTheMapAlone) {
  wbtest::CTestInstallTree tree;
  CBatchSettings batch;
  CDirTemplateItem* item = new CDirTemplateItem();
  wcscpy(item->Directory, L"D:\\in");
  wcscpy(item->Destination, L"D:\\out");
  batch.AddMapping(item);
  SaveBatchSettings(&batch);
  const CString path = GetDirTplMapPath();
  auto lastWrite = [&path] {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path, GetFileExInfoStandard, &data);
    // High and low parts join into one 64-bit number so write times compare directly.
    return (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
  };
  // An old time on the file shows whether it was written again.
  HANDLE file = CreateFileW(path, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Sets a write time that any new write would replace.
  FILETIME old = {0x10000000, 0x01d00000};
  SetFileTime(file, nullptr, nullptr, &old);
  CloseHandle(file);
  const unsigned long long before = lastWrite();

  // The same settings must not rewrite the file; changing WatchFolder must.
  SaveBatchSettings(&batch);
  EXPECT_EQ(lastWrite(), before);
  batch.WatchFolder = 1;
  SaveBatchSettings(&batch);
  EXPECT_NE(lastWrite(), before);
}

}  // namespace
