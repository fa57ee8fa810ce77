// CTemplateDialogs: runs the template manager dialogs of the outside library
// TavikUI for the application object and stores the user's choice.
//
// The library is loaded on first use into the module handle that the
// application object keeps (and frees at stop). Missing library: string 256
// in a warning box, nothing stored. A library without the create function
// needed or without ReleaseTemplateManageDLG: string 257, the library is
// freed and its handle forgotten, so the next call loads it again.
//
// The converter's two template handles are read once (slots 56, 57) and again
// after the dialog changed template files. The name the dialog reports goes
// into the caller's buffer (128 characters with the terminator) and into
// [FileHistory] ParamTpl or LUMXTpl of ParamTpl\dirtpl.map and the options
// record, also when the dialog was cancelled; a dialog that reports no name
// leaves both unchanged.
#pragma once

#include <windows.h>

#include "ConverterLibrary.h"
#include "TemplateManageDlg.h"
#include "ZelvoTavikOptions.h"

class CTemplateDialogs {
 public:
  static const int kNameChars = 128;

  explicit CTemplateDialogs(HMODULE* module) : module_(module) {}
  CTemplateDialogs(const CTemplateDialogs&) = delete;
  CTemplateDialogs& operator=(const CTemplateDialogs&) = delete;

  // The manager of the older templates. libraryPath: full path of
  // TavikUI.dll; converter may be null (then both handles are 0).
  void EditTemplates(const wchar_t* libraryPath, CConverterLibrary* converter, CZelvoTavikOptions* options,
                     wchar_t* name, int packaged);
  // The manager of the packaged templates of one type (2, 3 or 4).
  void EditLumxTemplates(const wchar_t* libraryPath, CConverterLibrary* converter, CZelvoTavikOptions* options,
                         wchar_t* name, int packaged, int type);

 private:
  // type 0 for the older templates' manager.
  void Run(const wchar_t* libraryPath, CConverterLibrary* converter, CZelvoTavikOptions* options, wchar_t* name,
           int packaged, int type);
  void Forget();

  HMODULE* module_;
  PFN_CreateTemplateManageDLG_EX create_ = nullptr;
  PFN_CreateLUMXTemplateManageDLG_EX createLumx_ = nullptr;
  PFN_ReleaseTemplateManageDLG release_ = nullptr;
  LumTemplateHandle handle_ = nullptr;
  LumTemplateHandle handle2_ = nullptr;
};
