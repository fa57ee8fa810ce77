// __BLSTYLE: every style of the engine (a rule's declarations, the merge of
// the rules matching an element, an element's computed style) and the
// operations on it.
//
// A style points to up to eleven property groups; a group exists only when
// something touched it, and each field has its own unset value. A computed
// style shares the groups it did not change with the process-wide default
// style (its base). Shared groups are reachable read-only: the const
// accessors give any group, and the only way to write one is its Edit...()
// accessor, which first gives the style a copy of its own when the group is
// the base's (or a fresh unset group when there is none).
//
// Ownership: a style owns its groups except those of its base; faces and
// image items are owned elsewhere (the book's font-family table, the
// manifest).
#pragma once

#include <cstdint>
#include <vector>

#include "wide_string.h"

struct ManifestItem;
struct __BLFONTFACE;

// Length units (__BLLENGTH::unit).
enum BLLengthUnit : int32_t {
  BL_UNIT_UNSET = 0,
  BL_UNIT_AUTO = 1,
  BL_UNIT_NUMBER = 2,
  BL_UNIT_EM = 3,
  BL_UNIT_PX = 4,
  BL_UNIT_EX = 5,
  BL_UNIT_PERCENT = 6,
  BL_UNIT_PT = 7,
  BL_UNIT_IN = 8,
  BL_UNIT_CM = 9,
  BL_UNIT_MM = 10,
  BL_UNIT_PC = 11,
};

struct __BLLENGTH {
  int32_t unit = 0;
  double value = 0;
};

// Colour kinds (__BLCOLOR::kind). Transparent and invert are only the
// default style's background and outline colours.
enum BLColourKind : int32_t {
  BL_COLOUR_UNSET = 0,
  BL_COLOUR_VALUE = 2,  // alpha, red, green and blue apply
  BL_COLOUR_TRANSPARENT = 3,
  BL_COLOUR_INVERT = 4,
};

struct __BLCOLOR {
  int32_t kind = BL_COLOUR_UNSET;
  int32_t alpha = 255;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};

struct __BLFONTSTYLE {
  std::vector<CWideString> families;
  int32_t style = 0;
  int32_t weight = 0;
  int32_t sizeKind = 0;  // 1 the size applies; 2..10 a keyword of group 2
  __BLLENGTH size;
  int32_t sizeStep = 0;  // 1 none, 2 larger, 3 smaller
  int32_t variant = 0;
  __BLCOLOR colour;
  __BLLENGTH lineHeight;
  std::vector<__BLFONTFACE*> faces;  // not owned
};

// text-align values (__BLTEXTSTYLE::align; -1 unset).
enum BLTextAlign : int32_t {
  BL_ALIGN_LEFT = 1,
  BL_ALIGN_RIGHT = 2,
  BL_ALIGN_CENTER = 3,
  BL_ALIGN_JUSTIFY = 4,
};

struct __BLTEXTSTYLE {
  int32_t align = -1;
  int32_t decoration = 0;  // bits: 1 underline, 2 blink, 4 overline, 8 line-through, 16 none
  int32_t transform = 0;
  __BLLENGTH indent;
  __BLLENGTH wordSpacing;
  __BLLENGTH letterSpacing;
  int32_t whiteSpace = 0;
  int32_t direction = 0;
  int32_t unicodeBidi = 0;
};

struct __BLLISTSTYLE {
  int32_t type = 0;
  int32_t position = 0;
  CWideString imageUrl;
  ManifestItem* imageItem = nullptr;  // not owned
};

struct __BLTABLESTYLE {
  int32_t collapse = 0;
  __BLLENGTH horizontalSpacing;
  __BLLENGTH verticalSpacing;
  int32_t captionSide = 0;
  int32_t emptyCells = 0;
  int32_t layout = 0;
};

struct __BLBOXSTYLE {
  int32_t display = 0;
  int32_t floating = 0;
  int32_t verticalAlignKind = -1;  // 0 the length applies; 1..8 group 23
  __BLLENGTH verticalAlign;
  __BLLENGTH width, minWidth, maxWidth, height, minHeight, maxHeight;
};

// Padding and margin.
struct __BLEDGES {
  __BLLENGTH left, top, right, bottom;
};

// Background position keywords (values of the position keyword group).
enum BLPositionKeyword : int32_t {
  BL_POS_TOP = 3,
  BL_POS_BOTTOM = 4,
  BL_POS_LEFT = 5,
  BL_POS_RIGHT = 6,
  BL_POS_CENTER = 7,
};
// A background position is a length or a percentage of the free room; the
// keywords stand for these percentages, and centre for what is not given.
constexpr double kBLPositionStart = 0;    // left, top
constexpr double kBLPositionCentre = 50;  // center
constexpr double kBLPositionEnd = 100;    // right, bottom

struct __BLBACKGROUND {
  __BLCOLOR colour;
  CWideString imageUrl;
  ManifestItem* imageItem = nullptr;  // not owned
  int32_t repeat = 0;
  int32_t attachment = 0;
  __BLLENGTH horizontal;
  __BLLENGTH vertical;
};

struct __BLBORDERSIDE {
  int32_t widthKind = 0;  // 1 the width applies, 2 thin, 3 medium, 4 thick
  __BLLENGTH width;
  int32_t style = 0;
  __BLCOLOR colour;
};

