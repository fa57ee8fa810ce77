/*
 * Loads TavikUI on demand into the application's module slot and looks up its dialog factories on
 * every run. It opens the chosen manager with the converter's cached template handles. Afterwards
 * it tells the converter what changed and records the template name the dialog reports.
 * EditTemplates and EditLumxTemplates differ only in the type they pass to Run.
 */
#include "TemplateDialogs.h"

#include "DirTplMap.h"
#include "MessageBoxHelper.h"
#include "StringIds.h"

namespace {

void Warn(unsigned textId) {
  CString text, caption;
  text.LoadString(textId);
  caption.LoadString(kIdsWarningCaption);
  TavikMessageBox(nullptr, text, caption, MB_ICONWARNING);
}

// Casts an export through void* to the function-pointer type; the result is null when the name is
// missing.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// packaged selects both the map key and the options field; the name is cut to kNameChars in the
// options record.
void StoreChoice(CZelvoTavikOptions* options, const wchar_t* name, int packaged) {
  const wchar_t* key = packaged ? L"LUMXTpl" : L"ParamTpl";
  WriteDirTplMapValue(L"FileHistory", key, name);
  if (options) lstrcpynW(packaged ? options->LUMXTpl : options->ParamTpl, name, CTemplateDialogs::kNameChars);
}

}  // namespace

void CTemplateDialogs::EditTemplates(const wchar_t* libraryPath, CConverterLibrary* converter,
                                     CZelvoTavikOptions* options, wchar_t* name, int packaged) {
  Run(libraryPath, converter, options, name, packaged, 0);
}

void CTemplateDialogs::EditLumxTemplates(const wchar_t* libraryPath, CConverterLibrary* converter,
                                         CZelvoTavikOptions* options, wchar_t* name, int packaged, int type) {
  Run(libraryPath, converter, options, name, packaged, type);
}

void CTemplateDialogs::Forget() {
  create_ = nullptr;
  createLumx_ = nullptr;
  release_ = nullptr;
}

void CTemplateDialogs::Run(const wchar_t* libraryPath, CConverterLibrary* converter, CZelvoTavikOptions* options,
                           wchar_t* name, int packaged, int type) {
  if (!name) return;
  if (!*module_) {
    // Drops any export pointers left from an earlier module before a new one is loaded.
    Forget();
    *module_ = LoadLibraryW(libraryPath);
    if (!*module_) {
      Warn(kIdsTavikUiMissing);
      return;
    }
  }
  createLumx_ = Export<PFN_CreateLUMXTemplateManageDLG_EX>(*module_, "CreateLUMXTemplateManageDLG_EX");
  create_ = Export<PFN_CreateTemplateManageDLG_EX>(*module_, "CreateTemplateManageDLG_EX");
  release_ = Export<PFN_ReleaseTemplateManageDLG>(*module_, "ReleaseTemplateManageDLG");

  if (converter) {
    // Each handle is read only while it is still null, so later runs reuse the cached value.
    if (!handle_) handle_ = converter->GetTemplateHandle();
    if (!handle2_) handle2_ = converter->GetTemplateHandle2();
  }

  bool packagedDialog = type != 0;
  if (!(packagedDialog ? createLumx_ != nullptr : create_ != nullptr) || !release_) {
    Warn(kIdsTavikUiExportMissing);
    FreeLibrary(*module_);
    *module_ = nullptr;
    Forget();
    return;
  }

  // Packaged types 2, 3 and 4 reach the library as 1, 2 and 3.
  ITemplateManageDlg* dialog =
      packagedDialog ? createLumx_(name, packaged, type - 1, handle_, handle2_) : create_(name, packaged, handle_, handle2_);
  // With no dialog, nothing is changed or stored, and the library stays loaded.
  if (!dialog) return;
  dialog->DoModal();

  if (dialog->TemplatesChanged() && converter) converter->NotifyTemplatesChanged();
  // Reloaded template files can change the handles, so both are read again for the next dialog.
  if (dialog->TemplateFilesChanged() && converter) {
    converter->ReloadTemplates();
    handle_ = converter->GetTemplateHandle();
    handle2_ = converter->GetTemplateHandle2();
  }

  // A dialog that names no template leaves the caller's choice as it was.
  const wchar_t* chosen = dialog->GetTemplateName();
  bool haveName = chosen != nullptr;
  if (haveName) lstrcpynW(name, chosen, kNameChars);
  // The dialog is released only after its name has been copied into the caller's buffer;
  // StoreChoice then reads that copy.
  release_(dialog);
  if (haveName) StoreChoice(options, name, packaged);
}
