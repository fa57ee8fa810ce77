// The source and target items that LumxConvertJob's chains point to, read by
// the layout the job model fixes: UTF-16 texts of 260 units, int32 pages and
// the next pointer last.
#pragma once

#include <cstdint>

namespace lumx {

struct SourceItem {
  wchar_t path[260];
  wchar_t templateText[260];
  wchar_t thirdPath[260];
  int32_t firstPage;
  int32_t lastPage;
  SourceItem* next;
};

struct TargetItem {
  wchar_t path[260];
  int32_t firstPage;
  int32_t lastPage;
  TargetItem* next;
};

#if !defined(_WIN64)
static_assert(sizeof(SourceItem) == 1572, "CJobSourceItem layout");
static_assert(sizeof(TargetItem) == 532, "CJobTargetItem layout");
#endif

}  // namespace lumx
