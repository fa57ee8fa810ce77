/*
 * Reads a style sheet into rule styles and font faces registered with the book. ParseSheet opens
 * the sheet's container entry and decodes it (UTF-16LE after an FF FE mark, else UTF-8); ParseText
 * takes text that is already wide. Both point text_ at the text, run Tokenize, and then call
 * Clear, so no member keeps a pointer into text that is freed afterwards. Tokenize walks the
 * characters in states 1 (selector), 2 (property name), 3 (value) and 4 (skipping to the next
 * "}"). On each "}" it hands the collected selector and declarations to ReadRule or ReadFontFace,
 * and ApplyDeclaration routes each property id to its group's Edit accessor and a value parser.
 */
#include "style_sheet_parser.h"

#include <new>
#include <string>

#include "css_values.h"
#include "font_faces.h"
#include "path_helpers.h"
#include "stream_utils.h"
#include "style_tables_lifetime.h"
#include "text_convert.h"

namespace {

// Ids of the at-rule keyword group and of its entries as the vocabulary returns them; kPropertySrc
// is the property id that only @font-face reads.
constexpr int kGroupAtRule = 5;
constexpr int32_t kAtFontFace = 1;
constexpr int32_t kAtImport = 4;
constexpr int32_t kAtCharset = 5;
constexpr int32_t kAtNamespace = 6;
constexpr int32_t kPropertySrc = 80;

// An at-statement ends at ";" or at a line break, so an @import line without ";" still ends at its
// line.
bool IsLineEnd(wchar_t c) { return c == L';' || c == L'\r' || c == L'\n'; }

// The first ";" or line break from p on, or the end of the text.
const wchar_t* StatementEnd(const wchar_t* p) {
  while (*p && !IsLineEnd(*p)) ++p;
  return p;
}

bool IsCssLineBreak(wchar_t c) { return c == L'\n' || c == L'\r' || c == L'\f'; }

// At p: past a comment, a string (which a line break ends as well), or an
// unquoted url(); p itself when none starts there. The end of the text ends
// each of them. A quoted url() is passed as "url(" and then its string.
const wchar_t* PastOpaque(const wchar_t* p) {
  if (p[0] == L'/' && p[1] == L'*') {
    const wchar_t* q = p + 2;
    while (*q && !(q[0] == L'*' && q[1] == L'/')) ++q;
    return *q ? q + 2 : q;
  }
  if (*p == L'"' || *p == L'\'') {
    const wchar_t* q = p + 1;
    while (*q && *q != *p && !IsCssLineBreak(*q)) q += q[0] == L'\\' && q[1] ? 2 : 1;
    return *q == *p ? q + 1 : q;
  }
  // OR-ing with 0x20 folds ASCII capitals, so "URL(" and "Url(" match as well.
  if ((p[0] | 0x20) == L'u' && (p[1] | 0x20) == L'r' && (p[2] | 0x20) == L'l' && p[3] == L'(') {
    const wchar_t* q = p + 4;
    while (IsCssSpace(*q)) ++q;
    // For a quoted url() only "url(" is passed; the caller then meets the quote and passes the
    // string through the branch above.
    if (*q == L'"' || *q == L'\'') return p + 4;
    while (*q && *q != L')') q += q[0] == L'\\' && q[1] ? 2 : 1;
    return *q ? q + 1 : q;
  }
  return p;
}

// The "}" that closes the rule whose declarations begin at body, for a "{"
// at nested inside them; the end of the text when none does. Braces inside
// strings, url() and comments do not count, nor does the "{" at nested when
// it stands inside one of them.
const wchar_t* EndOfRuleWithNestedBlock(const wchar_t* body, const wchar_t* nested) {
  // The depth starts at 1 for the "{" that opened the rule's declarations.
  size_t depth = 1;
  const wchar_t* p = body;
  // Walks from body to nested over whole comments, strings and url() runs; when nested lies inside
  // one of them, p jumps past it and never equals nested.
  while (p < nested) {
    const wchar_t* past = PastOpaque(p);
    p = past == p ? p + 1 : past;
  }
  // For body "x:y; a{" nested is reached, so the depth is 2. For content:"{" it is skipped, the
  // depth stays 1, and the next "}" closes the rule.
  if (p == nested) {
    ++depth;
    ++p;
  }
  while (*p) {
    const wchar_t* past = PastOpaque(p);
    if (past != p) {
      p = past;
      continue;
    }
    if (*p == L'{') ++depth;
    // For the declarations of a{b{c}d}, the "}" after c brings the depth to 1 and the one after d
    // brings it to 0, which is returned.
    if (*p == L'}' && --depth == 0) return p;
    ++p;
  }
  return p;
}

// Returns 0 for an empty name or "*", the vocabulary's tag id for a known name, and 1 for an
// unknown name or when there is no vocabulary.
int32_t TagOf(const wchar_t* begin, const wchar_t* end) {
  if (begin == end || (end - begin == 1 && *begin == L'*')) return 0;
  const CBLStyleVocabulary* v = StyleVocabulary();
  int32_t tag = 0;
  if (v && v->LookupKeyword(begin, end, CBLStyleVocabulary::kTagNameGroup, &tag)) return tag;
  return 1;
}

__BLSELECTORPART ParsePart(const std::wstring& text) {
  __BLSELECTORPART part;
  // "p.note" gives the tag of "p" and the key ".note" with its sign kept; "#id" gives tag 0 and
  // the key "#id".
  size_t key = text.find_first_of(L".#");
  const wchar_t* b = text.data();
  part.tag = TagOf(b, b + (key == std::wstring::npos ? text.size() : key));
  if (key != std::wstring::npos) part.key = CWideString(text.c_str() + key);
  return part;
}

}  // namespace

