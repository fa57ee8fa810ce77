/*
 * Implements the processor and result objects behind the exports. LayoutBlock clears the previous
 * layout, pulls runs through the feeder callback, sends object runs to the float or object list
 * and text runs through FontFor to pick a face, then breaks lines at width_. The result object
 * holds no items of its own: it reads them through its owner's layout with a cursor, and
 * GetLayoutResult hands it out only after a LayoutBlock that reached the line break. Fonts are
 * opened once per path and kept for the processor's life, with the last path remembered to skip
 * the map lookup.
 */
#include "block_processor.h"

#include <cmath>
#include <cstdarg>
#include <vector>

#include "standin.h"

const wchar_t kLythComponent[] = L"LythProcessor";

// Fixed metrics only for the exact text "fixed". A missing fallback key leaves it empty. Layout
// defaults to 1, so only an explicit 0 refuses. Logging is off unless set.
LythSettings LythSettings::FromControl() {
  LythSettings s;
  std::wstring value;
  s.fixedMetrics = standin::Control(kLythComponent, L"metrics", &value) && value == L"fixed";
  if (!standin::Control(kLythComponent, L"fallback", &s.fallback)) s.fallback.clear();
  s.refuseLayout = standin::ControlInt(kLythComponent, L"layout", 1) == 0;
  s.log = standin::ControlInt(kLythComponent, L"log", 0) != 0;
  return s;
}

namespace {

// Null gives 0, and a NaN width gives 0. The absolute value makes a reversed box positive: x0 100,
// x1 40 gives 60.
double BoxWidth(const double* box) {
  if (!box) return 0;
  double w = std::fabs(box[2] - box[0]);
  return std::isnan(w) ? 0 : w;
}

}  // namespace

CLythBlockProcessor::CLythBlockProcessor(const double* box, void* context, PullTextRunCallback callback,
                                         const LythSettings& settings)
    : width_(BoxWidth(box)), context_(context), callback_(callback), settings_(settings), result_(this) {}

// With logging off nothing is formatted. The length is measured on a copy, because a va_list
// cannot be read twice. When the length is 0 or below, an empty line is logged.
void CLythBlockProcessor::Log(const wchar_t* format, ...) const {
  if (!settings_.log) return;
  va_list ap;
  va_start(ap, format);
  va_list copy;
  va_copy(copy, ap);
  int n = _vscwprintf(format, copy);
  va_end(copy);
  std::vector<wchar_t> buf(n > 0 ? n + 1 : 1, L'\0');
  if (n > 0) _vsnwprintf(buf.data(), buf.size(), format, ap);
  va_end(ap);
  standin::Log(kLythComponent, buf.data());
}

// A null box leaves the previous width in place; the answer is 1 either way.
int32_t CLythBlockProcessor::SetLayoutBox(const double* box) {
  if (box) {
    Log(L"SetLayoutBox %g,%g,%g,%g", box[0], box[1], box[2], box[3]);
    width_ = BoxWidth(box);
  } else {
    Log(L"SetLayoutBox null");
  }
  return 1;
}

// A refused or failed LayoutBlock clears hasResult_, so it answers null until a later layout
// succeeds.
ILythLayoutResult* CLythBlockProcessor::GetLayoutResult() {
  Log(L"GetLayoutResult -> %ls", hasResult_ ? L"set" : L"null");
  return hasResult_ ? &result_ : nullptr;
}

int32_t CLythBlockProcessor::Slot2() { return Log(L"Slot2"), 0; }
int32_t CLythBlockProcessor::Slot3() { return Log(L"Slot3"), 0; }
int32_t CLythBlockProcessor::Slot4() { return Log(L"Slot4"), 0; }
int32_t CLythBlockProcessor::Slot5() { return Log(L"Slot5"), 0; }
int32_t CLythBlockProcessor::Slot6() { return Log(L"Slot6"), 0; }

// Every path is cached, the missing and unreadable ones too, so each file is loaded at most once
// per processor. Returned references stay valid because unordered_map elements keep their
// addresses across rehashing.
const CLythBlockProcessor::OpenedFont& CLythBlockProcessor::Open(const std::wstring& path) {
  auto it = fonts_.find(path);
  if (it != fonts_.end()) return it->second;
  OpenedFont opened;
  opened.state = CFontFace::Load(path, &opened.face);
  return fonts_.emplace(path, std::move(opened)).first->second;
}

