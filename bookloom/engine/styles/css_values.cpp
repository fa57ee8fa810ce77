/*
 * Parses the value text of CSS declarations into the fields of a style record, never reporting
 * errors, only writing a target when its part parses. SplitRanges cuts a value into trimmed word
 * ranges, keeping parenthesised text such as rgb(1, 2, 3) whole. Single-value readers for
 * keywords, lengths and colours sit under shorthand parsers, which give each word to a side or
 * slot and write as soon as that word parses, so a partly valid shorthand leaves partial results.
 * Keywords and colour names come from the shared style vocabulary. url() references are resolved
 * against a base path and matched to manifest items, or to archive entries read under the
 * container's lock.
 */
#include "css_values.h"

#include <cmath>
#include <cwchar>
#include <new>

#include "path_helpers.h"
#include "rw_lock.h"
#include "style_tables_lifetime.h"
#include "text_convert.h"

namespace {

using Range = std::pair<const wchar_t*, const wchar_t*>;

// Group numbers passed to the vocabulary's LookupKeyword; each parser names the one group its
// words must come from.
constexpr int kGroupAlign = 1;
constexpr int kGroupFontSize = 2;
constexpr int kGroupWeight = 3;
constexpr int kGroupFontStyle = 4;
constexpr int kGroupDecoration = 7;
constexpr int kGroupPosition = 8;
constexpr int kGroupVariant = 10;
constexpr int kGroupRepeat = 11;
constexpr int kGroupAttachment = 12;
constexpr int kGroupBorderStyle = 13;
constexpr int kGroupBorderWidth = 19;
constexpr int kGroupUnit = 21;
constexpr int kGroupVerticalAlign = 23;
constexpr int kGroupListType = 24;
constexpr int kGroupListPosition = 25;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Returns ranges into the caller's text, not copies, so they are valid only while that text lives;
// for example "a  b" with a space separator gives "a" and "b".
std::vector<Range> SplitRanges(const wchar_t* begin, const wchar_t* end, wchar_t separator, bool protect) {
  std::vector<Range> pieces;
  // A null or empty range yields no pieces, which callers read as no words.
  if (!begin || !end || begin >= end) return pieces;
  auto add = [&](const wchar_t* b, const wchar_t* e) {
    TrimCssSpace(&b, &e);
    if (b < e) pieces.emplace_back(b, e);
  };
  const wchar_t* start = begin;
  for (const wchar_t* p = begin; p < end; ++p) {
    // With protect set, a separator between "(" and the next ")" does not split, so "rgb(1, 2, 3)"
    // stays one word when splitting on spaces.
    if (protect && *p == L'(') {
      const wchar_t* close = p + 1;
      while (close < end && *close != L')') ++close;
      if (close >= end) break;  // an unclosed "(" takes the rest
      p = close;
      continue;
    }
    // The p != start test keeps runs of separators from making empty pieces; a separator that
    // starts a piece stays in it and is trimmed only if it is white space, which is why
    // ParseFamilyList strips stray commas.
    if (*p == separator && p != start) {
      add(start, p);
      start = p + 1;
    }
  }
  // The text after the last split is always added, subject to the same trim and empty check.
  add(start, end);
  return pieces;
}

// Each caller checks the vocabulary for null; without it no keyword or colour name matches.
const CBLStyleVocabulary* Vocabulary() { return StyleVocabulary(); }

// False when the vocabulary is missing or the range is null or empty, before any lookup is tried.
bool Lookup(const wchar_t* begin, const wchar_t* end, int group, int32_t* value) {
  const CBLStyleVocabulary* v = Vocabulary();
  return v && begin && begin < end && v->LookupKeyword(begin, end, group, value);
}

// Folds ASCII capitals only, and both texts must end together: "Normal" matches "normal",
// "normals" and "norm" do not.
bool EqualsNoCase(const wchar_t* begin, const wchar_t* end, const wchar_t* word) {
  for (; begin < end; ++begin, ++word) {
    if (!*word) return false;
    wchar_t a = *begin, b = *word;
    if (a >= L'A' && a <= L'Z') a = static_cast<wchar_t>(a + 32);
    if (b >= L'A' && b <= L'Z') b = static_cast<wchar_t>(b + 32);
    if (a != b) return false;
  }
  return *word == 0;
}

// One rgb() argument: decimal digits, with "%" after at least one digit for
// a percentage. Large values stop growing once they are out of range.
bool ReadRgbArgument(const wchar_t* begin, const wchar_t* end, int32_t* channel) {
  TrimCssSpace(&begin, &end);
  if (begin >= end) return false;
  bool percent = false;
  // A "%" counts only after at least one other character, so "%" alone is kept and then fails the
  // digit test.
  if (end[-1] == L'%' && end - begin > 1) {
    percent = true;
    --end;
  }
  int64_t value = 0;
  for (const wchar_t* p = begin; p < end; ++p) {
    if (!IsDigit(*p)) return false;
    // Accumulation stops once the value passes 1000, so a long digit string cannot overflow; any
    // such value is then rejected by the range checks below.
    if (value <= 1000) value = value * 10 + (*p - L'0');
  }
  // Percentages map onto 0..255 as floor(value*256/100)-1: 100% gives 255, 50% gives 127; 0% is
  // special-cased to 0 so it does not become -1.
  if (percent) {
    if (value > 100) return false;
    *channel = value == 0 ? 0 : static_cast<int32_t>(std::floor(value * 256.0 / 100)) - 1;
    return true;
  }
  if (value > 255) return false;
  *channel = static_cast<int32_t>(value);
  return true;
}

bool ReadRgb(const wchar_t* begin, const wchar_t* end, __BLCOLOR* c) {
  static const wchar_t kPrefix[] = L"rgb(";
  // At least ten characters are needed, the length of "rgb(0,0,0)"; the prefix match is
  // case-sensitive and the value must end with ")".
  if (end - begin <= 9 || std::wcsncmp(begin, kPrefix, 4) != 0 || end[-1] != L')') return false;
  const wchar_t* inner = begin + 4;
  const wchar_t* innerEnd = end - 1;
  Range args[3];
  int count = 0;
  const wchar_t* start = inner;
  // The loop runs up to innerEnd itself so the last argument closes there; a fourth argument fails
  // at count == 3.
  for (const wchar_t* p = inner; p <= innerEnd; ++p) {
    if (p == innerEnd || *p == L',') {
      if (count == 3) return false;
      args[count++] = Range(start, p);
      start = p + 1;
    }
  }
  // An empty third argument, as in "rgb(1,2,)", fails here before any channel is written.
  if (count != 3 || args[2].first == args[2].second) return false;
  int32_t* channels[] = {&c->red, &c->green, &c->blue};
  for (int i = 0; i < 3; ++i) {
    if (!ReadRgbArgument(args[i].first, args[i].second, channels[i])) return false;
  }
  c->kind = BL_COLOUR_VALUE;
  return true;
}

int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// begin[0] is the "#" checked by ParseColour; n counts the hex digits after it, which must be
// three or six.
bool ReadHex(const wchar_t* begin, const wchar_t* end, __BLCOLOR* c) {
  ptrdiff_t n = end - begin - 1;
  if (n != 3 && n != 6) return false;
  int d[6];
  for (ptrdiff_t i = 0; i < n; ++i) {
    d[i] = HexDigit(begin[1 + i]);
    if (d[i] < 0) return false;
  }
  // The short form doubles each digit by multiplying by 17: "#f80" gives 255, 136, 0, the same as
  // "#ff8800".
  if (n == 3) {
    c->red = 17 * d[0];
    c->green = 17 * d[1];
    c->blue = 17 * d[2];
  } else {
    c->red = d[0] * 16 + d[1];
    c->green = d[2] * 16 + d[3];
    c->blue = d[4] * 16 + d[5];
  }
  c->alpha = 255;
  c->kind = BL_COLOUR_VALUE;
  return true;
}

// Distributes words over left, top, right, bottom as margin and padding do:
// for each side, the index of the word it takes.
bool SideWords(size_t count, size_t index[4]) {
  // No words means no sides are touched, since the callers return on false.
  if (count == 0) return false;
  size_t top = 0, right = 0, bottom = 0, left = 0;
  // One word gives every side index 0; two give top and bottom 0, left and right 1; three also
  // give bottom 2; four or more give top 0, right 1, bottom 2, left 3, and later words are never
  // used.
  if (count == 2) {
    right = left = 1;
  } else if (count == 3) {
    right = left = 1;
    bottom = 2;
  } else if (count >= 4) {
    right = 1;
    bottom = 2;
    left = 3;
  }
  // Results are stored by the BL_SIDE_* positions, so callers read index[side] with those
  // constants.
  index[BL_SIDE_LEFT] = left;
  index[BL_SIDE_TOP] = top;
  index[BL_SIDE_RIGHT] = right;
  index[BL_SIDE_BOTTOM] = bottom;
  return true;
}

// Parses each of the first four words once into a value, then gives each
// side the value of its word when that parsed.
template <class T, class Parse, class Store>
void DistributeOverSides(const wchar_t* begin, const wchar_t* end, Parse parse, Store store) {
  std::vector<Range> words = SplitRanges(begin, end, L' ', true);
  size_t index[4];
  if (!SideWords(words.size(), index)) return;
  // Only the first four words are parsed, since no side index goes past 3.
  size_t used = words.size() < 4 ? words.size() : 4;
  T values[4];
  bool ok[4] = {false, false, false, false};
  // A word is parsed once even when two sides share it.
  for (size_t i = 0; i < used; ++i) ok[i] = parse(words[i].first, words[i].second, &values[i]);
  for (int side = 0; side < 4; ++side) {
    // A side whose word failed keeps its old value: "1em x" sets top and bottom to 1em and leaves
    // left and right unchanged.
    if (ok[index[side]]) store(side, values[index[side]]);
  }
}

// Background position from its words; false when the first word is neither
// a position keyword nor a length.
bool ReadPosition(const std::vector<Range>& words, __BLBACKGROUND* bg) {
  // More than two words fails without touching the background.
  if (words.empty() || words.size() > 2) return false;
  for (size_t i = 0; i < words.size(); ++i) {
    int32_t k = 0;
    // A keyword sets the axis it names whatever its position, so "top left" and "left top" give
    // the same result.
    if (Lookup(words[i].first, words[i].second, kGroupPosition, &k)) {
      if (k == BL_POS_TOP) bg->vertical = {BL_UNIT_PERCENT, kBLPositionStart};
      if (k == BL_POS_BOTTOM) bg->vertical = {BL_UNIT_PERCENT, kBLPositionEnd};
      if (k == BL_POS_LEFT) bg->horizontal = {BL_UNIT_PERCENT, kBLPositionStart};
      if (k == BL_POS_RIGHT) bg->horizontal = {BL_UNIT_PERCENT, kBLPositionEnd};
      continue;
    }
    // A length goes to horizontal as the first word and to vertical as the second.
    if (!ParseLength(words[i].first, words[i].second, i == 0 ? &bg->horizontal : &bg->vertical)) {
      // A failing second word returns true straight away, so the centre defaults below are
      // skipped.
      if (i == 0) return false;
      return true;
    }
  }
  // An axis still unset is centred, so a lone top keyword gives vertical start and horizontal
  // centre.
  if (bg->horizontal.unit == BL_UNIT_UNSET) bg->horizontal = {BL_UNIT_PERCENT, kBLPositionCentre};
  if (bg->vertical.unit == BL_UNIT_UNSET) bg->vertical = {BL_UNIT_PERCENT, kBLPositionCentre};
  return true;
}

}  // namespace