// Resets every per-parse member, including the pointers into the text, the sheet and the worklist;
// state 1 is the selector state Tokenize starts from.
void CBLPageStyleParser::Clear() {
  currentSheet_ = nullptr;
  book_ = nullptr;
  sheetKey_ = 0;
  text_ = nullptr;
  basePath_.Empty();
  state_ = 1;
  worklist_ = nullptr;
  selectorBegin_ = selectorEnd_ = nullptr;
  declarations_.clear();
}

// Null book gives the argument error, null text a failure and empty text the empty error; a
// failing Tokenize is reported as empty and an exception as out of memory. Since neither
// currentSheet_ nor worklist_ is set here, AtRule registers no @import target.
int CBLPageStyleParser::ParseText(BLStyledPackage* book, const CWideString* text, const CWideString& basePath,
                                  int32_t sheetKey) {
  if (!book) return BL_E_SHEET_ARGS;
  if (!text) return QOR_E_FAIL;
  if (text->IsEmpty()) return BL_E_SHEET_EMPTY;
  int r = QOR_OK;
  try {
    book_ = book;
    sheetKey_ = sheetKey;
    basePath_ = basePath;
    text_ = text->GetText();
    r = Tokenize() == QOR_OK ? static_cast<int>(QOR_OK) : static_cast<int>(BL_E_SHEET_EMPTY);
  } catch (...) {
    r = QOR_E_NOMEMORY;
  }
  Clear();
  return r;
}

