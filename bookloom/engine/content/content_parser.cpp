/*
 * Reads one XHTML content document, event by event from the XML parser, into the DocumentStructure
 * of its spine record. StartElement and EndElement dispatch on the phase (document, head, body,
 * frameset). Body elements in the tag vocabulary get an ElementRecord on elements_, and their tag
 * actions call back through FlushItem, ApplyElementStyle, AddItem and MakeCurrentImage to produce
 * items. Style text from head and body style elements and from style and align attributes goes
 * into one per-document sheet, linked sheets are read with their imports, and frame and sheet
 * entries are marked in the book's manifest maps. Begin must precede parsing, and ResetState
 * follows it, as ParseContentDocument does.
 */
#include "content_parser.h"

#include <cwchar>
#include <memory>
#include <new>

#include "path_helpers.h"
#include "style_sheet_parser.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"
#include "tag_vocabulary.h"
#include "white_space.h"

namespace {

// Markers pushed on headStack_ while a head style or title element is open; only their head text
// is collected.
constexpr int32_t kHeadStyle = 4;
constexpr int32_t kHeadTitle = 5;
// Values of the computed white-space property that keep text as it came.
constexpr int32_t kWhiteSpacePre = 2;
constexpr int32_t kWhiteSpacePreWrap = 4;

// Flags an element adds to those it inherits. PushElement ORs them with the parent's flags, so
// every descendant of a table or list carries that flag too.
int32_t OwnFlags(int32_t tag) {
  switch (tag) {
    case BL_TAG_DL: return BL_FLAG_DL;
    case BL_TAG_IMG: return BL_FLAG_IMAGE;
    case BL_TAG_OL: return BL_FLAG_OL;
    case BL_TAG_SUB: return BL_FLAG_SUB;
    case BL_TAG_SUP: return BL_FLAG_SUP;
    case BL_TAG_TABLE: return BL_FLAG_TABLE;
    case BL_TAG_UL: return BL_FLAG_UL;
    default: return 0;
  }
}

// Null when the vocabulary is unavailable or the name is unknown; StartElement and EndElement then
// ignore the element entirely.
const BLTagRecord* FindTag(const wchar_t* name) {
  const CBLStyleVocabulary* vocabulary = StyleVocabulary();
  return vocabulary ? vocabulary->FindTagRecord(name) : nullptr;
}

bool HasText(const wchar_t* value) { return value && *value; }

}  // namespace

CBLBookPageParser::CBLBookPageParser() : styleParser_(new (std::nothrow) CBLPageStyleParser()) {}

// ResetState frees the current payload and the link records still on linkStack_; the style parser
// is released through its own deleting destructor.
CBLBookPageParser::~CBLBookPageParser() {
  ResetState();
  if (styleParser_) styleParser_->DeletingDestructor();
}

// Later events are dropped while structure_ is null, so a failed Begin leaves the parser inert.
bool CBLBookPageParser::Begin(BLStyledPackage* book, COCFContainer* container, SpineRecord* record,
                              const CWideString& path) {
  // Any state left by an earlier document is cleared before the record's old structure is
  // destroyed and replaced.
  ResetState();
  if (!record) return false;
  DestroyDocumentStructure(record->structure);
  record->structure = new (std::nothrow) DocumentStructure();
  if (!record->structure) return false;
  // The package frees the structures it holds with this.
  if (book) book->destroyStructure = DestroyDocumentStructure;
  book_ = book;
  container_ = container;
  record_ = record;
  structure_ = record->structure;
  path_ = path;
  return true;
}

void CBLBookPageParser::ClearCurrent() {
  delete currentPayload_;
  currentPayload_ = nullptr;
  currentType_ = BL_SI_NONE;
  text_.clear();
}

