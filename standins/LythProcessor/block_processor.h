// The processor and result objects of LythProcessor.dll, with the fonts
// each processor has opened.
//
// Settings come from "LythProcessor.ctl" when the processor is created:
//   metrics=fixed     every run measured with the fixed metrics (font files
//                     are still opened and checked)
//   fallback=<file>   font for runs whose path is empty or names no file
//                     (else the fixed metrics)
//   layout=0          LayoutBlock refuses (status 0)
//   log=1             the call log below (none without it: a line per call
//                     would cost more than laying the block out)
// Call log "LythProcessor.log", one line per call: "SetLayoutBox x0,y0,x1,y1",
// "GetLayoutResult -> set|null", "Slot<n>", "LayoutBlock runs=.. items=..
// lines=.. height=.. -> <status>" (or "LayoutBlock refused -> 0",
// "LayoutBlock unreadable font <path> -> 0"), and of the result "Rewind",
// "Close read=<items read since Rewind>", "GetItemCount -> n",
// "GetHeight -> h", "Result.Slot<n>". The per-item calls (MoveNext, GetItem,
// GetItemLine) are counted in the Close line rather than logged one by one.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "LythProcessor.h"
#include "font_face.h"
#include "line_layout.h"

extern const wchar_t kLythComponent[];

struct LythSettings {
  bool fixedMetrics = false;
  bool refuseLayout = false;
  bool log = false;
  std::wstring fallback;

  static LythSettings FromControl();
};

class CLythBlockProcessor;

class CLythLayoutResult final : public ILythLayoutResult {
 public:
  explicit CLythLayoutResult(const CLythBlockProcessor* owner) : owner_(owner) {}
  void Start() { cursor_ = -1, read_ = 0; }

  void Rewind() override;
  void Close() override;
  int32_t Slot2() override;
  int32_t Slot3() override;
  bool MoveNext() override;
  bool GetItem(BlockItemRecord* item) override;
  int32_t GetItemCount() override;
  int32_t Slot7() override;
  bool GetItemLine(BlockLineRecord* line) override;
  double GetHeight() override;

 private:
  bool Current() const;
  const CLythBlockProcessor* owner_;
  long long cursor_ = -1;
  long long read_ = 0;
};

class CLythBlockProcessor final : public ILythBlockProcessor {
 public:
  CLythBlockProcessor(const double* box, void* context, PullTextRunCallback callback, const LythSettings& settings);

  int32_t SetLayoutBox(const double* box) override;
  ILythLayoutResult* GetLayoutResult() override;
  int32_t Slot2() override;
  int32_t Slot3() override;
  int32_t Slot4() override;
  int32_t Slot5() override;
  int32_t Slot6() override;
  int32_t LayoutBlock() override;

  const CLineLayout& Layout() const { return layout_; }
  bool Logging() const { return settings_.log; }
  void Log(const wchar_t* format, ...) const;

 private:
  struct OpenedFont {
    CFontFace::LoadResult state;
    std::unique_ptr<CFontFace> face;
  };
  // False for a file that is not a usable font; *face null means the fixed metrics.
  bool FontFor(const wchar_t* path, const CFontFace** face);
  const OpenedFont& Open(const std::wstring& path);

  double width_ = 0;
  void* context_;
  PullTextRunCallback callback_;
  LythSettings settings_;
  CLineLayout layout_;
  CLythLayoutResult result_;
  bool hasResult_ = false;
  std::unordered_map<std::wstring, OpenedFont> fonts_;
  std::wstring lastPath_;
  const CFontFace* lastFace_ = nullptr;
  bool lastKnown_ = false;
};
