// The book-side objects a host reads a book through: pages, the outline,
// resources and the style table, and BLBookData, the holder of what they
// read.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "bookloom_host.h"
#include "enumable_data.h"
#include "id_generator.h"
#include "book_impl.h"
#include "page_arena.h"
#include "package_records.h"
#include "wide_string.h"

class CBLPage;
class CBLResource;

// Frees a record made by ReadResource: the data, then the record. Null is ignored.
void FreeRawData(__BLRAWDATA* record);

// What a book holds: its paths, its id counter, its opened package, its
// pages and the settings layout reads. Layout reads and fills it; CBLBook
// (book.h) adds the steps a host drives. Owns its implementation, its id
// counter and its pages.
class BLBookData {
 public:
  // A book for in-library fixtures: its implementation exists at once.
  BLBookData();
  // A book as BL_CreateFile makes it: the implementation comes with Open.
  // Check idCounter: null when memory ran out.
  BLBookData(const wchar_t* epubPath, const wchar_t* tempFolder);
  ~BLBookData();
  BLBookData(const BLBookData&) = delete;
  BLBookData& operator=(const BLBookData&) = delete;

  // Appends a new empty page; on allocation failure a null entry is
  // appended and null returned. The page number is the page count.
  CBLPage* CreatePage();

  CWideString filePath;
  CWideString tempFolder;  // where embedded fonts are written for the host
  CBLIDGenerator* idCounter = nullptr;
  CBLBookImpl* impl = nullptr;
  std::vector<CBLPage*> pages;
  int32_t resolution = 96;
  double margins[4] = {0, 0, 0, 0};  // top, bottom, left, right
  double pageRect[4] = {0, 0, 0, 0};  // x0, y0, x1, y1
  double spareRatio = 1.0;
  double spareFraction = 0.5;
  double defaultFontSize = 16.0;
  double runConstant = 0;
  int32_t spareInteger = 2;
  std::map<int32_t, int32_t> firstPageOfSpine;  // spine position -> first page
  IBLProgressSink* progressSink = nullptr;      // borrowed; may be null
  IBLFontProvider* fontProvider = nullptr;      // borrowed; may be null
  CBLResource* resources = nullptr;             // borrowed (Prepare's own, or a fixture's)

  double PageWidth() const;
  double PageHeight() const;
};

class CBLPage final : public IBLPage {
 public:
  CBLPage() = default;
  void Reset() override;
  bool MoveNext() override;
  __BLPAGEITEM* GetCurrent() override;
  __BLPAGEITEM* FindItemById(int32_t id) override;
  void DeletingDestructor(uint32_t = kBLDelete) override { delete this; }
  ~CBLPage();

  // Takes a heap-made item (and its record) over; the page frees it.
  void Append(__BLPAGEITEM* item) {
    items_.push_back(item);
    heapItems_.push_back(item);
  }
  // Lists an item made in Arena(): it and its records go with the arena.
  void AppendFromArena(__BLPAGEITEM* item) { items_.push_back(item); }
  // Where the page's own items, records and arrays come from.
  CBLPageArena& Arena() { return arena_; }
  // Sizes the item list and the arena's first block for as many items and
  // bytes as the other page holds. The list is only reserved: a failure
  // to reserve leaves it to grow as before.
  void ExpectLike(const CBLPage& other) {
    arena_.ExpectBytes(other.arena_.UsedBytes());
    try {
      items_.reserve(other.items_.size());
    } catch (...) {
    }
  }
  const std::vector<__BLPAGEITEM*>& Items() const { return items_; }

 private:
  size_t cursor_ = 0;
  std::vector<__BLPAGEITEM*> items_;
  std::vector<__BLPAGEITEM*> heapItems_;
  CBLPageArena arena_;
  uint8_t beforeFirst_ = 1;
};

class CBLOutlineElem final : public IBLOutlineElem {
 public:
  const wchar_t* GetTitle() override { return title ? title : L""; }
  bool GetMark() override { return mark != 0; }
  __BLTARGET* GetTarget() override { return target; }
  IBLOutlineElem* FirstChild() override;
  IBLOutlineElem* NextChild(IBLOutlineElem* entry) override;
  void DeletingDestructor(uint32_t = kBLDelete) override;

  std::vector<CBLOutlineElem*> children;
  size_t cursor = 0;
  const wchar_t* title = nullptr;
  uint8_t mark = 0;
  __BLTARGET* target = nullptr;
  uint8_t resolved = 0;

  // Destroys the entry with all its descendants without recursion.
  static void DestroyTree(CBLOutlineElem* root);

 private:
  friend class CBLOutline;
  ~CBLOutlineElem();
};

class CBLOutline final : public IBLOutline {
 public:
  explicit CBLOutline(CBLBookImpl* impl) : impl_(impl) {}
  IBLOutlineElem* First() override;
  IBLOutlineElem* Next(IBLOutlineElem* entry) override;
  void DeletingDestructor(uint32_t = kBLDelete) override { delete this; }
  ~CBLOutline();

  // From the navigation roots, else the guide list. Builds without
  // recursion, so any nesting depth is fine.
  void Build();
  const std::vector<CBLOutlineElem*>& Entries() const { return entries_; }

 private:
  void DestroyEntries();
  CBLBookImpl* impl_;
  std::vector<CBLOutlineElem*> entries_;
  size_t cursor_ = 0;
};

class CBLResource final : public IBLResource {
 public:
  explicit CBLResource(BLBookData* book);
  void Reset(int32_t kind) override;
  bool MoveNext(int32_t kind) override;
  void* GetCurrent(int32_t kind) override;
  void* Find(int32_t id, const int32_t* kind) override;
  void DeletingDestructor(uint32_t = kBLDelete) override { delete this; }
  ~CBLResource();

  // 0; 1 without book, book implementation or id counter; 8 when memory
  // runs out or a face's first source is null (what was made stays).
  int32_t Build();

  BLBookData* book;
  CBLEnumableData<__BLFONTNODE> fontNodes;
  CBLEnumableData<__BLFONTDATA> fontData;
  CBLEnumableData<__BLIMAGEDATA> images;
  std::map<CWideString, int32_t, CWideStringLess> pathMap;
  std::map<CWideString, __BLFONTNODE*, CWideStringLess> fontNodeKeys;
};

// The font data or image id registered for an archive path; 0 when none.
int32_t FindResourceIdByPath(const wchar_t* path, CBLResource* resources);
// The id of the node for that file, face, weight and style, made when
// new; 0 for a null path or face or when memory runs out.
int32_t FindOrAddFontNode(CBLResource* resources, const wchar_t* path, const wchar_t* face, int32_t weight,
                          int32_t style);

class CBLStyleTable final : public IBLStyleTable {
 public:
  explicit CBLStyleTable(BLBookData* book);
  void Reset() override { entries_.Reset(); }
  bool MoveNext() override { return entries_.MoveNext(); }
  const __BLSTYLEEXT* GetCurrent() override { return entries_.GetCurrent(); }
  const __BLSTYLEEXT* FindById(int32_t id) override { return entries_.Find(id); }
  void DeletingDestructor(uint32_t = kBLDelete) override { delete this; }
  ~CBLStyleTable() = default;

  // 0; 1 without book or book implementation; 8 when memory runs out.
  int32_t Build();
  // The font size in pixels for a font group's size fields.
  double StyleFontSize(const __BLLENGTH& size, int32_t keyword, int32_t step) const;
  // The entry every lookup falls back to; shared and never written.
  static const __BLSTYLEEXT* DefaultEntry();

 private:
  CBLEnumableData<__BLSTYLEEXT> entries_;
  BLBookData* book_;
};
