// The structure document: what pagination works on and the host reads
// back as pieces, with the book's style table and the pool of block
// layout processors.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "LythProcessor.h"
#include "book_objects.h"
#include "bookloom_host.h"
#include "enumable_data.h"

class CBLStructureDoc;

// Hands the runs of one block to the layout processor. Load rewinds the
// queue for a pass; strict passes may name the book's embedded faces,
// lenient ones leave them out.
class CBLRunFeeder {
 public:
  explicit CBLRunFeeder(CBLStructureDoc* document) : document_(document) {}

  // Empties the queue.
  void Reset();
  // Starts a pass over the queued runs.
  void Load(bool strict);
  void Append(const BlockRunRecord& run) { runs_.push_back(run); }
  bool Strict() const { return strict_; }
  CBLStructureDoc* Document() const { return document_; }

  // The processor's pull callback: the next queued run, false at the end.
  static bool LYTH_CALL PullTextRun(void* context, BlockRunRecord* run);

 private:
  CBLStructureDoc* document_;
  std::vector<BlockRunRecord> runs_;
  size_t next_ = 0;
  bool strict_ = true;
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
  explicit CBLStructureDoc(CBLBook* book);
  void Reset() override { pieces_.Reset(); }
  bool MoveNext() override { return pieces_.MoveNext(); }
  __BLPIECE* GetCurrent() override { return pieces_.GetCurrent(); }
  __BLPIECE* FindById(int32_t id) override { return pieces_.Find(id); }
  int32_t GetCount() override { return static_cast<int32_t>(pieces_.Count()); }
  void SetValue(int32_t value) override { value_ = value; }
  IBLStyleTable* GetStyleTable() override { return styleTable_; }
  void DeletingDestructor() override { delete this; }
  ~CBLStructureDoc();

  // Creates and builds the style table: its result, 8 when out of memory.
  int32_t BuildStyleTable();
  // Makes the pool when absent and takes the processor entry in use.
  bool AcquireProcessor();

  CBLBook* Book() const { return book_; }
  CBLStyleTable* StyleTable() const { return styleTable_; }
  CBLEnumableData<__BLPIECE>& Pieces() { return pieces_; }
  __BLPROCESSORENTRY* Processor() const { return entry_; }
  // The zeroed target kept for one link of the book, made on first use.
  __BLTARGET* TargetFor(const LinkTarget* link);
  // Keeps a text handed to the processor until the document dies.
  void KeepText(wchar_t* text) { texts_.push_back(text); }
  bool IsBreakCharacter(wchar_t c) const;

 private:
  CBLStyleTable* styleTable_ = nullptr;
  CBLBook* book_;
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
  __BLCOLOR pageBackground_;  // 0, 255, 0, 0, 0
  std::vector<wchar_t> breakCharacters_;
};