int CBLPageStyleParser::ParseSheet(BLStyledPackage* book, COCFContainer* container, __BLSHEET* sheet,
                                   std::vector<__BLSHEET*>* worklist) {
  // loaded is set on every path, even when the arguments are rejected.
  if (!book || !container || !sheet || sheet->path.IsEmpty() || sheet->id == 0) {
    if (sheet) sheet->loaded = true;
    return BL_E_SHEET_ARGS;
  }
  int r = QOR_OK;
  IQorStream* stream = nullptr;
  uint8_t* bytes = nullptr;
  wchar_t* converted = nullptr;
  try {
    currentSheet_ = sheet;
    book_ = book;
    worklist_ = worklist;
    sheetKey_ = sheet->id;
    basePath_ = sheet->path;
    int64_t size = 0;
    if (container->OpenEntry(sheet->path, &stream) != QOR_OK || !stream) {
      stream = nullptr;
      r = BL_E_SHEET_READ;
    } else if (stream->Open(QOR_MODE_READ) != QOR_OK || ReadStreamToBuffer(stream, &bytes, &size) != QOR_OK ||
               !bytes) {
      r = BL_E_SHEET_READ;
    }
    std::wstring wide;
    if (r == QOR_OK) {
      // Four bytes at least: the mark and one whole unit. Anything without the FF FE mark is taken
      // as UTF-8.
      if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // UTF-16LE after its mark, up to the first zero unit or the last
        // whole unit of the buffer.
        for (int64_t i = 2; i + 1 < size; i += 2) {
          wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
          if (!unit) break;
          // wide lives until the end of the try block, so text_ points into it only while Tokenize
          // runs below.
          wide += unit;
        }
        if (wide.empty()) r = BL_E_SHEET_DECODE;
        else text_ = wide.c_str();
      } else if (size > 0x7FFFFFFF || Utf8ToWide(reinterpret_cast<const char*>(bytes), static_cast<int>(size), &converted) <= 0) {
        r = BL_E_SHEET_DECODE;
      } else {
        text_ = converted;
      }
    }
    if (r == QOR_OK) r = Tokenize() == QOR_OK ? static_cast<int>(QOR_OK) : static_cast<int>(BL_E_SHEET_EMPTY);
  } catch (...) {
    r = QOR_E_NOMEMORY;
  }
  // Runs on every path: the stream and entry are closed and both buffers are freed only after
  // Tokenize is done with them; Clear then drops the pointers into them.
  if (stream) stream->Close();
  container->CloseEntry(sheet->path);
  sheet->loaded = true;
  delete[] bytes;
  delete[] converted;
  Clear();
  return r;
}

int CBLPageStyleParser::Tokenize() {
  if (!text_ || !*text_) return QOR_E_FAIL;
  state_ = 1;
  selectorBegin_ = selectorEnd_ = nullptr;
  declarations_.clear();
  // tokenStart marks where the text of the current token begins.
  const wchar_t* tokenStart = text_;
  // Where the declarations of the current rule begin.
  const wchar_t* body = text_;
  for (const wchar_t* p = text_; *p; ++p) {
    const wchar_t c = *p;
    // "@" starts an at-rule only in the selector state and only when just space precedes it in the
    // token; in "a@b {" it stays part of the selector.
    if (c == L'@' && state_ == 1) {
      const wchar_t* q = tokenStart;
      while (q < p && IsCssSpace(*q)) ++q;
      if (q == p) {
        // AtRule leaves p on the terminator, and the loop's ++p passes it. An at-rule it does not
        // handle keeps tokenStart at "@", so "@font-face" becomes the selector text checked on
        // "}".
        AtRule(&p, &tokenStart);
        continue;
      }
    }
    if (c == L'/' && p[1] == L'*') {
      const wchar_t* close = p + 2;
      while (*close && !(close[0] == L'*' && close[1] == L'/')) ++close;
      if (!*close) break;  // an unclosed comment ends the text
      p = close + 1;
      tokenStart = close + 2;
      continue;
    }
    // ":" splits only in state 2, so "a:hover" stays one selector and a colon inside a value stays
    // in the value.
    if (c != L';' && c != L'{' && c != L'}' && !(c == L':' && state_ == 2)) continue;
    const wchar_t* b = tokenStart;
    const wchar_t* e = p;
    TrimCssSpace(&b, &e);
    // The trimmed token is stored according to the state: as the selector, or as the last
    // declaration's name or value.
    if (b < e) {
      if (state_ == 1) {
        selectorBegin_ = b;
        selectorEnd_ = e;
      } else if (state_ == 2 && !declarations_.empty()) {
        declarations_.back().nameBegin = b;
        declarations_.back().nameEnd = e;
      } else if (state_ == 3 && !declarations_.empty()) {
        declarations_.back().valueBegin = b;
        declarations_.back().valueEnd = e;
      }
    }
    tokenStart = p + 1;
    switch (c) {
      case L':':
        state_ = 3;
        break;
      case L';':
        // In states 2 and 3 a ";" opens a new empty declaration. In state 1 it switches to state
        // 4, which discards everything up to the next "}": "a; b{c:d}" reads no rule.
        if (state_ == 2 || state_ == 3) {
          declarations_.emplace_back();
          state_ = 2;
        } else {
          state_ = 4;
        }
        break;
      case L'{':
        // A "{" after a selector opens the declarations with one empty entry to fill.
        if (state_ == 1) {
          declarations_.emplace_back();
          body = p + 1;
          state_ = 2;
        } else if (state_ != 4) {
          // A nested block drops its outer rule too: the skip ends at the
          // "}" that closes the outer rule, so no later nested rule is read.
          // Only there do strings, url() and comments hide braces: a brace
          // counted in one of them would lose every later rule.
          p = EndOfRuleWithNestedBlock(body, p);
          // When no "}" closes the outer rule, the rest of the text is dropped and no rule is
          // read.
          if (!*p) return QOR_OK;
          tokenStart = p + 1;
          selectorBegin_ = selectorEnd_ = nullptr;
          declarations_.clear();
          state_ = 1;
        }
        // In state 4, after a ";" between rules, the next "}" ends the skip.
        break;
      default:  // '}'
        // Without a selector nothing is read. A selector the vocabulary knows as @font-face goes
        // to ReadFontFace; every other selector goes to ReadRule.
        if (state_ != 4 && selectorBegin_) {
          int32_t at = 0;
          const CBLStyleVocabulary* v = StyleVocabulary();
          if (v && v->LookupKeyword(selectorBegin_, selectorEnd_, kGroupAtRule, &at) && at == kAtFontFace)
            ReadFontFace();
          else
            ReadRule();
        }
        selectorBegin_ = selectorEnd_ = nullptr;
        declarations_.clear();
        state_ = 1;
    }
  }
  return QOR_OK;
}

