/*
 * Reads the page settings from the host once, and keeps the output format as two flags,
 * m_lumxOutput and m_lumOutput, which ReadHost and ChooseFormat always set as opposites. The
 * choice and the template names are written back into the options when there are options. options_
 * and batchSettings_ stay null until ReadHost fills them. Refusals appear in message boxes owned
 * by the window that Owner() returns.
 */
#include "FormatPageModel.h"

#include "InputPagesRes.h"
#include "JobBuilder.h"
#include "PageText.h"
#include "PathTests.h"
#include "UiSeams.h"

void CFormatPageModel::Refuse(const wchar_t* text, UINT id) const { pagejobs::Refuse(Owner(), title_, text, id); }

void CFormatPageModel::RefuseText(const wchar_t* text) const {
  UiSeams()->ShowMessageBox(Owner(), text, title_, MB_OK | MB_ICONEXCLAMATION);
}

void CFormatPageModel::ReadHost(const wchar_t* notInput) {
  title_ = host_->GetAppTitle();
  options_ = host_->GetOptions();
  batchSettings_ = host_->GetBatchSettings();
  programFolder_ = host_->GetProgramFolder();
  ReadFormatLists(host_, printedExtensions_, openFilters_, groupFilters_);
  printedMasks_ = host_->GetPrintedTypeMasks();
  std::wstring masks = host_->GetInputTypeMasks().Str();
  // Every occurrence of notInput is taken out of the host's input masks, so this page does not
  // offer that type as an input.
  pageui::Replace(masks, notInput, L"");
  inputMasks_ = masks;
  formatPinned_ = host_->IsEnglishUi() || host_->IsNative64();
  // Shown only: the options keep their format until the user switches.
  int packaged = formatPinned_ ? 1 : (options_ && options_->ConvertToLumx ? 1 : 0);
  // Example: a pinned format gives 1, so m_lumxOutput is 1 and m_lumOutput is 0; an unpinned
  // format with no options gives 0, the older format.
  m_lumxOutput = packaged;
  m_lumOutput = !packaged;
}

void CFormatPageModel::ChooseFormat(int packaged) {
  m_lumxOutput = packaged;
  m_lumOutput = !packaged;
  if (options_) options_->ConvertToLumx = packaged;
}

void CFormatPageModel::SetTemplateOption(const wchar_t* name) {
  if (!options_) return;
  pageui::CopyField(IsPackaged() ? options_->LUMXTpl : options_->ParamTpl, kTemplateChars, name);
}

void CFormatPageModel::KeepInSettings(const CString& templateName) {
  pageui::CopyField(batchSettings_->ParamTpl, kTemplateChars, templateName);
  if (!options_) return;
  pageui::CopyField(options_->Directory, MAX_PATH, batchSettings_->Directory);
  pageui::CopyField(options_->FileName, MAX_PATH, batchSettings_->FileName);
  pageui::CopyField(options_->ResetFontDir, MAX_PATH, batchSettings_->ResetFontDir);
  pageui::CopyField(options_->AddFontDir, MAX_PATH, batchSettings_->AddFontDir);
  SetTemplateOption(batchSettings_->ParamTpl);
}

int CFormatPageModel::FindTemplate(const CString& name) const {
  for (int i = 0; i < m_templateNames.GetSize(); ++i)
    if (m_templateNames[i].CompareNoCase(name) == 0) return i;
  return -1;
}

bool CFormatPageModel::PathPasses(const CString& path, bool tooLong) const {
  // Both checks run without stopping at the first, so a path that is too long and also has a bad
  // name gets two boxes.
  bool passes = true;
  if (tooLong) {
    Refuse(path, IDS_TOO_LONG);
    passes = false;
  }
  if (HasInvalidNameChars(pageui::FileNamePart(path))) {
    Refuse(path, IDS_INVALID_NAME);
    passes = false;
  }
  return passes;
}