// Also runs between documents, so every per-document field returns to its constructed value. Link
// records are deleted because the parser owns them. The four remembered styles are dropped as
// well, because their chains belong to the old document.
void CBLBookPageParser::ResetState() {
  ClearCurrent();
  for (LinkTarget* link : linkStack_) delete link;
  linkStack_.clear();
  elements_.clear();
  styleStack_.clear();
  sheetList_.clear();
  headStack_.clear();
  headText_.clear();
  bodyStyle_.clear();
  hiddenDepth_ = 0;
  styleDepth_ = 0;
  skippedDepth_ = 0;
  baseHref_.Empty();
  path_.Empty();
  phase_ = kDocument;
  headSeen_ = bodySeen_ = false;
  inlineStyles_ = 0;
  documentSheet_ = 0;
  paragraph_ = 0;
  spaceCarry_ = false;
  for (RecentStyle& r : recent_) {
    r.chain.clear();
    r.style = nullptr;
  }
  book_ = nullptr;
  container_ = nullptr;
  record_ = nullptr;
  structure_ = nullptr;
}

// Flags of the element `below` places from the top: 0 is the top, 1 its parent. With fewer open
// elements the result is 0.
int32_t CBLBookPageParser::TopFlags(size_t below) const {
  return elements_.size() > below ? elements_[elements_.size() - 1 - below].flags : 0;
}

// Always returns 0, so the XML parser keeps going. Unknown names never reach a phase handler.
int CBLBookPageParser::StartElement(const wchar_t* name, const wchar_t** attributes) {
  const BLTagRecord* tag = FindTag(name);
  if (!tag || !structure_) return 0;
  switch (phase_) {
    case kDocument:
      StartDocumentPhase(tag->tagId, attributes);
      break;
    case kHead:
      StartHeadPhase(tag->tagId, attributes);
      break;
    case kBody:
      // Script and style depths are counted before the skip check, and EndElement decrements them
      // before its own skip check, so the counts stay balanced even for elements beyond
      // kMaxOpenElements.
      if (tag->tagId == BL_TAG_SCRIPT || tag->tagId == BL_TAG_STYLE) ++hiddenDepth_;
      if (tag->tagId == BL_TAG_STYLE) ++styleDepth_;
      // Once one element is skipped, every descendant is also skipped until it closes. Their text
      // still flows into the current item.
      if (elements_.size() >= kMaxOpenElements || skippedDepth_ > 0) {
        ++skippedDepth_;
        break;
      }
      PushElement(tag->tagId, attributes);
      if (tag->action) tag->action->OnStart(this, attributes);
      break;
    case kFrameset:
      if (tag->tagId == BL_TAG_FRAME) StartFrame(attributes);
      break;
    default:
      break;
  }
  return 0;
}

// Only the first head counts. Sheets listed for the head start empty, and linked sheets and the
// document sheet are then added in document order.
void CBLBookPageParser::StartDocumentPhase(int32_t tag, const wchar_t** attributes) {
  if (tag == BL_TAG_HEAD) {
    if (headSeen_) return;
    headSeen_ = true;
    sheetList_.clear();
    phase_ = kHead;
    return;
  }
  // A body or frameset before any head is ignored, as is a second one.
  if ((tag != BL_TAG_BODY && tag != BL_TAG_FRAMESET) || !headSeen_ || bodySeen_) return;
  bodySeen_ = true;
  ClearCurrent();
  // The body element is pushed and styled without flushing, because nothing precedes it. Its
  // BL_SI_BODY item then takes its style from the new style stack top.
  if (tag == BL_TAG_BODY) {
    phase_ = kBody;
    PushElement(BL_TAG_BODY, attributes);
    ApplyElementStyle(kWithoutFlush);
    AddItem(BL_SI_BODY, BL_TAG_BODY, nullptr);
  } else {
    phase_ = kFrameset;
    // The frameset record built from the attributes becomes the item's payload, which AddItem
    // keeps for this type.
    AddItem(BL_SI_FRAMESET, BL_TAG_FRAMESET, BuildFramesetRecord(this, attributes));
  }
}

