/*
 * Builds, once per object, the lists of document types the workbench accepts and offers for
 * opening, and classifies single paths by their extension. Build scans the program folder for
 * plug-in files and marks which rows of the plug-in table are present. It then walks fixed ranges
 * of that table to fill the printed masks, printed extensions and open filters. The input masks
 * and group filters come from fixed tables alone. Each accessor calls EnsureBuilt first, and the
 * free functions never read the built lists.
 */
#include "InputFormats.h"

#include <cwchar>
#include <initializer_list>

#include "PathConstants.h"
#include "PathTests.h"
#include "PlatformProbe.h"
#include "ResourceLibrary.h"
#include "SharedSysParam.h"
#include "StringIds.h"

namespace {

// Plug-in files in the order in which their masks are listed.
enum PlugIn {
  kOfficePrint,
  kSlidePrint,
  kSheetPrint,
  kProsaPrint,
  kShowPrint,
  kGridPrint,
  kQuenPrint,
  kPlainPrint,
  kScanPrint,
  kPhotoPrint,
  kStyledPrint,
  kPlugInCount
};

struct CPlugInFile {
  const wchar_t* name;
  const wchar_t* masks;
  const wchar_t* extensions[2];
};

// Indexed by the PlugIn enum, so the rows must stay in enum order; the ranges passed to addGroup
// in Build are enum ranges over this table.
const CPlugInFile kPlugIns[kPlugInCount] = {
    {L"officeprint.ipn", L"*.doc;*.docx", {L"doc", L"docx"}},
    {L"slideprint.ipn", L"*.ppt;*.pptx", {L"ppt", L"pptx"}},
    {L"sheetprint.ipn", L"*.xls;*.xlsx", {L"xls", L"xlsx"}},
    {L"prosaprint.ipn", L"*.wps", {L"wps", nullptr}},
    {L"showprint.ipn", L"*.dps", {L"dps", nullptr}},
    {L"gridprint.ipn", L"*.et", {L"et", nullptr}},
    {L"quenprint.ipn", L"*.eio", {L"eio", nullptr}},
    {L"plainprint.ipn", L"*.txt", {L"txt", nullptr}},
    {L"scanprint.ipn", L"*.tif;*.tiff", {L"tif", L"tiff"}},
    {L"photoprint.ipn", L"*.jpg;*.jpeg", {L"jpg", L"jpeg"}},
    {L"styledprint.ipn", L"*.rtf", {L"rtf", nullptr}},
};

// The input mask list; none of it depends on the plug-ins found.
const wchar_t* const kInputMaskList[] = {
    L"*.lum",  L"*.tif", L"*.tiff", L"*.jpg", L"*.jpeg", L"*.png",  L"*.bmp", L"*.txt",
    L"*.epub", L"*.zip", L"*.rar",  L"*.doc", L"*.docx", L"*.ppt",  L"*.pptx", L"*.xls",
    L"*.xlsx", L"*.wps", L"*.dps",  L"*.et",  L"*.eio",  L"*.rtf",  L"*.djvu"};

const wchar_t kOfficeMasks[] = L"*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx";
const wchar_t kKingsoftMasks[] = L"*.wps;*.dps;*.et";

// For example, label "Text Files" and masks "*.txt" give "Text Files(*.txt)|*.txt|".
CString Pair(const CString& label, const CString& masks) { return label + L"(" + masks + L")|" + masks + L"|"; }

void AppendMasks(CString& joined, const wchar_t* masks) {
  if (!joined.IsEmpty()) joined += L";";
  joined += masks;
}

// Needs extension ipn and a case-blind match of the name's start over the plug-in name's length:
// "OFFICEPRINT.IPN" matches, "scanprint.ipn.bak" fails the extension test.
bool IsRecognised(const wchar_t* fileName, const wchar_t* plugInName) {
  return HasExtension(fileName, L"ipn") && _wcsnicmp(fileName, plugInName, wcslen(plugInName)) == 0;
}

}  // namespace