bool IsCssSpace(wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); }

void TrimCssSpace(const wchar_t** begin, const wchar_t** end) {
  while (*begin < *end && IsCssSpace(**begin)) ++*begin;
  while (*end > *begin && IsCssSpace((*end)[-1])) --*end;
}

std::vector<std::wstring> SplitCssValue(const wchar_t* begin, const wchar_t* end, wchar_t separator,
                                        bool protectParentheses) {
  std::vector<std::wstring> out;
  // Each range is copied into its own wstring, so the result outlives the input text.
  for (const Range& r : SplitRanges(begin, end, separator, protectParentheses)) out.emplace_back(r.first, r.second);
  return out;
}

bool ParseKeyword(const wchar_t* begin, const wchar_t* end, int group, int32_t* target) {
  int32_t value = 0;
  // The target is written only on success.
  if (!Lookup(begin, end, group, &value)) return false;
  *target = value;
  return true;
}

bool ParseLength(const wchar_t* begin, const wchar_t* end, __BLLENGTH* target) {
  if (!begin || begin >= end) return false;
  // Accepted starts are a digit, "-" digit, "." digit or "-." digit: "-.5em" and ".5" pass, "em",
  // "-" and "+1" fail.
  const wchar_t* p = begin;
  if (*p == L'-') ++p;
  if (p < end && *p == L'.') ++p;
  if (p >= end || !IsDigit(*p)) return false;
  const wchar_t* run = end;
  while (run > begin && (IsAsciiLetter(run[-1]) || run[-1] == L'%')) --run;
  int32_t unit = 2;
  // A missing or unknown unit run leaves unit 2, and the number text still stops before it: "12qq"
  // reads as 12 with unit 2.
  if (run < end && !Lookup(run, end, kGroupUnit, &unit)) unit = 2;
  // The number is copied out so the conversion gets a null-terminated string.
  std::wstring number(begin, run);
  double value = WideToDouble(number.c_str());
  // An infinite margin or height would never let the page flow end.
  if (!std::isfinite(value)) return false;
  target->unit = unit;
  target->value = value;
  return true;
}

