// CBLBook: the three steps with their state machine, and what the host
// reads of a book.
#include "book.h"

#include <new>
#include <vector>

#include "book_objects.h"
#include "page_flow.h"
#include "structure_doc.h"

// Drives a book through three steps, Open, Prepare and Paginate, using the state field. Each step
// runs its Run body only from the state the step before left on success. Repeating a step that
// succeeded returns 0, a failure in an earlier step is recorded as this step's failure, and any
// other state returns BL_E_STATE. A std::bad_alloc inside a step becomes BL_E_NO_MEMORY, so no
// exception reaches the host. Open makes the implementation and copies metadata, Prepare builds
// the outline, resources and structure document, and Paginate lays out spine documents and
// resolves outline and link targets into pages. The getters read the pages, the first-page map and
// the implementation, and the destructor frees what Open and Prepare made.
CBLBook::~CBLBook() {
  delete metadata_;
  if (structureDoc_) structureDoc_->DeletingDestructor();
  if (outline_) outline_->DeletingDestructor();
  if (ownResources_) ownResources_->DeletingDestructor();
}

// ---------------------------------------------------------------- steps

int32_t CBLBook::Open(IBLProgressSink* sink, IBLFontProvider* provider) {
  // Only kNew runs the step. A book already in a later state, such as kPrepared, is set back to
  // kOpenFailed here.
  switch (state) {
    case kNew:
      break;
    case kOpenFailed:
      return BL_E_OPEN_FAILED;
    case kOpened:
      return 0;
    default:
      state = kOpenFailed;
      return BL_E_STATE;
  }
  int32_t result;
  try {
    result = RunOpen(sink, provider);
  } catch (const std::bad_alloc&) {
    result = BL_E_NO_MEMORY;
  }
  state = result == 0 ? kOpened : kOpenFailed;
  return result;
}

int32_t CBLBook::RunOpen(IBLProgressSink* sink, IBLFontProvider* provider) {
  // The sink and provider are stored before the path check, so they are kept even when Open fails.
  progressSink = sink;
  fontProvider = provider;
  // A default-constructed fixture book has no path, so it fails here and its existing
  // implementation is not deleted.
  if (filePath.IsEmpty()) return BL_E_NO_PATH;
  // Any earlier implementation is replaced. An empty temporary folder is passed on as null.
  delete impl;
  impl = new (std::nothrow) CBLBookImpl(filePath, tempFolder.IsEmpty() ? nullptr : tempFolder.GetText(), idCounter);
  if (!impl) return BL_E_NO_MEMORY;
  int32_t result = impl->OpenPackage();
  if (result != 0) return result;
  // Metadata is copied only when the implementation holds more than 20 entries. Entries 1 to 20 go
  // to fields 0 to 19 and entry 0 is skipped, so with 21 entries field 19 reads entry 20. If the
  // allocation fails, metadata_ stays null, Open still succeeds, and GetMetadata returns null.
  metadata_ = new (std::nothrow) __BLMETADATA();
  if (metadata_ && impl->metadata.size() > 20)
    for (size_t k = 0; k < 20; ++k) metadata_->fields[k] = impl->metadata[k + 1].GetText();
  return 0;
}

int32_t CBLBook::Prepare(int32_t dpi, int32_t spare) {
  // A failed Open turns into kPrepareFailed here, so a later Paginate reports BL_E_PREPARE_FAILED
  // rather than BL_E_STATE.
  switch (state) {
    case kOpened:
      break;
    case kOpenFailed:
      state = kPrepareFailed;
      return BL_E_OPEN_FAILED;
    case kPrepareFailed:
      return BL_E_PREPARE_FAILED;
    case kPrepared:
      return 0;
    default:
      state = kPrepareFailed;
      return BL_E_STATE;
  }
  int32_t result;
  try {
    result = RunPrepare(dpi, spare);
  } catch (const std::bad_alloc&) {
    result = BL_E_NO_MEMORY;
  }
  state = result == 0 ? kPrepared : kPrepareFailed;
  return result;
}

int32_t CBLBook::RunPrepare(int32_t dpi, int32_t spare) {
  // A dpi of 0 keeps the current resolution.
  if (dpi != 0) resolution = dpi;
  impl->spare = spare;
  // A document that fails keeps its code as load status; the book goes on.
  impl->LoadSpineDocuments();

  // When a return comes early, the objects already made stay in their members and the destructor
  // frees them. The state machine stops RunPrepare from running twice, so nothing here is
  // replaced.
  outline_ = new (std::nothrow) CBLOutline(impl);
  if (!outline_) return BL_E_NO_MEMORY;
  outline_->Build();

  ownResources_ = new (std::nothrow) CBLResource(this);
  if (!ownResources_) return BL_E_NO_MEMORY;
  // The book's resources field points at the same object that GetResource returns.
  resources = ownResources_;
  int32_t result = ownResources_->Build();
  if (result != 0) return result;

  structureDoc_ = new (std::nothrow) CBLStructureDoc(this);
  if (!structureDoc_) return BL_E_NO_MEMORY;
  return structureDoc_->BuildStyleTable();
}

