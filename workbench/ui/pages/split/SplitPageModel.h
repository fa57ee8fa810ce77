// CSplitPageModel: what the split page knows and decides, without its
// window: the source, the result rows with their page ranges, the output
// format, template and cover image; the checks, the job records and the
// submission, and filling from a parsed job. The page (CKivUnBindDlg) binds
// its controls to these fields and answers the ISplitView calls; everything
// outside the page comes through the convert page's IPageHost, questions
// about files through IFileProbe. Dialogs and message boxes go through
// UiSeams() with the application title as caption.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "FormatPageModel.h"
#include "PageHost.h"
#include "SplitPageRes.h"
#include "JobDescription.h"
#include "QueuedJob.h"
#include "TavikContainers.h"
#include "TavikString.h"

// One result row: file name, first page, last page ("-1" = to the end),
// and the full path the row owns.
struct SplitRow {
  CString cells[3];
  bool selected = false;
  bool focused = false;
  std::unique_ptr<wchar_t[]> path;

  CString Path() const { return path ? CString(path.get()) : CString(); }
  void SetPath(const wchar_t* text);
};

// The window's side of the page; a model without a window ignores these.
class ISplitView {
 public:
  // Control texts into the model, and the model into the controls and list.
  virtual void TakeControls() {}
  virtual void RefreshControls() {}
  virtual void UpdateButtons() {}
  // The template combo box refilled from the model's names (-1: none).
  virtual void ShowTemplates(int /*selected*/) {}
  // The format changed: page text, cover button pictures, format options.
  virtual void ShowFormat() {}
  virtual bool IsCoverRowVisible() { return true; }
  virtual void ClickAdvancedToggle() {}
  virtual HWND GetOwner() { return nullptr; }

 protected:
  ~ISplitView() = default;
};

class CSplitPageModel : public CFormatPageModel {
 public:
  CSplitPageModel(IPageHost* host, IFileProbe* probe, ISplitView* view);

  // Takes the lists, options and settings from the host and chooses the
  // output format.
  void Initialise();

  CString m_source, m_image, m_templateName;
  int m_appendX = 0;
  int m_coverFlag = 0;
  int m_hasRows = 0, m_rowSelected = 0, m_sourceChosen = 0, m_imageChosen = 0;
  std::vector<SplitRow> rows;

  // The format options are hidden (English interface or 64-bit system).
  // String id of the page text, by the packaged switch.
  UINT PageTextId() const { return IsPackaged() ? IDS_SPLIT_INTO_LUMX : IDS_SPLIT_INTO_LUM; }

  bool IsAcceptedSource(const wchar_t* path) const;

  // Open and save dialog filters ('|' separators) and titles.
  CString SourceFilter() const;
  CString SourceTitle() const;
  CString CoverFilter() const;
  CString CoverTitle() const;
  CString ResultFilter() const;
  CString ResultTitle() const;

  // Button and menu availability from the flags.
  void UpdateButtons();
  bool AddEnabled() const { return m_sourceChosen != 0; }
  bool RemoveEnabled() const { return m_rowSelected != 0; }
  bool ClearEnabled() const { return m_hasRows != 0; }
  bool CoverFlagEnabled() const { return m_imageChosen != 0; }
  bool SubmitEnabled() const { return m_hasRows && m_sourceChosen; }
  // The result menu's items (IDM_SPLIT_ADD, _REMOVE, _CLEAR).
  bool MenuAddEnabled() const { return !rows.empty() || !m_source.IsEmpty(); }
  bool MenuRemoveEnabled() const { return m_rowSelected != 0; }
  bool MenuClearEnabled() const { return !rows.empty(); }

  void RefreshTemplateList();
  // The template manager ran with name (in and out).
  void TemplatesEdited(const wchar_t* name);

  void OnSourceChanged();
  void OnImageChanged();
  void SourceChosen(const wchar_t* path);
  void CoverChosen(const wchar_t* path);
  // 1052 or 1029 got a dropped path; true when taken.
  bool DropOnSource(const wchar_t* path);
  bool DropOnImage(const wchar_t* path);

  // The proposed name of the next result and the whole add (save dialog
  // through the seams).
  CString ProposedResultName() const;
  void AddResult();
  void AddResultPath(const wchar_t* path);
  void RemoveSelected();
  void RemoveAll();
  void ListClicked();
  // 1081 (packaged 0) or 1082 (packaged 1).
  void SwitchFormat(int packaged);

  int CheckInput(int quiet);
  void BuildJobDescription(CLumJob** jobs, CPsJob** psJob, CPageMerge** merge, CJobTargetItem** targets,
                           int* coverFlag, int forSubmit);
  void Submit();
  // The chains of a parsed job file (ANSI texts).
  void FillFromJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* merges);

 private:
  void SelectOnly(int row);

  HWND Owner() const override { return view_->GetOwner(); }

  ISplitView* view_;
};