bool ParseColour(const wchar_t* begin, const wchar_t* end, __BLCOLOR* target) {
  if (!begin || begin >= end) return false;
  target->kind = BL_COLOUR_UNSET;
  BLColour named{};
  const CBLStyleVocabulary* v = Vocabulary();
  // Colour names are tried first, then "#" forms, then rgb().
  if (v && v->LookupColour(begin, end, &named)) {
    target->kind = BL_COLOUR_VALUE;
    target->alpha = named.alpha;
    target->red = named.red;
    target->green = named.green;
    target->blue = named.blue;
    return true;
  }
  if (*begin == L'#') return ReadHex(begin, end, target);
  return ReadRgb(begin, end, target);
}

void ParseFontSize(const wchar_t* begin, const wchar_t* end, __BLFONTSTYLE* font) {
  int32_t k = 0;
  // A font-size keyword sets sizeKind directly; two of its values also set sizeStep.
  if (Lookup(begin, end, kGroupFontSize, &k)) {
    font->sizeKind = k;
    if (k == 9) font->sizeStep = 2;
    if (k == 10) font->sizeStep = 3;
    return;
  }
  // Neither a keyword nor a length leaves the font unchanged.
  if (ParseLength(begin, end, &font->size)) font->sizeKind = 1;
}

bool ParseSpacing(const wchar_t* begin, const wchar_t* end, __BLLENGTH* target) {
  // The null check guards EqualsNoCase, which reads begin; the match ignores ASCII case.
  if (begin && EqualsNoCase(begin, end, L"normal")) {
    *target = {2, 0};
    return true;
  }
  return ParseLength(begin, end, target);
}

