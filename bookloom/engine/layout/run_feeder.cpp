/*
 * Turns a queue of structure items into the runs an inline layout pulls one at a time. Load resets
 * the feeder and takes the queue, the box and an optional pending float. Each PullTextRun call
 * goes through Pull, which answers the float's placeholder first, then one image object or one
 * text run per call. Text items are cut wherever the charset changes or the small-caps lowercase
 * state flips, and offset_ keeps the place within the current item. Every run takes ids, one per
 * text character and one per object, and SetRunInfos maps those ids back to the queue index,
 * charset, size step and chosen font node.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cstring>
#include <new>
#include <string>

#include "structure_doc.h"

namespace {

// Paths answered when no provider or usable font node gives one; charset 134 takes kCjkFallback,
// every other charset kLatinFallback.
const wchar_t kCjkFallback[] = L"F:\\Windows\\Fonts\\simsun.ttc";
const wchar_t kLatinFallback[] = L"F:\\Windows\\Fonts\\arial.ttc";

// The book's own entry for a style id; null for the shared default, which
// is never written or read as if it were the item's.
const __BLSTYLEEXT* StyleEntry(CBLStructureDoc* document, int32_t styleId) {
  CBLStyleTable* table = document ? document->StyleTable() : nullptr;
  if (!table) return nullptr;
  const __BLSTYLEEXT* entry = table->FindById(styleId);
  return entry == CBLStyleTable::DefaultEntry() ? nullptr : entry;
}

int32_t Alignment(const __BLSTYLEEXT* entry) {
  // Entries keep the text-align value; the processor counts from left = 0.
  if (!entry || entry->align < BL_ALIGN_LEFT || entry->align > BL_ALIGN_JUSTIFY) return kAlignLeft;
  return entry->align - BL_ALIGN_LEFT;
}

// float: 7 left, 8 right; 0 when the item does not float.
int32_t Floating(const __BLSTYLEEXT* entry) {
  const __BLBOXSTYLE* box = entry && entry->style ? entry->style->Box() : nullptr;
  return box && (box->floating == 7 || box->floating == 8) ? box->floating : 0;
}

BLBookData* BookOf(CBLStructureDoc* document) { return document ? document->Book() : nullptr; }
CBLResource* ResourcesOf(CBLStructureDoc* document) {
  BLBookData* book = BookOf(document);
  return book ? book->resources : nullptr;
}
IBLFontProvider* ProviderOf(CBLStructureDoc* document) {
  BLBookData* book = BookOf(document);
  return book ? book->fontProvider : nullptr;
}
// Falls back to 10 when no book is known.
double DefaultFontSize(CBLStructureDoc* document) {
  BLBookData* book = BookOf(document);
  return book ? book->defaultFontSize : 10;
}

// ASCII only, so the transforms below change only the ASCII letters.
bool IsLower(wchar_t c) { return c >= L'a' && c <= L'z'; }

// The line height of text `fontSize` tall: a number or `normal` is a
// multiple of the font size, and so are em and percentages; absolute units
// keep their size.
double LineHeightOf(const __BLSTYLEEXT* entry, double fontSize, const BLLengthBasis& basis) {
  const __BLFONTSTYLE* font = entry && entry->style ? entry->style->Font() : nullptr;
  if (!font) return fontSize;
  const __BLLENGTH& length = font->lineHeight;
  double height = 0;
  // Units 2, 3, 5 and 6 scale with the font size: unit 6 with value 150 at size 20 gives 30. Other
  // units resolve as lengths; a non-positive or non-finite result falls back to the font size.
  switch (length.unit) {
    case 2:
    case 3: height = length.value * fontSize; break;
    case 5: height = length.value * fontSize / 2; break;
    case 6: height = length.value * fontSize / 100; break;
    default: height = ResolveLength(fontSize, basis, length); break;
  }
  return height > 0 && std::isfinite(height) ? height : fontSize;
}

// Truncates to int32, saturating: the lenient retry passes the largest
// double as the box height.
int32_t ClampToInt32(double value) {
  // NaN answers 0; values out of range saturate at the int32 limits.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (value <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The caller owns the returned array, which is null when allocation fails; text must not be null.
wchar_t* OwnedCopy(const wchar_t* text) {
  size_t n = std::wcslen(text);
  wchar_t* copy = new (std::nothrow) wchar_t[n + 1];
  if (copy) std::memcpy(copy, text, (n + 1) * sizeof(wchar_t));
  return copy;
}

// a × b / c in 64 bits, truncated, e.g. Scale(300, 200, 400) = 150; a zero divisor gives 0 and
// results above INT32_MAX saturate.
int32_t Scale(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  int64_t r = a * b / c;
  return r > INT32_MAX ? INT32_MAX : static_cast<int32_t>(r);
}

}  // namespace

int32_t CharsetOfCodePoint(uint32_t c) {
  // 0 below 0x780 and from 0x1D00 through 0x2DDF, 134 everywhere else; Pull starts a new run where
  // this value changes.
  if (c < 0x780 || (c >= 0x1D00 && c <= 0x2DDF)) return 0;
  return 134;
}

void ApplyTextTransform(int32_t mode, wchar_t* text, size_t length, const CBLStructureDoc* document) {
  if (!text) return;
  // Mode 2 upper-cases the first character after each break character, checking only characters
  // below 128 for breaks. Any other character ends the word start, so "1st" stays as it is while
  // "hello world" becomes "Hello World". Without a document only the very first character can
  // change. Modes 3 and 4 change case throughout; other modes leave the text alone.
  if (mode == 2) {
    bool wordStart = true;
    for (size_t i = 0; i < length; ++i) {
      wchar_t c = text[i];
      if (c < 128 && document && document->IsBreakCharacter(c)) {
        wordStart = true;
      } else if (wordStart) {
        if (IsLower(c)) text[i] = static_cast<wchar_t>(c - 32);
        wordStart = false;
      }
    }
  } else if (mode == 3) {
    for (size_t i = 0; i < length; ++i)
      if (IsLower(text[i])) text[i] = static_cast<wchar_t>(text[i] - 32);
  } else if (mode == 4) {
    for (size_t i = 0; i < length; ++i)
      if (text[i] >= L'A' && text[i] <= L'Z') text[i] = static_cast<wchar_t>(text[i] + 32);
  }
}

void FitImageSize(const StructureItem* item, CBLStructureDoc* document, int32_t* width, int32_t* height,
                  double maxWidth, double maxHeight) {
  *width = 0;
  *height = 0;
  // Both outputs start at 0; with no image found in the resources the answer is width 1 and height
  // 0.
  ItemPayload* payload = item ? item->Payload() : nullptr;
  CBLResource* resources = ResourcesOf(document);
  __BLIMAGEDATA* image = nullptr;
  if (payload && payload->image && resources) {
    int32_t id = FindResourceIdByPath(payload->image->path, resources);
    if (id) image = resources->images.Find(id);
  }
  if (!image) {
    *width = 1;
    return;
  }
  int64_t w = image->width;
  int64_t h = image->height;
  IBLFontProvider* provider = ProviderOf(document);
  // When the resource lacks a size, the reference's own sizes are tried first, then the style
  // entry's, then the size the provider decodes. A single known side keeps the decoded aspect
  // ratio: a width of 300 against a decoded 600 × 400 gives a height of 200.
  if (provider && (w < 1 || h < 1)) {
    // The reference's own sizes count as pixels whatever their unit.
    w = ClampToInt32(payload->image->width.value);
    h = ClampToInt32(payload->image->height.value);
    const __BLSTYLEEXT* entry = StyleEntry(document, item->styleId);
    if (entry && w < 1) w = entry->width;
    if (entry && h < 1) h = entry->height;
    if (w < 1 || h < 1) {
      int32_t answerWidth = 0;
      int32_t answerHeight = 0;
      provider->GetImageSize(image->bytes, &answerWidth, &answerHeight);
      if (answerWidth > 0 && answerHeight > 0) {
        if (w > 0) {
          h = Scale(w, answerHeight, answerWidth);
        } else if (h > 0) {
          w = Scale(h, answerWidth, answerHeight);
        } else {
          w = answerWidth;
          h = answerHeight;
        }
      }
    }
  }
  const int64_t mw = ClampToInt32(maxWidth);
  const int64_t mh = ClampToInt32(maxHeight);
  if (w > 0 && h > 0 && mw > 0 && mh > 0) {
    const bool tooWide = w > mw;
    const bool tooTall = h > mh;
    // When both sides are too large, the cross products pick the tighter bound. For 800 × 600 into
    // 400 × 500, 800 × 500 > 600 × 400, so the width binds and the answer is 400 × 300.
    if (tooWide && (!tooTall || w * mh > h * mw)) {
      h = Scale(h, mw, w);
      w = mw;
    } else if (tooTall) {
      w = Scale(w, mh, h);
      h = mh;
    }
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
  } else {
    *width = 1;
    *height = static_cast<int32_t>(h < 0 ? 0 : (h > INT32_MAX ? INT32_MAX : h));
  }
}

// ---------------------------------------------------------------- feeder

void CBLRunFeeder::Reset() {
  // Ids restart at 1 and the size at the default font size, so the run infos of the previous load
  // are gone.
  queue_.clear();
  pendingFloat_ = nullptr;
  itemIndex_ = 0;
  offset_ = 0;
  runInfos_.clear();
  current_.clear();
  nextId_ = 1;
  currentSize_ = DefaultFontSize(document_);
}

void CBLRunFeeder::Load(const std::vector<StructureItem*>& queue, bool strict, const __BLFLOATAREA* pendingFloat,
                        const double box[4]) {
  Reset();
  queue_ = queue;
  // Strict loads offer the provider every font face; other loads offer only faces without sources.
  strict_ = strict ? 1 : 0;
  pendingFloat_ = pendingFloat;
  // Without a box, the object rectangle and the fit limits are all 0.
  for (int i = 0; i < 4; ++i) box_[i] = box ? box[i] : 0;
}

void CBLRunFeeder::SetRunInfos(int32_t first, size_t count, const __BLRUNINFO& info) {
  // Ids count up from 1 within a load; ids without an entry (placeholders)
  // keep index -1.
  if (first < 1 || count == 0) return;
  const size_t slot = static_cast<size_t>(first) - 1;
  if (slot + count > runInfos_.size()) runInfos_.resize(slot + count, __BLRUNINFO{-1, 0, 0, 0});
  std::fill(runInfos_.begin() + static_cast<std::ptrdiff_t>(slot),
            runInfos_.begin() + static_cast<std::ptrdiff_t>(slot + count), info);
}

const __BLRUNINFO* CBLRunFeeder::RunInfo(int32_t id) const {
  // Null for an id out of range or one with no info, such as the float placeholder's.
  if (id < 1 || static_cast<size_t>(id) > runInfos_.size()) return nullptr;
  const __BLRUNINFO& info = runInfos_[static_cast<size_t>(id) - 1];
  return info.index < 0 ? nullptr : &info;
}

bool LYTH_CALL CBLRunFeeder::PullTextRun(void* context, BlockRunRecord* run) {
  // Callback for the inline layout, with the feeder as context; the record is cleared before every
  // pull, and false ends the stream.
  CBLRunFeeder* feeder = static_cast<CBLRunFeeder*>(context);
  if (!run) return false;
  ResetBlockRunRecord(run);
  return feeder && feeder->Pull(run);
}

const wchar_t* CBLRunFeeder::Keep(const wchar_t* text, size_t length) {
  // Run text pointers come from the document's CopyText; null without a document.
  return document_ ? document_->CopyText(text, length) : nullptr;
}

// Objects still carry a font path: the provider's answer for a fixed face name and charset 134, an
// empty string when it answers none, and kCjkFallback without a provider.
void CBLRunFeeder::ObjectFontPath(BlockRunRecord* run) {
  IBLFontProvider* provider = ProviderOf(document_);
  if (!provider) {
    run->fontPath = kCjkFallback;
    return;
  }
  const wchar_t* answer = provider->GetFontPath(L"Simsun", 134);
  if (!answer) answer = L"";
  run->fontPath = Keep(answer, std::wcslen(answer));
}

const wchar_t* CBLRunFeeder::ChooseFontPath(const StructureItem* item, const __BLSTYLEEXT* entry, int32_t charset,
                                            int32_t* fontNodeId) {
  *fontNodeId = 0;
  IBLFontProvider* provider = ProviderOf(document_);
  CBLResource* resources = ResourcesOf(document_);
  __BLFONTNODE* node = nullptr;
  if (provider) {
    // Reused scratch for the faces offered to the provider.
    std::vector<__BLFONTFACE*>& faces = faceScratch_;
    faces.clear();
    const __BLFONTSTYLE* font = entry && entry->style ? entry->style->Font() : nullptr;
    if (font)
      for (__BLFONTFACE* face : font->faces)
        if (face && (strict_ || !face->hasSources)) faces.push_back(face);
    FontChoice choice;
    provider->ChooseFont(&choice, faces.empty() ? nullptr : faces.data(), static_cast<int32_t>(faces.size()),
                         charset);
    // The style table hands entries out as const; the book's own entries
    // (never the shared default) take the chosen font.
    __BLSTYLEEXT* writable = const_cast<__BLSTYLEEXT*>(entry);
    // A chosen node that exists gives its id to the entry and fills in the path and face name the
    // node lacks, copying them from the choice.
    node = choice.fontNodeId && resources ? resources->fontNodes.Find(choice.fontNodeId) : nullptr;
    if (node) {
      *fontNodeId = node->id;
      if (writable) writable->fontNodeId = node->id;
      if (!node->filePath && choice.path) node->filePath = OwnedCopy(choice.path);
      if (!node->faceName && choice.faceName) node->faceName = OwnedCopy(choice.faceName);
    } else if (resources) {
      // Otherwise a node is found or added by path, face name, weight and style (4 and 1 without
      // an entry). Its id goes to the entry only when the entry has none and the item is not an
      // empty item.
      int32_t id = FindOrAddFontNode(resources, choice.path, choice.faceName, entry ? entry->fontWeight : 4,
                                     entry ? entry->fontStyle : 1);
      node = id ? resources->fontNodes.Find(id) : nullptr;
      if (node) {
        *fontNodeId = id;
        if (writable && !writable->fontNodeId && item->type != BL_SI_EMPTY) writable->fontNodeId = id;
      }
    }
  }
  // Path order: the node's font data file, then the node's own path when it also has a face name,
  // then the fallback for the charset.
  if (node) {
    if (node->fontDataId && resources) {
      const int32_t kind = BL_RESOURCE_FONT_DATA;
      __BLFONTDATA* data = static_cast<__BLFONTDATA*>(resources->Find(node->fontDataId, &kind));
      if (data && data->filePath) return data->filePath;
    }
    if (node->filePath && node->faceName) return node->filePath;
  }
  return charset == 134 ? kCjkFallback : kLatinFallback;
}

bool CBLRunFeeder::Pull(BlockRunRecord* run) {
  // False once the queue is used up; a pending float is only considered while items remain.
  if (itemIndex_ >= queue_.size()) return false;
  if (pendingFloat_) {
    const __BLFLOATAREA* area = pendingFloat_;
    pendingFloat_ = nullptr;
    // The float placeholder, sized to the float's remaining area, is answered once before the next
    // item. It takes an id but no run info, and the queue index does not move.
    if (area->width >= 1 && area->height >= 1) {
      run->id = nextId_++;
      run->kind = kBlockRunObject;
      run->objectType = kObjectFloatPlaceholder;
      run->isObject = 1;
      run->fed = 1;
      run->alignment = area->right ? kAlignRight : kAlignLeft;
      ObjectFontPath(run);
      run->fontSize = currentSize_;
      run->objectX0 = 0;
      run->objectY0 = 0;
      run->objectX1 = area->width;
      run->objectY1 = area->height;
      return true;
    }
  }
  const int32_t queueIndex = static_cast<int32_t>(itemIndex_);
  const StructureItem* item = queue_[itemIndex_];
  const __BLSTYLEEXT* entry = item ? StyleEntry(document_, item->styleId) : nullptr;
  run->id = nextId_;
  // The box is each run's default object rectangle; an image overwrites its far corner with the
  // fitted size.
  run->objectX0 = box_[0];
  run->objectY0 = box_[1];
  run->objectX1 = box_[2];
  run->objectY1 = box_[3];
  if (item && item->type == BL_SI_IMAGE) {
    run->kind = kBlockRunObject;
    run->objectType = kObjectImage;
    run->isObject = 1;
    run->fed = 1;
    run->alignment = Alignment(entry);
    const int32_t floating = Floating(entry);
    if (floating) run->alignment = floating == 8 ? kAlignRight : kAlignLeft;
    ObjectFontPath(run);
    run->fontSize = currentSize_;
    if (entry) {
      // Entry margins are stored top, bottom, left, right at indices 0 to 3; the image is fitted
      // to the box minus them.
      run->marginLeft = entry->margins[2];
      run->marginRight = entry->margins[3];
      run->marginTop = entry->margins[0];
      run->marginBottom = entry->margins[1];
    }
    int32_t width = 0;
    int32_t height = 0;
    FitImageSize(item, document_, &width, &height, box_[2] - box_[0] - run->marginLeft - run->marginRight,
                 box_[3] - box_[1] - run->marginTop - run->marginBottom);
    run->objectX1 = run->objectX0 + width;
    run->objectY1 = run->objectY0 + height;
    SetRunInfo(nextId_, __BLRUNINFO{queueIndex, 0, 0, 0});
    ++nextId_;
    offset_ = 0;
  } else {
    const wchar_t* text = nullptr;
    size_t length = 0;
    int32_t charset = 0;
    bool lowerSmallCaps = false;
    const __BLSTYLE* style = entry ? entry->style : nullptr;
    if (item && item->type == BL_SI_EMPTY) {
      // An empty item becomes a two-character line break run, taking two ids.
      text = L"\r\n";
      length = 2;
      offset_ = 0;
    } else {
      ItemPayload* payload = item ? item->Payload() : nullptr;
      // offset_ 0 means a fresh item: its text is copied into current_ and transformed there.
      if (offset_ == 0) {
        // The item's own text stays as parsed; runs are cut from a copy.
        current_.assign(payload ? payload->text.GetText() : L"", payload ? payload->text.GetLength() : 0);
        const __BLTEXTSTYLE* textStyle = style ? style->Text() : nullptr;
        if (textStyle && textStyle->transform)
          ApplyTextTransform(textStyle->transform, &current_[0], current_.size(), document_);
      }
      const __BLFONTSTYLE* font = style ? style->Font() : nullptr;
      const bool smallCaps = font && font->variant == 2;
      const wchar_t* rest = current_.c_str() + offset_;
      const size_t restLength = current_.size() - offset_;
      size_t stop = restLength;
      if (restLength) {
        charset = CharsetOfCodePoint(rest[0]);
        lowerSmallCaps = smallCaps && IsLower(rest[0]);
        // Cuts at the first character whose charset differs, or, under small caps, whose lowercase
        // state differs: "abC" gives "ab" then "C".
        for (size_t i = 1; i < restLength; ++i) {
          if (CharsetOfCodePoint(rest[i]) != charset || (smallCaps && IsLower(rest[i]) != lowerSmallCaps)) {
            stop = i;
            break;
          }
        }
      }
      text = rest;
      length = stop;
      // A cut leaves offset_ at the cut for the next pull; a run reaching the item's end resets it
      // to 0. Ten characters cut at 4 take two pulls.
      offset_ = stop < restLength ? offset_ + stop : 0;
    }
    double size = entry && entry->fontSize > 0 ? entry->fontSize : DefaultFontSize(document_);
    currentSize_ = size;
    int32_t step = 0;
    wchar_t* copy = const_cast<wchar_t*>(Keep(text, length));
    // Under small caps, a lowercase run is upper-cased in its kept copy and shrunk to size / 1.2,
    // with step 1.
    if (lowerSmallCaps) {
      if (copy) ApplyTextTransform(3, copy, length, document_);
      size /= 1.2;
      step = 1;
    }
    // A list item start flagged BL_FLAG_UL is shrunk by a further 1.44, with step 2.
    if (item && item->type == BL_SI_LIST_ITEM_START && (item->flags & BL_FLAG_UL)) {
      size /= 1.44;
      step = 2;
    }
    run->text = copy;
    run->fontSize = size;
    if (entry) {
      run->alignment = Alignment(entry);
      if (entry->fontWeight > 4) run->bold = 2;
      if (entry->fontStyle == 2 || entry->fontStyle == 3) run->italic = 2;
    }
    // Sub- and superscripts keep the run size and give scriptSize = size / 1.2; step becomes 1.
    if (item && (item->flags & (BL_FLAG_SUB | BL_FLAG_SUP))) {
      run->subscript = (item->flags & BL_FLAG_SUB) ? 1 : 0;
      run->superscript = (item->flags & BL_FLAG_SUP) ? 1 : 0;
      run->scriptSize = size / 1.2;
      step = 1;
    }
    int32_t fontNodeId = 0;
    run->fontPath = ChooseFontPath(item, entry, charset, &fontNodeId);
    run->fed = 1;
    run->isText = 1;
    const __BLTEXTSTYLE* textStyle = style ? style->Text() : nullptr;
    BLBookData* book = BookOf(document_);
    if (textStyle && size > 0) {
      BLLengthBasis basis;
      if (book) {
        basis.resolution = book->resolution;
        basis.defaultFontSize = book->defaultFontSize;
      }
      // The indent resolves against the box width and is stored in units of the font size: 32
      // pixels at size 16 gives 2.
      run->indent = ResolveLength(box_[2] - box_[0], basis, textStyle->indent) / size;
    }
    {
      BLLengthBasis basis;
      if (book) {
        basis.resolution = book->resolution;
        basis.defaultFontSize = book->defaultFontSize;
      }
      // The line height uses the entry's font size, not the size shrunk above.
      run->lineHeight = LineHeightOf(entry, entry && entry->fontSize > 0 ? entry->fontSize : DefaultFontSize(document_), basis);
    }
    run->runConstant = book ? book->runConstant : 0;
    // Each character takes one id; a run of length 0 takes none and records nothing.
    SetRunInfos(nextId_, length, __BLRUNINFO{queueIndex, charset, step, fontNodeId});
    nextId_ += static_cast<int32_t>(length);
  }
  // Alignment, indent, text flag, line height and the reserved field are mirrored into their copy
  // fields as finally set.
  run->alignmentCopy = run->alignment;
  run->indentCopy = run->indent;
  run->isTextCopy = run->isText;
  run->lineHeightCopy = run->lineHeight;
  run->reserved96Copy = run->reserved96;
  // The queue index moves on only when the item is used up, that is, when offset_ is 0 after a
  // whole item or a final cut.
  if (offset_ == 0) ++itemIndex_;
  return true;
}
