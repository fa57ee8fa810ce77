/*
 * Storage for a document's items, payloads and text, plus their release and a text dump. Items
 * come from fixed blocks of 512 and payloads from raw blocks built with placement new, marked
 * inStructure. Text is packed into 16K-character blocks through TextRoom and TakeText, and
 * BLItemText either owns its text or borrows text from them. Payloads are destroyed by their
 * item's type, and the structure's destructor must release them before it frees the blocks.
 * DumpDocumentStructure writes one line per item for inspection.
 */
#include "document_structure.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <new>

ItemPayload::~ItemPayload() {
  delete image;
  delete link;
}

namespace {

// Items per block: a chapter of prose holds a few thousand.
const size_t kItemBlock = 512;

}  // namespace

// Resets to an empty literal rather than null, so the text stays readable after release.
void BLItemText::Release() {
  if (owned_) delete[] text_;
  text_ = L"";
  length_ = 0;
  owned_ = false;
}

// The copy is made before the old text is released, so text may point into the current value. Null
// or empty input leaves the text empty.
void BLItemText::Assign(const wchar_t* text) {
  const size_t length = text ? std::wcslen(text) : 0;
  wchar_t* copy = nullptr;
  if (length) {
    copy = new wchar_t[length + 1];
    std::memcpy(copy, text, (length + 1) * sizeof(wchar_t));
  }
  Release();
  if (copy) {
    text_ = copy;
    length_ = static_cast<int32_t>(length);
    owned_ = true;
  }
}

// Never owns the pointer. A null text or a non-positive length leaves the text empty.
void BLItemText::Borrow(const wchar_t* text, int32_t length) {
  Release();
  if (text && length > 0) {
    text_ = text;
    length_ = length;
  }
}

// Payloads living in a structure block only get their destructor run, because the block's storage
// is freed with the structure. Heap payloads are deleted.
void FreeItemPayload(ItemPayload* payload) {
  if (!payload) return;
  if (payload->inStructure) payload->~ItemPayload();
  else delete payload;
}

// Payload destructors run through the items before the raw payload blocks are released, since
// those blocks are freed without destructors.
DocumentStructure::~DocumentStructure() {
  DestroyStructureItems(&items);
  for (StructureItem* block : blocks_) delete[] block;
  for (void* block : payloadBlocks_) ::operator delete(block);
  for (wchar_t* block : textBlocks_) delete[] block;
}

const wchar_t* DocumentStructure::KeepText(const wchar_t* text, size_t length) {
  wchar_t* copy = TextRoom(length);
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, text, length * sizeof(wchar_t));
  copy[length] = L'\0';
  TakeText(length);
  return copy;
}

// Reserves length plus a terminator without committing it, so a second call before TakeText
// returns the same spot. With a 16384 block where 16000 are used, a request for 500 opens a new
// block and abandons the tail. A longer text gets a block of exactly its size.
wchar_t* DocumentStructure::TextRoom(size_t length) {
  // Texts of a chapter of prose fill a few blocks; a longer one gets its own.
  const size_t kTextBlock = 16 * 1024;
  // Guards length + 1 and the byte count against overflow.
  if (length >= SIZE_MAX / sizeof(wchar_t) - 1) return nullptr;
  if (textBlocks_.empty() || textSize_ - textUsed_ < length + 1) {
    const size_t size = length + 1 > kTextBlock ? length + 1 : kTextBlock;
    wchar_t* block = new (std::nothrow) wchar_t[size];
    if (!block) return nullptr;
    try {
      textBlocks_.push_back(block);
    } catch (...) {
      delete[] block;
      return nullptr;
    }
    textUsed_ = 0;
    textSize_ = size;
  }
  return textBlocks_.back() + textUsed_;
}

ItemPayload* DocumentStructure::NewPayload() {
  // Blocks never move once made, so payload pointers stay valid for the structure's life.
  if (payloadBlocks_.empty() || payloadsUsed_ == kItemBlock) {
    void* block = ::operator new(sizeof(ItemPayload) * kItemBlock, std::nothrow);
    if (!block) return nullptr;
    try {
      payloadBlocks_.push_back(block);
    } catch (...) {
      ::operator delete(block);
      return nullptr;
    }
    payloadsUsed_ = 0;
  }
  ItemPayload* payload = new (static_cast<ItemPayload*>(payloadBlocks_.back()) + payloadsUsed_++) ItemPayload();
  // Marks the payload so FreeItemPayload only runs its destructor.
  payload->inStructure = true;
  return payload;
}

StructureItem* DocumentStructure::NewItem() {
  if (blocks_.empty() || used_ == kItemBlock) {
    StructureItem* block = new (std::nothrow) StructureItem[kItemBlock];
    if (!block) return nullptr;
    try {
      blocks_.push_back(block);
    } catch (...) {
      delete[] block;
      return nullptr;
    }
    used_ = 0;
  }
  // Items are default-constructed with their block; callers set every field they use.
  return &blocks_.back()[used_++];
}