void CBLBookPageParser::StartHeadPhase(int32_t tag, const wchar_t** attributes) {
  switch (tag) {
    // A later base element replaces an earlier one's href.
    case BL_TAG_BASE: {
      const wchar_t* href = GetAttribute(attributes, L"href");
      if (href) baseHref_ = href;
      break;
    }
    case BL_TAG_LINK:
      LinkStyleSheet(attributes);
      break;
    case BL_TAG_STYLE:
      // The head has one text buffer, so opening a style or title discards text gathered for an
      // outer one.
      headText_.clear();
      headStack_.push_back(kHeadStyle);
      break;
    case BL_TAG_TITLE:
      headText_.clear();
      headStack_.push_back(kHeadTitle);
      break;
    default:
      break;
  }
}

// A frame whose src resolves to a manifest entry has that entry marked as a frame, unless it
// already has another kind. Its spine record, found or newly made, is queued on frameDocuments. A
// frame item is added in every case.
void CBLBookPageParser::StartFrame(const wchar_t** attributes) {
  const wchar_t* src = GetAttribute(attributes, L"src");
  if (HasText(src) && book_) {
    CWideString path;
    ResolveReference(src, &path);
    auto found = book_->pathMap.find(path);
    if (found != book_->pathMap.end()) {
      ManifestItem* item = found->second;
      if (item->kind == BL_ITEM_PLAIN) item->kind = BL_ITEM_FRAME;
      SpineRecord* record = nullptr;
      auto spine = book_->spineMap.find(item->href);
      if (spine != book_->spineMap.end()) {
        record = spine->second;
      } else {
        // Entered in the spine map, which owns every spine record.
        std::unique_ptr<SpineRecord> made(new SpineRecord());
        made->item = item;
        book_->spineMap.emplace(item->href, made.get());
        record = made.release();
      }
      book_->frameDocuments.push_back(record);
    }
  }
  AddItem(BL_SI_FRAME, BL_TAG_FRAME, nullptr);
}

// Only rel "stylesheet" with type "text/css" and a non-empty href is read. RegisterSheet returns
// the book's record for the path, so a sheet linked by several documents is parsed only once,
// while it is not yet loaded.
void CBLBookPageParser::LinkStyleSheet(const wchar_t** attributes) {
  const wchar_t* rel = GetAttribute(attributes, L"rel");
  const wchar_t* type = GetAttribute(attributes, L"type");
  const wchar_t* href = GetAttribute(attributes, L"href");
  if (!rel || !NameEquals(rel, L"stylesheet") || !type || !NameEquals(type, L"text/css") || !HasText(href))
    return;
  if (!book_) return;
  CWideString path;
  ResolveReference(href, &path);
  __BLSHEET* sheet = RegisterSheet(book_, path, nullptr);
  if (!sheet) return;
  if (!sheet->loaded && styleParser_) {
    // Sheets that @import rules register while one is read join the list.
    std::vector<__BLSHEET*> worklist{sheet};
    // Indexed access is required: ParseSheet may append to worklist, which can reallocate it.
    for (size_t i = 0; i < worklist.size(); ++i) {
      __BLSHEET* entry = worklist[i];
      auto item = book_->pathMap.find(entry->path);
      if (item != book_->pathMap.end() && item->second->kind == BL_ITEM_PLAIN)
        item->second->kind = BL_ITEM_STYLE_SHEET;
      styleParser_->ParseSheet(book_, container_, entry, &worklist);
    }
  }
  // Runs even for an already loaded sheet, so each document lists the sheets it links.
  CollectSheetIds(sheet, &sheetList_, 0);
}

// A zero documentSheet_ means none yet. The id comes from the book's counter and is listed after
// the sheets linked so far.
void CBLBookPageParser::EnsureDocumentSheet() {
  if (documentSheet_ != 0 || !book_) return;
  documentSheet_ = NextId(book_);
  sheetList_.push_back(documentSheet_);
}

void CBLBookPageParser::ParseDocumentStyle(const std::wstring& text) {
  if (!book_ || !styleParser_) return;
  EnsureDocumentSheet();
  CWideString css(text.c_str());
  styleParser_->ParseText(book_, &css, path_, documentSheet_);
}

