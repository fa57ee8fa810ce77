// CMeldPageModel: what the merge page knows and decides, without its
// window: the ordered source rows with their records, the availability of
// the list buttons, the sort state, the output type and the paths of the
// page. The list control (CKivMeldListCtrl) shows the rows; the page
// (CKivMeldDlg) runs the dialogs and hands their answers here. Everything
// outside the page comes through the convert page's IPageHost and
// IMeldTemplates, questions about files through IFileProbe.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "PageHost.h"
#include "QueuedJob.h"
#include "TavikContainers.h"
#include "TavikString.h"

// The per-type template calls of the merge page; by default the templates
// on disk and the application's template manager.
class IMeldTemplates {
 public:
  virtual ~IMeldTemplates() = default;
  // Template names of output type 1 (older format) or 2 to 4.
  virtual void ListTemplatesOfType(int type, CStringArray& names);
  // The template manager; name is a 128-character buffer, in and out.
  virtual void EditLumxTemplates(wchar_t* name, int packaged, int type) = 0;
};

// IMeldTemplates over the templates on disk and the host's template manager.
class CHostMeldTemplates : public IMeldTemplates {
 public:
  explicit CHostMeldTemplates(IPageHost* host) : host_(host) {}
  void EditLumxTemplates(wchar_t* name, int packaged, int type) override {
    host_->EditLumxTemplates(name, packaged, type);
  }

 private:
  IPageHost* host_;
};

// One source of the list; owned by its row.
struct MeldRowRecord {
  MeldRowRecord(int rowPosition, const wchar_t* source);
  ~MeldRowRecord();
  MeldRowRecord(const MeldRowRecord&) = delete;
  MeldRowRecord& operator=(const MeldRowRecord&) = delete;

  int position;
  wchar_t path[MAX_PATH];

  // Records alive in the process (they are freed with their rows).
  static int Alive();
};

// Cells: file name, template, first page, last page.
struct MeldRow {
  CString cells[4];
  bool selected = false;
  bool focused = false;
  std::unique_ptr<MeldRowRecord> record;
};

// Which list buttons are available; submit is enabled when clear and submit
// are both 1.
struct MeldFlags {
  int up = 0, add = 1, remove = 0, clear = 0, down = 0, submit = 0;
  bool SubmitEnabled() const { return clear == 1 && submit == 1; }
};

// Page range after an edit of column 2 (first page) or 3 (last page): typed
// is the new text, other the other page cell's text.
CString CorrectPageRange(int column, const wchar_t* typed, const wchar_t* other);

// The sources of a "Meld" command line: after the first word "Meld"
// (case-sensitive), entries of a blank, a length of 1 to 259 in decimal
// digits, a blank and that many characters, each followed by a blank that
// only the last may lack. Reading stops at the first malformed entry; the
// entries before it stand. False when the first word is not "Meld".
bool ParseMeldCommandLine(const wchar_t* text, std::vector<CString>& paths);

// A dropped item: a regular file, a folder, or neither (missing, device).
enum class DropKind { File, Folder, Other };

class CMeldPageModel {
 public:
  CMeldPageModel(IPageHost* host, IMeldTemplates* templates, IFileProbe* probe);

  // Takes the application's lists and settings and resets the page.
  void LoadAppData();

  std::vector<MeldRow> rows;
  MeldFlags flags;
  int sortColumn = 0, ascending = 1;
  int outputType = 2;
  CString output, cover, mergeDocument, attachmentText;
  CStringArray templateNames;
  CStringArray attachments;

  int FirstSelected() const;
  bool AnySelected() const { return FirstSelected() >= 0; }
  // Selects and focuses row, leaving the others as they are.
  void Select(int row);
  void SelectOnly(int row);

  // Output-type box: its item texts in order, the item of the type, and the
  // type an item gives.
  bool HasLumItem() const;
  std::vector<CString> TypeItems() const;
  int TypeItem() const;
  int TypeOfItem(int item) const;

