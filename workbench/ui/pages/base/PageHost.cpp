/*
 * CAppPageHost passes each IPageHost call to CZelvoTavikApp::Get() and checks it for null. Without
 * an application object it falls back to null pointers, empty strings, the resource title,
 * UiSeams' 64-bit answer, untouched lists, or 0 for a submitted job. Template listing and LUMX
 * types go straight to free functions. IFileProbe's defaults and RunOverwritePrompt are the
 * default answers behind the test seams, and ReadFormatLists empties and refills three lists
 * through any host.
 */
#include "PageHost.h"

#include "CommonRes.h"
#include "DirTplMap.h"
#include "PageText.h"
#include "LUMXCore.h"
#include "ParamTemplates.h"
#include "PathTests.h"
#include "SmallDialogs.h"
#include "UiSeams.h"
#include "ZelvoTavikApp.h"

using pageui::Text;

CZelvoTavikOptions* CAppPageHost::GetOptions() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetOptions() : nullptr;
}
CBatchSettings* CAppPageHost::GetBatchSettings() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetBatchSettings() : nullptr;
}
CJobQueueManage* CAppPageHost::GetJobQueueManage() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetJobQueueManage() : nullptr;
}
CConverterLibrary* CAppPageHost::GetConverter() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetConverter() : nullptr;
}
CString CAppPageHost::GetAppTitle() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // Without an application object the title comes from the string resource.
  return app ? app->GetAppTitle() : Text(IDS_APP_TITLE);
}
CString CAppPageHost::GetProgramFolder() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetAppFolder() : CString();
}
bool CAppPageHost::IsEnglishUi() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // False when there is no application object.
  return app && app->IsEnglishUi();
}
bool CAppPageHost::IsNative64() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  // Without an application object the answer comes from UiSeams.
  return app ? app->IsNative64() : UiSeams()->IsNative64();
}
CString CAppPageHost::GetPrintedTypeMasks() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetPrintedTypeMasks() : CString();
}
CString CAppPageHost::GetInputTypeMasks() {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  return app ? app->GetInputTypeMasks() : CString();
}
void CAppPageHost::GetPrintedExtensions(CStringList& list) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->GetPrintedExtensions(list);
}
void CAppPageHost::GetOpenFilters(CStringList& list) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->GetOpenFilters(list);
}
void CAppPageHost::GetGroupOpenFilters(CStringList& list) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->GetGroupOpenFilters(list);
}
void CAppPageHost::ListTemplates(int packaged, CStringArray& names) {
  // A nonzero packaged value lists the LUMX templates; 0 lists the older parameter templates.
  if (packaged)
    ListLumxTemplates(names);
  else
    ListParamTemplates(names);
}
// The :: qualifier calls the global function of the same name, not this member, which would
// recurse.
int CAppPageHost::GetTemplateLumxType(const wchar_t* name) { return ::GetTemplateLumxType(name); }
int CAppPageHost::GetLumxType(const wchar_t* path) { return ::GetLUMXType(path); }
void CAppPageHost::EditLumxTemplates(wchar_t* name, int packaged, int type) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->EditLumxTemplates(name, packaged, type);
}

void CAppPageHost::EditTemplates(wchar_t* name, int packaged) {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->EditTemplates(name, packaged);
}
int CAppPageHost::SubmitJob(const CJobDescription& description) {
  CZelvoTavikApp* app = CZelvoTavikApp::Get();
  CJobQueueManage* queue = app ? app->GetJobQueueManage() : nullptr;
  // 0 (refused) when there is no application object or no queue manager.
  return queue ? queue->SubmitJob(description) : 0;
}
void CAppPageHost::ShowJobMonitor() {
  if (CZelvoTavikApp* app = CZelvoTavikApp::Get()) app->ShowJobMonitor();
}
void CAppPageHost::SaveFileHistory(const CZelvoTavikOptions* options) { ::SaveFileHistory(options); }

// Each default calls the global function with the same name.
bool IFileProbe::FileExists(const wchar_t* path) { return ::FileExists(path); }
bool IFileProbe::IsDirectory(const wchar_t* path) { return ::IsDirectory(path); }
bool IFileProbe::CanOpenForWrite(const wchar_t* path) { return ::CanOpenForWrite(path); }
bool IFileProbe::CanCreateFile(const wchar_t* path) { return ::CanCreateFile(path); }

void IPageHost::RunOverwritePrompt(const wchar_t* target, OverwriteAnswer* answer) {
  CPromptDialog prompt(target);
  // The fields are copied however the prompt closed; the header states a closed prompt leaves
  // overwrite and rename at 0.
  prompt.DoModal();
  answer->overwrite = prompt.m_overwrite;
  answer->rename = prompt.m_rename;
  answer->remember = prompt.m_remember;
  answer->target = prompt.m_target;
}

void ReadFormatLists(IPageHost* host, CStringList& printedExtensions, CStringList& openFilters,
                     CStringList& groupFilters) {
  // Each list is emptied before its getter runs. A host that reports nothing, such as CAppPageHost
  // without an application object, then leaves the list empty rather than stale.
  printedExtensions.RemoveAll();
  host->GetPrintedExtensions(printedExtensions);
  openFilters.RemoveAll();
  host->GetOpenFilters(openFilters);
  groupFilters.RemoveAll();
  host->GetGroupOpenFilters(groupFilters);
}