// styleHeight records the style stack's height before this element, so PopElement can drop
// whatever ApplyElementStyle pushed for it.
void CBLBookPageParser::PushElement(int32_t tag, const wchar_t** attributes) {
  ElementRecord record;
  record.tag = tag;
  record.styleHeight = static_cast<int32_t>(styleStack_.size());
  record.flags = TopFlags(0) | OwnFlags(tag);
  if (attributes && attributes[0]) {
    const wchar_t* classes = GetAttribute(attributes, L"class");
    const wchar_t* style = GetAttribute(attributes, L"style");
    const wchar_t* align = GetAttribute(attributes, L"align");
    const wchar_t* id = GetAttribute(attributes, L"id");
    std::wstring inlineStyle;
    // An align attribute becomes a leading declaration that a style attribute can override. For
    // example, align="center" with style="color:red" gives "text-align:center;color:red".
    if (HasText(align)) {
      inlineStyle = L"text-align:";
      inlineStyle += align;
      inlineStyle += L';';
    }
    if (HasText(style)) inlineStyle += style;
    // An attribute styles its own element only: a brace would close the
    // rule and open another one for the whole document.
    size_t brace = inlineStyle.find_first_of(L"{}");
    if (brace != std::wstring::npos) inlineStyle.resize(brace);
    // Keys are made in one reused buffer: elements come by the thousand.
    std::wstring& key = keyScratch_;
    auto addKey = [&](wchar_t mark, const wchar_t* text, size_t length) {
      key.assign(1, mark);
      key.append(text, length);
      record.keys.emplace_back(CWideString(key.c_str()));
    };
    // Classes split on single spaces. Empty pieces from repeated spaces are skipped, so "a  b"
    // gives the keys ".a" and ".b".
    for (const wchar_t* at = HasText(classes) ? classes : L""; *at;) {
      const wchar_t* end = at;
      while (*end && *end != L' ') ++end;
      if (end > at) addKey(L'.', at, static_cast<size_t>(end - at));
      at = *end ? end + 1 : end;
    }
    if (!inlineStyle.empty()) {
      EnsureDocumentSheet();
      wchar_t name[48];
      // Each styled element gets a unique class name from the sheet id and a running count. With
      // sheet 3 and count 0 the rule becomes ".@CSSIN3_0{text-align:center;}", and that class is
      // added to the element's keys.
      std::swprintf(name, 48, L"@CSSIN%ld_%ld", static_cast<long>(documentSheet_), static_cast<long>(inlineStyles_));
      ++inlineStyles_;
      ParseDocumentStyle(std::wstring(L".") + name + L"{" + inlineStyle + L"}");
      addKey(L'.', name, std::wcslen(name));
    }
    if (HasText(id)) {
      // The id maps to the index the next item will get, which is the first item this element
      // produces. emplace keeps the first element for a repeated id.
      structure_->idMap.emplace(CWideString(id), static_cast<int32_t>(structure_->items.size()));
      addKey(L'#', id, std::wcslen(id));
    }
  }
  elements_.push_back(std::move(record));
}

// Restores the style stack to the height recorded at push, even when the element's style was never
// applied.
void CBLBookPageParser::PopElement() {
  if (elements_.empty()) return;
  size_t height = static_cast<size_t>(elements_.back().styleHeight);
  if (styleStack_.size() > height) styleStack_.resize(height);
  elements_.pop_back();
}

