/*
 * Drives a rich edit control entirely by sending it messages, with text in code page 1200
 * (UTF-16). Writing follows one order: select a range, set that selection's colour so new text
 * does not inherit a neighbour's format, then replace the selection. GetColorAt reads a format by
 * selecting one character, so it moves the selection as a side effect.
 */
#include "RichEditCtrl.h"

#include <richedit.h>

bool LoadRichEditLibrary() {
  // The function-local static loads the library on the first call only; later calls return that
  // first result, so a failed load is not retried and the library is never freed.
  static HMODULE library = LoadLibraryW(L"riched20.dll");
  return library != nullptr;
}

int CRichEditCtrl::GetTextLength() const {
  // GTL_PRECISE with code page 1200 asks for an exact count in UTF-16 units, the size GetText
  // allocates for.
  GETTEXTLENGTHEX request = {GTL_NUMCHARS | GTL_PRECISE, 1200};
  return static_cast<int>(::SendMessageW(m_hWnd, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&request), 0));
}

CString CRichEditCtrl::GetText() const {
  int length = GetTextLength();
  // One unit more than the length leaves room for the terminator the control writes; cb gives the
  // control the whole size in bytes.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GETTEXTEX request = {};
  request.cb = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  request.flags = GT_DEFAULT;
  request.codepage = 1200;
  LRESULT copied =
      ::SendMessageW(m_hWnd, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&request), reinterpret_cast<LPARAM>(&text[0]));
  // EM_GETTEXTEX returns the units copied without the terminator, so the string is cut to exactly
  // the text.
  text.resize(static_cast<size_t>(copied));
  return CString(text);
}

void CRichEditCtrl::SetSel(int first, int last) {
  CHARRANGE range = {first, last};
  ::SendMessageW(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditCtrl::ReplaceSel(const wchar_t* text) {
  // Unlike EM_REPLACESEL this also writes into a read-only pane.
  SETTEXTEX how = {ST_SELECTION, 1200};
  ::SendMessageW(m_hWnd, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(text));
}

namespace {

// New text takes the format at the insertion point, which may be a colour
// given to the text before it.
void SelectionToColor(HWND edit, bool automatic, COLORREF color) {
  CHARFORMAT2W format = {};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_COLOR;
  // CFE_AUTOCOLOR under the CFM_COLOR mask switches the text to the system colour; without it
  // crTextColor is applied.
  format.dwEffects = automatic ? CFE_AUTOCOLOR : 0;
  format.crTextColor = color;
  ::SendMessageW(edit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
}

}  // namespace

void CRichEditCtrl::ReplaceAll(const wchar_t* text) {
  // The range 0 to -1 selects all text; -1 to -1 in AppendText places an empty selection at the
  // end.
  SetSel(0, -1);
  SelectionToColor(m_hWnd, true, 0);
  ReplaceSel(text);
}

void CRichEditCtrl::AppendText(const wchar_t* text) {
  SetSel(-1, -1);
  SelectionToColor(m_hWnd, true, 0);
  ReplaceSel(text);
}

void CRichEditCtrl::AppendText(const wchar_t* text, COLORREF color) {
  SetSel(-1, -1);
  SelectionToColor(m_hWnd, false, color);
  ReplaceSel(text);
}

bool CRichEditCtrl::SetDefaultFont(const wchar_t* face, int twips) {
  CHARFORMAT2W format = {};
  format.cbSize = sizeof(format);
  format.dwMask = CFM_FACE | CFM_SIZE;
  format.yHeight = twips;
  // lstrcpynW copies at most LF_FACESIZE-1 characters and terminates, so a long face name is cut
  // rather than overrunning szFaceName.
  lstrcpynW(format.szFaceName, face, LF_FACESIZE);
  return ::SendMessageW(m_hWnd, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)) != 0;
}

COLORREF CRichEditCtrl::GetColorAt(int position) {
  // The one-character selection stays in place afterwards; whatever the caller had selected before
  // is lost.
  SetSel(position, position + 1);
  CHARFORMAT2W format = {};
  format.cbSize = sizeof(format);
  ::SendMessageW(m_hWnd, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  // Returned as 0xFFFFFFFF, which no RGB() colour can equal since RGB leaves the top byte zero.
  if (format.dwEffects & CFE_AUTOCOLOR) return static_cast<COLORREF>(-1);
  return format.crTextColor;
}
