/*
 * Exercises how parameter and packaged templates are listed and mapped: built-in files in the
 * shared ParamTpl folder and the user's own files in the per-user one. English resource strings
 * are loaded so built-in display names can be compared. Helpers build template text with optional
 * name, LUMX file type and WORDSac keys, and turn CStringArray results into vectors and sets.
 * Built-ins are compared in order, user templates as a set, because their order is never asserted.
 * Later tests rebuild the [TPLFileMap] section of dirtpl.map and query template properties through
 * it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ParamTemplates.h"
#include "ResourceHandle.h"
#include "ResourceLibrary.h"
#include "TestInstallTree.h"
#include "test_support.h"

using testsupport::Narrow;

namespace {

std::vector<std::wstring> Names(const CStringArray& array) {
  std::vector<std::wstring> names;
  for (int i = 0; i < array.GetSize(); ++i) names.push_back(array[i].Str());
  return names;
}

// Equal names collapse in a set, so callers check sizes separately where duplicates matter. `from`
// must not exceed the vector's size.
std::set<std::wstring> NameSet(const std::vector<std::wstring>& names, size_t from = 0) {
  return std::set<std::wstring>(names.begin() + from, names.end());
}

// A null argument leaves its key out, while an empty string writes the key with an empty value;
// tests use this to separate "no name" from "empty name". WORDSac goes in its own
// [NormalInformation] section.
std::string TemplateText(const char* name, const char* lumxType = nullptr, const char* wordSac = nullptr) {
  std::string text = "[GeneralInformation]\r\n";
  if (name) text += std::string("ParameterTemplateName=") + name + "\r\n";
  if (lumxType) text += std::string("LUMXFileType=") + lumxType + "\r\n";
  if (wordSac) text += std::string("[NormalInformation]\r\nWORDSac=") + wordSac + "\r\n";
  return text;
}

// English texts; built-in templates in the shared "ParamTpl\", the user's in
// the per-user one.
class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadResourceLibrary(true);
    ASSERT_NE(module_, nullptr);
    TavikSetResourceHandle(module_);
  }
  void TearDown() override {
    TavikSetResourceHandle(nullptr);
    FreeLibrary(module_);
  }
  // With the default text the file is created empty: a template with no keys at all.
  void Shared(const std::wstring& file, const std::string& text = "") const {
    tree_.WriteSharedFile(L"ParamTpl\\" + file, text);
  }
  void User(const std::wstring& file, const std::string& text = "") const {
    tree_.WriteUserFile(L"ParamTpl\\" + file, text);
  }
  std::wstring SharedPath(const std::wstring& file) const { return tree_.SharedDataFolder() + L"ParamTpl\\" + file; }
  std::wstring UserPath(const std::wstring& file) const { return tree_.UserDataFolder() + L"ParamTpl\\" + file; }
  std::wstring MapPath() const { return UserPath(L"dirtpl.map"); }
  std::wstring Mapped(const wchar_t* name) const {
    wchar_t value[300] = {};
    GetPrivateProfileStringW(L"TPLFileMap", name, L"<none>", value, 300, MapPath().c_str());
    return value;
  }
  // With a null key name, GetPrivateProfileStringW fills the buffer with every key of the section,
  // each ending in a null character. `n` excludes the final terminator, so the loop steps past
  // each name plus its terminator until it reaches `n`.
  std::vector<std::wstring> MapKeys() const {
    wchar_t buffer[4096] = {};
    DWORD n = GetPrivateProfileStringW(L"TPLFileMap", nullptr, L"", buffer, 4096, MapPath().c_str());
    std::vector<std::wstring> keys;
    for (DWORD i = 0; i < n; i += static_cast<DWORD>(wcslen(buffer + i)) + 1) keys.push_back(buffer + i);
    return keys;
  }

  wbtest::CTestInstallTree tree_;
  HMODULE module_ = nullptr;
};

TEST_F(TemplatesTest, ParamTemplatesAreThePresentBuiltInsThenTheUsersOlderTemplates) {
  // LUMX.tpdx is a packaged built-in and must not appear in the parameter list.
  Shared(L"Standard.tpd");
  Shared(L"OCR.tpd");
  Shared(L"Office document.tpd");  // named by string 248
  Shared(L"Scanned book.tpd");     // string 246
  Shared(L"LUMX.tpdx");
  User(L"plain.tpl");                                 // no name: the file name
  User(L"named.tpl", TemplateText("Novel", "3"));     // type 3 counts as an older one
  User(L"packaged.tpl", TemplateText("Boxed", "2"));  // packaged type: left out
  User(L"empty.tpl", TemplateText(""));               // empty name: left out
  User(L"other.tplx", TemplateText("Other"));         // matches "*.tpl" only by its short name

  CStringArray names;
  ListParamTemplates(names);
  std::vector<std::wstring> listed = Names(names);
  // Six entries: the four built-ins in that fixed order, then "plain" and "Novel" in any order.
  ASSERT_EQ(listed.size(), 6u);
  EXPECT_EQ(std::vector<std::wstring>(listed.begin(), listed.begin() + 4),
            (std::vector<std::wstring>{L"Standard template", L"OCR", L"Office document", L"Scanned book"}));
  EXPECT_EQ(NameSet(listed, 4), (std::set<std::wstring>{L"plain", L"Novel"}));
}

TEST_F(TemplatesTest, PackagedListsTakeTheBuiltInsByTypeAndTheUsersByTheirType) {
  // LUMXText.tpdx is expected in no list; "blank" is left out for its empty name.
  Shared(L"LUMX.tpdx");                                       // 326: default name
  Shared(L"LUMX compact.tpdx", TemplateText("Compact"));      // 337: its own name
  Shared(L"LUMXImage.tpdx");                                  // 332: display name string 333
  Shared(L"LUMXText.tpdx");                                   // 327: map only
  User(L"one.tplx");                                          // no key: type 1, listed for type 2
  User(L"two.tplx", TemplateText("Reflow", "2"));
  User(L"three.tplx", TemplateText("Pictures", "3"));
  User(L"blank.tplx", TemplateText("", "1"));

  CStringArray all;
  ListLumxTemplates(all);
  std::vector<std::wstring> listed = Names(all);
  ASSERT_EQ(listed.size(), 5u);
  EXPECT_EQ(std::vector<std::wstring>(listed.begin(), listed.begin() + 3),
            (std::vector<std::wstring>{L"LUMX", L"Compact", L"LUMX image"}));
  EXPECT_EQ(NameSet(listed, 3), (std::set<std::wstring>{L"one", L"Pictures"}));

  // A user file of LUMXFileType n is expected under type n + 1 (one → 2, Reflow → 3, Pictures →
  // 4). Built-ins are listed first, in their own order.
  struct {
    int type;
    std::vector<std::wstring> builtIns;
    std::set<std::wstring> users;
  } const cases[] = {
      {2, {L"LUMX", L"Compact"}, {L"one"}},
      {3, {}, {L"Reflow"}},
      {4, {L"LUMX image"}, {L"Pictures"}},
  };
  for (const auto& c : cases) {
    CStringArray names;
    ListLumxTemplatesByType(names, c.type);
    std::vector<std::wstring> got = Names(names);
    // Checking the size first keeps the slice below inside the vector.
    ASSERT_GE(got.size(), c.builtIns.size()) << c.type;
    EXPECT_EQ(std::vector<std::wstring>(got.begin(), got.begin() + c.builtIns.size()), c.builtIns) << c.type;
    EXPECT_EQ(NameSet(got, c.builtIns.size()), c.users) << c.type;
  }
}

TEST_F(TemplatesTest, NamesDifferingOnlyInCaseGiveOneEntry) {
  // Only one of the two names survives; which spelling wins is not asserted.
  User(L"first.tplx", TemplateText("Twin"));
  User(L"second.tplx", TemplateText("TWIN"));
  CStringArray names;
  ListLumxTemplatesByType(names, 2);
  ASSERT_EQ(names.GetSize(), 1);
  EXPECT_EQ(names[0].CompareNoCase(L"twin"), 0);
}

TEST_F(TemplatesTest, FindTemplateIndexIgnoresCase) {
  Shared(L"LUMX.tpdx");
  User(L"mine.tplx", TemplateText("Mine"));
  // Starting at 7 shows the index is overwritten on both hit and miss. It is the position in the
  // type-2 list, and it becomes -1 when the name is absent or belongs to another type.
  int index = 7;
  EXPECT_TRUE(FindTemplateIndex(L"MINE", 2, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(FindTemplateIndex(L"lumx", 2, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(FindTemplateIndex(L"Absent", 2, index));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(FindTemplateIndex(L"Mine", 4, index));
  EXPECT_EQ(index, -1);
}

TEST_F(TemplatesTest, MapHoldsThePresentBuiltInsAndTheUserFilesAndNothingStale) {
  // The stale Gone key must be dropped, while the [FileHistory] section is kept.
  tree_.WriteUserFile(L"ParamTpl\\dirtpl.map",
                      "[TPLFileMap]\r\nGone=C:\\old\\gone.tplx\r\n[FileHistory]\r\nParamTpl=Keep\r\n");
  Shared(L"LUMX.tpdx");
  Shared(L"LUMXText.tpdx");
  Shared(L"LUMXImage.tpdx");
  Shared(L"LUMX compact.tpdx", TemplateText("Compact"));
  User(L"LUMXmine.tplx", TemplateText("LUMX", "1"));  // the user's template of a built-in's name
  User(L"noname.tplx");
  User(L"empty.tplx", TemplateText(""));
  User(L"older.tpl", TemplateText("Older"));

  RebuildTemplateMap();
  // The user's template named LUMX replaces the built-in of that name in the map. A file without a
  // name is keyed by its file name, while empty-named files and .tpl files get no entry.
  EXPECT_EQ(Mapped(L"LUMX"), UserPath(L"LUMXmine.tplx"));
  EXPECT_EQ(Mapped(L"LUMX text"), SharedPath(L"LUMXText.tpdx"));
  EXPECT_EQ(Mapped(L"LUMX image"), SharedPath(L"LUMXImage.tpdx"));
  EXPECT_EQ(Mapped(L"Compact"), SharedPath(L"LUMX compact.tpdx"));
  EXPECT_EQ(Mapped(L"noname"), UserPath(L"noname.tplx"));
  std::vector<std::wstring> keys = MapKeys();
  EXPECT_EQ(NameSet(keys), (std::set<std::wstring>{L"LUMX", L"LUMX text", L"LUMX image", L"Compact", L"noname"}));
  // The count catches duplicate keys that the set comparison would hide.
  EXPECT_EQ(keys.size(), 5u);
  // Other sections stay.
  wchar_t kept[64] = {};
  GetPrivateProfileStringW(L"FileHistory", L"ParamTpl", L"", kept, 64, MapPath().c_str());
  EXPECT_STREQ(kept, L"Keep");
}

TEST_F(TemplatesTest, TemplateQuestionsFollowTheMap) {
  User(L"pics.tplx", TemplateText("Pictures", "3", "TRUE"));
  User(L"lower.tplx", TemplateText("Lower", "2", "true"));
  User(L"plain.tplx", TemplateText("Plain"));
  RebuildTemplateMap();

  // The LUMX type comes from LUMXFileType and falls back to 1 for a template without the key, an
  // unmapped name or an empty name. WORDSac counts only when it reads exactly TRUE.
  struct {
    const wchar_t* name;
    int lumxType;
    bool wordSac;
  } const cases[] = {
      {L"Pictures", 3, true},
      {L"Lower", 2, false},  // the Word option is read case-sensitively
      {L"Plain", 1, false},
      {L"Unmapped", 1, false},
      {L"", 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetTemplateLumxType(c.name), c.lumxType) << Narrow(c.name);
    EXPECT_EQ(IsTemplateWordSacSet(c.name), c.wordSac) << Narrow(c.name);
  }
}

}  // namespace
