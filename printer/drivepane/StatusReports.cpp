// PrintStatusRecord reports: to the tray window before Vista, into the job's
// status view from Vista on.
#include <cwctype>

#include "Drivepane.h"

namespace drivepane {
namespace {

// A hung tray window must not stall printing.
const UINT kTraySendTimeoutMs = 5000;

void CopyText(wchar_t* field, const wchar_t* text) {
  // A null text leaves the field as it was, which is zeroed in every record built here.
  if (!text) return;
  // Cut at 259 code units so the field always stays terminated.
  wcsncpy(field, text, 259);
  field[259] = 0;
}

bool IsBlank(const wchar_t* text) {
  for (; *text; ++text)
    if (!iswspace(*text)) return false;
  return true;
}

// The record is sent by value through WM_COPYDATA. A hung window or a wait of 5 s ends the send,
// and the answer is ignored.
void SendRecord(HWND window, const PrintStatusRecord& record) {
  COPYDATASTRUCT data = {};
  data.dwData = kPrintStatusCopyDataId;
  data.cbData = sizeof(record);
  data.lpData = const_cast<PrintStatusRecord*>(&record);
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                      kTraySendTimeoutMs, &answer);
}

}  // namespace

// Merges the record into the view. A percent outside 1..100 and any blank text keep the values
// already there, so a report with empty text changes only what it fills.
void CopyStatusToView(const PrintStatusRecord& record, void* view) {
  if (!view) return;
  auto* target = static_cast<PrintStatusRecord*>(view);
  target->jobId = record.jobId;
  target->status = record.status;
  if (record.percent >= 1 && record.percent <= 100) target->percent = record.percent;
  struct {
    wchar_t* to;
    const wchar_t* from;
  } texts[] = {{target->documentText, record.documentText},
               {target->resultText, record.resultText},
               {target->statusText, record.statusText},
               {target->detailText, record.detailText}};
  for (auto& t : texts) {
    wchar_t bounded[260];
    wcsncpy(bounded, t.from, 259);
    bounded[259] = 0;
    if (!IsBlank(bounded)) wcscpy(t.to, bounded);
  }
}

void ReportJobStatus(int32_t jobId, int32_t status, const wchar_t* statusText, const wchar_t* detailText,
                     int32_t percent, void* statusView) {
  PrintStatusRecord record = {};
  record.jobId = jobId;
  record.status = status;
  // A percent out of range becomes 0, which CopyStatusToView treats as "keep".
  record.percent = (percent >= 1 && percent <= 100) ? percent : 0;
  CopyText(record.statusText, statusText);
  CopyText(record.detailText, detailText);
  // On newer Windows the report goes only into the view and never to the tray.
  if (App().NewerWindows()) {
    CopyStatusToView(record, statusView);
    return;
  }
  HWND tray = FindWindowW(nullptr, L"ZelTavikTray");
  if (tray) SendRecord(tray, record);
}

void SendTrayProgress(HWND window, int32_t status, int32_t jobId, int32_t percent, const wchar_t* documentText,
                      const wchar_t* resultText, const wchar_t* statusText, const wchar_t* detailText) {
  PrintStatusRecord record = {};
  record.jobId = jobId;
  record.wholeChain = 1;
  record.status = status;
  // Negative percents become 0; values above 100 are passed on unchanged.
  record.percent = percent > 0 ? percent : 0;
  CopyText(record.documentText, documentText);
  CopyText(record.resultText, resultText);
  CopyText(record.statusText, statusText);
  CopyText(record.detailText, detailText);
  SendRecord(window, record);
}

int32_t OUTSIDE_CALL OnLumcoreMessage(const char* text, intptr_t, int32_t jobId, void* statusView) {
  std::wstring detail;
  if (text) {
    // The text is read in the thread's ANSI code page; a failed conversion leaves the detail
    // empty.
    int n = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
    if (n > 0) {
      detail.assign(n, L'\0');
      if (MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, &detail[0], n) <= 0) detail.clear();
      detail.resize(wcslen(detail.c_str()));
    }
  }
  // The empty status text and a percent of 0 keep the view's earlier status and percent, so only
  // the detail changes.
  ReportJobStatus(jobId, kPrintStatusMessage, L"", detail.c_str(), 0, statusView);
  return 0;
}

}  // namespace drivepane
