/*
 * Builds elapsed-time text: whole hours, then whole minutes, each taken off the seconds and shown
 * only when nonzero, then seconds with one decimal. Each number is followed by its unit word from
 * the resource library, and the parts are joined by single spaces.
 */
#include "ElapsedTime.h"

#include "ResourceLibrary.h"
#include "StringIds.h"

namespace {

}  // namespace

CString FormatElapsedTime(DWORD milliseconds) {
  long seconds = static_cast<long>(milliseconds / 1000);
  CString result;
  CString part;
  if (seconds / 3600 > 0) {
    part.Format(L"%ld ", seconds / 3600);
    result += part + LoadResourceText(kIdsHours);
    seconds %= 3600;
  }
  if (seconds / 60 > 0) {
    part.Format(result.IsEmpty() ? L"%ld " : L" %ld ", seconds / 60);
    result += part + LoadResourceText(kIdsMinutes);
    seconds %= 60;
  }
  // The fraction comes from the dropped milliseconds. For 3,723,500 ms: 3723 s gives 1 hour,
  // leaving 123; that gives 2 minutes, leaving 3; 3 + 0.5 prints "3.5".
  double fraction = milliseconds / 1000.0 - static_cast<double>(milliseconds / 1000);
  part.Format(result.IsEmpty() ? L"%.1f " : L" %.1f ", seconds + fraction);
  result += part + LoadResourceText(kIdsSeconds);
  return result;
}
