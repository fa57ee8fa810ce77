// Room formats: which documents the workbench accepts. The input plug-ins
// found beside the program, the input-format lists built from them and the
// tests that classify one path. Uses settings and platform.
//
// The workbench loads no plug-in: it only looks for the files
// "PlugIns\<name>.ipn" under the program folder (and "bin\scanprint.ipn").
// Plug-in names, compared without regard to case over their length:
// officeprint, slideprint, sheetprint (office group, string 169), prosaprint,
// showprint, gridprint (Kingsoft group, string 170), quenprint (string 172),
// plainprint (string 173), scanprint ("TIFF " + 174), photoprint ("JPG " +
// 174), styledprint ("RTF " + 174).
//
// A filter pair has the form "<label>(<masks>)|<masks>|". Masks are "*." and
// an extension; the mask strings join them with ";".
#pragma once

#include "TavikContainers.h"
#include "TavikString.h"

// CInputFormats: the six input-format lists of the application object.
// Only the printed masks, the printed extensions and the open filters depend
// on the plug-ins found; the others are fixed.
class CInputFormats {
 public:
  // Builds the lists once from the plug-ins under programFolder (with its
  // backslash); later calls keep what was built.
  void Build(const wchar_t* programFolder);
  bool IsBuilt() const { return built_; }

  // Each accessor first builds the lists from FindProgramFolder when they were
  // never built. The strings are copies; the lists are appended as copies to
  // the caller's list.
  CString GetPrintedTypeMasks();
  CString GetInputTypeMasks();
  void GetPrintedExtensions(CStringList& list);  // extensions without dot
  void GetInputMaskList(CStringList& list);
  void GetOpenFilters(CStringList& list);       // one pair per installed group
  void GetGroupOpenFilters(CStringList& list);  // one pair per group, installed or not

 private:
  void EnsureBuilt();

  bool built_ = false;
  CString printedMasks_;
  CString inputMasks_;
  CStringList printedExtensions_;
  CStringList inputMaskList_;
  CStringList openFilters_;
  CStringList groupOpenFilters_;
};

// The extension is "pdf" or that of an entry of the input mask list (which
// holds "*.lum" but not "*.lumx").
bool IsInputType(const wchar_t* path);
// Office, Kingsoft, RTF and EIO documents while [Others] PrintLUMX of the
// shared SysParam.ini is not TRUE: the converter takes them as they are.
bool IsPrintedOfficeType(const wchar_t* path);
// The document must be turned into PostScript before a merge or split: not
// one of lum, pdf, txt, tif, jpg, tiff, jpeg, epub, lumx, png, bmp, djvu,
// zip, rar, not a printed office type, and an input type.
bool NeedsPostScriptStep(const wchar_t* path);
// lum, pdf, jpg, tif, jpeg, tiff, lumx, doc, docx, ppt, pptx, bmp, png.
bool IsSupportedInput(const wchar_t* path);
