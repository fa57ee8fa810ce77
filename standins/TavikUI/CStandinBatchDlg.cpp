/*
 * Logs each call to the TavikUI log; the modal run answers the "BatchDoModal" control key (default
 * 1), and the reserved slot always returns 0.
 */
#include "CStandinBatchDlg.h"

#include "standin.h"

namespace tavikui {

int32_t CStandinBatchDlg::DoModal() {
  standin::Log(L"TavikUI", L"BatchDoModal");
  return static_cast<int32_t>(standin::ControlInt(L"TavikUI", L"BatchDoModal", 1));
}

int32_t CStandinBatchDlg::Reserved() {
  standin::Log(L"TavikUI", L"batch reserved slot");
  return 0;
}

}  // namespace tavikui