void ParseVerticalAlign(const wchar_t* begin, const wchar_t* end, __BLBOXSTYLE* box) {
  // Keywords win over lengths; a length sets kind 0 alongside the value.
  if (ParseKeyword(begin, end, kGroupVerticalAlign, &box->verticalAlignKind)) return;
  if (ParseLength(begin, end, &box->verticalAlign)) box->verticalAlignKind = 0;
}

void ParseDecoration(const wchar_t* begin, const wchar_t* end, int32_t* decoration) {
  *decoration = 0;
  // The flags are reset, then each word's bit is ORed in, so several decoration words combine,
  // unknown words are skipped and an empty value gives 0.
  for (const Range& w : SplitRanges(begin, end, L' ', true)) {
    int32_t bit = 0;
    if (Lookup(w.first, w.second, kGroupDecoration, &bit)) *decoration |= bit;
  }
}

void ParseFamilyList(const wchar_t* begin, const wchar_t* end, std::vector<CWideString>* families) {
  // The list is replaced, not appended to.
  families->clear();
  for (Range r : SplitRanges(begin, end, L',', true)) {
    // After trimming, double quotes and stray commas at the ends are dropped: "\"Times New
    // Roman\", serif" gives Times New Roman and serif; a piece of only quotes is skipped.
    TrimCssSpace(&r.first, &r.second);
    while (r.first < r.second && *r.first == L'"') ++r.first;
    while (r.second > r.first && r.second[-1] == L'"') --r.second;
    while (r.first < r.second && *r.first == L',') ++r.first;
    while (r.second > r.first && r.second[-1] == L',') --r.second;
    if (r.first < r.second) families->emplace_back(std::wstring(r.first, r.second).c_str());
  }
}

