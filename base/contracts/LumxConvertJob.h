// LumxConvertJob: the record whose address is the only argument of LUMXCore's
// ConvertJobToLUMX (merge and split jobs with packaged e-book output).
//
// 32-bit layout (little-endian, 2132 bytes; the workbench zero-fills it first):
//   offset  size  field            merge (kind 1)               split (kind 2)
//        0     4  kind             1                            2
//        4     4  sourceItems      copies of the job's sources  one item: the source,
//                                                               its template, the
//                                                               information file
//        8     4  targetItems      one item: output, 1..-1      copies of the targets
//       12   520  coverPath        UTF-16[260]                  the same
//      532     1  extraFlag        0                            1 when the job's extra
//                                                               integer is not 0
//      534   520  mergePath        the merge document           empty
//     1054   520  workFolder       the work folder              the same
//     1574   520  reservedText     empty                        empty
//     2094     2  padding          0
//     2096     4  messageCallback  the workbench's message callback
//     2100     4  progressCallback the workbench's progress callback
//     2104     4  estimator        the application's CKivEstimateEngine
//     2108     4  jobId            the application's current job id
//     2112     4  reserved1        0
//     2116     4  templateHandle   ILumConverter::GetTemplateHandle
//     2120    12  reserved2        0
//
// The item chains are CJobSourceItem / CJobTargetItem chains of the job model
// (UTF-16 texts of 260 units, int32 pages, next pointer last); they are built
// for the call, belong to the caller and are freed after the call returns.
// LUMXCore posts its messages and progress through the two callbacks, on the
// calling thread, during the call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "KivEstimateEngine.h"
#include "LumConverter.h"

const int32_t kLumxJobMerge = 1;
const int32_t kLumxJobSplit = 2;

struct LumxConvertJob {
  int32_t kind;
  void* sourceItems;  // CJobSourceItem chain
  void* targetItems;  // CJobTargetItem chain
  wchar_t coverPath[260];
  uint8_t extraFlag;
  uint8_t padding1;
  wchar_t mergePath[260];
  wchar_t workFolder[260];
  wchar_t reservedText[260];
  uint16_t padding2;
  EngineMessageCallbackFn messageCallback;
  EngineProgressCallbackFn progressCallback;
  CKivEstimateEngine* estimator;
  int32_t jobId;
  int32_t reserved1;
  LumTemplateHandle templateHandle;
  int32_t reserved2[3];
};

#if !defined(_WIN64)
static_assert(sizeof(LumxConvertJob) == 2132, "LumxConvertJob is 2132 bytes");
static_assert(offsetof(LumxConvertJob, kind) == 0, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, sourceItems) == 4, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, targetItems) == 8, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, coverPath) == 12, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, extraFlag) == 532, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, mergePath) == 534, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, workFolder) == 1054, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, reservedText) == 1574, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, padding2) == 2094, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, messageCallback) == 2096, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, progressCallback) == 2100, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, estimator) == 2104, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, jobId) == 2108, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, reserved1) == 2112, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, templateHandle) == 2116, "LumxConvertJob layout");
static_assert(offsetof(LumxConvertJob, reserved2) == 2120, "LumxConvertJob layout");
#endif
