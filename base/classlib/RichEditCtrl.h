// CRichEditCtrl: the rich edit control (class "RichEdit20W" of riched20.dll)
// with the operations of a log pane. Positions count characters as the
// control keeps them: a written "\r\n" becomes one paragraph mark.
#pragma once

#include <windows.h>

#include "TavikString.h"
#include "Wnd.h"

// Loads riched20.dll once for the process; dialogs that hold a rich edit
// control can be created only after this. False when it cannot be loaded.
bool LoadRichEditLibrary();

class CRichEditCtrl : public CWnd {
 public:
  // Number of characters (paragraph marks count one).
  int GetTextLength() const;
  CString GetText() const;
  void SetSel(int first, int last);
  // Replaces the selection by text (no undo).
  void ReplaceSel(const wchar_t* text);
  // Replaces all text by text in the default colour.
  void ReplaceAll(const wchar_t* text);
  // Selects the end and writes text there in the default colour, or in
  // color (only the colour differs from the default format).
  void AppendText(const wchar_t* text);
  void AppendText(const wchar_t* text, COLORREF color);
  // The default character format: face and height in twips.
  bool SetDefaultFont(const wchar_t* face, int twips);
  // The colour of the character at position, or -1 when it has the automatic colour.
  COLORREF GetColorAt(int position);
};
