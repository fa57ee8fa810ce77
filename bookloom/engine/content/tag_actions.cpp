/*
 * Turns the elements of a document body into structure items while the content parser reads it.
 * Each action's OnStart and OnEnd drive the parser site in a fixed order: finish the current item,
 * apply the element's style, then add start or end items. The Build* helpers turn element
 * attributes into the payload records those items carry. Inline actions keep a style-id stack,
 * hyperlink actions keep a link stack with one slot per open a element, and image actions register
 * each reference in the book's manifest. AssignTagActions binds every handled tag name to its
 * action in the vocabulary.
 */
#include "tag_actions.h"

#include <cwchar>
#include <memory>
#include <new>

#include "compare_wide.h"
#include "css_values.h"
#include "style_vocabulary.h"
#include "tag_vocabulary.h"
#include "text_convert.h"

namespace {

// The box display value that makes an inline element produce block start and end items.
constexpr int32_t kDisplayBlock = 3;
// The same ranges as CellAttributes documents: colspan 1..1000, rowspan 1..65534.
constexpr int32_t kColspanLimit = 1000;
constexpr int32_t kRowspanLimit = 65534;

struct Word {
  const wchar_t* text;
  int32_t value;
};

// The value of the word the text equals (ignoring case), else `otherwise`.
template <size_t N>
int32_t WordValue(const wchar_t* text, const Word (&words)[N], int32_t otherwise) {
  // A missing attribute gives `otherwise`, so callers pass their defaults here, e.g. align 1 and
  // valign 3 for cells.
  if (!text) return otherwise;
  for (const Word& w : words) {
    if (CompareWide(text, w.text, true) == 0) return w.value;
  }
  return otherwise;
}

bool HasText(const wchar_t* value) { return value && *value; }

// A null style, or one without a box, counts as inline.
bool DisplaysAsBlock(const __BLSTYLE* style) {
  return style && style->Box() && style->Box()->display == kDisplayBlock;
}

// The innermost open element, or null when no element is open.
const ElementRecord* Top(CBLContentSite* parser) {
  return parser->Elements().empty() ? nullptr : &parser->Elements().back();
}

}  // namespace

// For example "50%" gives unit 6 with value 50, and any text after the % is ignored. "120" gives
// unit 4 with value 120.
__BLLENGTH AttributeLength(const wchar_t* value) {
  __BLLENGTH length;
  if (!HasText(value)) return length;
  if (const wchar_t* percent = std::wcschr(value, L'%')) {
    length.unit = 6;
    std::wstring number(value, static_cast<size_t>(percent - value));
    length.value = WideToDouble(number.c_str());
  } else {
    length.unit = 4;
    length.value = WideToDouble(value);
  }
  return length;
}

int32_t SpanValue(const wchar_t* value, int32_t limit) {
  if (!value) return 1;
  int64_t n = 0;
  // Digits are read only from the first character on, so " 5" gives 1. With limit 1000, "2000"
  // builds 2, 20, 200 and 2000, which is clamped to 1000. Once n passes the limit it stops
  // growing, so int64 cannot overflow.
  for (const wchar_t* p = value; *p >= L'0' && *p <= L'9'; ++p) {
    // Saturates: a longer run of digits only stays above the limit.
    if (n <= limit) n = n * 10 + (*p - L'0');
  }
  if (n == 0) return 1;
  return n > limit ? limit : static_cast<int32_t>(n);
}

// Unlike the cell record, a table record is made even when the element has no attributes at all.
// An unknown frame or rules word gives 0.
TableAttributes* BuildTableAttributes(CBLContentSite* parser, const wchar_t** attributes) {
  auto* t = new (std::nothrow) TableAttributes();
  if (!t) return nullptr;
  static const Word kFrames[] = {{L"void", 1}, {L"above", 2}, {L"below", 3}, {L"hsides", 4}, {L"lhs", 5},
                                 {L"rhs", 6},  {L"vsides", 7}, {L"box", 8},  {L"border", 9}};
  static const Word kRules[] = {{L"none", 1}, {L"groups", 2}, {L"rows", 3}, {L"cols", 4}, {L"all", 5}};
  t->border = AttributeLength(parser->GetAttribute(attributes, L"border"));
  t->width = AttributeLength(parser->GetAttribute(attributes, L"width"));
  t->cellPadding = AttributeLength(parser->GetAttribute(attributes, L"cellpadding"));
  t->cellSpacing = AttributeLength(parser->GetAttribute(attributes, L"cellspacing"));
  t->frame = WordValue(parser->GetAttribute(attributes, L"frame"), kFrames, 0);
  t->rules = WordValue(parser->GetAttribute(attributes, L"rules"), kRules, 0);
  return t;
}

