#include "UnbindRanges.h"

#include <cwchar>
#include <cstdlib>

namespace {

constexpr int kHighestPage = 1000000;

// Typed numbers are read through a 10-character buffer: at most 9 characters.
int ReadNumber(const wchar_t* text) {
  wchar_t buffer[10] = {};
  if (text) wcsncpy(buffer, text, 9);
  long value = wcstol(buffer, nullptr, 10);
  return value > kHighestPage ? kHighestPage : static_cast<int>(value);
}

int Cell(const CString& text) { return static_cast<int>(wcstol(text.GetString(), nullptr, 10)); }

CString Number(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// Moves every row after row up behind the one before it.
void FollowFrom(std::vector<PageCells>& rows, int row) {
  int previousLast = Cell(rows[row].last);
  for (size_t i = static_cast<size_t>(row) + 1; i < rows.size(); ++i) {
    int first = Cell(rows[i].first), last = Cell(rows[i].last);
    if (previousLast != -1 && first <= previousLast) first = previousLast + 1;
    if (last != -1 && last < first) last = first;
    rows[i].first = Number(first);
    rows[i].last = Number(last);
    previousLast = last;
  }
}

}  // namespace

void CorrectFirstPageEdit(std::vector<PageCells>& rows, int row, const wchar_t* typed) {
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  int value = ReadNumber(typed);
  if (value < 1) value = 1;
  int last = Cell(rows[row].last);
  if (last != -1 && value > last) value = last;
  if (row > 0) {
    int previousLast = Cell(rows[row - 1].last);
    if (previousLast != -1 && previousLast >= value) value = previousLast + 1;
  }
  rows[row].first = Number(value);
  // Raised past its own last page: the row becomes one page and the rows
  // after it move up as after a last-page edit.
  if (last != -1 && value > last) {
    rows[row].last = Number(value);
    FollowFrom(rows, row);
  }
}

void CorrectLastPageEdit(std::vector<PageCells>& rows, int row, const wchar_t* typed) {
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  int first = Cell(rows[row].first);
  int value = ReadNumber(typed);
  if (value < first) value = (row + 1 == static_cast<int>(rows.size()) && value < 0) ? -1 : first;
  rows[row].last = Number(value);
  FollowFrom(rows, row);
}
