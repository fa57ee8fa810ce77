// The structure document: what pagination works on and the host reads
// back as pieces, with the book's style table and the pool of block
// layout processors.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "LythProcessor.h"
#include "book_objects.h"
#include "bookloom_host.h"
#include "document_structure.h"
#include "enumable_data.h"

class CBLStructureDoc;

// What the page flow keeps in the document between spine documents. The
// page flow defines it (BLFlowState, page_flow.h) and makes it; the
// document only owns it and frees it through this base.
class BLLayoutState {
 public:
  virtual ~BLLayoutState() = default;
};

// The most pages a book may have; layout that would pass it stops.
const int32_t kBLMaxPages = 100000;

// The most page items (one per laid-out character or image) a book may
// have; layout that would pass it stops as at the page limit. The host
// contract keeps about 100 bytes of records a character for the whole book
// in the 32-bit build, and the block being laid out takes about 60 more a
// character while it is laid out: 8 million stay near 1.3 GB, inside a
// 32-bit process with room for the rest, where a few hundred megabytes of
// blanks or one huge paragraph would otherwise take all the memory there
// is. Real books stay far below it (a 5 MB book has 4.4 million).
const int64_t kBLMaxPageItems = 8000000;

// What the line placement needs to know about one fed character or object.
struct __BLRUNINFO {
  int32_t index;       // the structure item's index in the queue
  int32_t charset;     // 0 or 134
  int32_t sizeStep;    // 0 normal, 1 one step smaller, 2 two steps
  int32_t fontNodeId;
};

// A float waiting beside the next lines.
struct __BLFLOATAREA {
  int32_t page = 0;
  double bottom = 0;
  uint8_t right = 0;  // 0 left
  double edgeX = 0;   // the float's inner edge
  double width = 0;
  double height = 0;
};

// 0 for code points below 0x780 or from 0x1D00 to 0x2DDF, else 134.
int32_t CharsetOfCodePoint(uint32_t c);
// 2 capitalize, 3 upper case, 4 lower case; ASCII letters only. Words for
// capitalize start after the document's break characters.
void ApplyTextTransform(int32_t mode, wchar_t* text, size_t length, const CBLStructureDoc* document);
// The pixel size of an image item within the maxima; width 1 when unknown.
void FitImageSize(const StructureItem* item, CBLStructureDoc* document, int32_t* width, int32_t* height,
                  double maxWidth, double maxHeight);

// Turns the queued structure items of one block into the runs the layout
// processor pulls. The items' texts are never changed: the position in the
// current item is a cursor and every run is a copy.
class CBLRunFeeder {
 public:
  explicit CBLRunFeeder(CBLStructureDoc* document) : document_(document) { Reset(); }

  void Reset();
  // Starts a block: the queue (borrowed until the next load), strict (the
  // book's embedded faces may be named), a pending float and the box.
  void Load(const std::vector<StructureItem*>& queue, bool strict, const __BLFLOATAREA* pendingFloat,
            const double box[4]);
  bool Strict() const { return strict_ != 0; }
  CBLStructureDoc* Document() const { return document_; }
  // The run info of a fed id, null when none (valid until the next load).
  const __BLRUNINFO* RunInfo(int32_t id) const;
  const std::vector<StructureItem*>& Queue() const { return queue_; }

  // The processor's pull callback: the next run, false at the end.
  static bool LYTH_CALL PullTextRun(void* context, BlockRunRecord* run);

 private:
  bool Pull(BlockRunRecord* run);
  void ObjectFontPath(BlockRunRecord* run);
  const wchar_t* ChooseFontPath(const StructureItem* item, const __BLSTYLEEXT* entry, int32_t charset,
                                int32_t* fontNodeId);
  const wchar_t* Keep(const wchar_t* text, size_t length);
  void SetRunInfo(int32_t id, const __BLRUNINFO& info) { SetRunInfos(id, 1, info); }
  // The same entry for `count` ids from `first` on: a text run gives one
  // to each of its characters.
  void SetRunInfos(int32_t first, size_t count, const __BLRUNINFO& info);

