/*
 * Wraps an HTML block processor. Create builds one sized to the page and owns it. LayoutBlock lays
 * a block into a box of the given width and unbounded height, trying a strict pass first and a
 * non-strict pass if that fails. WalkBlockLayout then visits each item of the processor's last
 * result along with its line. The load callback refills the processor before every pass, so it
 * runs once or twice per LayoutBlock.
 */
#include "block_layout.h"

#include <cfloat>
#include <new>

CBLBlockProcessor* CBLBlockProcessor::Create(double pageWidth, double pageHeight, void* context,
                                             PullTextRunCallback callback) {
  const double box[4] = {0, 0, pageWidth, pageHeight};
  ILythBlockProcessor* processor = CreateHTMLBlockProcessor(box, 0, 0, context, callback, 0);
  if (!processor) return nullptr;
  CBLBlockProcessor* owner = new (std::nothrow) CBLBlockProcessor(processor);
  // If the owner cannot be allocated, the processor is destroyed here since nothing else holds it,
  // and the null return signals failure.
  if (!owner) DestroyHTMLBlockProcessor(processor);
  return owner;
}

CBLBlockProcessor::~CBLBlockProcessor() { DestroyHTMLBlockProcessor(processor_); }

namespace {

// Overflow still counts as success, so a block that did not fit still yields a result.
bool Succeeded(int32_t status) { return status == kLayoutDone || status == kLayoutOverflow; }

ILythLayoutResult* LayoutOnce(ILythBlockProcessor* processor, const FeederLoad& load, bool strict) {
  load(strict);
  int32_t status = processor->LayoutBlock();
  ILythLayoutResult* result = processor->GetLayoutResult();
  return Succeeded(status) ? result : nullptr;
}

}  // namespace

bool LayoutBlock(ILythBlockProcessor* processor, double width, const FeederLoad& load,
                 BlockLayoutOutcome* outcome) {
  *outcome = BlockLayoutOutcome();
  // The outcome is reset before the null check, so a caller sees zeroed fields on every false
  // return.
  if (!processor) return false;
  // A DBL_MAX height lets the block grow as tall as it needs; only the width constrains it.
  const double box[4] = {0, 0, width, DBL_MAX};
  processor->SetLayoutBox(box);
  ILythLayoutResult* result = LayoutOnce(processor, load, true);
  if (!result) result = LayoutOnce(processor, load, false);
  if (!result) return false;
  outcome->result = result;
  outcome->height = result->GetHeight();
  outcome->itemCount = result->GetItemCount();
  return true;
}

int32_t WalkBlockLayout(ILythBlockProcessor* processor, const BlockItemVisit& visit) {
  ILythLayoutResult* result = processor ? processor->GetLayoutResult() : nullptr;
  if (!result) return 0;
  int32_t visited = 0;
  result->Rewind();
  while (result->MoveNext()) {
    BlockItemRecord item = {};
    BlockLineRecord line = {};
    // Items whose item or line record cannot be read are skipped and left out of the count.
    if (!result->GetItem(&item) || !result->GetItemLine(&line)) continue;
    visit(item, line);
    ++visited;
  }
  result->Close();
  return visited;
}