  bool IsAcceptedSource(const wchar_t* path) const;
  bool IsAcceptedMergeDocument(const wchar_t* path) const;
  // The merge-document row is disabled (type 1, first source a lum file).
  bool MergeDocumentDisabled() const;

  void RebuildTemplates();
  // The template a new row gets.
  CString DefaultTemplateName();

  // Dialog filters ('|' separators) and titles.
  CString AddFilter() const;
  CString AddTitle() const;
  CString MergeDocumentFilter() const;
  CString OutputFilter() const;
  CString OutputTitle() const;
  CString OutputDialogName() const;
  CString CoverFilter() const;
  CString CoverTitle() const;

  // Paths chosen in the add dialog; false when a path stopped the adding
  // (its message shown). Rows before it stay.
  bool AddSources(const std::vector<CString>& paths);
  // Items dropped onto the list, in order.
  bool DropSources(const std::vector<CString>& items);
  // One item dropped onto the cover (1029), merge document (1030) or
  // attachment (1031) edit; true when taken.
  bool DropOnField(UINT id, const wchar_t* path);
  void RemoveSelected();
  void Clear();
  // Moves the first selected row by d (-1 up, +1 down); false when there is
  // no such row.
  bool MoveSelected(int d);
  // Moves row dragged in front of row drop (-1: to the end).
  void DragRow(int dragged, int drop);
  void SortByColumn(int column, int ascendingOrder);
  // A left click on the header item column.
  void HeaderClick(int column);
  void ListClick(bool right);
  void OutputEdited();
  void OutputChosen(const wchar_t* path);
  // The output-type box selected item.
  void OutputTypeChosen(int item);
  // Every template cell to the type's default; empty when the type has none.
  void RefreshTemplates();
  void TemplatesEdited(int row, const wchar_t* name);
  // A "Meld" command line; true when its first word was "Meld".
  bool ApplyCommandLine(const wchar_t* text);

  // Rebuilds the attachment list from the attachment text; 0 when the
  // duplicate test met two paths with one file name.
  int CollectAttachments(int checkDuplicates);
  // 1 when path's file name equals (case-sensitive) that of an entry.
  static int HasDuplicateName(const CStringArray& list, const wchar_t* path);
  // The ordered input checks with their messages; quiet skips the
  // overwrite question. May complete the output's extension and, on a page
  // range fault, select the offending row.
  int CheckInputs(int quiet);
  // The records of the page's merge job (they belong to the caller); the
  // source items are appended to *sourceItems.
  void BuildJobDescription(CLumJob** lumJobs, CPsJob** psJobs, CPageMerge** merges, CAttachmentFile** attachments,
                           CJobSourceItem** sourceItems, int makeCover);
  // Checks, builds and queues the page's job; 1 when queued (the page is
  // then emptied and the job monitor shown).
  int Submit();
  // Fills the page from the parsed chains of a job file (ANSI texts).
  void FillFromJob(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges, CAttachmentFile* attachments);
  // The row that the last page-range fault selected, or -1.
  int RangeFaultRow() const { return rangeFaultRow_; }

  CZelvoTavikOptions* Options() const { return options_; }
  IPageHost* Host() const { return host_; }
  IMeldTemplates* Templates() const { return templates_; }
  const CString& Title() const { return title_; }
  const CString& ProgramFolder() const { return programFolder_; }
  DropKind Examine(const wchar_t* path) const;
  void Refuse(const wchar_t* text, UINT id) const;

 private:
  void InsertRow(int at, const CString& path, const CString& templateName);
  void RefuseText(const CString& text) const;
  int CheckPageRanges();
  bool FirstSourceIsLum() const;
  CString RowPath(size_t row) const;
  void FlagsFromSelection();
  void SetTemplateOption(const wchar_t* name);
  CString TemplateOption() const;

  IPageHost* host_;
  IMeldTemplates* templates_;
  IFileProbe* probe_;
  CZelvoTavikOptions* options_ = nullptr;
  CString title_, programFolder_;
  int rangeFaultRow_ = -1;
  CString printedMasks_, inputMasks_;
  CStringList printedExtensions_, openFilters_, groupFilters_;
};