  CBLStructureDoc* document_;
  double box_[4] = {0, 0, 0, 0};
  std::vector<StructureItem*> queue_;
  uint8_t strict_ = 1;
  const __BLFLOATAREA* pendingFloat_ = nullptr;
  std::vector<__BLRUNINFO> runInfos_;  // by fed id - 1
  size_t itemIndex_ = 0;
  size_t offset_ = 0;
  std::wstring current_;  // the current item's text after text-transform
  std::vector<__BLFONTFACE*> faceScratch_;  // the faces offered for one run
  int32_t nextId_ = 1;
  double currentSize_ = 10;
};

// A structure item's first place: page and millimetres.
struct BLPosition {
  int32_t page = 0;
  double x = 0;
  double y = 0;
};

// One box of inline text of one piece on one line, in page pixels.
struct BLInlineDecoration {
  int32_t page = 0;
  const __BLSTYLEEXT* style = nullptr;
  int32_t decoration = 0;  // text-decoration bits of the piece's style
  double left = 0, top = 0, right = 0, bottom = 0;
  double cursorWidth = 0;
};

struct __BLPROCESSORENTRY {
  int32_t number;
  ILythBlockProcessor* processor;
  CBLRunFeeder* feeder;
};

// The processors of one structure document. Entries handed out stay busy
// until the pool dies.
class CBLLythManager {
 public:
  explicit CBLLythManager(CBLStructureDoc* document) : document_(document) {}
  ~CBLLythManager();
  CBLLythManager(const CBLLythManager&) = delete;
  CBLLythManager& operator=(const CBLLythManager&) = delete;

  // A free entry, or a new one with its own feeder and processor; null
  // when either cannot be made.
  __BLPROCESSORENTRY* Get();

 private:
  static void DestroyEntry(__BLPROCESSORENTRY* entry);
  CBLStructureDoc* document_;
  std::map<__BLPROCESSORENTRY*, __BLPROCESSORENTRY*> busy_;
  std::vector<__BLPROCESSORENTRY*> free_;
  int32_t lastNumber_ = 0;
};

class CBLStructureDoc final : public IBLStructureDoc {
 public:
  explicit CBLStructureDoc(BLBookData* book);
  void Reset() override { pieces_.Reset(); }
  bool MoveNext() override { return pieces_.MoveNext(); }
  __BLPIECE* GetCurrent() override { return pieces_.GetCurrent(); }
  __BLPIECE* FindById(int32_t id) override { return pieces_.Find(id); }
  int32_t GetCount() override { return static_cast<int32_t>(pieces_.Count()); }
  void SetValue(int32_t value) override { value_ = value; }
  IBLStyleTable* GetStyleTable() override { return styleTable_; }
  void DeletingDestructor(uint32_t = kBLDelete) override { delete this; }
  ~CBLStructureDoc();

  // Creates and builds the style table: its result, 8 when out of memory.
  int32_t BuildStyleTable();
  // Makes the pool when absent and takes the processor entry in use.
  bool AcquireProcessor();

  BLBookData* Book() const { return book_; }
  CBLStyleTable* StyleTable() const { return styleTable_; }
  CBLEnumableData<__BLPIECE>& Pieces() { return pieces_; }
  // A zeroed piece and an id array for the piece list, from the document's
  // own blocks (a book has a piece per run of text per page: one heap block
  // each, and one for its ids, was a large share of the heap's work); they
  // go with the document. Null when memory runs out.
  __BLPIECE* NewPiece() { return pieceArena_.Make<__BLPIECE>(); }
  int32_t* NewIdArray(size_t count) { return pieceArena_.Make<int32_t>(count); }
  __BLPROCESSORENTRY* Processor() const { return entry_; }
  // The zeroed target kept for one link of the book, made on first use.
  __BLTARGET* TargetFor(const LinkTarget* link);
  // Every link target made so far, by link.
  const std::map<const LinkTarget*, __BLTARGET*>& Targets() const { return targets_; }
  // Keeps a text handed to the processor until the document dies.
  void KeepText(wchar_t* text) { texts_.push_back(text); }
  // A terminated copy of the text that lives as long as the document; null
  // when memory runs out. Runs are copied by the thousand, so the copies
  // come from one arena.
  wchar_t* CopyText(const wchar_t* text, size_t length);
  bool IsBreakCharacter(wchar_t c) const;

