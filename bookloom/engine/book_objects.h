// The book-side objects a host reads a book through: pages, the outline,
// raw pages, resources and the style table, and CBLBook, the holder of
// what they read.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "bookloom_host.h"
#include "enumable_data.h"
#include "id_generator.h"
#include "package_records.h"
#include "wide_string.h"

class CBLPage;
class CBLResource;

// Frees a record made by ReadResource: the data, then the record. Null is ignored.
void FreeRawData(__BLRAWDATA* record);

class CBLOutline;
class CBLOutlineElem;
class CBLStructureDoc;

// The book: paths, id counter, layout settings, the steps Open, Prepare and
// Paginate with their state, and what they make. Owns its book
// implementation, its id counter, its pages and the objects it hands out.
class CBLBook final : public IBLBook {
 public:
  // 0 new, 1 open failed, 2 opened, 3 prepare failed, 4 prepared,
  // 5 paginate failed, 6 paginated.
  enum State : int32_t { kNew = 0, kOpenFailed, kOpened, kPrepareFailed, kPrepared, kPaginateFailed, kPaginated };

  // A book for in-library fixtures: its implementation exists at once.
  CBLBook();
  // A book as BL_CreateFile makes it: the implementation comes with Open.
  // Check idCounter: null when memory ran out.
  CBLBook(const wchar_t* epubPath, const wchar_t* tempFolder);
  ~CBLBook();
  CBLBook(const CBLBook&) = delete;
  CBLBook& operator=(const CBLBook&) = delete;

  int32_t Open(IBLProgressSink* sink, IBLFontProvider* provider) override;
  int32_t Prepare(int32_t dpi, int32_t spare) override;
  int32_t Paginate() override;
  int32_t GetPageCount() override { return static_cast<int32_t>(pages.size()); }
  IBLPage* GetPage(int32_t number) override;
  IBLStructureDoc* GetStructureDoc() override;
  IBLResource* GetResource() override;
  IBLOutline* GetOutline() override;
  void GetCoverImage(__BLRAWDATA** image, int32_t* page) override;
  // Null when the cover record is null; sets it to null.
  void FreeCoverImage(__BLRAWDATA** cover) override;
  int32_t GetFirstPage(int32_t spinePosition) override;
  __BLMETADATA* GetMetadata() override { return metadata_; }
  __BLRAWDATA* ReadResource(const wchar_t* path) override;
  void SetPageMargins(const double* values) override;
  void SetPageRect(const double* values) override;
  void SetSpareRatio(double value) override { spareRatio = value; }
  void SetSpareFraction(double value) override { spareFraction = value; }
  void SetDefaultFontSize(double pixels) override { defaultFontSize = pixels; }
  void SetRunConstant(int32_t value) override { runConstant = value; }
  void SetSpareInteger(int32_t value) override { spareInteger = value; }
  void DeletingDestructor() override { delete this; }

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
  int32_t state = kNew;

  double PageWidth() const;
  double PageHeight() const;

 private:
  int32_t RunOpen(IBLProgressSink* sink, IBLFontProvider* provider);
  int32_t RunPrepare(int32_t dpi, int32_t spare);
  int32_t RunPaginate();
  // Gives an outline entry and its descendants whose target lies in spine
  // document p the page and position of their element.
  void ResolveOutlineTarget(CBLOutlineElem* entry, int32_t p, const SpineRecord* record);
  void ResolveLinkTargets(int32_t p, const SpineRecord* record);
  int32_t CoverPage(const ManifestItem* item) const;

  CBLStructureDoc* structureDoc_ = nullptr;  // owned, made by Prepare
  CBLOutline* outline_ = nullptr;            // owned, made by Prepare
  CBLResource* ownResources_ = nullptr;      // owned, made by Prepare
  __BLMETADATA* metadata_ = nullptr;         // owned, made by Open; texts are the implementation's
};

class CBLPage final : public IBLPage {
 public:
  CBLPage() = default;
  void Reset() override;
  bool MoveNext() override;
  __BLPAGEITEM* GetCurrent() override;
  __BLPAGEITEM* FindItemById(int32_t id) override;
  void DeletingDestructor() override { delete this; }
  ~CBLPage();

  // Takes the item (and its record) over.
  void Append(__BLPAGEITEM* item) { items_.push_back(item); }
  const std::vector<__BLPAGEITEM*>& Items() const { return items_; }

 private:
  size_t cursor_ = 0;
  std::vector<__BLPAGEITEM*> items_;
  uint8_t beforeFirst_ = 1;
};

class CBLOutlineElem final : public IBLOutlineElem {
 public:
  const wchar_t* GetTitle() override { return title ? title : L""; }
  bool GetMark() override { return mark != 0; }
  __BLTARGET* GetTarget() override { return target; }
  IBLOutlineElem* FirstChild() override;
  IBLOutlineElem* NextChild(IBLOutlineElem* entry) override;
  void DeletingDestructor() override;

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
  void DeletingDestructor() override { delete this; }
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

class CBLRawPageProvider final : public IBLRawPageProvider {
 public:
  explicit CBLRawPageProvider(IBLBook* book) { SetBook(book); }
  void SetBook(IBLBook* book) override { book_ = static_cast<CBLBook*>(book); }
  int32_t GetCount() override;
  __BLRAWDATA* GetRawPage(int32_t n) override;
  void FreeRawPage(__BLRAWDATA* page) override;
  void DeletingDestructor() override { delete this; }

 private:
  CBLBook* book_ = nullptr;
};

// The provider for a book (null allowed); null when memory is exhausted.
IBLRawPageProvider* BL_CreateRawPageProvider(IBLBook* book);

class CBLResource final : public IBLResource {
 public:
  explicit CBLResource(CBLBook* book);
  void Reset(int32_t kind) override;
  bool MoveNext(int32_t kind) override;
  void* GetCurrent(int32_t kind) override;
  void* Find(int32_t id, const int32_t* kind) override;
  void DeletingDestructor() override { delete this; }
  ~CBLResource();

  // 0; 1 without book, book implementation or id counter; 8 when memory
  // runs out or a face's first source is null (what was made stays).
  int32_t Build();

  CBLBook* book;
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
  explicit CBLStyleTable(CBLBook* book);
  void Reset() override { entries_.Reset(); }
  bool MoveNext() override { return entries_.MoveNext(); }
  const __BLSTYLEEXT* GetCurrent() override { return entries_.GetCurrent(); }
  const __BLSTYLEEXT* FindById(int32_t id) override { return entries_.Find(id); }
  void DeletingDestructor() override { delete this; }
  ~CBLStyleTable() = default;

  // 0; 1 without book or book implementation; 8 when memory runs out.
  int32_t Build();
  // The font size in pixels for a font group's size fields.
  double StyleFontSize(const __BLLENGTH& size, int32_t keyword, int32_t step) const;
  // The entry every lookup falls back to; shared and never written.
  static const __BLSTYLEEXT* DefaultEntry();

 private:
  CBLEnumableData<__BLSTYLEEXT> entries_;
  CBLBook* book_;
};