enum BLBorderSideIndex : int { BL_SIDE_LEFT = 0, BL_SIDE_TOP = 1, BL_SIDE_RIGHT = 2, BL_SIDE_BOTTOM = 3 };

struct __BLBORDER {
  __BLBORDERSIDE sides[4];  // left, top, right, bottom
};

struct __BLOUTLINE {
  __BLBORDERSIDE side;
  __BLLENGTH offset;
};

struct __BLPAGEBREAK {
  int32_t before = 0;
  int32_t inside = 0;
  int32_t after = 0;
};

class __BLSTYLE {
 public:
  explicit __BLSTYLE(int32_t styleId = 0) : id(styleId) {}
  // Frees the groups that are not its base's (DestroyStyle).
  ~__BLSTYLE();
  __BLSTYLE(const __BLSTYLE&) = delete;
  __BLSTYLE& operator=(const __BLSTYLE&) = delete;

  int32_t id;
  // What the style was made from and the key of its cache: the addresses of
  // the styles merged (a rule style: itself), or the element path's style
  // ids (a computed style).
  std::vector<intptr_t> components;

  const __BLSTYLE* Base() const { return base_; }
  void SetBase(const __BLSTYLE* base) { base_ = base; }

  const __BLFONTSTYLE* Font() const { return font_; }
  const __BLTEXTSTYLE* Text() const { return text_; }
  const __BLLISTSTYLE* List() const { return list_; }
  const __BLTABLESTYLE* Table() const { return table_; }
  const __BLBOXSTYLE* Box() const { return box_; }
  const __BLEDGES* Padding() const { return padding_; }
  const __BLEDGES* Margin() const { return margin_; }
  const __BLBACKGROUND* Background() const { return background_; }
  const __BLBORDER* Border() const { return border_; }
  const __BLOUTLINE* Outline() const { return outline_; }
  const __BLPAGEBREAK* PageBreak() const { return pageBreak_; }

  // A group of this style's own to write: created unset when missing,
  // copied first when it is the base's. Null only when memory ran out.
  __BLFONTSTYLE* EditFont();
  __BLTEXTSTYLE* EditText();
  __BLLISTSTYLE* EditList();
  __BLTABLESTYLE* EditTable();
  __BLBOXSTYLE* EditBox();
  __BLEDGES* EditPadding();
  __BLEDGES* EditMargin();
  __BLBACKGROUND* EditBackground();
  __BLBORDER* EditBorder();
  __BLOUTLINE* EditOutline();
  __BLPAGEBREAK* EditPageBreak();

 private:
  friend bool InheritStyle(__BLSTYLE*, const __BLSTYLE*, bool);
  friend bool MergeStyle(__BLSTYLE*, const __BLSTYLE*, bool);
  friend __BLSTYLE* CopyStyle(const __BLSTYLE*, int32_t);
  friend void FillDefaultStyle(__BLSTYLE*);

  __BLFONTSTYLE* font_ = nullptr;
  __BLTEXTSTYLE* text_ = nullptr;
  __BLLISTSTYLE* list_ = nullptr;
  __BLTABLESTYLE* table_ = nullptr;
  __BLBOXSTYLE* box_ = nullptr;
  __BLEDGES* padding_ = nullptr;
  __BLEDGES* margin_ = nullptr;
  __BLBACKGROUND* background_ = nullptr;
  __BLBORDER* border_ = nullptr;
  __BLOUTLINE* outline_ = nullptr;
  __BLPAGEBREAK* pageBreak_ = nullptr;
  const __BLSTYLE* base_ = nullptr;
};

// A new style with the id, no components, no groups and no base; null when
// memory ran out.
__BLSTYLE* CreateStyle(int32_t id);
// A new style with the id and a deep copy of each group of the source (same
// face and image item pointers); no components, no base. Null for a null
// source or when memory ran out (a group that cannot be copied is left out).
__BLSTYLE* CopyStyle(const __BLSTYLE* source, int32_t id);
// Applies the source's font, text, list and table groups to the target:
// a group the target lacks is shared from the target's base when it has one,
// else copied; otherwise each field the source states replaces the
// target's (with fillOnly, only where the target's is unset). False for a
// null source or target.
bool InheritStyle(__BLSTYLE* target, const __BLSTYLE* source, bool fillOnly);
// InheritStyle, then the same for background, outline, box, border,
// padding, margin and page-break.
bool MergeStyle(__BLSTYLE* target, const __BLSTYLE* source, bool fillOnly);
// Frees the style (and its own groups). Null is ignored.
void DestroyStyle(__BLSTYLE* style);
// Fills a style without groups with the built-in default values.
void FillDefaultStyle(__BLSTYLE* style);

// Strict order of border sides: null first; then style, width kind, colour
// kind, alpha, red, green, blue; for width kind 1 also the width unit and
// value (values within 0.0001 are equal).
bool BorderSideLess(const __BLBORDERSIDE* a, const __BLBORDERSIDE* b);

// What lengths resolve against: the book's resolution and default font size.
struct BLLengthBasis {
  int32_t resolution = 96;
  double defaultFontSize = 16.0;
};

// The length in pixels; percentages of `reference` (0 for a negative
// reference); em and ex are the book's default font size; units 0, 1, 2 and
// unknown ones give 0.
double ResolveLength(double reference, const BLLengthBasis& book, const __BLLENGTH& length);