bool ParseBorderWidth(const wchar_t* begin, const wchar_t* end, __BLBORDERSIDE* side) {
  // A keyword is tried first; a length sets widthKind 1; on failure the side is left unchanged.
  if (ParseKeyword(begin, end, kGroupBorderWidth, &side->widthKind)) return true;
  if (!ParseLength(begin, end, &side->width)) return false;
  side->widthKind = 1;
  return true;
}

void ParseBoxShorthand(const wchar_t* begin, const wchar_t* end, __BLEDGES* edges) {
  // The store lists the edges in the order left, top, right, bottom and picks one by side.
  DistributeOverSides<__BLLENGTH>(begin, end, ParseLength, [&](int side, const __BLLENGTH& v) {
    __BLLENGTH* e[] = {&edges->left, &edges->top, &edges->right, &edges->bottom};
    *e[side] = v;
  });
}

void ParseFourSideColours(const wchar_t* begin, const wchar_t* end, __BLBORDER* border) {
  // A side that takes its own word is parsed as any colour is, so a word
  // that is no colour leaves it unset; a side that copies another changes
  // only when that word parsed.
  std::vector<Range> words = SplitRanges(begin, end, L' ', true);
  size_t index[4];
  if (!SideWords(words.size(), index)) return;
  bool own[4] = {false, false, false, false};
  // With two words top and left own their words while right copies left's and bottom copies top's:
  // "red xyz" makes top and bottom red, left unset, right unchanged.
  if (words.size() >= 2) own[BL_SIDE_TOP] = own[BL_SIDE_LEFT] = true;
  if (words.size() >= 3) own[BL_SIDE_BOTTOM] = true;
  if (words.size() >= 4) own[BL_SIDE_RIGHT] = true;
  for (int side = 0; side < 4; ++side) {
    const Range& w = words[index[side]];
    if (own[side]) {
      ParseColour(w.first, w.second, &border->sides[side].colour);
    } else {
      __BLCOLOR parsed;
      if (ParseColour(w.first, w.second, &parsed)) border->sides[side].colour = parsed;
    }
  }
}