// Returns 0 in every case. In the head phase, closing the head returns to the document phase so
// that a body or frameset can start.
int CBLBookPageParser::EndElement(const wchar_t* name) {
  const BLTagRecord* tag = FindTag(name);
  if (!tag || !structure_) return 0;
  const int32_t id = tag->tagId;
  switch (phase_) {
    case kHead:
      if (id == BL_TAG_HEAD) {
        phase_ = kDocument;
        headStack_.clear();
      } else if (!headStack_.empty()) {
        if (headStack_.back() == kHeadStyle && id == BL_TAG_STYLE) {
          if (!headText_.empty()) ParseDocumentStyle(headText_);
          headText_.clear();
          headStack_.pop_back();
        } else if (headStack_.back() == kHeadTitle && id == BL_TAG_TITLE) {
          structure_->title = headText_.c_str();
          headText_.clear();
          headStack_.pop_back();
        }
      }
      break;
    case kBody:
      if ((id == BL_TAG_SCRIPT || id == BL_TAG_STYLE) && hiddenDepth_ > 0) --hiddenDepth_;
      // Body style text is parsed only when the outermost style element closes, so nested style
      // elements contribute to one piece of text.
      if (id == BL_TAG_STYLE && styleDepth_ > 0 && --styleDepth_ == 0) {
        if (!bodyStyle_.empty()) ParseDocumentStyle(bodyStyle_);
        bodyStyle_.clear();
      }
      if (skippedDepth_ > 0) {
        --skippedDepth_;
        break;
      }
      // The action runs before the pop, so its element is still on top of elements_ and the style
      // stack.
      if (tag->action) tag->action->OnEnd(this);
      PopElement();
      break;
    case kFrameset:
      // bodySeen_ is already set, so no further body or frameset starts after this.
      if (id == BL_TAG_FRAMESET) phase_ = kDocument;
      break;
    default:
      break;
  }
  return 0;
}

// Head text is kept only inside a style or title element. Body text inside style is kept for the
// document sheet, text inside script is dropped, and other text extends the current item.
int CBLBookPageParser::CharacterData(const wchar_t* text, int length) {
  if (!text || length <= 0) return 0;
  if (phase_ == kHead) {
    if (!headStack_.empty()) headText_.append(text, static_cast<size_t>(length));
  } else if (phase_ == kBody) {
    // Program and style-sheet source is not page text.
    if (styleDepth_ > 0) {
      bodyStyle_.append(text, static_cast<size_t>(length));
      return 0;
    }
    if (hiddenDepth_ > 0) return 0;
    if (currentType_ == BL_SI_NONE) currentType_ = BL_SI_TEXT;
    text_.append(text, static_cast<size_t>(length));
  }
  return 0;
}

// closing tells whether the call comes at an element's end: then the item takes the top element's
// flags, otherwise those of the element below it. inside means the text belongs to the styled top
// element itself, rather than getting an unstyled child's style.
void CBLBookPageParser::FlushItem(bool closing, bool inside, bool keepEmpty) {
  if (!structure_) return;
  const bool isText = currentType_ == BL_SI_TEXT && !text_.empty();
  if (isText || currentType_ == BL_SI_IMAGE) {
    // Text directly in an element gets an unstyled child's style: only
    // what the element passes on.
    bool pushed = false;
    // Pushing a 0 asks InheritedStyle for the style of an unstyled child of the top element. It is
    // popped right away, so the stack is unchanged.
    if (isText && !inside && !styleStack_.empty() && styleStack_.back() != 0) {
      styleStack_.push_back(0);
      pushed = true;
    }
    const __BLSTYLE* style = InheritedStyle();
    if (pushed) styleStack_.pop_back();
    bool keep = true;
    // Collapsed text is written straight into the structure's text blocks.
    const wchar_t* kept = nullptr;
    size_t keptLength = 0;
    if (isText) {
      int32_t whiteSpace = style && style->Text() ? style->Text()->whiteSpace : 0;
      if (whiteSpace != kWhiteSpacePre && whiteSpace != kWhiteSpacePreWrap) {
        // Room is only reserved. TakeText commits it only when collapsing leaves something, so a
        // run of nothing but blanks costs no text space.
        wchar_t* room = structure_->TextRoom(text_.size());
        if (!room) throw std::bad_alloc();
        // spaceCarry_ carries whether the previous text ended in a blank, so collapsing spans item
        // boundaries.
        keptLength = static_cast<size_t>(CollapseWhiteSpaceInto(&spaceCarry_, text_.c_str(), room, whiteSpace));
        keep = keptLength > 0;
        if (keep) {
          structure_->TakeText(keptLength);
          kept = room;
        } else {
          text_.clear();
        }
      } else {
        // The blank after inline code must not be taken for a run at the start.
        spaceCarry_ = static_cast<uint16_t>(text_.back()) > 0x20;
      }
    }
    if (keep) {
      StructureItem* item = structure_->NewItem();
      if (!item) throw std::bad_alloc();
      // The deleter frees the payload if a later step throws. currentPayload_ is cleared first, so
      // the parser no longer owns it.
      std::unique_ptr<ItemPayload, ItemPayloadDeleter> payload(currentPayload_ ? currentPayload_
                                                                               : structure_->NewPayload());
      currentPayload_ = nullptr;
      if (!payload) throw std::bad_alloc();
      // Text kept as it came, and image text, has not been stored yet, so it is copied into the
      // structure here.
      if (!kept) {
        kept = structure_->KeepText(text_.data(), text_.size());
        keptLength = text_.size();
      }
      if (!kept) throw std::bad_alloc();
      payload->text.Borrow(kept, static_cast<int32_t>(keptLength));
      // The innermost open link is copied into the payload, unless a tag action already gave it
      // one.
      if (!payload->link && !linkStack_.empty() && linkStack_.back())
        payload->link = new LinkTarget(*linkStack_.back());
      item->type = currentType_;
      item->styleId = style ? style->id : 0;
      item->index = static_cast<int32_t>(structure_->items.size());
      item->flags = TopFlags(closing ? 0 : 1) | (isText ? BL_FLAG_TEXT : BL_FLAG_IMAGE) |
                    (payload->link ? BL_FLAG_LINK : 0);
      item->paragraph = paragraph_;
      item->payload = payload.get();
      structure_->items.push_back(item);
      payload.release();
      ClearCurrent();
      return;
    }
  }
  if (!keepEmpty && currentType_ == BL_SI_TEXT) text_.clear();
}