  // Page geometry of the document being laid out.
  void SetGeometry(const double margins[4], double contentHeight);
  const double* Margins() const { return margins_; }
  double ContentHeight() const { return contentHeight_; }
  void SetSpineNumber(int32_t spine) { spineNumber_ = spine; }
  int32_t SpineNumber() const { return spineNumber_; }

  // The first position of each structure item, per spine document.
  void RecordPosition(int32_t index, const BLPosition& position);
  BLPosition FindPosition(int32_t index, int32_t spine) const;

  // The piece being filled by the line placement and its record ids.
  __BLPIECE*& CurrentPiece() { return currentPiece_; }
  std::vector<int32_t>& CurrentItemIds() { return itemIds_; }
  int32_t& LastParagraph() { return lastParagraph_; }

  // Collects the boxes of decorated inline text for the decoration pass.
  void AddInlineDecorations(const BLInlineDecoration& box) { inlineDecorations_.push_back(box); }
  const std::vector<BLInlineDecoration>& InlineDecorations() const { return inlineDecorations_; }
  void ClearInlineDecorations() { inlineDecorations_.clear(); }

  // The page flow's state (FlowOf in page_flow.h makes it); null until made.
  BLLayoutState* LayoutState() const { return flow_; }
  // Takes the state over.
  void SetLayoutState(BLLayoutState* state) {
    delete flow_;
    flow_ = state;
  }
  // Set once a layout step would have passed kBLMaxPages or
  // kBLMaxPageItems.
  void SetPageLimitReached() { pageLimit_ = true; }
  bool PageLimitReached() const { return pageLimit_; }
  // The page items the book's pages hold so far, and whether `more` of
  // them would still stay within kBLMaxPageItems.
  void CountPageItem() { ++pageItems_; }
  bool PageItemsFit(int64_t more) const { return more <= kBLMaxPageItems - pageItems_; }

 private:
  CBLStyleTable* styleTable_ = nullptr;
  BLBookData* book_;
  CBLEnumableData<__BLPIECE> pieces_;
  std::map<const LinkTarget*, __BLTARGET*> targets_;
  std::vector<int32_t> itemIds_;
  int32_t spineNumber_ = 0;
  __BLPIECE* currentPiece_ = nullptr;
  int32_t lastParagraph_ = -1;
  DocumentStructure* structure_ = nullptr;
  CBLLythManager* pool_ = nullptr;
  __BLPROCESSORENTRY* entry_ = nullptr;
  int32_t value_ = 0;
  double flowCursor_ = 0;
  double margins_[4] = {0, 0, 0, 0};  // top, bottom, left, right
  double contentHeight_ = 0;
  std::vector<wchar_t*> texts_;
  CBLPageArena textArena_;
  __BLCOLOR pageBackground_;  // 0, 255, 0, 0, 0
  std::vector<wchar_t> breakCharacters_;
  // By spine document, sorted by item index: items are placed in about
  // their order, so the list grows at its end.
  std::map<int32_t, std::vector<std::pair<int32_t, BLPosition>>> positions_;
  CBLPageArena pieceArena_;
  std::vector<BLInlineDecoration> inlineDecorations_;
  BLLayoutState* flow_ = nullptr;
  bool pageLimit_ = false;
  int64_t pageItems_ = 0;
};
