// Page-range corrections of the split page's result list: each row's first
// and last page as decimal text ("-1" as last page = to the end), kept
// within 1 to 1000000 and ascending from row to row after a typed edit.
#pragma once

#include <vector>

#include "TavikString.h"

struct PageCells {
  CString first, last;
};

// The first page of row typed; rows after it follow when the row's last
// page had to move up with it.
void CorrectFirstPageEdit(std::vector<PageCells>& rows, int row, const wchar_t* typed);
// The last page of row typed; every following row is moved up behind it.
void CorrectLastPageEdit(std::vector<PageCells>& rows, int row, const wchar_t* typed);
