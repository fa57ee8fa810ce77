/*
 * Tests the style record: converting a length to pixels, merging and inheriting groups between
 * records, copying, ordering border sides, and the two shared records the tables build. Records
 * are made with CreateStyle and wrapped in a StylePtr so that DestroyStyle frees them. A computed
 * style that sets the default style as its base shares the default's groups. The tests show that
 * writing to such a group, through an Edit accessor or through a merge, first makes a private
 * copy.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "style_record.h"
#include "style_tables_lifetime.h"

namespace {

class StyleRecord : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartStyleTables(nullptr)); }
  static void TearDownTestSuite() { StopStyleTables(); }
};

using StylePtr = std::unique_ptr<__BLSTYLE, void (*)(__BLSTYLE*)>;
// Pairs CreateStyle with DestroyStyle as the deleter; id defaults to 0.
StylePtr Make(int32_t id = 0) { return StylePtr(CreateStyle(id), DestroyStyle); }

TEST_F(StyleRecord, ResolveLengthUnits) {
  BLLengthBasis book;  // 96 dpi, 16 px
  // Worked values at 96 dpi and 16 px: unit 10 with 10 gives 10 × 96 / 25.4 ≈ 37.795, unit 7 with
  // 12 gives 12 × 96 / 72 = 16, and unit 9 with 2.54 gives 96. Unit 6 takes value percent of the
  // reference (50% of 300 = 150) and gives 0 for a zero or negative reference. Units 3, 5 and 11
  // with 2 give 32, while units 0, 1, 2 and 12 give 0.
  struct {
    int32_t unit;
    double value, reference, pixels;
  } cases[] = {
      {10, 10, 0, 37.79527559055118}, {11, 2, 0, 32}, {7, 12, 0, 16}, {8, 1, 0, 96}, {9, 2.54, 0, 96},
      {6, 50, 300, 150},  {6, 50, -1, 0}, {6, 50, 0, 0},  {3, 2, 0, 32},  {5, 2, 0, 32},
      {4, 7.5, 0, 7.5},   {0, 5, 0, 0},   {1, 5, 0, 0},   {2, 1.5, 0, 0},  {12, 5, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(c.pixels, ResolveLength(c.reference, book, __BLLENGTH{c.unit, c.value}), 1e-9) << c.unit;
  }
  BLLengthBasis other{300, 20};
  EXPECT_DOUBLE_EQ(300, ResolveLength(0, other, __BLLENGTH{8, 1}));
  // em follows the book's default font size, not the element's.
  EXPECT_DOUBLE_EQ(40, ResolveLength(0, other, __BLLENGTH{3, 2}));
}

// Align -1 counts as unset. With fillOnly, a target value of 1 is kept while -1 is filled from the
// source's 3; without fillOnly the source always wins. Merge and inherit agree on align.
TEST_F(StyleRecord, MergeAndInheritFieldRules) {
  struct {
    int32_t target;
    bool fillOnly;
    int32_t expected;
  } cases[] = {{1, false, 3}, {1, true, 1}, {-1, false, 3}, {-1, true, 3}};
  for (const auto& c : cases) {
    auto source = Make(), target = Make();
    source->EditText()->align = 3;
    target->EditText()->align = c.target;
    EXPECT_TRUE(MergeStyle(target.get(), source.get(), c.fillOnly));
    EXPECT_EQ(c.expected, target->Text()->align) << c.target << c.fillOnly;
    target->EditText()->align = c.target;
    EXPECT_TRUE(InheritStyle(target.get(), source.get(), c.fillOnly));
    EXPECT_EQ(c.expected, target->Text()->align) << c.target << c.fillOnly;
  }
  auto target = Make();
  // A null source or a null target makes either call return false.
  EXPECT_FALSE(MergeStyle(target.get(), nullptr, false));
  EXPECT_FALSE(InheritStyle(nullptr, target.get(), false));
}

TEST_F(StyleRecord, InheritTouchesOnlyInheritedGroups) {
  auto source = CopyStyle(DefaultStyle(), 7);
  StylePtr owned(source, DestroyStyle);
  auto target = Make();
  // Inheriting from a full copy of the default style creates only the font, text, list and table
  // groups; the others stay null.
  ASSERT_TRUE(InheritStyle(target.get(), source, false));
  EXPECT_NE(nullptr, target->Font());
  EXPECT_NE(nullptr, target->Text());
  EXPECT_NE(nullptr, target->List());
  EXPECT_NE(nullptr, target->Table());
  EXPECT_EQ(nullptr, target->Background());
  EXPECT_EQ(nullptr, target->Box());
  EXPECT_EQ(nullptr, target->Border());
  EXPECT_EQ(nullptr, target->Padding());
  EXPECT_EQ(nullptr, target->Margin());
  EXPECT_EQ(nullptr, target->Outline());
  EXPECT_EQ(nullptr, target->PageBreak());
  // A target that has those groups keeps their values.
  target->EditMargin()->top = {4, 9};
  ASSERT_TRUE(InheritStyle(target.get(), source, false));
  EXPECT_EQ(9, target->Margin()->top.value);
  // Merge, unlike inherit, overwrites the margin with the source's top value 0.
  ASSERT_TRUE(MergeStyle(target.get(), source, false));
  EXPECT_EQ(0, target->Margin()->top.value);
}

// A computed style shares what it did not change with the default style and
// can never write through to it.
TEST_F(StyleRecord, SharedDefaultGroupsStayUntouched) {
  const __BLSTYLE* defaults = DefaultStyle();
  // Copies a rule that has only a font group, sets the defaults as base, then fills the gaps from
  // them. Groups the rule lacked end up as the defaults' own pointers, while the font group is
  // filled field by field.
  auto make = [&] {
    auto rule = Make(3);
    rule->EditFont()->weight = 7;
    __BLSTYLE* computed = CopyStyle(rule.get(), 9);
    computed->SetBase(defaults);
    MergeStyle(computed, defaults, true);
    return StylePtr(computed, DestroyStyle);
  };
  auto computed = make();
  EXPECT_EQ(defaults->Margin(), computed->Margin());
  EXPECT_EQ(defaults->Border(), computed->Border());
  EXPECT_NE(defaults->Font(), computed->Font());
  EXPECT_EQ(7, computed->Font()->weight);
  EXPECT_EQ(5, computed->Font()->sizeKind);  // the gap filled from the defaults
  // Writing takes a copy first.
  __BLEDGES* margin = computed->EditMargin();
  ASSERT_NE(nullptr, margin);
  EXPECT_NE(defaults->Margin(), margin);
  margin->top = {4, 99};
  EXPECT_EQ(0, defaults->Margin()->top.value);
  // A merge into a shared group also copies first.
  auto red = Make();
  red->EditBackground()->colour = {2, 255, 255, 0, 0};
  MergeStyle(computed.get(), red.get(), false);
  EXPECT_EQ(3, defaults->Background()->colour.kind);
  EXPECT_EQ(2, computed->Background()->colour.kind);
  computed.reset();
  // The shared groups survive the computed style; a second one sees the
  // defaults unchanged.
  auto again = make();
  EXPECT_EQ(defaults->Margin(), again->Margin());
  EXPECT_EQ(4, again->Margin()->top.unit);
  EXPECT_EQ(0, again->Margin()->top.value);
  EXPECT_EQ(3, again->Background()->colour.kind);
}

// The face pointers are fake addresses used only to compare identities and are never followed. An
// empty family list in the source leaves the target's list alone; a non-empty one replaces it.
// Faces are replaced only when the source has faces of its own.
TEST_F(StyleRecord, FamilyAndFaceLists) {
  auto* face = reinterpret_cast<__BLFONTFACE*>(0x1000);
  auto target = Make(), empty = Make(), named = Make(), withFaces = Make();
  target->EditFont()->families = {CWideString(L"Old")};
  target->EditFont()->faces = {face};
  empty->EditFont();
  named->EditFont()->families = {CWideString(L"New"), CWideString(L"serif")};
  withFaces->EditFont()->families = {CWideString(L"Other")};
  auto* otherFace = reinterpret_cast<__BLFONTFACE*>(0x2000);
  withFaces->EditFont()->faces = {otherFace};

  MergeStyle(target.get(), empty.get(), false);
  ASSERT_EQ(1u, target->Font()->families.size());
  EXPECT_STREQ(L"Old", target->Font()->families[0]);
  MergeStyle(target.get(), named.get(), false);
  ASSERT_EQ(2u, target->Font()->families.size());
  EXPECT_STREQ(L"New", target->Font()->families[0]);
  EXPECT_EQ(face, target->Font()->faces[0]);  // the source has no faces
  MergeStyle(target.get(), withFaces.get(), false);
  EXPECT_STREQ(L"Other", target->Font()->families[0]);
  EXPECT_EQ(otherFace, target->Font()->faces[0]);
}

// The copy gets the id passed in, not the source's. Components are not carried over, groups are
// new objects with the same contents, and a missing group stays null.
TEST_F(StyleRecord, CopyIsDeep) {
  auto source = Make(4);
  source->EditFont()->families = {CWideString(L"A")};
  source->EditBorder()->sides[BL_SIDE_TOP].style = 5;
  source->components = {1, 2};
  __BLSTYLE* copy = CopyStyle(source.get(), 8);
  StylePtr owned(copy, DestroyStyle);
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(8, copy->id);
  EXPECT_TRUE(copy->components.empty());
  EXPECT_NE(source->Font(), copy->Font());
  EXPECT_STREQ(L"A", copy->Font()->families[0]);
  EXPECT_EQ(5, copy->Border()->sides[BL_SIDE_TOP].style);
  EXPECT_EQ(nullptr, copy->Margin());
  EXPECT_EQ(nullptr, CopyStyle(nullptr, 1));
}

TEST_F(StyleRecord, BorderSideOrder) {
  auto side = [](int32_t style, int32_t kind, double width, int32_t red = 0) {
    __BLBORDERSIDE s;
    s.style = style;
    s.widthKind = kind;
    s.width = {4, width};
    s.colour.red = red;
    return s;
  };
  // Sides compare by style first. Width counts next, only when width kind is 1 and the widths
  // differ by more than 0.0001, and colour comes last.
  struct {
    __BLBORDERSIDE a, b;
    bool less, greater;
  } cases[] = {
      {side(3, 1, 9), side(5, 1, 1), true, false},         // style decides before width
      {side(5, 1, 1.00001), side(5, 1, 1.0), false, false},  // within 0.0001: equal
      {side(5, 1, 1.0), side(5, 1, 2.0), true, false},
      {side(5, 2, 1.0), side(5, 2, 2.0), false, false},      // widths count only for kind 1
      {side(5, 1, 1, 10), side(5, 1, 1, 20), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.less, BorderSideLess(&c.a, &c.b));
    EXPECT_EQ(c.greater, BorderSideLess(&c.b, &c.a));
  }
  __BLBORDERSIDE s = side(1, 1, 1);
  // A null side sorts before any side, and two nulls also count as less.
  EXPECT_TRUE(BorderSideLess(nullptr, &s));
  EXPECT_FALSE(BorderSideLess(&s, nullptr));
  EXPECT_TRUE(BorderSideLess(nullptr, nullptr));
}

TEST_F(StyleRecord, DefaultAndEmptyStyles) {
  // The empty style has id 0 and no groups. The default style has no base and fills every group,
  // with align and the vertical-align kind at -1.
  const __BLSTYLE* e = EmptyStyle();
  ASSERT_NE(nullptr, e);
  EXPECT_EQ(0, e->id);
  EXPECT_EQ(nullptr, e->Font());
  EXPECT_EQ(nullptr, e->PageBreak());
  const __BLSTYLE* d = DefaultStyle();
  ASSERT_NE(nullptr, d);
  EXPECT_EQ(nullptr, d->Base());
  EXPECT_EQ(4, d->Font()->weight);
  EXPECT_EQ(1, d->Font()->lineHeight.unit);
  EXPECT_EQ(-1, d->Text()->align);
  EXPECT_EQ(16, d->Text()->decoration);
  EXPECT_EQ(2, d->List()->type);
  EXPECT_EQ(2, d->Table()->emptyCells);
  EXPECT_EQ(1, d->Box()->maxHeight.unit);
  EXPECT_EQ(-1, d->Box()->verticalAlignKind);
  EXPECT_EQ(4, d->Padding()->left.unit);
  EXPECT_EQ(3, d->Background()->colour.kind);
  EXPECT_EQ(6, d->Background()->vertical.unit);
  EXPECT_EQ(3, d->Border()->sides[BL_SIDE_BOTTOM].widthKind);
  EXPECT_EQ(4, d->Outline()->side.colour.kind);
  EXPECT_EQ(1, d->Outline()->side.style);
  EXPECT_EQ(1, d->PageBreak()->inside);
}

}  // namespace