void ParseFourSideWidths(const wchar_t* begin, const wchar_t* end, __BLBORDER* border) {
  // Only widthKind and width are copied from the parsed value; its other fields are not used.
  DistributeOverSides<__BLBORDERSIDE>(begin, end, ParseBorderWidth, [&](int side, const __BLBORDERSIDE& v) {
    border->sides[side].widthKind = v.widthKind;
    border->sides[side].width = v.width;
  });
}

void ParseFourSideStyles(const wchar_t* begin, const wchar_t* end, __BLBORDER* border) {
  // Binds the border-style group so ParseKeyword fits the parse signature.
  auto parse = [](const wchar_t* b, const wchar_t* e, int32_t* v) { return ParseKeyword(b, e, kGroupBorderStyle, v); };
  DistributeOverSides<int32_t>(begin, end, parse, [&](int side, int32_t v) { border->sides[side].style = v; });
}

bool ParseSideShorthand(const wchar_t* begin, const wchar_t* end, __BLBORDERSIDE* side) {
  std::vector<Range> words = SplitRanges(begin, end, L' ', true);
  bool colour = false, width = false, style = false;
  // Each word tries colour, then width, then style, and each slot is filled at most once.
  for (const Range& w : words) {
    // A failed colour try still sets the colour kind unset, so a value with no colour word, such
    // as "1px solid", ends with the colour unset.
    if (!colour && ParseColour(w.first, w.second, &side->colour)) {
      colour = true;
    } else if (!width && ParseBorderWidth(w.first, w.second, side)) {
      width = true;
    } else if (!style && ParseKeyword(w.first, w.second, kGroupBorderStyle, &side->style)) {
      style = true;
    }
  }
  // True for any non-empty value, even if no word matched.
  return !words.empty();
}

void ParseBorderShorthand(const wchar_t* begin, const wchar_t* end, __BLBORDER* border) {
  if (!ParseSideShorthand(begin, end, &border->sides[BL_SIDE_TOP])) return;
  // The whole parsed top side is copied, colour, width and style together.
  border->sides[BL_SIDE_RIGHT] = border->sides[BL_SIDE_TOP];
  border->sides[BL_SIDE_LEFT] = border->sides[BL_SIDE_TOP];
  border->sides[BL_SIDE_BOTTOM] = border->sides[BL_SIDE_TOP];
}

void ParseBorderSpacing(const wchar_t* begin, const wchar_t* end, __BLTABLESTYLE* table) {
  std::vector<Range> words = SplitRanges(begin, end, L' ', true);
  // One word sets both spacings, two set them in turn, and any other count changes nothing.
  if (words.size() == 1) {
    __BLLENGTH v;
    // A single failing word changes neither spacing.
    if (ParseLength(words[0].first, words[0].second, &v)) table->horizontalSpacing = table->verticalSpacing = v;
  } else if (words.size() == 2) {
    // Each of two words is parsed on its own, so one can fail while the other is set.
    ParseLength(words[0].first, words[0].second, &table->horizontalSpacing);
    ParseLength(words[1].first, words[1].second, &table->verticalSpacing);
  }
}