// A four-slot round-robin cache keyed by the whole style stack. For example, after chains A, B, C,
// D, a fifth chain E replaces A. Null results are not remembered.
const __BLSTYLE* CBLBookPageParser::InheritedStyle() {
  // A computed style is fixed once made (its id names it for the whole
  // book), so a remembered answer stays right.
  for (const RecentStyle& r : recent_) {
    if (r.style && r.chain == styleStack_) return r.style;
  }
  const __BLSTYLE* style = ComputeInheritedStyle(book_, styleStack_);
  if (style) {
    RecentStyle& slot = recent_[recentNext_];
    recentNext_ = (recentNext_ + 1) % 4;
    slot.chain = styleStack_;
    slot.style = style;
  }
  return style;
}

// With kWithFlush, pending text is flushed before the new id is pushed, so it keeps the style of
// where it was read. An id equal to the stack top is not pushed twice.
void CBLBookPageParser::ApplyElementStyle(StyleMode mode) {
  const __BLSTYLE* style = ComputeElementStyle(book_, elements_, sheetList_);
  if (!elements_.empty()) elements_.back().style = style;
  if (mode == kWithFlush) FlushItem(false, false, false);
  if (style && (styleStack_.empty() || styleStack_.back() != style->id)) styleStack_.push_back(style->id);
}

