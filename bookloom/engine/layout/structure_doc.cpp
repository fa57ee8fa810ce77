/*
 * Implements the structure document's processor pool and its own bookkeeping. A pool entry pairs a
 * run feeder with a block processor sized to the book's page, and the feeder is registered as the
 * processor's pull source. The document creates its style table and pool on first demand and makes
 * one target per link on first request. It copies texts into an arena and records each structure
 * item's first position per spine document. Those positions are kept in index-sorted lists, which
 * FindPosition searches by binary search.
 */
#include "structure_doc.h"

#include <algorithm>
#include <cstring>
#include <new>


// ---------------------------------------------------------------- pool

void CBLLythManager::DestroyEntry(__BLPROCESSORENTRY* entry) {
  if (!entry) return;
  // The feeder is reset before it is deleted.
  if (entry->feeder) {
    entry->feeder->Reset();
    delete entry->feeder;
  }
  // The processor is released through the library's own destroy call rather than delete.
  if (entry->processor) DestroyHTMLBlockProcessor(entry->processor);
  delete entry;
}

CBLLythManager::~CBLLythManager() {
  // Each busy entry is both key and value of the map, so walking the keys frees each entry once.
  for (auto& pair : busy_) DestroyEntry(pair.first);
  for (__BLPROCESSORENTRY* entry : free_) DestroyEntry(entry);
}

__BLPROCESSORENTRY* CBLLythManager::Get() {
  __BLPROCESSORENTRY* entry = nullptr;
  // A new entry is numbered from lastNumber_, so the first entry made by a pool is 1.
  if (free_.empty()) {
    entry = new (std::nothrow) __BLPROCESSORENTRY();
    if (!entry) return nullptr;
    entry->number = ++lastNumber_;
    entry->feeder = new (std::nothrow) CBLRunFeeder(document_);
    BLBookData* book = document_ ? document_->Book() : nullptr;
    if (entry->feeder) {
      // The box is a page of the book's size at the origin; without a book it is 0 by 0.
      const double box[4] = {0, 0, book ? book->PageWidth() : 0, book ? book->PageHeight() : 0};
      entry->processor = CreateHTMLBlockProcessor(box, 0, 0, entry->feeder, &CBLRunFeeder::PullTextRun, 0);
    }
    // The entry was value-initialised, so a member that was never made is null and DestroyEntry
    // skips it.
    if (!entry->feeder || !entry->processor) {
      DestroyEntry(entry);
      return nullptr;
    }
  } else {
    entry = free_.back();
    free_.pop_back();
  }
  // Recording the entry as busy is what lets the destructor free it.
  busy_[entry] = entry;
  return entry;
}

// ---------------------------------------------------------------- document

namespace {

// Pieces and their id arrays come from the document's arena.
void ReleasePiece(__BLPIECE** slot, void*) { *slot = nullptr; }

// Characters after which text-transform capitalize starts a new word.
const wchar_t kBreakCharacters[] = L" \t\n\r\f0123456789\"~!@#$%^&*()_|`-=\\{}[]:;'<>?,./";

}  // namespace

CBLStructureDoc::CBLStructureDoc(BLBookData* book)
    : book_(book), pieces_(nullptr, &ReleasePiece, this) {
  // The minus 1 drops the literal's terminating null. Sorting lets IsBreakCharacter use
  // binary_search.
  breakCharacters_.assign(kBreakCharacters, kBreakCharacters + sizeof(kBreakCharacters) / sizeof(wchar_t) - 1);
  std::sort(breakCharacters_.begin(), breakCharacters_.end());
}

CBLStructureDoc::~CBLStructureDoc() {
  if (styleTable_) styleTable_->DeletingDestructor();
  for (auto& pair : targets_) delete pair.second;
  for (wchar_t* text : texts_) delete[] text;
  delete flow_;
  delete pool_;
  // Pieces and their id arrays live in pieceArena_, so clearing the list only nulls its slots
  // through ReleasePiece.
  pieces_.Clear();
}

int32_t CBLStructureDoc::BuildStyleTable() {
  if (!styleTable_) {
    styleTable_ = new (std::nothrow) CBLStyleTable(book_);
    if (!styleTable_) return BL_E_NO_MEMORY;
  }
  return styleTable_->Build();
}

bool CBLStructureDoc::AcquireProcessor() {
  if (!pool_) {
    pool_ = new (std::nothrow) CBLLythManager(this);
    if (!pool_) return false;
  }
  // Each call replaces entry_ with a newly taken entry.
  entry_ = pool_->Get();
  return entry_ != nullptr;
}

__BLTARGET* CBLStructureDoc::TargetFor(const LinkTarget* link) {
  auto it = targets_.find(link);
  if (it != targets_.end()) return it->second;
  __BLTARGET* target = new (std::nothrow) __BLTARGET();
  // Nothing is stored when allocation fails, so a later call for the same link tries again;
  // otherwise repeat calls return the same target.
  if (target) targets_[link] = target;
  return target;
}

bool CBLStructureDoc::IsBreakCharacter(wchar_t c) const {
  return std::binary_search(breakCharacters_.begin(), breakCharacters_.end(), c);
}

void CBLStructureDoc::SetGeometry(const double margins[4], double contentHeight) {
  for (int i = 0; i < 4; ++i) margins_[i] = margins[i];
  contentHeight_ = contentHeight;
}

wchar_t* CBLStructureDoc::CopyText(const wchar_t* text, size_t length) {
  // The extra element is room for the terminator. The copy is skipped for length 0.
  wchar_t* copy = textArena_.Make<wchar_t>(length + 1);
  if (copy && length) std::memcpy(copy, text, length * sizeof(wchar_t));
  return copy;
}

namespace {

using PositionList = std::vector<std::pair<int32_t, BLPosition>>;

// Returns the first entry whose index is not below the key.
PositionList::const_iterator LowerBound(const PositionList& list, int32_t index) {
  return std::lower_bound(list.begin(), list.end(), index,
                          [](const std::pair<int32_t, BLPosition>& entry, int32_t key) { return entry.first < key; });
}

}  // namespace

void CBLStructureDoc::RecordPosition(int32_t index, const BLPosition& position) {
  PositionList& list = positions_[spineNumber_];
  // Items arrive in about index order, so the common case is an append without a search.
  if (list.empty() || list.back().first < index) {
    list.emplace_back(index, position);
    return;
  }
  auto at = LowerBound(list, index);
  if (at != list.end() && at->first == index) return;  // the first one stays
  // The const iterator is turned into an insert position through its offset from the start.
  list.insert(list.begin() + (at - list.cbegin()), std::make_pair(index, position));
}

BLPosition CBLStructureDoc::FindPosition(int32_t index, int32_t spine) const {
  auto document = positions_.find(spine);
  // An unknown spine or empty list gives a default BLPosition.
  if (document == positions_.end() || document->second.empty()) return BLPosition();
  auto found = LowerBound(document->second, index);
  // Returns the entry at or after the index, falling back to the list's first entry past the end.
  // With indices {3, 7}, index 5 gives 7's position and index 9 gives 3's.
  return found != document->second.end() ? found->second : document->second.front().second;
}