void ParseFontShorthand(const wchar_t* begin, const wchar_t* end, __BLFONTSTYLE* font) {
  if (!begin || begin >= end) return;
  const wchar_t* cut = begin;
  while (cut < end && *cut != L'"' && *cut != L',') ++cut;
  std::vector<Range> words = SplitRanges(begin, cut, L' ', true);
  // The last word before the cut is stretched to the end: "12px Georgia, serif" gives "12px" and
  // "Georgia, serif".
  if (cut < end && !words.empty()) words.back().second = end;
  static const int kKeywordGroups[] = {kGroupFontStyle, kGroupVariant, kGroupWeight};
  int32_t* targets[] = {&font->style, &font->variant, &font->weight};
  int cursor = 0;
  for (const Range& w : words) {
    // The cursor grows by one for each word handled, so at most five words are read.
    if (cursor >= 5) break;
    bool taken = false;
    // Keyword words are tried against the style, variant and weight groups from the cursor on.
    for (int i = cursor; i < 3 && !taken; ++i) {
      if (ParseKeyword(w.first, w.second, kKeywordGroups[i], targets[i])) {
        cursor = cursor + 1;
        taken = true;
      }
    }
    if (taken) continue;
    // A word starting with a digit, while no more than three words are handled, is read as a size
    // or size/line height such as "12px/1.5".
    if (cursor <= 3 && IsDigit(*w.first)) {
      std::vector<Range> pieces = SplitRanges(w.first, w.second, L'/', true);
      __BLLENGTH size, lineHeight;
      // Both pieces must parse and the line height must start with a digit; otherwise the word
      // falls through to the family list.
      bool ok = !pieces.empty() && pieces.size() <= 2 && ParseLength(pieces[0].first, pieces[0].second, &size);
      if (ok && pieces.size() == 2)
        ok = IsDigit(*pieces[1].first) && ParseLength(pieces[1].first, pieces[1].second, &lineHeight);
      if (ok) {
        font->size = size;
        font->sizeKind = 1;
        if (pieces.size() == 2) font->lineHeight = lineHeight;
        ++cursor;
        continue;
      }
    }
    // Any other word becomes the family list, replacing what an earlier word set.
    ParseFamilyList(w.first, w.second, &font->families);
    ++cursor;
  }
}

void ParseBackgroundPosition(const wchar_t* begin, const wchar_t* end, __BLBACKGROUND* background) {
  // The result is not used; a failing value may leave parts of the position written.
  ReadPosition(SplitRanges(begin, end, L' ', true), background);
}

void ParseUrlList(const wchar_t* begin, const wchar_t* end, const BLUrlContext& context, int32_t kind,
                  std::vector<CWideString>* urls, std::vector<ManifestItem*>* items) {
  // Both outputs are cleared first.
  urls->clear();
  items->clear();
  static const wchar_t kOpen[] = L"url(";
  const wchar_t* p = begin;
  while (p && p < end) {
    const wchar_t* open = nullptr;
    // Searches for "url(" from p, case-sensitive.
    for (const wchar_t* q = p; q + 4 <= end; ++q) {
      if (std::wcsncmp(q, kOpen, 4) == 0) {
        open = q;
        break;
      }
    }
    // The ")" is sought from p rather than from the opening, and a ")" before the opening ends the
    // whole scan.
    const wchar_t* close = p;
    while (close < end && *close != L')') ++close;
    if (!open || close >= end || close < open + 4) break;
    // Quotes and spaces are stripped at both ends: url("img/a.png") gives img/a.png.
    const wchar_t* b = open + 4;
    const wchar_t* e = close;
    while (b < e && (*b == L'"' || *b == L' ')) ++b;
    while (e > b && (e[-1] == L'"' || e[-1] == L' ')) --e;
    // An empty reference names nothing.
    if (b < e) {
      CWideString resolved;
      // Each reference is resolved against the base path before being stored or looked up.
      ResolveRelativePath(context.basePath, CWideString(std::wstring(b, e).c_str()), &resolved);
      urls->push_back(resolved);
    }
    // Scanning resumes after this ")", so several url() in one value are all read.
    p = close + 1;
  }
  // Without a book only the resolved urls are returned.
  if (!context.book) return;
  for (const CWideString& url : *urls) {
    ManifestItem* item = nullptr;
    auto found = context.book->pathMap.find(url);
    if (found != context.book->pathMap.end()) {
      item = found->second;
      // An item found with the plain kind takes the requested kind; any other kind is kept.
      if (item->kind == BL_ITEM_PLAIN) item->kind = kind;
    } else if (context.container) {
      bool inArchive = false;
      {
        // The lock is held only for the entry lookup and released before the item is created and
        // the map is written.
        CRWLockHolder hold(context.container->Lock());
        AcquireRWLock(0, &hold);
        inArchive = context.container->FindEntry(url) != nullptr;
      }
      if (inArchive) {
        // An allocation failure just leaves this url without an item.
        item = new (std::nothrow) ManifestItem();
        if (item) {
          try {
            item->href = url;
            item->kind = kind;
            // Once inserted, the item is reachable through the book's path map; if insertion
            // throws it is deleted and skipped.
            context.book->pathMap[url] = item;
          } catch (...) {
            delete item;
            item = nullptr;
          }
        }
      }
    }
    // Items follow url order, and urls with neither item nor entry add none, so items can be
    // shorter than urls.
    if (item) items->push_back(item);
  }
}