CellAttributes* BuildCellAttributes(CBLContentSite* parser, int32_t tag, const wchar_t** attributes) {
  // Caption and tfoot never get a cell record, and neither does an element whose null-terminated
  // name/value list is empty. Their item's Cell() is then null. Unknown align and valign words
  // fall back to 1 and 3, the struct defaults.
  if (tag == BL_TAG_CAPTION || tag == BL_TAG_TFOOT || !attributes || !attributes[0]) return nullptr;
  auto* c = new (std::nothrow) CellAttributes();
  if (!c) return nullptr;
  static const Word kAligns[] = {{L"left", 1}, {L"right", 2}, {L"center", 3}, {L"justify", 4}, {L"char", 0}};
  static const Word kVAligns[] = {{L"baseline", 1}, {L"top", 2}, {L"middle", 3}, {L"bottom", 4}};
  c->align = WordValue(parser->GetAttribute(attributes, L"align"), kAligns, 1);
  c->valign = WordValue(parser->GetAttribute(attributes, L"valign"), kVAligns, 3);
  c->width = AttributeLength(parser->GetAttribute(attributes, L"width"));
  c->colspan = SpanValue(parser->GetAttribute(attributes, L"colspan"), kColspanLimit);
  c->rowspan = SpanValue(parser->GetAttribute(attributes, L"rowspan"), kRowspanLimit);
  return c;
}

FramesetRecord* BuildFramesetRecord(CBLContentSite* parser, const wchar_t** attributes) {
  const wchar_t* cols = parser->GetAttribute(attributes, L"cols");
  const wchar_t* rows = parser->GetAttribute(attributes, L"rows");
  // Null when both lists are absent or empty. Otherwise each comma-separated token adds one entry,
  // whatever ParseLength makes of it.
  if (!HasText(cols) && !HasText(rows)) return nullptr;
  std::unique_ptr<FramesetRecord> record(new FramesetRecord());
  auto read = [](const wchar_t* list, std::vector<__BLLENGTH>* out) {
    if (!HasText(list)) return;
    for (const std::wstring& token : SplitCssValue(list, list + std::wcslen(list), L',', false)) {
      __BLLENGTH length;
      ParseLength(token.data(), token.data() + token.size(), &length);
      out->push_back(length);
    }
  };
  read(cols, &record->columns);
  read(rows, &record->rows);
  return record.release();
}

int32_t* BuildClearValue(CBLContentSite* parser, const wchar_t** attributes) {
  const wchar_t* clear = parser->GetAttribute(attributes, L"clear");
  // No clear attribute means no payload. An unrecognised word still yields an allocated value of
  // 0.
  if (!HasText(clear)) return nullptr;
  static const Word kClears[] = {{L"left", 1}, {L"right", 2}, {L"all", 3}};
  return new (std::nothrow) int32_t(WordValue(clear, kClears, 0));
}

// Takes the tag id and start item type given at construction.
void CBLCtrlPieceTagAction::OnStart(CBLContentSite* parser, const wchar_t** attributes) {
  // Text before the element is finished in its parent's context.
  parser->FlushItem(false, false, false);
  void* payload = nullptr;
  // br takes a clear value, while hr, also BL_SI_EMPTY, gets no payload. The payload's ownership
  // passes to the item added below.
  if (TagId() == BL_TAG_BR) payload = BuildClearValue(parser, attributes);
  else if (startType_ == BL_SI_TABLE_START) payload = BuildTableAttributes(parser, attributes);
  else if (startType_ == BL_SI_TABLE_PART_START) payload = BuildCellAttributes(parser, TagId(), attributes);
  parser->ClearSpaceCarry();
  parser->ApplyElementStyle(CBLContentSite::kWithFlush);
  parser->AddItem(startType_, TagId(), payload);
}

// The end type is the start type plus one: 5 gives 6, 17 gives 18.
void CBLCtrlPieceTagAction::OnEnd(CBLContentSite* parser) {
  parser->FlushItem(true, false, false);
  parser->ClearSpaceCarry();
  // br and hr have no end item; 3 + 1 would be BL_SI_BODY.
  if (startType_ != BL_SI_EMPTY) parser->AddItem(startType_ + 1, TagId(), nullptr);
}