// A null path is looked up as the empty string. Only successful lookups are remembered, so an
// unreadable path goes back through Open, which answers from its cache.
bool CLythBlockProcessor::FontFor(const wchar_t* path, const CFontFace** face) {
  const wchar_t* p = path ? path : L"";
  if (lastKnown_ && lastPath_ == p) {
    *face = lastFace_;
    return true;
  }
  const OpenedFont& font = Open(p);
  if (font.state == CFontFace::kUnreadable) return false;
  const CFontFace* chosen = font.face.get();
  if (font.state == CFontFace::kMissing && !settings_.fallback.empty()) {
    const OpenedFont& fallback = Open(settings_.fallback);
    chosen = fallback.face.get();  // an unusable fallback leaves the fixed metrics
  }
  // This is applied after loading, so font files are still checked under fixed metrics.
  if (settings_.fixedMetrics) chosen = nullptr;
  lastPath_ = p;
  lastFace_ = chosen;
  lastKnown_ = true;
  *face = chosen;
  return true;
}

int32_t CLythBlockProcessor::LayoutBlock() {
  // Everything is cleared before the refusal check, so a refused call also leaves no result and a
  // fresh cursor.
  hasResult_ = false;
  layout_.Reset();
  result_.Start();
  if (settings_.refuseLayout) {
    Log(L"LayoutBlock refused -> 0");
    return kLayoutFailed;
  }
  BlockRunRecord run;
  // With no callback, no runs are pulled; the empty layout is still broken and reported as done.
  while (callback_) {
    // Each run starts from the defaults, so a field the feeder leaves unset does not carry over
    // from the previous run.
    ResetBlockRunRecord(&run);
    if (!callback_(context_, &run)) break;
    // Object runs take no font, so an unreadable font path on them is never checked.
    if (run.kind == kBlockRunObject) {
      if (run.objectType == kObjectFloatPlaceholder) layout_.AddFloat(run);
      else layout_.AddObject(run);
      continue;
    }
    const CFontFace* face = nullptr;
    if (!FontFor(run.fontPath, &face)) {
      Log(L"LayoutBlock unreadable font %ls -> 0", run.fontPath ? run.fontPath : L"");
      // Runs already added are dropped, so a failed call leaves nothing half laid out.
      layout_.Reset();
      return kLayoutFailed;
    }
    layout_.AddText(run, face);
  }
  // Break answers true when some item is wider than its line, which turns the status into 2.
  bool overflow = layout_.Break(width_);
  hasResult_ = true;
  int32_t status = overflow ? kLayoutOverflow : kLayoutDone;
  Log(L"LayoutBlock runs=%d items=%d lines=%d height=%g -> %d", int(layout_.RunCount()), int(layout_.ItemCount()),
      int(layout_.LineCount()), layout_.Height(), status);
  return status;
}

// Before the first MoveNext the cursor is -1, and after the last item it equals the count. Neither
// is a current item.
bool CLythLayoutResult::Current() const {
  return cursor_ >= 0 && cursor_ < (long long)owner_->Layout().ItemCount();
}

void CLythLayoutResult::Rewind() {
  owner_->Log(L"Rewind");
  cursor_ = -1;
  read_ = 0;
}

// Close resets the cursor the same way Rewind does; it differs only in logging how many items were
// read.
void CLythLayoutResult::Close() {
  owner_->Log(L"Close read=%lld", read_);
  cursor_ = -1;
  read_ = 0;
}

int32_t CLythLayoutResult::Slot2() { return owner_->Log(L"Result.Slot2"), 0; }
int32_t CLythLayoutResult::Slot3() { return owner_->Log(L"Result.Slot3"), 0; }
int32_t CLythLayoutResult::Slot7() { return owner_->Log(L"Result.Slot7"), 0; }

// The cursor stops at the count. With 2 items it goes from -1 to 0 (true), to 1 (true), to 2
// (false), and stays at 2 on further calls.
bool CLythLayoutResult::MoveNext() {
  long long count = (long long)owner_->Layout().ItemCount();
  if (cursor_ < count) ++cursor_;
  return cursor_ < count;
}

// read_ counts only successful reads, for the Close log line.
bool CLythLayoutResult::GetItem(BlockItemRecord* item) {
  if (!item || !Current()) return false;
  owner_->Layout().FillItem(size_t(cursor_), item);
  ++read_;
  return true;
}

// The line is found through the current item's line index, so GetItemLine has to follow a
// MoveNext.
bool CLythLayoutResult::GetItemLine(BlockLineRecord* line) {
  if (!line || !Current()) return false;
  owner_->Layout().FillLine(size_t(owner_->Layout().LineOf(size_t(cursor_))), line);
  return true;
}

int32_t CLythLayoutResult::GetItemCount() {
  int32_t n = int32_t(owner_->Layout().ItemCount());
  owner_->Log(L"GetItemCount -> %d", n);
  return n;
}

double CLythLayoutResult::GetHeight() {
  double h = owner_->Layout().Height();
  owner_->Log(L"GetHeight -> %g", h);
  return h;
}