// The keyword runs from "@" up to the first ASCII space or "{". It must have at least one
// character after "@", must not reach the end of the text, and must be @import, @charset or
// @namespace; any other keyword puts tokenStart back at "@".
void CBLPageStyleParser::AtRule(const wchar_t** at, const wchar_t** tokenStart) {
  const wchar_t* p = *at;
  const wchar_t* keywordEnd = p + 1;
  while (*keywordEnd && !(*keywordEnd <= 127 && IsCssSpace(*keywordEnd)) && *keywordEnd != L'{') ++keywordEnd;
  int32_t kind = 0;
  const CBLStyleVocabulary* v = StyleVocabulary();
  if (keywordEnd - p < 2 || !*keywordEnd || !v || !v->LookupKeyword(p, keywordEnd, kGroupAtRule, &kind) ||
      (kind != kAtImport && kind != kAtCharset && kind != kAtNamespace)) {
    *tokenStart = p;
    return;
  }
  const wchar_t* stop = StatementEnd(keywordEnd);
  if (kind == kAtImport && worklist_) {
    // The target is the first quoted or parenthesised part of the statement, as in @import
    // "b.css"; or @import url(b.css);
    const wchar_t* open = keywordEnd;
    while (open < stop && *open != L'"' && *open != L'(') ++open;
    const wchar_t* close = open < stop ? open + 1 : stop;
    // The quoted form closes at the next quote and the parenthesised form at ")"; without both
    // inside the statement nothing is imported.
    const wchar_t closer = open < stop && *open == L'"' ? L'"' : L')';
    while (close < stop && *close != closer) ++close;
    if (open < stop && close < stop) {
      // url("b.css") and url('b.css') name b.css, as in url() values.
      const wchar_t* b = open + 1;
      const wchar_t* e = close;
      while (b < e && (*b == L'"' || *b == L'\'' || *b == L' ')) ++b;
      while (e > b && (e[-1] == L'"' || e[-1] == L'\'' || e[-1] == L' ')) --e;
      CWideString reference(std::wstring(b, e).c_str());
      CWideString resolved;
      // The reference is resolved against the importing sheet's path.
      ResolveRelativePath(basePath_, reference, &resolved);
      bool created = false;
      // The import is recorded on the current sheet, but only a sheet that RegisterSheet reports
      // as newly created is queued on the worklist.
      if (__BLSHEET* imported = RegisterSheet(book_, resolved, &created)) {
        if (currentSheet_) currentSheet_->imports.push_back(imported);
        if (created) worklist_->push_back(imported);
      }
    }
  }
  // The walk goes on after the terminator; at the end of the text it stops.
  *at = *stop ? stop : stop - 1;
  *tokenStart = *stop ? stop + 1 : stop;
}

