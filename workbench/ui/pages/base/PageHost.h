// IPageHost: what the input pages ask of the application, so that a page and
// its model run in a test without the application object. CAppPageHost is
// the application object in that place.
#pragma once

#include <windows.h>

#include "BatchSettings.h"
#include "ConverterLibrary.h"
#include "JobDescription.h"
#include "TavikContainers.h"
#include "TavikString.h"
#include "ZelvoTavikOptions.h"

class CJobQueueManage;

// Characters of a template name buffer, its terminator included.
constexpr int kTemplateChars = 128;

// File questions of the pages; by default the real ones.
class IFileProbe {
 public:
  virtual ~IFileProbe() = default;
  virtual bool FileExists(const wchar_t* path);
  virtual bool IsDirectory(const wchar_t* path);
  virtual bool CanOpenForWrite(const wchar_t* path);
  virtual bool CanCreateFile(const wchar_t* path);
};

// The answer of the overwrite prompt.
struct OverwriteAnswer {
  int overwrite = 0;
  int rename = 0;
  int remember = 0;
  CString target;  // the output, or the new path when rename was chosen
};

// The application's side of the convert, batch, merge and split pages:
// settings, converter, templates, the job queue and the prompts they share.
class IPageHost {
 public:
  virtual ~IPageHost() = default;
  virtual CZelvoTavikOptions* GetOptions() = 0;
  virtual CBatchSettings* GetBatchSettings() = 0;
  virtual CConverterLibrary* GetConverter() = 0;  // null without one
  virtual CString GetAppTitle() = 0;
  virtual CString GetProgramFolder() = 0;
  virtual bool IsEnglishUi() = 0;
  virtual bool IsNative64() = 0;
  // The input-format lists (Part of the application object).
  virtual CString GetPrintedTypeMasks() = 0;
  virtual CString GetInputTypeMasks() = 0;
  virtual void GetPrintedExtensions(CStringList& list) = 0;
  virtual void GetOpenFilters(CStringList& list) = 0;
  virtual void GetGroupOpenFilters(CStringList& list) = 0;
  // Template names of the older (packaged 0) or packaged format.
  virtual void ListTemplates(int packaged, CStringArray& names) = 0;
  virtual int GetTemplateLumxType(const wchar_t* name) = 0;
  // Packaged type of a "lumx" file.
  virtual int GetLumxType(const wchar_t* path) = 0;
  // The template manager; name is a kTemplateChars buffer, in and out.
  virtual void EditTemplates(wchar_t* name, int packaged) = 0;
  // The template manager of one packaged output type (merge page).
  virtual void EditLumxTemplates(wchar_t* /*name*/, int /*packaged*/, int /*type*/) {}
  // 1 when queued (the records then belong to the queue), 0 when refused.
  virtual int SubmitJob(const CJobDescription& description) = 0;
  virtual void ShowJobMonitor() = 0;
  virtual void SaveFileHistory(const CZelvoTavikOptions* options) = 0;
  // Runs the overwrite prompt modally for target; a prompt closed without a
  // choice leaves overwrite and rename at 0.
  virtual void RunOverwritePrompt(const wchar_t* target, OverwriteAnswer* answer);
  // The queue manager that scans and watches the batch page's folders; null
  // without one.
  virtual CJobQueueManage* GetJobQueueManage() { return nullptr; }
};

// The host's input-format lists, each emptied first.
void ReadFormatLists(IPageHost* host, CStringList& printedExtensions, CStringList& openFilters,
                     CStringList& groupFilters);

// The application object as the page's host.
class CAppPageHost : public IPageHost {
 public:
  CZelvoTavikOptions* GetOptions() override;
  CBatchSettings* GetBatchSettings() override;
  CJobQueueManage* GetJobQueueManage() override;
  CConverterLibrary* GetConverter() override;
  CString GetAppTitle() override;
  CString GetProgramFolder() override;
  bool IsEnglishUi() override;
  bool IsNative64() override;
  CString GetPrintedTypeMasks() override;
  CString GetInputTypeMasks() override;
  void GetPrintedExtensions(CStringList& list) override;
  void GetOpenFilters(CStringList& list) override;
  void GetGroupOpenFilters(CStringList& list) override;
  void ListTemplates(int packaged, CStringArray& names) override;
  int GetTemplateLumxType(const wchar_t* name) override;
  int GetLumxType(const wchar_t* path) override;
  void EditTemplates(wchar_t* name, int packaged) override;
  void EditLumxTemplates(wchar_t* name, int packaged, int type) override;
  int SubmitJob(const CJobDescription& description) override;
  void ShowJobMonitor() override;
  void SaveFileHistory(const CZelvoTavikOptions* options) override;
};