// When no item can be made, the payload is destroyed by type through a temporary holder, so it is
// never leaked.
StructureItem* CBLBookPageParser::AddItem(int32_t type, int32_t tag, void* payload) {
  StructureItem* item = structure_ ? structure_->NewItem() : nullptr;
  if (!item) {
    StructureItem holder;
    holder.type = type;
    holder.payload = payload;
    DestroyItemPayload(&holder);
    return nullptr;
  }
  item->type = type;
  item->tag = tag;
  item->flags = TopFlags(0);
  const int32_t listOrTable = BL_FLAG_TABLE | BL_FLAG_OL | BL_FLAG_UL | BL_FLAG_DL;
  bool rise = false;
  switch (type) {
    case BL_SI_LIST_START:
    case BL_SI_FRAMESET:
    case BL_SI_FRAME:
    case BL_SI_TABLE_START:
      rise = true;
      break;
    case BL_SI_BLOCK_START:
      // Blocks inside a list or table stay in its paragraph. For example, a block start under a ul
      // carries BL_FLAG_UL and does not raise paragraph_.
      rise = (item->flags & listOrTable) == 0;
      break;
    case BL_SI_EMPTY:
      // Only a horizontal rule outside lists and tables starts a new paragraph among empty items.
      rise = tag == BL_TAG_HR && (item->flags & listOrTable) == 0;
      break;
    default:
      break;
  }
  if (rise) ++paragraph_;
  // The payload is destroyed by the item's type.
  item->payload = payload;
  switch (type) {
    case BL_SI_EMPTY:
    case BL_SI_FRAMESET:
    case BL_SI_TABLE_START:
    case BL_SI_TABLE_PART_START:
      break;
    default:
      DestroyItemPayload(item);
      break;
  }
  switch (type) {
    case BL_SI_EMPTY:
    case BL_SI_BODY:
    case BL_SI_BLOCK_START:
    case BL_SI_LIST_START:
    case BL_SI_LIST_ITEM_START:
    case BL_SI_FRAMESET:
    case BL_SI_FRAME:
    case BL_SI_TABLE_START:
    // Structural items take the current inherited style; all other types get style 0.
    case BL_SI_TABLE_PART_START: {
      const __BLSTYLE* style = InheritedStyle();
      item->styleId = style ? style->id : 0;
      break;
    }
    default:
      item->styleId = 0;
      break;
  }
  item->index = static_cast<int32_t>(structure_->items.size());
  item->paragraph = paragraph_;
  // If the push fails, the payload is freed and the exception passes on. The item slot stays
  // unused in its block.
  try {
    structure_->items.push_back(item);
  } catch (...) {
    DestroyItemPayload(item);
    throw;
  }
  return item;
}

void CBLBookPageParser::ResolveReference(const wchar_t* reference, CWideString* out) const {
  if (!out) return;
  if (!reference) {
    out->Empty();
    return;
  }
  // A same-document reference names this document, not its folder.
  if (reference[0] == L'#') {
    *out = ConcatStrings(path_, reference);
    return;
  }
  // The base href is joined by plain concatenation, and the result is then resolved against the
  // document's path.
  CWideString joined = baseHref_.IsEmpty() ? CWideString(reference) : ConcatStrings(baseHref_, reference);
  ResolveRelativePath(path_, joined, out);
}

// The payload is allocated on the heap rather than in the structure, so FreeItemPayload deletes it
// outright.
ImageReference* CBLBookPageParser::MakeCurrentImage() {
  currentType_ = BL_SI_IMAGE;
  if (!currentPayload_) currentPayload_ = new ItemPayload();
  if (!currentPayload_->image) currentPayload_->image = new ImageReference();
  return currentPayload_->image;
}

// Argument checks come first and return BL_E_CONTENT_ARGS before the parser is touched.
int ParseContentDocument(COCFContainer* container, const CWideString& path, SpineRecord* record,
                         BLStyledPackage* book, CBLBookPageParser* parser) {
  if (!container || !book || !record || !parser || path.IsEmpty()) return BL_E_CONTENT_ARGS;
  if (!parser->Begin(book, container, record, path)) return QOR_E_NOMEMORY;
  IQorStream* stream = nullptr;
  if (container->OpenEntry(path, &stream) != QOR_OK || !stream) {
    parser->ResetState();
    return BL_E_CONTENT_OPEN;
  }
  int r = parser->Parse(stream);
  // Text read before a syntax error is kept.
  if (r == BL_E_XML_SYNTAX) parser->FlushItem(true, false, false);
  // Read before ResetState, which clears headSeen_ and bodySeen_. A parser error takes precedence
  // over a missing body.
  bool seen = parser->HeadAndBodySeen();
  stream->Close();
  container->CloseEntry(path);
  parser->ResetState();
  if (r != QOR_OK) return r;
  return seen ? static_cast<int>(QOR_OK) : static_cast<int>(BL_E_CONTENT_NO_BODY);
}
