/*
 * Checks how parsed rules are filed and combined: entries per sheet key, precedence when merging
 * an element's matches, inheritance into computed styles, and what caches keep after later rules.
 * It also covers bucket matching order, listing of imported sheets, id uniqueness and
 * family-to-face resolution. The suite builds the process-wide tables once without tag actions.
 * Each test gets a fresh parser, freed through its deleting destructor because the destructor is
 * protected.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "font_faces.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_vocabulary.h"

namespace {

// div is the 26th name of the tag list, so its id is 27.
constexpr int32_t kDiv = 27;

class Cascade : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables(nullptr)); }
  static void TearDownTestSuite() { StopStyleTables(); }
  void SetUp() override { parser_ = new CBLPageStyleParser(); }
  void TearDown() override { parser_->DeletingDestructor(); }

  // url() references resolve against "s.css", and every fixture parse must return 0.
  void Parse(BLStyledPackage* book, const wchar_t* css, int32_t key) {
    CWideString text(css);
    ASSERT_EQ(0, parser_->ParseText(book, &text, CWideString(L"s.css"), key));
  }

  CBLPageStyleParser* parser_ = nullptr;
};

// Builds one element of a path; keys are its class and id selectors, such as ".a" or "#x".
ElementRecord Element(int32_t tag, std::vector<const wchar_t*> keys = {}) {
  ElementRecord e;
  e.tag = tag;
  for (const wchar_t* k : keys) e.keys.emplace_back(k);
  return e;
}

TEST_F(Cascade, RulesOfOneSheetShareAnEntry) {
  BLStyledPackage one;
  // Both rules share sheet key 5, so p gets a single entry: the second rule's colour overrides red
  // and its margin is added.
  Parse(&one, L"p { color: red } p { color: blue; margin: 0 }", 5);
  ASSERT_EQ(1u, one.styleTables.tagBuckets[BL_TAG_P].size());
  const __BLSTYLE* s = one.styleTables.tagBuckets[BL_TAG_P][0].style;
  EXPECT_EQ(255, s->Font()->colour.blue);
  EXPECT_EQ(2, s->Margin()->top.unit);
  BLStyledPackage two;
  Parse(&two, L"p { color: red }", 5);
  // The same rules under keys 5 and 6 give one entry per key.
  Parse(&two, L"p { color: blue; margin: 0 }", 6);
  EXPECT_EQ(2u, two.styleTables.tagBuckets[BL_TAG_P].size());
}

TEST_F(Cascade, SelectorListFilesCopies) {
  BLStyledPackage book;
  Parse(&book, L"h1, h2 { color: red }", 1);
  const __BLSTYLE* h1 = book.styleTables.tagBuckets[BL_TAG_H1][0].style;
  const __BLSTYLE* h2 = book.styleTables.tagBuckets[BL_TAG_H2][0].style;
  // Each selector of a list gets its own style and id, both registered in stylesById, and a rule's
  // own style lists itself as its only component.
  EXPECT_NE(h1, h2);
  EXPECT_NE(h1->id, h2->id);
  EXPECT_EQ(255, h2->Font()->colour.red);
  EXPECT_EQ(h1, book.styleTables.stylesById[h1->id]);
  ASSERT_EQ(1u, h1->components.size());
  EXPECT_EQ(reinterpret_cast<intptr_t>(h1), h1->components[0]);
}

TEST_F(Cascade, PrecedenceOfKeysTagsAndUniversalRules) {
  BLStyledPackage book;
  Parse(&book,
        L"* { text-indent: 1px; color: gray } p { text-indent: 2px; font-weight: bold } .a { color: red; text-align: left }"
        L" .b { color: green } #x { color: blue } p#x { font-style: italic } .inl { text-align: right }",
        1);
  // A path runs from the outermost ancestor to the element, which carries its class and id keys in
  // order.
  std::vector<ElementRecord> path{Element(BL_TAG_BODY), Element(BL_TAG_P, {L".a", L".b", L"#x"})};
  const __BLSTYLE* s = ComputeElementStyle(&book, path, {1});
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(255, s->Font()->colour.blue);  // #x beats .b and .a
  EXPECT_EQ(2, s->Font()->style);          // p#x
  EXPECT_EQ(7, s->Font()->weight);         // p
  EXPECT_EQ(2, s->Text()->indent.value);   // p beats *
  EXPECT_EQ(1, s->Text()->align);          // .a
  // The generated inline-style class sits just before the id: it beats the
  // classes, not the id.
  path[1].keys.insert(path[1].keys.end() - 1, CWideString(L".inl"));
  const __BLSTYLE* inl = ComputeElementStyle(&book, path, {1});
  EXPECT_EQ(2, inl->Text()->align);
  EXPECT_EQ(255, inl->Font()->colour.blue);
  // The merge key lists the matches from the last collected to the first.
  std::vector<intptr_t> expected;
  for (const __BLSTYLE* m : {book.styleTables.universalRules[0].style, book.styleTables.tagBuckets[BL_TAG_P][0].style,
                             book.styleTables.keyBuckets[CWideString(L".a")].rules[0].style,
                             book.styleTables.keyBuckets[CWideString(L".b")].rules[0].style,
                             book.styleTables.keyBuckets[CWideString(L"#x")].rules[0].style,
                             book.styleTables.keyBuckets[CWideString(L"#x")].tags[BL_TAG_P][0].style})
    expected.push_back(reinterpret_cast<intptr_t>(m));
  EXPECT_EQ(expected, s->components);
  // Equal situations share one merged style.
  path[1].keys.erase(path[1].keys.end() - 2);
  EXPECT_EQ(s, ComputeElementStyle(&book, path, {1}));
  EXPECT_EQ(s->id, ComputeElementStyle(&book, {Element(BL_TAG_HTML), Element(BL_TAG_P, {L".a", L".b", L"#x"})}, {1})->id);
  // Nothing matches: the empty style; one match: the rule's own style.
  BLStyledPackage none;
  // An empty book or an empty path gives the shared empty style, not a new one.
  EXPECT_EQ(EmptyStyle(), ComputeElementStyle(&none, path, {}));
  EXPECT_EQ(EmptyStyle(), ComputeElementStyle(&book, {}, {1}));
}

TEST_F(Cascade, ComputedStyles) {
  BLStyledPackage book;
  Parse(&book, L"div { color: red; text-align: center; margin: 5px; font-family: serif }", 1);
  int32_t div = book.styleTables.tagBuckets[kDiv][0].style->id;
  // The list names the div rule's style, then the empty style 0. The result takes colour and
  // alignment from the div but not its margin.
  const __BLSTYLE* child = ComputeInheritedStyle(&book, {div, 0});
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(255, child->Font()->colour.red);
  EXPECT_EQ(3, child->Text()->align);
  EXPECT_EQ(DefaultStyle()->Margin(), child->Margin());  // the margin does not reach the child
  EXPECT_EQ(DefaultStyle(), child->Base());
  EXPECT_EQ(4, child->Font()->weight);  // gaps from the defaults
  EXPECT_EQ((std::vector<intptr_t>{div, 0}), child->components);
  EXPECT_EQ(child, ComputeInheritedStyle(&book, {div, 0}));
  const __BLSTYLE* self = ComputeInheritedStyle(&book, {div});
  EXPECT_EQ(5, self->Margin()->top.value);
  // Unknown ids are skipped; 0 stands for the empty style.
  const __BLSTYLE* plain = ComputeInheritedStyle(&book, {999, 0, 998});
  ASSERT_NE(nullptr, plain);
  EXPECT_EQ(DefaultStyle()->Font(), plain->Font());
  EXPECT_EQ(DefaultStyle()->Margin(), plain->Margin());
  // A list with no known id, or with none at all, gives null rather than a style.
  EXPECT_EQ(nullptr, ComputeInheritedStyle(&book, {999}));
  EXPECT_EQ(nullptr, ComputeInheritedStyle(&book, {}));
}

// A rule filed after a style was computed changes its entry in place; the
// merged and computed styles made before keep their values.
TEST_F(Cascade, LaterRulesLeaveCachedStyles) {
  BLStyledPackage book;
  Parse(&book, L"p { color: red } .a { text-align: center }", 1);
  std::vector<ElementRecord> path{Element(BL_TAG_P, {L".a"})};
  const __BLSTYLE* merged = ComputeElementStyle(&book, path, {1});
  const __BLSTYLE* computed = ComputeInheritedStyle(&book, {merged->id});
  // Key 1 again, so the new rule joins the existing p entry and changes that style in place.
  Parse(&book, L"p { color: blue }", 1);
  EXPECT_EQ(255, book.styleTables.tagBuckets[BL_TAG_P][0].style->Font()->colour.blue);
  // The merge finds the same cached style because the matched style pointers it is keyed on did
  // not change.
  EXPECT_EQ(merged, ComputeElementStyle(&book, path, {1}));
  EXPECT_EQ(255, merged->Font()->colour.red);
  EXPECT_EQ(255, computed->Font()->colour.red);
}

TEST_F(Cascade, Matching) {
  // Styles here are integer labels cast to pointers, so the output order can be compared; sheet 0
  // marks the built-in sheet.
  auto entry = [](int32_t sheet, std::vector<__BLSELECTORPART> parts, intptr_t tag) {
    return __BLRULEENTRY{sheet, parts, reinterpret_cast<__BLSTYLE*>(tag)};
  };
  __BLSELECTORPART ul{BL_TAG_UL, CWideString()};
  __BLSELECTORPART note{kDiv, CWideString(L".note")};
  // With active sheets {5, 9}, entries of sheet 7 never appear, and built-in entries come last
  // among the part-less ones.
  BLRuleList bucket{entry(5, {}, 0x10), entry(9, {}, 0x20), entry(7, {}, 0x30), entry(0, {}, 0x40),
                    entry(0, {ul}, 0x50), entry(0, {note}, 0x60), entry(9, {}, 0x70)};
  // In these cases, entries whose ancestor part matched come ahead of the part-less ones, in
  // bucket order. A ul ancestor admits 0x50; a div ancestor admits 0x60 only when it carries
  // ".note".
  struct {
    std::vector<ElementRecord> path;
    std::vector<intptr_t> out;
  } cases[] = {
      // sheet 9 (2) before sheet 5 (1) before the built-in (0); sheet 7 skipped;
      // the two sheet-9 entries in bucket order.
      {{Element(BL_TAG_LI)}, {0x20, 0x70, 0x10, 0x40}},
      {{Element(BL_TAG_UL), Element(BL_TAG_LI)}, {0x50, 0x20, 0x70, 0x10, 0x40}},
      {{Element(kDiv, {L".note"}), Element(BL_TAG_UL), Element(BL_TAG_P)}, {0x50, 0x60, 0x20, 0x70, 0x10, 0x40}},
      {{Element(kDiv), Element(BL_TAG_P)}, {0x20, 0x70, 0x10, 0x40}},
  };
  for (const auto& c : cases) {
    std::vector<__BLSTYLE*> out;
    // The later key of the list, 9, is collected before 5.
    CollectMatchingRules(bucket, &out, c.path, {5, 9});
    std::vector<intptr_t> got;
    for (__BLSTYLE* s : out) got.push_back(reinterpret_cast<intptr_t>(s));
    EXPECT_EQ(c.out, got) << c.path.size();
  }
}

TEST_F(Cascade, SheetIdsListEachSheetOnce) {
  BLStyledPackage book;
  bool created = false;
  __BLSHEET* a = RegisterSheet(&book, CWideString(L"a.css"), &created);
  EXPECT_TRUE(created);
  // Registering a path twice returns the first sheet with created false; null may be passed when
  // the flag is not wanted.
  EXPECT_EQ(a, RegisterSheet(&book, CWideString(L"a.css"), &created));
  EXPECT_FALSE(created);
  __BLSHEET* b = RegisterSheet(&book, CWideString(L"b.css"), nullptr);
  a->imports.push_back(a);
  std::vector<int32_t> ids;
  CollectSheetIds(a, &ids, 0);
  EXPECT_EQ((std::vector<int32_t>{a->id}), ids);
  for (int i = 0; i < 99; ++i) a->imports.push_back(a);
  a->imports.push_back(b);
  ids.clear();
  CollectSheetIds(a, &ids, 0);
  // A hundred self-imports before b still list a only once, and the walk still reaches b.
  EXPECT_EQ((std::vector<int32_t>{a->id, b->id}), ids);
  // A chain deeper than five levels stops listing imports at depth 5.
  std::vector<__BLSHEET*> chain;
  for (int i = 0; i < 8; ++i) chain.push_back(RegisterSheet(&book, CWideString(std::to_wstring(i).c_str()), nullptr));
  for (int i = 0; i + 1 < 8; ++i) chain[i]->imports.push_back(chain[i + 1]);
  ids.clear();
  // The root is depth 0, so levels 0 to 5 give six of the eight chained sheets.
  CollectSheetIds(chain[0], &ids, 0);
  EXPECT_EQ(6u, ids.size());
}

TEST_F(Cascade, IdsOfOneBookNeverCollide) {
  std::set<int32_t> seen;
  // One counter is shared by the whole book, so every id it hands out can be counted afterwards.
  CBLIDGenerator* counter = new CBLIDGenerator();
  {
    BLStyledPackage book;
    book.idCounter = counter;
    Parse(&book, L"p, h1 { font-family: A, B } .x { color: red }", 1);
    __BLSHEET* sheet = RegisterSheet(&book, CWideString(L"s.css"), nullptr);
    const __BLSTYLE* merged = ComputeElementStyle(&book, {Element(BL_TAG_P, {L".x"})}, {1});
    const __BLSTYLE* computed = ComputeInheritedStyle(&book, {merged->id});
    // Gathers the sheet, merged and computed ids, every rule style's id and every face id.
    std::vector<int32_t> ids{sheet->id, merged->id, computed->id};
    for (const auto& s : book.styleTables.stylesById) ids.push_back(s.first);
    for (const auto& f : book.styleTables.fontFamilies)
      for (const __BLFONTFACE* face : f.second->faces) ids.push_back(face->id);
    for (int32_t id : ids) seen.insert(id);
    // Ids start at 1 and Peek is taken as the next one, so Peek() - 1 were issued. A set that
    // large means no two objects share an id and each issued id belongs to one of them.
    EXPECT_EQ(static_cast<size_t>(counter->Peek() - 1), seen.size());
    EXPECT_EQ(1, *seen.begin());
  }
  counter->DeletingDestructor();
  // Without a counter, the book numbers its ids from 1 on its own.
  BLStyledPackage other;  // its own fallback counter
  EXPECT_EQ(1, NextId(&other));
  EXPECT_EQ(2, NextId(&other));
}

// ---- font faces ---------------------------------------------------------

__BLFONTSTYLE Group(std::vector<const wchar_t*> families, int32_t style = 0, int32_t weight = 0) {
  __BLFONTSTYLE g;
  for (const wchar_t* f : families) g.families.emplace_back(f);
  g.style = style;
  g.weight = weight;
  return g;
}

TEST_F(Cascade, FamilyNamesAndFaces) {
  BLStyledPackage book;
  struct {
    const wchar_t* name;
    const wchar_t* family;
  } names[] = {{L"Times  New\tRoman", L"Times New Roman"}, {L"Times New Roman", L"Times New Roman"},
               {L" Arial", L"Arial"}, {L"Arial ", L"Arial "}, {L"arial", L"arial"}, {L"Ar\u00ADial", L"Arial"}};
  // Runs of spaces and tabs collapse to one space, and leading blanks and soft hyphens are
  // dropped; trailing blanks and case are kept.
  for (const auto& n : names) {
    __BLFONTSTYLE g = Group({n.name});
    ResolveFontFaces(&book, &g, nullptr);
    ASSERT_EQ(1u, g.faces.size()) << n.family;
    EXPECT_STREQ(n.family, g.faces[0]->name);
  }
  // Six names give four families: "Times New Roman", "Arial", "Arial " and "arial".
  EXPECT_EQ(4u, book.styleTables.fontFamilies.size());

  __BLFONTSTYLE generic = Group({L"serif", L"Georgia"});
  // Each family of the group gets its own face, in order.
  ResolveFontFaces(&book, &generic, nullptr);
  EXPECT_EQ(1, generic.faces[0]->genericFamily);
  EXPECT_EQ(0, generic.faces[1]->genericFamily);

  struct {
    int32_t style, weight;
    bool sameAsNormal;
  } faces[] = {{1, 4, true}, {0, 0, true}, {3, 4, true}, {2, 4, false}, {1, 7, false}};
  __BLFONTSTYLE normal = Group({L"Face"}, 1, 4);
  ResolveFontFaces(&book, &normal, nullptr);
  // Compared with the style 1, weight 4 face: style 0 weight 0 and style 3 weight 4 reuse it,
  // while style 2 or weight 7 get faces of their own.
  for (const auto& f : faces) {
    __BLFONTSTYLE g = Group({L"Face"}, f.style, f.weight);
    ResolveFontFaces(&book, &g, nullptr);
    EXPECT_EQ(f.sameAsNormal, g.faces[0] == normal.faces[0]) << f.style << f.weight;
  }
  // A group that has faces gets none from a second call.
  __BLFONTSTYLE again = normal;
  again.families.emplace_back(L"Other");
  ResolveFontFaces(&book, &again, nullptr);
  EXPECT_EQ(1u, again.faces.size());
}

TEST_F(Cascade, FontFilesAndBorrowing) {
  ManifestItem regularFile, boldFile;
  std::vector<ManifestItem*> regular{&regularFile}, bold{&boldFile};
  {
    // Bold italic without files, beside an upright normal face with a file:
    // the first pass fails on style, the second on boldness.
    BLStyledPackage book;
    __BLFONTSTYLE upright = Group({L"F"}, 1, 4);
    // Passing a file list attaches those files as the face's sources; null gives a face without
    // any.
    ResolveFontFaces(&book, &upright, &regular);
    __BLFONTSTYLE boldItalic = Group({L"F"}, 2, 7);
    ResolveFontFaces(&book, &boldItalic, nullptr);
    EXPECT_EQ(0, boldItalic.faces[0]->hasSources);
  }
  {
    // With a bold upright face, the second pass lends its file.
    BLStyledPackage book;
    __BLFONTSTYLE boldUpright = Group({L"F"}, 1, 7);
    ResolveFontFaces(&book, &boldUpright, &bold);
    __BLFONTSTYLE boldItalic = Group({L"F"}, 2, 7);
    ResolveFontFaces(&book, &boldItalic, nullptr);
    ASSERT_EQ(1, boldItalic.faces[0]->hasSources);
    EXPECT_EQ(&boldFile, boldItalic.faces[0]->sources.items[0]);
  }
  {
    // An @font-face after the text attaches its file to the earlier face.
    BLStyledPackage book;
    __BLFONTSTYLE used = Group({L"G"}, 0, 0);
    ResolveFontFaces(&book, &used, nullptr);
    EXPECT_EQ(0, used.faces[0]->hasSources);
    __BLFONTSTYLE declared = Group({L"G"}, 1, 4);
    ResolveFontFaces(&book, &declared, &regular);
    // Style 0 weight 0 resolves to the same face as style 1 weight 4, so the later file reaches
    // the face already in use.
    EXPECT_EQ(used.faces[0], declared.faces[0]);
    EXPECT_EQ(1, used.faces[0]->hasSources);
  }
}

}  // namespace
