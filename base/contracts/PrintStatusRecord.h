// PrintStatusRecord: status of a printed job, sent by the printer path with
// WM_COPYDATA (dwData kPrintStatusCopyDataId, cbData 2096) to the tray
// program's window and to the workbench's main window.
//
// 2096 bytes, little-endian, no gaps; the same layout in 32- and 64-bit code:
//   offset  field         type
//        0  jobId         int32   print job id
//        4  percent       int32   progress 1..100 (0 otherwise); the page total
//                                 for status 6 (the workbench calls it "value")
//        8  wholeChain    int32   1 in whole-chain progress records, else 0
//       12  status        int32   kPrintStatus* below
//       16  documentText  UTF-16[260], zero-terminated
//      536  resultText    UTF-16[260]
//     1056  statusText    UTF-16[260]  the status line
//     1576  detailText    UTF-16[260]  the detail line (the "fourth text")
// Every record starts zero-filled; a text that is not given stays zero.
#pragma once

#include <cstddef>
#include <cstdint>

struct PrintStatusRecord {
  int32_t jobId;
  int32_t percent;
  int32_t wholeChain;
  int32_t status;
  wchar_t documentText[260];
  wchar_t resultText[260];
  wchar_t statusText[260];
  wchar_t detailText[260];
};

static_assert(sizeof(wchar_t) == 2, "texts of PrintStatusRecord are UTF-16");
static_assert(sizeof(PrintStatusRecord) == 2096, "PrintStatusRecord is 2096 bytes");
static_assert(offsetof(PrintStatusRecord, jobId) == 0, "PrintStatusRecord layout");
static_assert(offsetof(PrintStatusRecord, percent) == 4, "PrintStatusRecord layout");
static_assert(offsetof(PrintStatusRecord, wholeChain) == 8, "PrintStatusRecord layout");
static_assert(offsetof(PrintStatusRecord, status) == 12, "PrintStatusRecord layout");
static_assert(offsetof(PrintStatusRecord, documentText) == 16, "PrintStatusRecord layout");
static_assert(offsetof(PrintStatusRecord, resultText) == 536, "PrintStatusRecord layout");
static_assert(offsetof(PrintStatusRecord, statusText) == 1056, "PrintStatusRecord layout");
static_assert(offsetof(PrintStatusRecord, detailText) == 1576, "PrintStatusRecord layout");

// dwData of a WM_COPYDATA that carries a PrintStatusRecord.
const unsigned long kPrintStatusCopyDataId = 0x10001;

// Status values. The printer path sends 2 to 5; the workbench also knows 1, 6, 7.
const int32_t kPrintStatusPageDone = 1;
const int32_t kPrintStatusFinished = 2;
const int32_t kPrintStatusStarted = 3;
const int32_t kPrintStatusMessage = 4;  // progress line of the printer path
const int32_t kPrintStatusError = 5;
const int32_t kPrintStatusPageTotal = 6;
const int32_t kPrintStatusWarning = 7;
