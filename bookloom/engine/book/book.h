// CBLBook: the book a host drives through the steps Open, Prepare and
// Paginate, and the raw page provider over it.
#pragma once

#include <cstdint>

#include "book_objects.h"
#include "bookloom_host.h"

class CBLOutline;
class CBLOutlineElem;
class CBLStructureDoc;

// The book: the steps Open, Prepare and Paginate with their state, over
// what BLBookData holds, and what they make. Owns what BLBookData owns and
// the objects it hands out.
class CBLBook final : public IBLBook, public BLBookData {
 public:
  // 0 new, 1 open failed, 2 opened, 3 prepare failed, 4 prepared,
  // 5 paginate failed, 6 paginated.
  enum State : int32_t { kNew = 0, kOpenFailed, kOpened, kPrepareFailed, kPrepared, kPaginateFailed, kPaginated };

  // A book for in-library fixtures: its implementation exists at once.
  CBLBook() = default;
  // A book as BL_CreateFile makes it: the implementation comes with Open.
  // Check idCounter: null when memory ran out.
  CBLBook(const wchar_t* epubPath, const wchar_t* tempFolder) : BLBookData(epubPath, tempFolder) {}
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

  int32_t state = kNew;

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