// The computed style is stored on the open element's record so that OnEnd can tell whether the
// element displayed as a block.
void CBLControlTagAction::OnStart(CBLContentSite* parser, const wchar_t**) {
  const __BLSTYLE* style = ComputeElementStyle(parser->Book(), parser->Elements(), parser->SheetList());
  if (!parser->Elements().empty()) parser->Elements().back().style = style;
  // Without a computed style nothing is flushed, pushed or added.
  if (!style) return;
  parser->FlushItem(false, false, false);
  std::vector<int32_t>& stack = parser->StyleStack();
  // An id equal to the top of the stack is not pushed twice.
  if (stack.empty() || stack.back() != style->id) stack.push_back(style->id);
  if (DisplaysAsBlock(style)) parser->AddItem(BL_SI_BLOCK_START, TagId(), nullptr);
}

void CBLControlTagAction::OnEnd(CBLContentSite* parser) {
  const ElementRecord* top = Top(parser);
  // Reads the style that OnStart stored on the same element record.
  bool block = top && DisplaysAsBlock(top->style);
  // Text inside an inline element keeps that element's style; only a
  // block-displayed one gives its text the unstyled level.
  parser->FlushItem(true, !block, false);
  if (block) parser->AddItem(BL_SI_BLOCK_END, TagId(), nullptr);
}

void CBLImageTagAction::OnStart(CBLContentSite* parser, const wchar_t** attributes) {
  const wchar_t* reference = nullptr;
  if (!anyPrefix_) {
    reference = parser->GetAttribute(attributes, attribute_);
  } else if (attributes) {
    // The loop does not stop at a match, so the last matching attribute wins, e.g. xlink:href
    // after href.
    for (const wchar_t** a = attributes; a[0]; a += 2) {
      if (parser->LocalNameIs(a[0], attribute_)) reference = a[1];
    }
  }
  // Without a reference no image item is made, and OnEnd then finds a current item of another
  // type.
  if (!HasText(reference)) return;
  CWideString path;
  parser->ResolveReference(reference, &path);
  BLStyledPackage* book = parser->Book();
  ManifestItem* item = nullptr;
  if (book) {
    auto found = book->pathMap.find(path);
    // A new path gets a book-owned image item, registered in both pathMap and images. A known
    // plain item is upgraded and listed once. Items of any other kind are left as they are.
    if (found == book->pathMap.end()) {
      std::unique_ptr<ManifestItem> made(new ManifestItem());
      made->href = path;
      made->kind = BL_ITEM_IMAGE;
      book->pathMap.emplace(path, made.get());
      item = made.release();
      book->images.push_back(item);
    } else {
      item = found->second;
      if (item->kind == BL_ITEM_PLAIN) {
        item->kind = BL_ITEM_IMAGE;
        book->images.push_back(item);
      }
    }
  }
  // Text before the image is finished; an empty current item stays for it.
  parser->FlushItem(false, false, true);
  // The flush just above already finished the earlier text, so styling happens without another
  // one.
  parser->ApplyElementStyle(CBLContentSite::kWithoutFlush);
  ImageReference* image = parser->MakeCurrentImage();
  image->path = path;
  image->item = item;
  image->width = AttributeLength(parser->GetAttribute(attributes, L"width"));
  image->height = AttributeLength(parser->GetAttribute(attributes, L"height"));
  static const Word kAligns[] = {{L"baseline", 0}, {L"top", 1},       {L"middle", 2},
                                 {L"bottom", 3},   {L"texttop", 4},   {L"absbottom", 5},
                                 {L"absmiddle", 6}, {L"left", 7},     {L"right", 8}};
  // A missing or unknown align leaves -1.
  image->align = WordValue(parser->GetAttribute(attributes, L"align"), kAligns, -1);
}

void CBLImageTagAction::OnEnd(CBLContentSite* parser) {
  // An element without a usable reference made no image item: the text
  // around it keeps flowing as one.
  if (parser->CurrentType() != BL_SI_IMAGE) return;
  // Finishes the image item that OnStart filled in.
  parser->FlushItem(true, true, false);
}

void CBLBodyTagAction::OnEnd(CBLContentSite* parser) {
  parser->FlushItem(true, false, false);
  // Nothing after the body is read.
  parser->SetStop();
}