void CInputFormats::Build(const wchar_t* programFolder) {
  // built_ is set before any work, so a repeated Build or a later accessor returns at once and no
  // list receives duplicates.
  if (built_) return;
  built_ = true;
  CString folder(programFolder);

  for (const wchar_t* mask : kInputMaskList) inputMaskList_.AddTail(mask);
  // *.lumx leads the joined masks but is not in inputMaskList_, which holds only the 23 table
  // entries.
  inputMasks_ = L"*.lumx";
  for (const wchar_t* mask : kInputMaskList) AppendMasks(inputMasks_, mask);

  bool installed[kPlugInCount] = {};
  installed[kScanPrint] = FileExists(folder + L"bin\\scanprint.ipn");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(folder + L"PlugIns\\*.ipn", &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      for (int i = 0; i < kPlugInCount; ++i)
        if (IsRecognised(data.cFileName, kPlugIns[i].name)) installed[i] = true;
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }

  // A group of plug-ins gives one open filter for the masks of its installed
  // members, in the order of the table.
  auto addGroup = [&](int first, int last, const CString& label) {
    CString groupMasks;
    for (int i = first; i <= last; ++i) {
      if (!installed[i]) continue;
      AppendMasks(printedMasks_, kPlugIns[i].masks);
      AppendMasks(groupMasks, kPlugIns[i].masks);
      for (const wchar_t* ext : kPlugIns[i].extensions)
        if (ext) printedExtensions_.AddTail(ext);
    }
    // A group with no installed member gives no open filter; members are appended in table order,
    // whatever order the files were found in.
    if (!groupMasks.IsEmpty()) openFilters_.AddTail(Pair(label, groupMasks));
  };
  CString files = LoadResourceText(kIdsFiles);
  addGroup(kOfficePrint, kSheetPrint, LoadResourceText(kIdsOfficeDocuments));
  // Group filters are added whether or not the plug-ins are installed, and use fixed masks.
  groupOpenFilters_.AddTail(Pair(LoadResourceText(kIdsOfficeDocuments), kOfficeMasks));
  addGroup(kProsaPrint, kGridPrint, LoadResourceText(kIdsKingsoftDocuments));
  groupOpenFilters_.AddTail(Pair(LoadResourceText(kIdsKingsoftDocuments), kKingsoftMasks));
  addGroup(kQuenPrint, kQuenPrint, LoadResourceText(kIdsEioDocuments));
  groupOpenFilters_.AddTail(Pair(LoadResourceText(kIdsEioDocuments), L"*.eio"));
  addGroup(kPlainPrint, kPlainPrint, LoadResourceText(kIdsTextFiles));
  addGroup(kScanPrint, kScanPrint, L"TIFF " + files);
  addGroup(kPhotoPrint, kPhotoPrint, L"JPG " + files);
  addGroup(kStyledPrint, kStyledPrint, L"RTF " + files);
  groupOpenFilters_.AddTail(Pair(L"RTF " + files, L"*.rtf"));
  groupOpenFilters_.AddTail(Pair(L"DjVu " + files, L"*.djvu"));
}

void CInputFormats::EnsureBuilt() {
  if (built_) return;
  wchar_t folder[kPathChars] = {};
  FindProgramFolder(folder);
  Build(folder);
}

CString CInputFormats::GetPrintedTypeMasks() {
  EnsureBuilt();
  return printedMasks_;
}

CString CInputFormats::GetInputTypeMasks() {
  EnsureBuilt();
  return inputMasks_;
}

void CInputFormats::GetPrintedExtensions(CStringList& list) {
  EnsureBuilt();
  list.AddTail(printedExtensions_);
}

void CInputFormats::GetInputMaskList(CStringList& list) {
  EnsureBuilt();
  list.AddTail(inputMaskList_);
}

void CInputFormats::GetOpenFilters(CStringList& list) {
  EnsureBuilt();
  list.AddTail(openFilters_);
}

void CInputFormats::GetGroupOpenFilters(CStringList& list) {
  EnsureBuilt();
  list.AddTail(groupOpenFilters_);
}

bool IsInputType(const wchar_t* path) {
  if (HasExtension(path, L"pdf")) return true;
  // mask + 2 skips "*.", so "*.tiff" is tested as "tiff"; lumx is no input type because the table
  // holds only "*.lum".
  for (const wchar_t* mask : kInputMaskList)
    if (HasExtension(path, mask + 2)) return true;
  return false;
}

bool IsPrintedOfficeType(const wchar_t* path) {
  if (IsPrintLumxSet()) return false;
  return HasAnyExtension(path, {L"doc", L"docx", L"ppt", L"pptx", L"xls", L"xlsx", L"wps", L"dps", L"et", L"rtf",
                                L"eio"});
}

// While PrintLUMX is unset, every input type is in this list or a printed office type, so the
// result is false; once it is set, "a.docx" passes both tests and IsInputType gives true.
bool NeedsPostScriptStep(const wchar_t* path) {
  if (HasAnyExtension(path, {L"lum", L"pdf", L"txt", L"tif", L"jpg", L"tiff", L"jpeg", L"epub", L"lumx", L"png",
                             L"bmp", L"djvu", L"zip", L"rar"}))
    return false;
  if (IsPrintedOfficeType(path)) return false;
  return IsInputType(path);
}

bool IsSupportedInput(const wchar_t* path) {
  // Has its own fixed list, apart from the plug-ins: wps and txt are input types but are not
  // supported here.
  return HasAnyExtension(path, {L"lum", L"pdf", L"jpg", L"tif", L"jpeg", L"tiff", L"lumx", L"doc", L"docx", L"ppt",
                                L"pptx", L"bmp", L"png"});
}