int32_t CBLBook::Paginate() {
  switch (state) {
    case kPrepared:
      break;
    case kPrepareFailed:
      state = kPaginateFailed;
      return BL_E_PREPARE_FAILED;
    case kPaginateFailed:
      return BL_E_PAGINATE_FAILED;
    case kPaginated:
      return 0;
    default:
      state = kPaginateFailed;
      return BL_E_STATE;
  }
  int32_t result;
  try {
    result = RunPaginate();
  } catch (const std::bad_alloc&) {
    result = BL_E_NO_MEMORY;
  }
  state = result == 0 ? kPaginated : kPaginateFailed;
  return result;
}

int32_t CBLBook::RunPaginate() {
  // Without a processor the step fails before any progress is reported.
  if (!structureDoc_->AcquireProcessor()) return BL_E_NO_PROCESSOR;
  if (progressSink) {
    progressSink->SetPhase(1, 0);
    progressSink->Begin();
  }
  const std::vector<SpineRecord*>& spine = impl->spine;
  const int32_t n = static_cast<int32_t>(spine.size());
  // p is the 1-based spine position. A record that is null or has no structure gets no layout, no
  // progress report and no outline resolution. With n = 4, finishing p = 2 reports 0.5.
  for (int32_t p = 1; p <= n; ++p) {
    const SpineRecord* record = spine[static_cast<size_t>(p - 1)];
    if (!record || !record->structure) continue;
    // The page limit stops the book: a partial layout is no result.
    if (LayoutSpineDocument(structureDoc_, p, record->structure) != 0) return BL_E_PAGE_LIMIT;
    if (progressSink) progressSink->SetProgress(static_cast<float>(p) / static_cast<float>(n));
    // Outline entries are resolved for position p right after p is laid out. Link targets are
    // resolved in a second pass, once every document has been laid out.
    for (CBLOutlineElem* entry : outline_->Entries()) ResolveOutlineTarget(entry, p, record);
  }
  for (int32_t p = 1; p <= n; ++p) {
    const SpineRecord* record = spine[static_cast<size_t>(p - 1)];
    if (record && record->structure) ResolveLinkTargets(p, record);
  }
  return 0;
}

namespace {

// The index of the element with the fragment's id in the document, or -1.
int32_t FindElement(const SpineRecord* record, const wchar_t* fragment) {
  // Returns -1 for a null or empty fragment, a missing structure, or an empty id map. Otherwise
  // the id map decides.
  if (!fragment || !*fragment || !record->structure || record->structure->idMap.empty()) return -1;
  auto found = record->structure->idMap.find(CWideString(fragment));
  return found == record->structure->idMap.end() ? -1 : found->second;
}

}  // namespace

void CBLBook::ResolveOutlineTarget(CBLOutlineElem* entry, int32_t p, const SpineRecord* record) {
  // Navigation documents may nest without limit: an explicit stack, in
  // document order.
  std::vector<CBLOutlineElem*> pending{entry};
  // Children are pushed in reverse, so the first child is popped next and the walk is preorder.
  // For A with children A1 and A2, A2 and then A1 are pushed, and A1 comes out first.
  while (!pending.empty()) {
    CBLOutlineElem* elem = pending.back();
    pending.pop_back();
    if (!elem) continue;
    __BLTARGET* target = elem->target;
    // Before layout, target->page holds the spine position, as the outline tests show with page 4
    // for a chapter at spine position 4. Resolving overwrites the field with a real page number,
    // and the resolved flag stops a later p equal to that number from resolving the element again.
    // A missing element uses element 0, which is the start of the document.
    if (!elem->resolved && target && target->page == p) {
      int32_t index = FindElement(record, target->fragment);
      elem->resolved = 1;
      BLPosition position = structureDoc_->FindPosition(index < 0 ? 0 : index, p);
      target->page = position.page;
      target->x = position.x;
      target->y = position.y;
    }
    // Children are visited even when this element is not at p, so descendants that lie in document
    // p are found under parents that lie elsewhere.
    for (auto child = elem->children.rbegin(); child != elem->children.rend(); ++child) pending.push_back(*child);
  }
}