// Only the item's type says what its payload is, so the type must be set before this is called.
// The pointer is nulled afterwards, so a repeated call does nothing.
void DestroyItemPayload(StructureItem* item) {
  if (!item || !item->payload) return;
  switch (item->type) {
    case BL_SI_TEXT:
    case BL_SI_IMAGE:
    case BL_SI_LIST_ITEM_START:
      FreeItemPayload(static_cast<ItemPayload*>(item->payload));
      break;
    case BL_SI_EMPTY:
      delete static_cast<int32_t*>(item->payload);
      break;
    case BL_SI_FRAMESET:
      delete static_cast<FramesetRecord*>(item->payload);
      break;
    case BL_SI_TABLE_START:
      delete static_cast<TableAttributes*>(item->payload);
      break;
    case BL_SI_TABLE_PART_START:
      delete static_cast<CellAttributes*>(item->payload);
      break;
    default:
      // No other type keeps a payload.
      break;
  }
  item->payload = nullptr;
}

void DestroyStructureItems(std::vector<StructureItem*>* items) {
  if (!items) return;
  for (StructureItem* item : *items) DestroyItemPayload(item);
  items->clear();
}

void DestroyDocumentStructure(DocumentStructure* structure) { delete structure; }

namespace {

// Quote and backslash get a backslash. Control characters become a hex escape, so a tab is written
// as \x09.
void AppendQuoted(std::wstring* out, const BLItemText& text) {
  out->push_back(L'"');
  for (int32_t i = 0; i < text.GetLength(); ++i) {
    wchar_t c = text.GetText()[i];
    if (c == L'"' || c == L'\\') {
      out->push_back(L'\\');
      out->push_back(c);
    } else if (c < 0x20) {
      wchar_t buffer[8];
      std::swprintf(buffer, 8, L"\\x%02x", static_cast<unsigned>(c));
      out->append(buffer);
    } else {
      out->push_back(c);
    }
  }
  out->push_back(L'"');
}

void AppendLength(std::wstring* out, const wchar_t* name, const __BLLENGTH& length) {
  // A unit of 0 writes nothing; other lengths are written as value/unit.
  if (length.unit == 0) return;
  wchar_t buffer[64];
  std::swprintf(buffer, 64, L" %ls=%g/%d", name, length.value, length.unit);
  out->append(buffer);
}

// The first accessor that gives a record decides what is written. Text items are quoted even when
// empty, so they show as "".
void AppendPayload(std::wstring* out, const StructureItem& item) {
  wchar_t buffer[128];
  if (const ItemPayload* p = item.Payload()) {
    if (p->image) {
      out->append(L" image=");
      out->append(p->image->path.GetText());
      if (!p->image->item) out->append(L" (no item)");
      AppendLength(out, L"width", p->image->width);
      AppendLength(out, L"height", p->image->height);
      if (p->image->align >= 0) {
        std::swprintf(buffer, 128, L" align=%d", p->image->align);
        out->append(buffer);
      }
    }
    if (!p->text.IsEmpty() || item.type == BL_SI_TEXT) {
      out->push_back(L' ');
      AppendQuoted(out, p->text);
    }
    if (p->link) {
      std::swprintf(buffer, 128, L" kind=%d", p->link->targetKind);
      out->append(L" link=");
      out->append(p->link->path.GetText());
      out->append(buffer);
    }
  } else if (const int32_t* clear = item.ClearValue()) {
    std::swprintf(buffer, 128, L" clear=%d", *clear);
    out->append(buffer);
  } else if (const TableAttributes* t = item.Table()) {
    std::swprintf(buffer, 128, L" table frame=%d rules=%d", t->frame, t->rules);
    out->append(buffer);
    AppendLength(out, L"border", t->border);
    AppendLength(out, L"width", t->width);
    AppendLength(out, L"cellpadding", t->cellPadding);
    AppendLength(out, L"cellspacing", t->cellSpacing);
  } else if (const CellAttributes* c = item.Cell()) {
    std::swprintf(buffer, 128, L" cell align=%d valign=%d colspan=%d rowspan=%d", c->align, c->valign,
                  c->colspan, c->rowspan);
    out->append(buffer);
    AppendLength(out, L"width", c->width);
  } else if (const FramesetRecord* f = item.Frameset()) {
    std::swprintf(buffer, 128, L" frameset cols=%u rows=%u", static_cast<unsigned>(f->columns.size()),
                  static_cast<unsigned>(f->rows.size()));
    out->append(buffer);
  }
}

}  // namespace

// Each line holds the index, type, tag, optionally the style id, then the flags in hex and the
// paragraph, for example "3 t1 g0 s7 f0x10 p2". Null items are skipped.
std::wstring DumpDocumentStructure(const DocumentStructure& structure, bool styleIds) {
  std::wstring out;
  wchar_t buffer[128];
  for (const StructureItem* item : structure.items) {
    if (!item) continue;
    if (styleIds) {
      std::swprintf(buffer, 128, L"%d t%d g%d s%d f0x%x p%d", item->index, item->type, item->tag, item->styleId,
                    static_cast<unsigned>(item->flags), item->paragraph);
    } else {
      std::swprintf(buffer, 128, L"%d t%d g%d f0x%x p%d", item->index, item->type, item->tag,
                    static_cast<unsigned>(item->flags), item->paragraph);
    }
    out.append(buffer);
    AppendPayload(&out, *item);
    out.push_back(L'\n');
  }
  return out;
}