void CBLHyperlinkTagAction::OnStart(CBLContentSite* parser, const wchar_t** attributes) {
  // The text before the link is finished without it, but with the link
  // around it, if any: the new slot goes on only afterwards.
  parser->ApplyElementStyle(CBLContentSite::kWithFlush);
  std::vector<LinkTarget*>& links = parser->LinkStack();
  // A slot is pushed even without an href, so every a element pops exactly one slot in OnEnd.
  links.push_back(nullptr);
  const wchar_t* href = parser->GetAttribute(attributes, L"href");
  if (!HasText(href)) return;
  std::unique_ptr<LinkTarget> link(new LinkTarget());
  const wchar_t* target = parser->GetAttribute(attributes, L"target");
  static const Word kTargets[] = {{L"_blank", 1}, {L"_parent", 2}, {L"_self", 3}, {L"_top", 4}};
  // A missing or unknown target gives kind 0.
  link->targetKind = HasText(target) ? WordValue(target, kTargets, 0) : 0;
  parser->ResolveReference(href, &link->path);
  ResolveLink(parser->Book(), link.get());
  // The slot receives the link only once it is fully built.
  links.back() = link.release();
}

void CBLHyperlinkTagAction::OnEnd(CBLContentSite* parser) {
  // The flush comes before the pop, so the text inside the link still carries it.
  parser->FlushItem(true, false, false);
  std::vector<LinkTarget*>& links = parser->LinkStack();
  if (links.empty()) return;
  // An empty slot holds null, which delete ignores.
  delete links.back();
  links.pop_back();
}

void AssignTagActions(CBLStyleVocabulary* vocabulary) {
  if (!vocabulary) return;
  struct Piece {
    const wchar_t* name;
    int32_t type;
  };
  static const Piece kPieces[] = {
      {L"h1", BL_SI_BLOCK_START},      {L"h2", BL_SI_BLOCK_START},      {L"h3", BL_SI_BLOCK_START},
      {L"h4", BL_SI_BLOCK_START},      {L"h5", BL_SI_BLOCK_START},      {L"h6", BL_SI_BLOCK_START},
      {L"p", BL_SI_BLOCK_START},       {L"div", BL_SI_BLOCK_START},     {L"blockquote", BL_SI_BLOCK_START},
      {L"pre", BL_SI_BLOCK_START},     {L"dl", BL_SI_LIST_START},       {L"ol", BL_SI_LIST_START},
      {L"ul", BL_SI_LIST_START},       {L"dt", BL_SI_LIST_ITEM_START},  {L"dd", BL_SI_LIST_ITEM_START},
      {L"li", BL_SI_LIST_ITEM_START},  {L"table", BL_SI_TABLE_START},   {L"caption", BL_SI_TABLE_PART_START},
      {L"tr", BL_SI_TABLE_PART_START}, {L"th", BL_SI_TABLE_PART_START}, {L"td", BL_SI_TABLE_PART_START},
      {L"thead", BL_SI_TABLE_PART_START}, {L"tfoot", BL_SI_TABLE_PART_START},
      {L"tbody", BL_SI_TABLE_PART_START}, {L"br", BL_SI_EMPTY},         {L"hr", BL_SI_EMPTY},
  };
  static const wchar_t* const kControls[] = {L"strong", L"b",     L"em",  L"i",    L"cite", L"sub",  L"sup",
                                             L"dfn",    L"strike", L"span", L"big", L"small", L"del", L"ins",
                                             L"code",   L"tt",    L"kbd", L"var",  L"samp"};
  struct Image {
    const wchar_t* name;
    const wchar_t* attribute;
    bool anyPrefix;
  };
  static const Image kImages[] = {
      {L"img", L"src", false}, {L"object", L"data", false}, {L"image", L"href", true}, {L"svg:image", L"href", true}};

  // A name the vocabulary does not know gives tag id 0.
  auto idOf = [vocabulary](const wchar_t* name) {
    const BLTagRecord* record = vocabulary->FindTagRecord(name);
    return record ? record->tagId : 0;
  };
  // A failed nothrow allocation is simply skipped, leaving that tag without an action.
  auto give = [vocabulary](const wchar_t* name, CBLXMLTagActionBase* action) {
    if (action) vocabulary->SetTagAction(name, action);
  };
  for (const Piece& p : kPieces) give(p.name, new (std::nothrow) CBLCtrlPieceTagAction(idOf(p.name), p.type));
  for (const wchar_t* name : kControls) give(name, new (std::nothrow) CBLControlTagAction(idOf(name)));
  // image and svg:image take their reference from any attribute whose local name is href, whatever
  // its prefix.
  for (const Image& i : kImages)
    give(i.name, new (std::nothrow) CBLImageTagAction(idOf(i.name), i.attribute, i.anyPrefix));
  give(L"body", new (std::nothrow) CBLBodyTagAction(idOf(L"body")));
  give(L"a", new (std::nothrow) CBLHyperlinkTagAction(idOf(L"a")));
}
