// ITemplateManageDlg: the template manager dialog object that the outside
// library "TavikUI.dll" creates for the workbench (the older templates, or the
// packaged ones of one type) and frees again.
//
// The workbench calls it by slot number, so every slot up to the highest one
// it calls (91) is declared here in order; slots it never calls are reserved.
// Member calls use the default member convention (__thiscall on i686). The
// object belongs to TavikUI: it is made by CreateTemplateManageDLG_EX or
// CreateLUMXTemplateManageDLG_EX and given back with ReleaseTemplateManageDLG.
#pragma once

#include <cstdint>

#include "LumConverter.h"
#include "OutsideCall.h"

class ITemplateManageDlg {
 public:
  virtual int32_t Reserved00() = 0;  // slot 0: not called by the workbench
  virtual int32_t Reserved01() = 0;  // slot 1: not called by the workbench
  virtual int32_t Reserved02() = 0;  // slot 2: not called by the workbench
  virtual int32_t Reserved03() = 0;  // slot 3: not called by the workbench
  virtual int32_t Reserved04() = 0;  // slot 4: not called by the workbench
  virtual int32_t Reserved05() = 0;  // slot 5: not called by the workbench
  virtual int32_t Reserved06() = 0;  // slot 6: not called by the workbench
  virtual int32_t Reserved07() = 0;  // slot 7: not called by the workbench
  virtual int32_t Reserved08() = 0;  // slot 8: not called by the workbench
  virtual int32_t Reserved09() = 0;  // slot 9: not called by the workbench
  virtual int32_t Reserved10() = 0;  // slot 10: not called by the workbench
  virtual int32_t Reserved11() = 0;  // slot 11: not called by the workbench
  virtual int32_t Reserved12() = 0;  // slot 12: not called by the workbench
  virtual int32_t Reserved13() = 0;  // slot 13: not called by the workbench
  virtual int32_t Reserved14() = 0;  // slot 14: not called by the workbench
  virtual int32_t Reserved15() = 0;  // slot 15: not called by the workbench
  virtual int32_t Reserved16() = 0;  // slot 16: not called by the workbench
  virtual int32_t Reserved17() = 0;  // slot 17: not called by the workbench
  virtual int32_t Reserved18() = 0;  // slot 18: not called by the workbench
  virtual int32_t Reserved19() = 0;  // slot 19: not called by the workbench
  virtual int32_t Reserved20() = 0;  // slot 20: not called by the workbench
  virtual int32_t Reserved21() = 0;  // slot 21: not called by the workbench
  virtual int32_t Reserved22() = 0;  // slot 22: not called by the workbench
  virtual int32_t Reserved23() = 0;  // slot 23: not called by the workbench
  virtual int32_t Reserved24() = 0;  // slot 24: not called by the workbench
  virtual int32_t Reserved25() = 0;  // slot 25: not called by the workbench
  virtual int32_t Reserved26() = 0;  // slot 26: not called by the workbench
  virtual int32_t Reserved27() = 0;  // slot 27: not called by the workbench
  virtual int32_t Reserved28() = 0;  // slot 28: not called by the workbench
  virtual int32_t Reserved29() = 0;  // slot 29: not called by the workbench
  virtual int32_t Reserved30() = 0;  // slot 30: not called by the workbench
  virtual int32_t Reserved31() = 0;  // slot 31: not called by the workbench
  virtual int32_t Reserved32() = 0;  // slot 32: not called by the workbench
  virtual int32_t Reserved33() = 0;  // slot 33: not called by the workbench
  virtual int32_t Reserved34() = 0;  // slot 34: not called by the workbench
  virtual int32_t Reserved35() = 0;  // slot 35: not called by the workbench
  virtual int32_t Reserved36() = 0;  // slot 36: not called by the workbench
  virtual int32_t Reserved37() = 0;  // slot 37: not called by the workbench
  virtual int32_t Reserved38() = 0;  // slot 38: not called by the workbench
  virtual int32_t Reserved39() = 0;  // slot 39: not called by the workbench
  virtual int32_t Reserved40() = 0;  // slot 40: not called by the workbench
  virtual int32_t Reserved41() = 0;  // slot 41: not called by the workbench
  virtual int32_t Reserved42() = 0;  // slot 42: not called by the workbench
  virtual int32_t Reserved43() = 0;  // slot 43: not called by the workbench
  virtual int32_t Reserved44() = 0;  // slot 44: not called by the workbench
  virtual int32_t Reserved45() = 0;  // slot 45: not called by the workbench
  virtual int32_t Reserved46() = 0;  // slot 46: not called by the workbench
  virtual int32_t Reserved47() = 0;  // slot 47: not called by the workbench
  virtual int32_t Reserved48() = 0;  // slot 48: not called by the workbench
  virtual int32_t Reserved49() = 0;  // slot 49: not called by the workbench
  virtual int32_t Reserved50() = 0;  // slot 50: not called by the workbench
  virtual int32_t Reserved51() = 0;  // slot 51: not called by the workbench
  virtual int32_t Reserved52() = 0;  // slot 52: not called by the workbench
  virtual int32_t Reserved53() = 0;  // slot 53: not called by the workbench
  virtual int32_t Reserved54() = 0;  // slot 54: not called by the workbench
  virtual int32_t Reserved55() = 0;  // slot 55: not called by the workbench
  virtual int32_t Reserved56() = 0;  // slot 56: not called by the workbench
  virtual int32_t Reserved57() = 0;  // slot 57: not called by the workbench
  virtual int32_t Reserved58() = 0;  // slot 58: not called by the workbench
  virtual int32_t Reserved59() = 0;  // slot 59: not called by the workbench
  virtual int32_t Reserved60() = 0;  // slot 60: not called by the workbench
  virtual int32_t Reserved61() = 0;  // slot 61: not called by the workbench
  virtual int32_t Reserved62() = 0;  // slot 62: not called by the workbench
  virtual int32_t Reserved63() = 0;  // slot 63: not called by the workbench
  virtual int32_t Reserved64() = 0;  // slot 64: not called by the workbench
  virtual int32_t Reserved65() = 0;  // slot 65: not called by the workbench
  virtual int32_t Reserved66() = 0;  // slot 66: not called by the workbench
  virtual int32_t Reserved67() = 0;  // slot 67: not called by the workbench
  virtual int32_t Reserved68() = 0;  // slot 68: not called by the workbench
  virtual int32_t Reserved69() = 0;  // slot 69: not called by the workbench
  virtual int32_t Reserved70() = 0;  // slot 70: not called by the workbench
  virtual int32_t Reserved71() = 0;  // slot 71: not called by the workbench
  virtual int32_t Reserved72() = 0;  // slot 72: not called by the workbench
  virtual int32_t Reserved73() = 0;  // slot 73: not called by the workbench
  virtual int32_t Reserved74() = 0;  // slot 74: not called by the workbench
  virtual int32_t Reserved75() = 0;  // slot 75: not called by the workbench
  virtual int32_t Reserved76() = 0;  // slot 76: not called by the workbench
  virtual int32_t Reserved77() = 0;  // slot 77: not called by the workbench
  virtual int32_t Reserved78() = 0;  // slot 78: not called by the workbench
  virtual int32_t Reserved79() = 0;  // slot 79: not called by the workbench
  virtual int32_t Reserved80() = 0;  // slot 80: not called by the workbench
  virtual int32_t Reserved81() = 0;  // slot 81: not called by the workbench
  virtual int32_t Reserved82() = 0;  // slot 82: not called by the workbench
  // Runs the dialog modally; the workbench does not read the result.
  virtual int32_t DoModal() = 0;  // slot 83
  virtual int32_t Reserved84() = 0;  // slot 84: not called by the workbench
  virtual int32_t Reserved85() = 0;  // slot 85: not called by the workbench
  virtual int32_t Reserved86() = 0;  // slot 86: not called by the workbench
  virtual int32_t Reserved87() = 0;  // slot 87: not called by the workbench
  virtual int32_t Reserved88() = 0;  // slot 88: not called by the workbench
  // Non-zero after changes that the converter must be told of.
  virtual int32_t TemplatesChanged() = 0;  // slot 89
  // Non-zero when the converter must reload its templates.
  virtual int32_t TemplateFilesChanged() = 0;  // slot 90
  // Display name of the chosen template; belongs to the dialog object and
  // stays valid until it is released. May be null.
  virtual const wchar_t* GetTemplateName() = 0;  // slot 91