void CBLBook::ResolveLinkTargets(int32_t p, const SpineRecord* record) {
  for (const auto& pair : structureDoc_->Targets()) {
    const LinkTarget* link = pair.first;
    __BLTARGET* target = pair.second;
    // Only targets whose item sits at spine position p are handled. The fallback is the first page
    // of p at the origin, which is 0 when p has no pages.
    if (!link || !target || !link->item || link->item->spinePosition != p) continue;
    target->page = GetFirstPage(p);
    target->x = 0;
    target->y = 0;
    int32_t index = FindElement(record, link->fragment.GetText());
    if (index < 0) continue;
    BLPosition position = structureDoc_->FindPosition(index, p);
    // A position whose page is 0 or less keeps that fallback.
    if (position.page > 0) {
      target->page = position.page;
      target->x = position.x;
      target->y = position.y;
    }
  }
}

// ---------------------------------------------------------------- getters

IBLPage* CBLBook::GetPage(int32_t number) {
  // Page numbers are 1-based. A number of 0 or one beyond the count gives null.
  if (number < 1 || static_cast<size_t>(number) > pages.size()) return nullptr;
  return pages[static_cast<size_t>(number - 1)];
}

IBLStructureDoc* CBLBook::GetStructureDoc() { return structureDoc_; }
IBLResource* CBLBook::GetResource() { return ownResources_; }
IBLOutline* CBLBook::GetOutline() { return outline_; }

int32_t CBLBook::GetFirstPage(int32_t spinePosition) {
  auto found = firstPageOfSpine.find(spinePosition);
  // Gives 0 when the spine position has no first page recorded.
  return found == firstPageOfSpine.end() ? 0 : found->second;
}

int32_t CBLBook::CoverPage(const ManifestItem* item) const {
  // A null item gives 0, the same as an item without pages.
  if (!item) return 0;
  auto found = firstPageOfSpine.find(item->spinePosition);
  return found == firstPageOfSpine.end() ? 0 : found->second;
}

void CBLBook::GetCoverImage(__BLRAWDATA** image, int32_t* page) {
  // Both outputs are cleared first, so they are defined even when there is no implementation.
  if (image) *image = nullptr;
  if (page) *page = 0;
  if (!impl) return;
  // The guide's cover page wins, and the manifest's cover page is used only when the guide's gives
  // 0.
  int32_t coverPage = CoverPage(impl->guideCoverPage);
  if (coverPage == 0) coverPage = CoverPage(impl->manifestCoverPage);
  if (page) *page = coverPage;
  // The first candidate that is set decides alone.
  const ManifestItem* candidate = impl->metadataCover;
  if (!candidate) candidate = impl->manifestCoverImage;
  if (!candidate) candidate = impl->guideCoverImage;
  // When the deciding candidate is not an image item, no image is returned, even if a later
  // candidate is one.
  if (image && candidate && candidate->kind == BL_ITEM_IMAGE) *image = impl->ReadResource(candidate->href.GetText());
}

void CBLBook::FreeCoverImage(__BLRAWDATA** cover) {
  if (!cover) return;
  FreeRawData(*cover);
  *cover = nullptr;
}

__BLRAWDATA* CBLBook::ReadResource(const wchar_t* path) {
  // A package that did not open cleanly, or an allocation failure, gives null.
  if (!impl || impl->packageState != 0) return nullptr;
  try {
    return impl->ReadResource(path);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void CBLBook::SetPageMargins(const double* values) {
  if (!values) return;
  // Exactly four values are copied, so the caller must pass at least four. The same holds for
  // SetPageRect.
  for (int i = 0; i < 4; ++i) margins[i] = values[i];
}

void CBLBook::SetPageRect(const double* values) {
  if (!values) return;
  for (int i = 0; i < 4; ++i) pageRect[i] = values[i];
}

// ---------------------------------------------------------------- raw pages

IBLRawPageProvider* BL_CreateRawPageProvider(IBLBook* book) { return new (std::nothrow) CBLRawPageProvider(book); }

int32_t CBLRawPageProvider::GetCount() {
  // Gives 0 without a book, an implementation or a container. Otherwise it gives the spine size,
  // which stays 0 until a spine is filled.
  if (!book_ || !book_->impl || !book_->impl->container) return 0;
  return static_cast<int32_t>(book_->impl->spine.size());
}

__BLRAWDATA* CBLRawPageProvider::GetRawPage(int32_t n) {
  // GetCount checks book_ and impl, so the indexing below only runs when both exist and n is in
  // 1..count.
  if (n < 1 || n > GetCount()) return nullptr;
  const SpineRecord* record = book_->impl->spine[n - 1];
  if (!record || !record->item) return nullptr;
  return book_->impl->ReadResource(record->item->href.GetText());
}

void CBLRawPageProvider::FreeRawPage(__BLRAWDATA* page) {
  // A page is freed only while the book still has its implementation.
  if (page && book_ && book_->impl) FreeRawData(page);
}