bool ParseImageReference(const wchar_t* begin, const wchar_t* end, const BLUrlContext& context,
                         CWideString* url, ManifestItem** item) {
  std::vector<CWideString> urls;
  std::vector<ManifestItem*> items;
  ParseUrlList(begin, end, context, BL_URL_IMAGE, &urls, &items);
  // The first item's href wins over urls[0]: if the first url has no item and the second does, url
  // becomes the second's href.
  if (!items.empty()) {
    *url = items[0]->href;
    *item = items[0];
    return true;
  }
  // No url leaves both outputs unchanged.
  if (urls.empty()) return false;
  *url = urls[0];
  return true;
}

void ParseBackgroundShorthand(const wchar_t* begin, const wchar_t* end, const BLUrlContext& context,
                              __BLBACKGROUND* background) {
  std::vector<Range> words = SplitRanges(begin, end, L' ', true);
  int cursor = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const Range& w = words[i];
    int accepted = -1;
    // Slots are tried in the order colour, image, repeat, attachment, position, starting at the
    // cursor.
    for (int slot = cursor; slot < 5 && accepted < 0; ++slot) {
      bool ok = false;
      switch (slot) {
        // A failed colour try sets the colour kind unset, as in ParseColour.
        case 0: ok = ParseColour(w.first, w.second, &background->colour); break;
        case 1: ok = ParseImageReference(w.first, w.second, context, &background->imageUrl, &background->imageItem); break;
        case 2: ok = ParseKeyword(w.first, w.second, kGroupRepeat, &background->repeat); break;
        case 3: ok = ParseKeyword(w.first, w.second, kGroupAttachment, &background->attachment); break;
        default: {
          // The position slot reads this word together with the next one.
          std::vector<Range> pair(1, w);
          if (i + 1 < words.size()) pair.push_back(words[i + 1]);
          ok = ReadPosition(pair, background);
        }
      }
      if (ok) accepted = slot;
    }
    // A word accepted moves the cursor past its slot; a rejected word still moves it by one, so in
    // "foo red" the word red is never tried as a colour.
    cursor = accepted >= 0 ? accepted + 1 : cursor + 1;
  }
}

void ParseListStyleShorthand(const wchar_t* begin, const wchar_t* end, const BLUrlContext& context,
                             __BLLISTSTYLE* list) {
  int cursor = 0;
  for (const Range& w : SplitRanges(begin, end, L' ', true)) {
    // Stops once three words have been accepted.
    if (cursor >= 3) break;
    // Slots are list type, position, then image, tried from the cursor on.
    for (int slot = cursor; slot < 3; ++slot) {
      bool ok = false;
      switch (slot) {
        case 0: ok = ParseKeyword(w.first, w.second, kGroupListType, &list->type); break;
        case 1: ok = ParseKeyword(w.first, w.second, kGroupListPosition, &list->position); break;
        default: ok = ParseImageReference(w.first, w.second, context, &list->imageUrl, &list->imageItem);
      }
      if (ok) {
        // The cursor counts accepted words, not the slot reached: a word taken at slot 2 while the
        // cursor is 0 leaves it at 1, so the next word may still try slot 1.
        ++cursor;
        break;
      }
    }
  }
}