// Commas separate selectors and spaces separate descendant steps; the last step is the subject.
// "div p.x, h1" gives p with key ".x" under ancestor div, and h1 with no ancestors.
std::vector<__BLSELECTOR> CBLPageStyleParser::ParseSelectors() const {
  std::vector<__BLSELECTOR> selectors;
  for (const std::wstring& piece : SplitCssValue(selectorBegin_, selectorEnd_, L',', true)) {
    std::vector<std::wstring> parts = SplitCssValue(piece.data(), piece.data() + piece.size(), L' ', true);
    if (parts.empty()) continue;
    __BLSELECTOR selector;
    __BLSELECTORPART subject = ParsePart(parts.back());
    selector.tag = subject.tag;
    selector.key = subject.key;
    // Walks from the second-to-last part down to the first, so ancestors[0] is the nearest
    // ancestor.
    for (size_t i = parts.size() - 1; i-- > 0;) selector.ancestors.push_back(ParsePart(parts[i]));
    selectors.push_back(std::move(selector));
  }
  return selectors;
}

// Names the vocabulary does not know, src and the empty trailing declaration all give skipped ids.
// The style is registered only with a known property and a selector. When RegisterRule accepts it,
// style is nulled so that DestroyStyle, which ignores null, does not free it.
void CBLPageStyleParser::ReadRule() {
  __BLSTYLE* style = nullptr;
  try {
    std::vector<__BLSELECTOR> selectors = ParseSelectors();
    style = CreateStyle(0);
    if (!style) return;
    bool known = false;
    const CBLStyleVocabulary* v = StyleVocabulary();
    for (const Declaration& d : declarations_) {
      int32_t property = d.nameBegin && v ? v->LookupPropertyId(d.nameBegin, d.nameEnd) : 0;
      if (property == 0 || property == kPropertySrc) continue;
      known = true;
      // A declaration without a value, such as "color;", gets an empty range.
      const wchar_t* b = d.valueBegin ? d.valueBegin : L"";
      const wchar_t* e = d.valueBegin ? d.valueEnd : b;
      ApplyDeclaration(style, property, b, e);
    }
    if (known && !selectors.empty() && RegisterRule(selectors, book_, style, sheetKey_)) style = nullptr;
  } catch (...) {
    // Memory ran out: the rule is dropped.
  }
  DestroyStyle(style);
}

// Collects family, weight, style and src into a scratch font group. A face is resolved only when
// both a src URL and a family were found, and an exception drops the face.
void CBLPageStyleParser::ReadFontFace() {
  try {
    __BLFONTSTYLE scratch;
    std::vector<CWideString> urls;
    std::vector<ManifestItem*> items;
    BLUrlContext context{book_, book_ ? book_->container.get() : nullptr, basePath_};
    const CBLStyleVocabulary* v = StyleVocabulary();
    for (const Declaration& d : declarations_) {
      // The first declaration without a name ends the reading; the trailing empty entry is one.
      if (!d.nameBegin) break;
      int32_t property = v ? v->LookupPropertyId(d.nameBegin, d.nameEnd) : 0;
      const wchar_t* b = d.valueBegin ? d.valueBegin : L"";
      const wchar_t* e = d.valueBegin ? d.valueEnd : b;
      switch (property) {
        case 23: ParseFamilyList(b, e, &scratch.families); break;
        case 24: ParseKeyword(b, e, 3, &scratch.weight); break;
        case 25: ParseKeyword(b, e, 4, &scratch.style); break;
        case kPropertySrc: ParseUrlList(b, e, context, BL_URL_FONT, &urls, &items); break;
        default: break;
      }
    }
    if (!urls.empty() && !scratch.families.empty()) ResolveFontFaces(book_, &scratch, &items);
  } catch (...) {
  }
}

