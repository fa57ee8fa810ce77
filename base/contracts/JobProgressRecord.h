// JobProgressRecord: the progress report that the converter object, the
// estimator, LUMXCore and the printer path deliver to the workbench, which
// forwards it to the job monitor (WM_USER+2, lParam = the record).
//
// One layout for the whole system, little-endian, natural alignment:
//   offset  size  field
//        0     4  size        548 from a 32-bit writer, 552 from a 64-bit one
//        4     1  pageReport  1 when `page` is meaningful, else 0
//        5     3  padding     0
//        8     4  page        page being worked on, from 1 (pages done = page - 1)
//       12   260  firstText   zero-terminated; empty when built by the workbench,
//                             never read by it
//      272     4  fraction    part of the job done, 0.0 to 1.0
//      276   260  secondText  as firstText
//      536     4  remaining   estimated remaining seconds; 0 = no estimate
//      540     4  jobId       -1 = none
//      544   4/8  context     the writer's own pointer (the printer path's
//                             status view); 0 when built by the workbench
//
// A fresh record holds: size = sizeof(JobProgressRecord), pageReport 0,
// page 1, both texts empty, fraction 0.0, remaining 0, jobId -1, context 0.
// The receiver copies the record during the call; the writer keeps ownership.
#pragma once

#include <cstddef>
#include <cstdint>

struct JobProgressRecord {
  int32_t size;
  uint8_t pageReport;
  uint8_t padding[3];
  uint32_t page;
  char firstText[260];
  float fraction;
  char secondText[260];
  int32_t remaining;
  int32_t jobId;
  void* context;
};

static_assert(offsetof(JobProgressRecord, size) == 0, "JobProgressRecord layout");
static_assert(offsetof(JobProgressRecord, pageReport) == 4, "JobProgressRecord layout");
static_assert(offsetof(JobProgressRecord, page) == 8, "JobProgressRecord layout");
static_assert(offsetof(JobProgressRecord, firstText) == 12, "JobProgressRecord layout");
static_assert(offsetof(JobProgressRecord, fraction) == 272, "JobProgressRecord layout");
static_assert(offsetof(JobProgressRecord, secondText) == 276, "JobProgressRecord layout");
static_assert(offsetof(JobProgressRecord, remaining) == 536, "JobProgressRecord layout");
static_assert(offsetof(JobProgressRecord, jobId) == 540, "JobProgressRecord layout");
static_assert(offsetof(JobProgressRecord, context) == 544, "JobProgressRecord layout");
#if defined(_WIN64)
static_assert(sizeof(JobProgressRecord) == 552, "JobProgressRecord is 552 bytes in a 64-bit build");
#else
static_assert(sizeof(JobProgressRecord) == 548, "JobProgressRecord is 548 bytes in a 32-bit build");
#endif

// Size values a reader may meet in the record's first field.
const int32_t kJobProgressRecordSize32 = 548;
const int32_t kJobProgressRecordSize64 = 552;
