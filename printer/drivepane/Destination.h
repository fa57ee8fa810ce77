// Where a printed job goes: the save flow for packaged e-books, the job
// dialog with its template list for the older format, the job file and the
// remembered choices. Message boxes and the system's save dialog go through
// the class layer's UI seams so that tests answer them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Dialog.h"

namespace drivepane {

// A resource text of Drivepane (the module holding this code).
std::wstring LoadText(UINT id);
HINSTANCE ResourceModule();

// Drivepane's helpers: folders, settings, job files, the OCR test and the
// template manager library.
class CCommClass {
 public:
  CCommClass() = default;
  ~CCommClass();
  CCommClass(const CCommClass&) = delete;
  CCommClass& operator=(const CCommClass&) = delete;

  // "<InstallDir>" with a backslash (FindDrivepaneInstallFolder); empty when
  // it cannot be read.
  static std::wstring InstallFolder();
  // Per-user and shared data folders of version 4.0, with backslashes.
  static std::wstring UserFolder();
  static std::wstring DataFolder();
  static std::wstring SettingsPath();     // <per-user>sysdata\Converter.ini
  static std::wstring TemplateMapPath();  // <per-user>ParamTpl\dirtpl.map
  static void EnsureSettings();
  static bool HasOcrPlugin();
  static std::wstring ReadLastTemplate();

  // The job file in the exchange folder and the remembered folder (and view
  // choice when rememberView); nothing for a negative job id.
  static void WriteJobFiles(int32_t jobId, const wchar_t* destination, const wchar_t* templateName, int32_t view,
                            bool rememberView);
  // The same with an explicit exchange folder (ending with a backslash).
  static void WriteJobFilesTo(const std::wstring& exchangeFolder, int32_t jobId, const wchar_t* destination,
                              const wchar_t* templateName, int32_t view, bool rememberView);

  // TavikUI's template manager on name (128 code units, in and out): 1 when
  // nothing changed, -1 after changes or when TavikUI is missing, -2 when an
  // export is missing.
  int32_t EditTemplates(wchar_t* name);

 private:
  HMODULE tavikUi_ = nullptr;
  HWND parent_ = nullptr;  // handed to TavikUI; always null
};

// The template names in display order.
class CTPLManager {
 public:
  void BuildTemplateList();
  const std::vector<std::wstring>& Names() const { return names_; }
  static bool IsTplFileName(const wchar_t* path);

 private:
  std::vector<std::wstring> names_;
  CCommClass comm_;
};

// The destination can be written: an existing file is opened for writing
// but left as it is, a missing one is created empty. False after telling the
// user.
bool TestCreateFile(const wchar_t* path);
// The job dialog's check of an existing destination (asks first); the same
// rules as TestCreateFile.
bool ConfirmOverwrite(HWND owner, const wchar_t* path);

int32_t RunSaveAsFlow(const wchar_t* title, const std::wstring& saveDir, const wchar_t* caption, int32_t jobId,
                      wchar_t* destination, int32_t* openAfter, int32_t* fileType);

class CDlgDrivepane : public CDialog {
 public:
  CDlgDrivepane(const wchar_t* title, const std::wstring& saveDir, int32_t jobId, int32_t openAfter);
  INT_PTR DoModal() override;

  std::wstring destination_;
  std::wstring templateName_;
  int32_t openAfter_;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void FillTemplates(const std::wstring& select);
  int Warn(const std::wstring& text);
  std::wstring ItemText(int id) const;

  std::wstring title_;
  std::wstring saveDir_;
  int32_t jobId_;
  std::wstring lastOffered_;
  CCommClass comm_;
  CTPLManager templates_;
};

// The driver's question before it spools a job; 1 for OK, -1 for cancel.
int32_t PopDrivepane(const wchar_t* title, const wchar_t* caption, int32_t jobId, wchar_t* destination,
                     int32_t* openAfter, int32_t packaged, wchar_t* secondName, wchar_t* templateName,
                     int32_t* fileType);

}  // namespace drivepane