// A null Edit accessor (memory ran out) drops the declaration. The numbers passed to ParseKeyword
// are vocabulary keyword groups.
void CBLPageStyleParser::ApplyDeclaration(__BLSTYLE* s, int32_t property, const wchar_t* b, const wchar_t* e) {
  BLUrlContext context{book_, book_ ? book_->container.get() : nullptr, basePath_};
  // Sides of the border group by property order: top, bottom, left, right.
  static const int kSideOfTBLR[] = {BL_SIDE_TOP, BL_SIDE_BOTTOM, BL_SIDE_LEFT, BL_SIDE_RIGHT};
  switch (property) {
    case 1: if (auto* g = s->EditFont()) ParseColour(b, e, &g->colour); break;
    case 2: if (auto* g = s->EditBackground()) ParseColour(b, e, &g->colour); break;
    case 3: if (auto* g = s->EditBox()) ParseKeyword(b, e, 18, &g->floating); break;
    case 4: if (auto* g = s->EditPageBreak()) ParseKeyword(b, e, 6, &g->before); break;
    case 5: if (auto* g = s->EditPageBreak()) ParseKeyword(b, e, 6, &g->after); break;
    case 6: if (auto* g = s->EditPageBreak()) ParseKeyword(b, e, 6, &g->inside); break;
    case 7: case 8: case 9: case 10: case 12: case 13: case 14: case 15: {
      __BLEDGES* g = property <= 10 ? s->EditMargin() : s->EditPadding();
      if (!g) break;
      __BLLENGTH* edge[] = {&g->top, &g->bottom, &g->left, &g->right};
      // Margins 7..10 and paddings 12..15 follow the order top, bottom, left, right: 9 gives the
      // margin's left and 14 the padding's left.
      ParseLength(b, e, edge[(property <= 10 ? property - 7 : property - 12)]);
      break;
    }
    case 11: if (auto* g = s->EditMargin()) ParseBoxShorthand(b, e, g); break;
    case 16: if (auto* g = s->EditPadding()) ParseBoxShorthand(b, e, g); break;
    case 17: case 18: case 19: case 20: case 21: case 22: {
      __BLBOXSTYLE* g = s->EditBox();
      if (!g) break;
      __BLLENGTH* size[] = {&g->width, &g->minWidth, &g->maxWidth, &g->height, &g->minHeight, &g->maxHeight};
      // 17..22 are width, min, max, then height, min, max: 20 gives height.
      ParseLength(b, e, size[property - 17]);
      break;
    }
    case 23: if (auto* g = s->EditFont()) ParseFamilyList(b, e, &g->families); break;
    case 24: if (auto* g = s->EditFont()) ParseKeyword(b, e, 3, &g->weight); break;
    case 25: if (auto* g = s->EditFont()) ParseKeyword(b, e, 4, &g->style); break;
    case 26: if (auto* g = s->EditFont()) ParseFontSize(b, e, g); break;
    case 27: if (auto* g = s->EditFont()) ParseKeyword(b, e, 10, &g->variant); break;
    case 28: if (auto* g = s->EditFont()) ParseFontShorthand(b, e, g); break;
    case 29: if (auto* g = s->EditText()) ParseKeyword(b, e, 1, &g->align); break;
    case 30: if (auto* g = s->EditText()) ParseDecoration(b, e, &g->decoration); break;
    case 31: if (auto* g = s->EditText()) ParseKeyword(b, e, 9, &g->transform); break;
    case 32: if (auto* g = s->EditText()) ParseLength(b, e, &g->indent); break;
    case 33: if (auto* g = s->EditText()) ParseSpacing(b, e, &g->letterSpacing); break;
    case 34: if (auto* g = s->EditText()) ParseSpacing(b, e, &g->wordSpacing); break;
    case 35: if (auto* g = s->EditFont()) ParseLength(b, e, &g->lineHeight); break;
    case 36: if (auto* g = s->EditBackground()) ParseImageReference(b, e, context, &g->imageUrl, &g->imageItem); break;
    case 37: if (auto* g = s->EditBackground()) ParseKeyword(b, e, 11, &g->repeat); break;
    case 38: if (auto* g = s->EditBackground()) ParseKeyword(b, e, 12, &g->attachment); break;
    case 39: if (auto* g = s->EditBackground()) ParseBackgroundPosition(b, e, g); break;
    case 40: if (auto* g = s->EditBackground()) ParseBackgroundShorthand(b, e, context, g); break;
    case 41: if (auto* g = s->EditBorder()) ParseBorderShorthand(b, e, g); break;
    case 42: case 43: case 44: case 45: {
      // Here the order is left, right, top, bottom, unlike kSideOfTBLR: 44 gives the top side.
      static const int kSide[] = {BL_SIDE_LEFT, BL_SIDE_RIGHT, BL_SIDE_TOP, BL_SIDE_BOTTOM};
      if (auto* g = s->EditBorder()) ParseSideShorthand(b, e, &g->sides[kSide[property - 42]]);
      break;
    }
    case 46: if (auto* g = s->EditBorder()) ParseFourSideColours(b, e, g); break;
    case 47: if (auto* g = s->EditBorder()) ParseFourSideWidths(b, e, g); break;
    case 48: if (auto* g = s->EditBorder()) ParseFourSideStyles(b, e, g); break;
    case 49: case 50: case 51: case 52:
      // 51 gives index 2 of kSideOfTBLR, the left side.
      if (auto* g = s->EditBorder()) ParseColour(b, e, &g->sides[kSideOfTBLR[property - 49]].colour);
      break;
    case 53: case 54: case 55: case 56:
      if (auto* g = s->EditBorder()) ParseBorderWidth(b, e, &g->sides[kSideOfTBLR[property - 53]]);
      break;
    case 57: case 58: case 59: case 60:
      if (auto* g = s->EditBorder()) ParseKeyword(b, e, 13, &g->sides[kSideOfTBLR[property - 57]].style);
      break;
    // The outline's single side uses the same side parsers as each border side.
    case 61: if (auto* g = s->EditOutline()) ParseSideShorthand(b, e, &g->side); break;
    case 62: if (auto* g = s->EditOutline()) ParseKeyword(b, e, 13, &g->side.style); break;
    case 63: if (auto* g = s->EditOutline()) ParseBorderWidth(b, e, &g->side); break;
    case 64: if (auto* g = s->EditOutline()) ParseColour(b, e, &g->side.colour); break;
    case 65: if (auto* g = s->EditOutline()) ParseLength(b, e, &g->offset); break;
    case 66: if (auto* g = s->EditBox()) ParseKeyword(b, e, 15, &g->display); break;
    case 67: if (auto* g = s->EditText()) ParseKeyword(b, e, 16, &g->whiteSpace); break;
    case 68: if (auto* g = s->EditText()) ParseKeyword(b, e, 17, &g->direction); break;
    case 69: if (auto* g = s->EditText()) ParseKeyword(b, e, 20, &g->unicodeBidi); break;
    case 70: if (auto* g = s->EditBox()) ParseVerticalAlign(b, e, g); break;
    case 71: if (auto* g = s->EditList()) ParseListStyleShorthand(b, e, context, g); break;
    case 72: if (auto* g = s->EditList()) ParseKeyword(b, e, 24, &g->type); break;
    case 73: if (auto* g = s->EditList()) ParseKeyword(b, e, 25, &g->position); break;
    case 74: if (auto* g = s->EditList()) ParseImageReference(b, e, context, &g->imageUrl, &g->imageItem); break;
    case 75: if (auto* g = s->EditTable()) ParseKeyword(b, e, 26, &g->collapse); break;
    case 76: if (auto* g = s->EditTable()) ParseBorderSpacing(b, e, g); break;
    case 77: if (auto* g = s->EditTable()) ParseKeyword(b, e, 27, &g->captionSide); break;
    case 78: if (auto* g = s->EditTable()) ParseKeyword(b, e, 28, &g->emptyCells); break;
    case 79: if (auto* g = s->EditTable()) ParseKeyword(b, e, 29, &g->layout); break;
    default: break;
  }
}