 protected:
  ~ITemplateManageDlg() = default;  // not a slot: released with ReleaseTemplateManageDLG
};

// Exports of "TavikUI.dll", looked up by name. name is the caller's
// display-name buffer (128 characters); packaged is the caller's packaged
// flag; the handles are the converter's template handles (0 without one).
extern "C" {
typedef ITemplateManageDlg*(OUTSIDE_CALL* PFN_CreateTemplateManageDLG_EX)(wchar_t* name, int32_t packaged,
                                                                          LumTemplateHandle handle,
                                                                          LumTemplateHandle handle2);
// type is the packaged e-book type less 1 (1, 2 or 3).
typedef ITemplateManageDlg*(OUTSIDE_CALL* PFN_CreateLUMXTemplateManageDLG_EX)(wchar_t* name, int32_t packaged,
                                                                              int32_t type,
                                                                              LumTemplateHandle handle,
                                                                              LumTemplateHandle handle2);
// Frees a dialog object made by either create function; null is ignored.
typedef void(OUTSIDE_CALL* PFN_ReleaseTemplateManageDLG)(ITemplateManageDlg* dialog);
}

#define TAVIKUI_LIBRARY L"TavikUI.dll"

// The printer path's template manager: name is the caller's 128-character
// buffer, parent a window handle (always null). Freed with
// ReleaseTemplateManageDLG.
extern "C" {
typedef ITemplateManageDlg*(OUTSIDE_CALL* PFN_CreateTemplateManageDLG)(wchar_t* name, void* parent);
}
