// DocumentStructure: one content document as the content parser leaves it,
// a flat list of structure items in document order (text runs, images,
// start and end markers of blocks, lists, list items, tables and table
// parts, line breaks and rules, frames), each with its computed style id,
// context flags and paragraph number; the document's title; and a map from
// element ids to the index of the element's first item.
//
// Ownership: a SpineRecord owns its structure (DestroyDocumentStructure),
// the structure owns its items, an item owns its payload. Manifest items
// named by payloads belong to the book.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "package_records.h"
#include "style_record.h"
#include "wide_string.h"

enum BLItemType : int32_t {
  BL_SI_NONE = 0,  // the current item while it is still empty
  BL_SI_TEXT = 1,
  BL_SI_IMAGE = 2,
  BL_SI_EMPTY = 3,  // br, hr
  BL_SI_BODY = 4,
  BL_SI_BLOCK_START = 5,
  BL_SI_BLOCK_END = 6,
  BL_SI_LIST_START = 7,
  BL_SI_LIST_END = 8,
  BL_SI_LIST_ITEM_START = 9,
  BL_SI_LIST_ITEM_END = 10,
  BL_SI_FRAMESET = 11,
  BL_SI_FRAME = 13,
  BL_SI_TABLE_START = 15,
  BL_SI_TABLE_END = 16,
  BL_SI_TABLE_PART_START = 17,
  BL_SI_TABLE_PART_END = 18,
};

enum BLItemFlag : int32_t {
  BL_FLAG_TEXT = 0x1,
  BL_FLAG_IMAGE = 0x4,
  BL_FLAG_LINK = 0x8,
  BL_FLAG_SUP = 0x10,
  BL_FLAG_SUB = 0x20,
  BL_FLAG_TABLE = 0x40,
  BL_FLAG_OL = 0x100,
  BL_FLAG_UL = 0x200,
  BL_FLAG_DL = 0x400,
};

struct ImageReference {
  CWideString path;              // the resolved reference
  ManifestItem* item = nullptr;  // not owned
  __BLLENGTH width;              // unit 6 percent, 4 pixels, 0 none
  __BLLENGTH height;
  int32_t align = -1;            // -1 none, 0 baseline ... 8 right
};

// The text of an item: either kept by its structure (what the parser
// read, in the structure's text blocks: one heap block per text item was a
// large share of parsing) or a copy of its own.
class BLItemText {
 public:
  BLItemText() = default;
  ~BLItemText() { Release(); }
  BLItemText(const BLItemText&) = delete;
  BLItemText& operator=(const BLItemText&) = delete;
  BLItemText& operator=(const wchar_t* text) {
    Assign(text);
    return *this;
  }

  const wchar_t* GetText() const { return text_; }  // never null, terminated
  int32_t GetLength() const { return length_; }
  bool IsEmpty() const { return length_ == 0; }
  // An own copy; null or empty empties.
  void Assign(const wchar_t* text);
  // Terminated text that outlives this one (its structure's), not copied.
  void Borrow(const wchar_t* text, int32_t length);

 private:
  void Release();
  const wchar_t* text_ = L"";
  int32_t length_ = 0;
  bool owned_ = false;
};

// Payload of text and image items.
struct ItemPayload {
  ItemPayload() = default;
  ~ItemPayload();
  ItemPayload(const ItemPayload&) = delete;
  ItemPayload& operator=(const ItemPayload&) = delete;

  BLItemText text;
  ImageReference* image = nullptr;  // owned
  LinkTarget* link = nullptr;       // owned
  // Made by a structure's NewPayload: its memory goes with the structure.
  bool inStructure = false;
};

// Destroys a payload, however it was made (FreeItemPayload below frees it
// by its item).
void FreeItemPayload(ItemPayload* payload);
struct ItemPayloadDeleter {
  void operator()(ItemPayload* payload) const { FreeItemPayload(payload); }
};

struct TableAttributes {
  __BLLENGTH border;
  __BLLENGTH width;
  __BLLENGTH cellPadding;
  __BLLENGTH cellSpacing;
  int32_t frame = 0;  // 1 void ... 9 border
  int32_t rules = 0;  // 1 none ... 5 all
};

