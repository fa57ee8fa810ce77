// The owner-drawn rows of the job monitor and the page lists under a Chinese
// locale: their face is as large as the headings', the dialog font at 9
// points.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "HandleOwners.h"
#include "KivListCtrl.h"
#include "UiLanguage.h"

namespace {

// Chinese characters, so the width comparison measures a double-byte face.
const wchar_t kText[] = L"\x6587\x4EF6\x72B6\x6001";  // "file state"
// The row, the heading bitmap and the DIB read all share this size.
const int kWidth = 200, kHeight = 24;

// The size of the dark ink in bitmap: from its first to its last column and
// row that hold any.
SIZE InkSize(HDC dc, HBITMAP bitmap) {
  // A negative height asks for a top-down DIB, so pixel row 0 is the top row of the bitmap.
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels(kWidth * kHeight);
  // If the read fails, -1 is returned for both sides, which fails the comparisons in the test.
  if (!GetDIBits(dc, bitmap, 0, kHeight, pixels.data(), &info, DIB_RGB_COLORS)) return SIZE{-1, -1};
  RECT ink = {kWidth, kHeight, -1, -1};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      DWORD p = pixels[y * kWidth + x];
      // A pixel counts as ink when the mean of its three channels is below 128. The sum does not
      // depend on channel order, so the BGR layout of a 32-bit DIB needs no swap.
      if ((GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3 >= 128) continue;
      ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x),
             std::max<LONG>(ink.bottom, y)};
    }
  }
  // With no ink at all the rectangle stays {200, 24, -1, -1}, giving a size of -200 by -24. The
  // test's check for a height above zero catches a blank heading.
  return SIZE{ink.right - ink.left + 1, ink.bottom - ink.top + 1};
}

TEST(ListRowsChinese, RowsAreDrawnAsLargeAsTheHeadings) {
  // Code page 936 is the system code page under which the row font is expected to match the
  // headings.
  ASSERT_EQ(936u, GetACP()) << "this test needs a zh_CN locale";
  // 0 selects the Chinese UI. It is set back to -1 at the end of the test.
  TavikSetUiEnglish(0);
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_POPUP | LVS_REPORT, 0, 0, 300, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(nullptr, list);
  LVCOLUMNW column = {};
  column.mask = LVCF_WIDTH;
  column.cx = kWidth;
  // One column exactly as wide as the bitmap, holding one item with the text, is all PaintListRow
  // needs to draw a row.
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  LVITEMW item = {};
  item.mask = LVIF_TEXT;
  item.pszText = const_cast<wchar_t*>(kText);
  SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));

  CClientDC screen(nullptr);
  CMemoryDC memory(screen);
  CGdiObject<HBITMAP> row(CreateCompatibleBitmap(screen, kWidth, kHeight));
  {
    // The bitmap is selected only inside this scope. GetDIBits needs the bitmap not to be selected
    // into a device context when it is read later.
    CSelection selected(memory, row);
    DRAWITEMSTRUCT draw = {};
    draw.CtlType = ODT_LISTVIEW;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.hwndItem = list;
    draw.hDC = memory;
    draw.rcItem = {0, 0, kWidth, kHeight};
    PaintListRow(list, &draw, false);
  }

  LOGFONTW dialogFont = {};
  // Nine points converted to pixels: at 96 dpi, MulDiv(9, 96, 72) gives 12, used as a character
  // height by making it negative.
  dialogFont.lfHeight = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
  dialogFont.lfCharSet = DEFAULT_CHARSET;
  lstrcpyW(dialogFont.lfFaceName, L"MS Shell Dlg");
  CGdiObject<HFONT> font(CreateFontIndirectW(&dialogFont));
  CGdiObject<HBITMAP> heading(CreateCompatibleBitmap(screen, kWidth, kHeight));
  {
    CSelection selected(memory, heading);
    CSelection face(memory, font);
    RECT all = {0, 0, kWidth, kHeight};
    // A white ground with black transparent text, so only the glyphs count as ink.
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    TextOutW(memory, 4, 2, kText, lstrlenW(kText));
  }

  const SIZE rowInk = InkSize(memory, row), headingInk = InkSize(memory, heading);
  EXPECT_GT(headingInk.cy, 0);
  // Heights must match exactly, while widths may differ by one pixel to allow for rounding in the
  // glyph advances.
  EXPECT_EQ(headingInk.cy, rowInk.cy);
  EXPECT_NEAR(headingInk.cx, rowInk.cx, 1);
  TavikSetUiEnglish(-1);
  DestroyWindow(list);
}

}  // namespace
