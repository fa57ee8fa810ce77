// Stand-in for the outside dialog library TavikUI.dll (template managers).
//
// Call log "TavikUI.log", one line per call: "CreateTemplateManageDLG" (the
// printer path's dialog, made from a name and a null parent), "CreateTemplateManageDLG_EX",
// "CreateLUMXTemplateManageDLG_EX", "ReleaseTemplateManageDLG set|null", and
// one line per dialog slot: "DoModal name=<text in the caller's buffer>
// packaged=<flag> type=<type argument, '-' for the older templates' dialog>
// handle=0x<hex> handle2=0x<hex>", "TemplatesChanged", "TemplateFilesChanged",
// "GetTemplateName"; reserved slots log "slot <n>".
// Control keys of "TavikUI.ctl": "Create.fail=1" makes both create functions
// return null; "TemplatesChanged" and "TemplateFilesChanged" are the answers
// of those slots (default 0); "GetTemplateName" is the name the dialog
// reports (default the name it was created with), "GetTemplateName.null=1"
// makes it report null; "DoModal" its result (default 1, IDOK).
//
// Batch settings: "CreateBatchCvtCfgDLG masks=<m1;m2;...> packaged=<n>
// watch=<n>" (masks as received, joined by ';'), "BatchDoModal" and
// "ReleaseBatchCvtCfgDLG set|null"; "BatchCreate.fail=1" makes the create
// function return null, "BatchDoModal" is the modal run's result.
#include <windows.h>

#include <new>
#include <string>

#include "CStandinBatchDlg.h"
#include "CStandinTemplateDlg.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"TavikUI";

ITemplateManageDlg* Create(const wchar_t* name, int32_t packaged, int32_t type, LumTemplateHandle handle,
                           LumTemplateHandle handle2) {
  if (standin::ControlInt(kComponent, L"Create.fail", 0)) return nullptr;
  return new (std::nothrow) tavikui::CStandinTemplateDlg(name, packaged, type, handle, handle2);
}

}  // namespace

extern "C" ITemplateManageDlg* OUTSIDE_CALL CreateTemplateManageDLG_EX(wchar_t* name, int32_t packaged,
                                                                       LumTemplateHandle handle,
                                                                       LumTemplateHandle handle2) {
  standin::Log(kComponent, L"CreateTemplateManageDLG_EX");
  return Create(name, packaged, -1, handle, handle2);
}

extern "C" ITemplateManageDlg* OUTSIDE_CALL CreateLUMXTemplateManageDLG_EX(wchar_t* name, int32_t packaged,
                                                                           int32_t type, LumTemplateHandle handle,
                                                                           LumTemplateHandle handle2) {
  standin::Log(kComponent, L"CreateLUMXTemplateManageDLG_EX");
  return Create(name, packaged, type, handle, handle2);
}

extern "C" ITemplateManageDlg* OUTSIDE_CALL CreateTemplateManageDLG(wchar_t* name, void* parent) {
  standin::Logf(kComponent, L"CreateTemplateManageDLG parent=%ls", parent ? L"set" : L"null");
  return Create(name, 0, -1, 0, 0);
}

extern "C" void OUTSIDE_CALL ReleaseTemplateManageDLG(ITemplateManageDlg* dialog) {
  standin::Logf(kComponent, L"ReleaseTemplateManageDLG %ls", dialog ? L"set" : L"null");
  delete static_cast<tavikui::CStandinTemplateDlg*>(dialog);
}

extern "C" IBatchCvtCfgDlg* OUTSIDE_CALL CreateBatchCvtCfgDLG(const wchar_t* const* masks, int32_t packaged,
                                                              int32_t watch) {
  std::wstring list;
  for (int i = 0; masks && masks[i]; ++i) list += (i ? L";" : L"") + std::wstring(masks[i]);
  standin::Logf(kComponent, L"CreateBatchCvtCfgDLG masks=%ls packaged=%d watch=%d", list.c_str(),
                static_cast<int>(packaged), static_cast<int>(watch));
  if (standin::ControlInt(kComponent, L"BatchCreate.fail", 0)) return nullptr;
  return new (std::nothrow) tavikui::CStandinBatchDlg;
}

extern "C" void OUTSIDE_CALL ReleaseBatchCvtCfgDLG(IBatchCvtCfgDlg* dialog) {
  standin::Logf(kComponent, L"ReleaseBatchCvtCfgDLG %ls", dialog ? L"set" : L"null");
  delete static_cast<tavikui::CStandinBatchDlg*>(dialog);
}