struct CellAttributes {
  int32_t align = 1;   // 1 left, 2 right, 3 center, 4 justify, 0 char
  int32_t valign = 3;  // 1 baseline, 2 top, 3 middle, 4 bottom
  __BLLENGTH width;
  int32_t colspan = 1;  // 1..1000
  int32_t rowspan = 1;  // 1..65534
};

struct FramesetRecord {
  std::vector<__BLLENGTH> columns;
  std::vector<__BLLENGTH> rows;
};

// The payload by type: 1, 2 and 9 ItemPayload (9: the list marker, made
// by pagination); 3 int32_t clear value (br);
// 11 FramesetRecord; 15 TableAttributes; 17 CellAttributes; null otherwise.
struct StructureItem {
  int32_t styleId = 0;
  int32_t index = 0;
  int32_t type = BL_SI_NONE;
  int32_t tag = 0;
  int32_t flags = 0;
  int32_t paragraph = 0;
  void* payload = nullptr;

  ItemPayload* Payload() const {
    return type == BL_SI_TEXT || type == BL_SI_IMAGE || type == BL_SI_LIST_ITEM_START
               ? static_cast<ItemPayload*>(payload)
               : nullptr;
  }
  const int32_t* ClearValue() const {
    return type == BL_SI_EMPTY ? static_cast<const int32_t*>(payload) : nullptr;
  }
  const TableAttributes* Table() const {
    return type == BL_SI_TABLE_START ? static_cast<const TableAttributes*>(payload) : nullptr;
  }
  const CellAttributes* Cell() const {
    return type == BL_SI_TABLE_PART_START ? static_cast<const CellAttributes*>(payload) : nullptr;
  }
  const FramesetRecord* Frameset() const {
    return type == BL_SI_FRAMESET ? static_cast<const FramesetRecord*>(payload) : nullptr;
  }
};

struct DocumentStructure {
  DocumentStructure() = default;
  ~DocumentStructure();
  DocumentStructure(const DocumentStructure&) = delete;
  DocumentStructure& operator=(const DocumentStructure&) = delete;

  // A new zeroed item for `items`, from the structure's own blocks (a
  // document holds items by the thousand, one heap block each was a large
  // share of parsing); freed with the structure. Null when memory ran out.
  StructureItem* NewItem();
  // A new payload from the structure's own blocks, marked inStructure;
  // destroyed by FreeItemPayload, its memory freed with the structure.
  // Null when memory ran out.
  ItemPayload* NewPayload();
  // A terminated copy of the text that lives as long as the structure;
  // null when memory ran out.
  const wchar_t* KeepText(const wchar_t* text, size_t length);
  // Room for a text of up to `length` units and its terminator at the end
  // of the text blocks, to be written in place and kept with TakeText of
  // the units written (or left for the next text); null when memory ran out.
  wchar_t* TextRoom(size_t length);
  void TakeText(size_t length) { textUsed_ += length + 1; }

  CWideString title;
  std::vector<StructureItem*> items;  // owned (made by NewItem)
  std::map<CWideString, int32_t, CWideStringLess> idMap;

 private:
  std::vector<StructureItem*> blocks_;  // arrays of kItemBlock items
  size_t used_ = 0;                     // items taken from the last block
  std::vector<void*> payloadBlocks_;    // room for kItemBlock payloads each
  size_t payloadsUsed_ = 0;
  std::vector<wchar_t*> textBlocks_;
  size_t textUsed_ = 0;  // of the last text block
  size_t textSize_ = 0;  // of the last text block
};

// Frees what the item's payload holds, by the item's type, and clears the
// payload pointer. Null is ignored.
void DestroyItemPayload(StructureItem* item);
// Destroys each item's payload and empties the vector; the items' memory
// belongs to the structure that made them.
void DestroyStructureItems(std::vector<StructureItem*>* items);
// Frees the structure with its items. Null is ignored.
void DestroyDocumentStructure(DocumentStructure* structure);

// One line per item: index, type, tag, style id (left out when styleIds is
// false), flags, paragraph and a summary of the payload, e.g.
//   3 t1 g0 s12 f0x1 p2 "b" link=c.html#n kind=4
// Texts are quoted with \\, \" and control characters escaped.
std::wstring DumpDocumentStructure(const DocumentStructure& structure, bool styleIds = true);
