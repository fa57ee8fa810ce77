// CConvertPageModel: what the convert page knows and decides, without its
// window. It holds the page's paths, output format and template choice,
// checks them, builds the job description records and queues them, reads a
// "Convert" command line and fills itself from a parsed job. The window
// (CKivConvertDlg) binds its controls to these fields and answers the
// IConvertView calls; everything outside the page comes through
// IPageHost, and every question about files through IFileProbe, so the
// model runs in a test without a window.
//
// Message boxes go through UiSeams() with the application title as caption.
#pragma once

#include <windows.h>

#include <vector>

#include "BatchSettings.h"
#include "ConverterLibrary.h"
#include "JobDescription.h"
#include "TavikContainers.h"
#include "TavikString.h"
#include "FormatPageModel.h"
#include "PageHost.h"
#include "ZelvoTavikOptions.h"

// The window's side of the page; a model without a window ignores these.
class IConvertView {
 public:
  virtual void TakeControls() {}
  virtual void RefreshControls() {}
  virtual void SetConvertEnabled(bool /*enabled*/) {}
  // Cover button pictures of the packaged (1) or older (0) format.
  virtual void SetCoverImages(int /*packaged*/) {}
  virtual void HideAttachmentRow() {}
  // The template combo box refilled from the model's names, with a selection.
  virtual void ShowTemplates(int /*selected*/) {}
  virtual bool IsCoverButtonVisible() { return true; }
  virtual void ClickAdvancedToggle() {}
  virtual void FocusSource() {}
  virtual HWND GetOwner() { return nullptr; }

 protected:
  ~IConvertView() = default;
};

// Where a dropped file lands.
enum class DropTarget { Source, Cover, MergeDocument, Attachments };

class CConvertPageModel : public CFormatPageModel {
 public:
  CConvertPageModel(IPageHost* host, IFileProbe* probe, IConvertView* view);

  // Takes the lists, options and settings from the host and chooses the
  // output format (initialisation steps 4 and 6).
  void Initialise();

  // Page state bound to the controls.
  CString m_source, m_output, m_cover, m_mergeDocument, m_attachmentText, m_templateName;
  CStringArray m_attachments;
  int m_commandLineRun = 0;

  bool IsAcceptedSource(const wchar_t* path) const;
  bool IsAcceptedMergeDocument(const wchar_t* path) const;

  // Open-dialog filters with '|' separators, as built from the strings.
  CString SourceFilter() const;
  CString CoverFilter() const;
  CString CoverTitle() const;
  CString MergeDocumentFilter() const;
  CString OutputFilter() const;

  int CollectAttachments(int checkDuplicates);
  int CheckInputs(int quiet);
  void BuildJobDescription(CLumJob** lumJobs, CPsJob** psJobs, CPageMerge** merges, CAttachmentFile** attachments,
                           int makeCover);
  void OnConvert();
  int ApplyCommandLine(const wchar_t* text);
  void FillFromJob(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges, CAttachmentFile* attachments);
  void FillTemplateList();
  void DropFile(DropTarget target, const wchar_t* path);

  // Handlers of the page that change the model.
  void OnSourceChanged();
  void OnLumxOutput();
  void OnLumOutput();
  void OnAttachmentsChanged();
  // Source chosen in the open dialog.
  void SourceChosen(const wchar_t* path);
  // Output chosen in the save dialog.
  void OutputChosen(const wchar_t* path);
  // Cover chosen in the cover dialog.
  void CoverChosen(const wchar_t* path);
  void MergeDocumentChosen(const wchar_t* path);
  // Attachments chosen in the attachments dialog.
  void AttachmentsChosen(const std::vector<CString>& paths);
  // The template manager ran: names rebuilt, the returned name selected.
  void TemplatesEdited(const wchar_t* name);
  // The output path with its extension replaced by the format's (the save
  // dialog's initial name).
  CString OutputDialogName() const;
  // The Convert button rule.
  void UpdateConvertButton();

 private:
  bool RunCommandLineEntry(const CString& path);

  HWND Owner() const override { return view_->GetOwner(); }

  IConvertView* view_;
  int remembered_ = 0, rememberedOverwrite_ = 0, rememberedRename_ = 0;
};

// The paths of a "Convert" command line: after the first word "Convert"
// (case-sensitive), entries of a blank, a length of 1 to 259 in decimal
// digits, a blank, that many characters and one separator, which only the
// last entry may lack. Reading stops at the first malformed entry; the
// entries before it stand. False when the first word is not "Convert".
bool ParseConvertCommandLine(const wchar_t* text, std::vector<CString>& paths);
