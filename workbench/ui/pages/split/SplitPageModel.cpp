/*
 * Holds the split page's state and decisions: the source, the optional cover image, the template
 * name and the SplitRow results, each with a name, a page range ("-1" = to the end) and an owned
 * full path. Most actions first pull control texts in with view_->TakeControls, then change the
 * fields and flags, then push them back with RefreshControls and UpdateButtons. CheckInput
 * validates everything. BuildJobDescription turns the rows into linked chains of job, file-item
 * and target records. Submit runs both and empties the page on success; FillFromJob rebuilds the
 * rows from such chains.
 */
#include "SplitPageModel.h"

#include "CommonRes.h"
#include "InputPagesRes.h"
#include "SplitPageRes.h"
#include "JobBuilder.h"
#include "PageText.h"

#include <cwchar>
#include <memory>
#include <string>

#include "DataFolders.h"
#include "InputFormats.h"
#include "JobChains.h"
#include "PathTests.h"
#include "TextConvert.h"
#include "UiSeams.h"

namespace {

using namespace pageui;

// Drops everything from the last dot: "book.pdf" gives "book", and a name without a dot comes back
// whole.
CString WithoutExtension(const CString& name) {
  int dot = name.ReverseFind(L'.');
  return dot < 0 ? name : name.Left(dot);
}

CString Number(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// Reads a leading decimal number with wcstol; text without one gives 0, and "-1" (to the end)
// gives -1.
int CellNumber(const CString& text) { return static_cast<int>(wcstol(text.GetString(), nullptr, 10)); }

}  // namespace

// Allocates a fresh zero-filled buffer of kPathChars characters, releasing any earlier one, and
// copies text into it through CopyField.
void SplitRow::SetPath(const wchar_t* text) {
  path.reset(new wchar_t[kPathChars]());
  CopyField(path.get(), kPathChars, text);
}

CSplitPageModel::CSplitPageModel(IPageHost* host, IFileProbe* probe, ISplitView* view)
    : CFormatPageModel(host, probe), view_(view) {}

void CSplitPageModel::Initialise() {
  ReadHost(L"*.zip;*.rar");
  UpdateButtons();
}

// Refused extensions win over everything else. The packaged format then accepts lumx or any input
// type; the other format accepts pdf, lum or one of the printed extensions. Example: "scan.jpg" is
// refused in both formats.
bool CSplitPageModel::IsAcceptedSource(const wchar_t* path) const {
  for (const wchar_t* refused : {L"jpg", L"jpeg", L"eps", L"zip", L"rar"})
    if (HasExtension(path, refused)) return false;
  if (IsPackaged()) return HasExtension(path, L"lumx") || ::IsInputType(path);
  if (HasExtension(path, L"pdf") || HasExtension(path, L"lum")) return true;
  for (const CString& ext : printedExtensions_)
    if (HasExtension(path, ext)) return true;
  return false;
}

// Builds a '|'-separated filter; in both formats the "*.jpg;", "*.jpeg;" and "*.eps;" masks are
// cut from the combined mask list, matching what IsAcceptedSource refuses.
CString CSplitPageModel::SourceFilter() const {
  CString files = Text(IDS_FILES);
  CString filter;
  if (IsPackaged()) {
    std::wstring masks = inputMasks_.Str();
    for (const wchar_t* mask : {L"*.jpg;", L"*.jpeg;", L"*.eps;"}) Replace(masks, mask, L"");
    filter = PackagedSourceFilter(masks.c_str(), L"*.tif;*.tiff;*.png;*.bmp", groupFilters_,
                                  {L"*.txt", L"*.tif", L"*.jpg", L"*.tiff", L"*.jpeg", L"*.eps"});
  } else {
    std::wstring masks = printedMasks_.Str();
    for (const wchar_t* mask : {L"*.jpg;", L"*.jpeg;", L"*.eps;"}) Replace(masks, mask, L"");
    filter.Format(Text(IDS_ALL_PRINTED), masks.c_str());
    filter += L"LUM " + files + L"(*.lum)|*.lum|";
    filter += L"PDF " + files + L"(*.pdf)|*.pdf|";
    CString jpg = L"JPG " + files + L"(*.jpg;*.jpeg)|*.jpg;*.jpeg|";
    CString eps = L"EPS " + files + L"(*.eps)|*.eps|";
    // Host filter entries are copied, except the exact JPG and EPS entries built above; the
    // all-files entry and the closing "||" end the list.
    for (const CString& entry : openFilters_)
      if (entry != jpg && entry != eps) filter += entry;
    filter += files + L"(*.*)|*.*||";
  }
  return filter;
}

CString CSplitPageModel::SourceTitle() const {
  return IsPackaged() ? Replaced(Text(IDS_SPLIT_SOURCE_TITLE), L"LUM", L"LUMX") : Text(IDS_SPLIT_SOURCE_TITLE);
}

CString CSplitPageModel::CoverFilter() const { return Text(IsPackaged() ? IDS_COVER_FILTER : IDS_COVER_FILTER_OLDER); }

CString CSplitPageModel::CoverTitle() const {
  CString title = Text(IDS_SPLIT_COVER_TITLE);
  if (IsPackaged()) return Replaced(title, L"LUM", L"LUMX");
  // The older format's title swaps the word for the cover rather than the extension.
  return Replaced(title, Text(IDS_COVER_WORD), Text(IDS_COVER_WORD_OLDER));
}

CString CSplitPageModel::ResultFilter() const {
  return (IsPackaged() ? L"LUMX " : L"LUM ") + Text(IDS_FILES) +
         (IsPackaged() ? L"(*.lumx)|*.lumx||" : L"(*.lum)|*.lum||");
}

CString CSplitPageModel::ResultTitle() const {
  return IsPackaged() ? Replaced(Text(IDS_SPLIT_RESULT_TITLE), L"LUM", L"LUMX") : Text(IDS_SPLIT_RESULT_TITLE);
}

// Recomputes only the image flag; the other flags are set by the actions that change them, and the
// view reads them through the enabled queries.
void CSplitPageModel::UpdateButtons() {
  m_imageChosen = m_image.IsEmpty() ? 0 : 1;
  view_->UpdateButtons();
}

// Selects the template whose first kTemplateChars characters equal the stored option for the
// current format. When none matches, the option is reset to the format's standard template name,
// while the combo shows no selection (-1) and m_templateName is emptied.
void CSplitPageModel::RefreshTemplateList() {
  m_templateNames.RemoveAll();
  host_->ListTemplates(IsPackaged() ? 1 : 0, m_templateNames);
  int selected = -1;
  const wchar_t* option = options_ ? (IsPackaged() ? options_->LUMXTpl : options_->ParamTpl) : L"";
  for (int i = 0; i < m_templateNames.GetSize() && selected < 0; ++i)
    if (m_templateNames[i].Left(kTemplateChars) == option) selected = i;
  if (selected < 0) SetTemplateOption(Text(IsPackaged() ? IDS_LUMX_TEMPLATE : IDS_STANDARD_TEMPLATE));
  m_templateName = selected >= 0 ? m_templateNames[selected] : CString();
  view_->ShowTemplates(selected);
}

// Falls back to the first template when name is not found (compared case-insensitively), and to -1
// only when the list is empty.
void CSplitPageModel::TemplatesEdited(const wchar_t* name) {
  m_templateNames.RemoveAll();
  host_->ListTemplates(IsPackaged() ? 1 : 0, m_templateNames);
  int selected = m_templateNames.GetSize() > 0 ? 0 : -1;
  for (int i = 0; i < m_templateNames.GetSize(); ++i)
    if (m_templateNames[i].CompareNoCase(name) == 0) {
      selected = i;
      break;
    }
  m_templateName = selected >= 0 ? m_templateNames[selected] : CString();
  view_->ShowTemplates(selected);
}

void CSplitPageModel::OnSourceChanged() {
  m_sourceChosen = m_source.IsEmpty() ? 0 : 1;
  UpdateButtons();
}

void CSplitPageModel::OnImageChanged() {
  UpdateButtons();
  if (m_image.IsEmpty()) m_coverFlag = 0;
}

// A refused type is emptied again. A path longer than 259 characters is reported and returns
// early, so the options and the source flag are not updated.
void CSplitPageModel::SourceChosen(const wchar_t* path) {
  m_source = path;
  if (!IsAcceptedSource(path)) {
    Refuse(path, IDS_NOT_SUPPORTED);
    m_source.Empty();
    view_->RefreshControls();
    return;
  }
  if (lstrlenW(path) > 259) {
    Refuse(nullptr, IDS_PATH_TOO_LONG);
    return;
  }
  // Directory is also the fallback folder used by ProposedResultName.
  if (options_) {
    CopyField(options_->Directory, MAX_PATH, FolderPart(path));
    CopyField(options_->FileName, MAX_PATH, path);
  }
  m_sourceChosen = 1;
  view_->RefreshControls();
  UpdateButtons();
}

// The path is kept and shown even when it is not an image; in that case a refusal appears instead
// of a button update.
void CSplitPageModel::CoverChosen(const wchar_t* path) {
  m_image = path;
  view_->RefreshControls();
  if (IsImageFile(path))
    UpdateButtons();
  else
    Refuse(path, IDS_NOT_SUPPORTED);
}

// Returns false silently for a missing file or a folder. A refused type still returns true after
// emptying the source.
bool CSplitPageModel::DropOnSource(const wchar_t* path) {
  if (lstrlenW(path) >= static_cast<int>(kPathChars)) {
    Refuse(nullptr, IDS_PATH_TOO_LONG);
    return false;
  }
  if (!probe_->FileExists(path) || probe_->IsDirectory(path)) return false;
  if (!IsAcceptedSource(path)) {
    Refuse(path, IDS_NOT_SUPPORTED);
    m_source.Empty();
  } else {
    m_source = path;
  }
  view_->RefreshControls();
  OnSourceChanged();
  return true;
}

// Mirrors DropOnSource for the cover; OnImageChanged then also clears m_coverFlag when the image
// was refused.
bool CSplitPageModel::DropOnImage(const wchar_t* path) {
  if (lstrlenW(path) >= static_cast<int>(kPathChars)) {
    Refuse(nullptr, IDS_PATH_TOO_LONG);
    return false;
  }
  if (!probe_->FileExists(path) || probe_->IsDirectory(path)) return false;
  if (!IsImageFile(path)) {
    Refuse(path, IDS_NOT_SUPPORTED);
    m_image.Empty();
  } else {
    m_image = path;
  }
  view_->RefreshControls();
  OnImageChanged();
  return true;
}

// Numbers results after the source's base name: the highest k among names "base-k…", plus one.
// Example: source "book.pdf" with rows "book-1.lum" and "book-3.lum" proposes "book-4.lum"
// (".lumx" when packaged). The folder is the last result folder, or Directory when none is stored.
CString CSplitPageModel::ProposedResultName() const {
  CString name = WithoutExtension(FileNamePart(m_source));
  CString prefix = name + L"-";
  int highest = 0;
  for (const SplitRow& row : rows) {
    const CString& cell = row.cells[0];
    if (cell.Left(prefix.GetLength()) != prefix) continue;
    CString rest = cell.Mid(prefix.GetLength());
    int dot = rest.Find(L'.');
    if (dot >= 0) rest = rest.Left(dot);
    int k = static_cast<int>(wcstol(rest.GetString(), nullptr, 10));
    if (k > highest) highest = k;
  }
  CString folder;
  if (options_) folder = options_->UnbindResultDirectory[0] ? options_->UnbindResultDirectory : options_->Directory;
  return folder + name + L"-" + Number(highest + 1) + (IsPackaged() ? L".lumx" : L".lum");
}

// The source folder is stored first so ProposedResultName can fall back to it; when SaveFileDialog
// returns false, nothing is added.
void CSplitPageModel::AddResult() {
  view_->TakeControls();
  if (options_) CopyField(options_->Directory, MAX_PATH, FolderPart(m_source));
  std::vector<wchar_t> file(kPathChars, 0);
  CopyField(file.data(), kPathChars, ProposedResultName());
  std::vector<wchar_t> filter = FilterBuffer(ResultFilter());
  CString title = ResultTitle();
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = view_->GetOwner();
  request.lpstrFilter = filter.data();
  request.nFilterIndex = 1;
  request.lpstrFile = file.data();
  request.nMaxFile = kPathChars;
  request.lpstrTitle = title;
  request.lpstrDefExt = IsPackaged() ? L"*.lumx" : L"*.lum";
  request.Flags = OFN_HIDEREADONLY;
  if (!UiSeams()->SaveFileDialog(&request)) return;
  AddResultPath(file.data());
}

// The result folder is remembered even when the path is then refused, either as a case-insensitive
// duplicate or as the source itself.
void CSplitPageModel::AddResultPath(const wchar_t* path) {
  if (options_) CopyField(options_->UnbindResultDirectory, MAX_PATH, FolderPart(path));
  for (const SplitRow& row : rows)
    if (row.Path().CompareNoCase(path) == 0) {
      Refuse(path, IDS_DUPLICATE_RESULT);
      return;
    }
  if (m_source.CompareNoCase(path) == 0) {
    Refuse(m_source, IDS_RESULT_IS_SOURCE);
    return;
  }
  // Each new row starts one page after the previous row's end; an open end ("-1") on the previous
  // row is first closed at its own first page. Example: a last row 5 to -1 becomes 5 to 5, and the
  // new row runs 6 to -1.
  int first = 1;
  if (!rows.empty()) {
    SplitRow& last = rows.back();
    if (CellNumber(last.cells[2]) < 0) last.cells[2] = last.cells[1];
    first = CellNumber(last.cells[2]) + 1;
  }
  SplitRow row;
  row.cells[0] = FileNamePart(path);
  row.cells[1] = Number(first);
  row.cells[2] = L"-1";
  row.SetPath(path);
  rows.push_back(std::move(row));
  // The new row alone is selected and focused, and adding a row also marks the source as chosen.
  SelectOnly(static_cast<int>(rows.size()) - 1);
  m_hasRows = m_rowSelected = m_sourceChosen = 1;
  view_->RefreshControls();
  UpdateButtons();
}

void CSplitPageModel::SelectOnly(int row) {
  for (size_t i = 0; i < rows.size(); ++i) rows[i].selected = rows[i].focused = static_cast<int>(i) == row;
}

// Keeps the unselected rows in order, then selects the row now at the first removed index, or row
// 0 when that index is past the end. Example: removing rows 1 and 2 of four selects the former row
// 3, now at index 1.
void CSplitPageModel::RemoveSelected() {
  view_->TakeControls();
  int first = -1;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].selected) {
      first = static_cast<int>(i);
      break;
    }
  if (rows.empty() || first < 0) return;
  std::vector<SplitRow> kept;
  for (SplitRow& row : rows)
    if (!row.selected) kept.push_back(std::move(row));
  rows = std::move(kept);
  if (rows.empty()) {
    m_hasRows = m_rowSelected = 0;
  } else {
    SelectOnly(first < static_cast<int>(rows.size()) ? first : 0);
  }
  view_->RefreshControls();
  UpdateButtons();
}

void CSplitPageModel::RemoveAll() {
  rows.clear();
  m_hasRows = m_rowSelected = 0;
  view_->RefreshControls();
  UpdateButtons();
}

// Recomputes the remove flag from the rows' selected fields.
void CSplitPageModel::ListClicked() {
  m_rowSelected = 0;
  for (const SplitRow& row : rows)
    if (row.selected) m_rowSelected = 1;
  UpdateButtons();
}

// Renames each row's name and path to the new extension, but only when the source exists as a
// file; otherwise the rows keep their names. Example: with packaged 1, "a.lum" becomes "a.lumx",
// and "a" becomes "a.lumx".
void CSplitPageModel::SwitchFormat(int packaged) {
  view_->TakeControls();
  if (probe_->FileExists(m_source) && !probe_->IsDirectory(m_source)) {
    const wchar_t* ext = packaged ? L"lumx" : L"lum";
    for (SplitRow& row : rows) {
      int dot = row.cells[0].ReverseFind(L'.');
      row.cells[0] = (dot < 0 ? row.cells[0] + L"." : row.cells[0].Left(dot + 1)) + ext;
      CString path = row.Path();
      dot = path.ReverseFind(L'.');
      row.SetPath((dot < 0 ? path + L"." : path.Left(dot + 1)) + ext);
    }
  }
  ChooseFormat(packaged);
  RefreshTemplateList();
  view_->ShowFormat();
  view_->RefreshControls();
}

// Stops at the first failed check, with a message. The order is: path lengths, lumx type against
// template type, the source, at least one row, result folders, duplicates and each output, then
// the cover. Lengths count ANSI characters: 259 for source and results, 253 for the cover; quiet
// reaches only the output check.
int CSplitPageModel::CheckInput(int quiet) {
  view_->TakeControls();
  // Lengths and names first: both tests of a group run.
  if (!PathPasses(m_source, AnsiLength(m_source) > 259)) return 0;
  if (HasExtension(m_source, L"lumx")) {
    int sourceType = host_->GetLumxType(m_source);
    int templateType = host_->GetTemplateLumxType(m_templateName);
    // Type 3 with template type 2, or type 2 with template type 3, is refused; any other pair
    // passes.
    if ((sourceType == 3 && templateType == 2) || (sourceType == 2 && templateType == 3)) {
      Refuse(m_source, IDS_TYPE_MISMATCH);
      return 0;
    }
  }
  for (const SplitRow& row : rows) {
    CString path = row.Path();
    if (!PathPasses(path, AnsiLength(path) > 259)) return 0;
  }
  if (!PathPasses(m_image, AnsiLength(m_image) > 253)) return 0;
  if (!pagejobs::CheckSource(probe_, view_->GetOwner(), title_, m_source, IsAcceptedSource(m_source))) return 0;
  if (rows.empty()) {
    Refuse(nullptr, IDS_NO_OUTPUT);
    return 0;
  }
  const wchar_t* ext = IsPackaged() ? L"lumx" : L"lum";
  bool completed = false;
  // A result path without the current format's extension gets it appended, and its range is reset
  // to 1 to -1. Example: "part" becomes "part.lum" when not packaged, and "a.lum" becomes
  // "a.lum.lumx" when packaged.
  for (SplitRow& row : rows) {
    CString path = row.Path();
    if (HasExtension(path, ext)) continue;
    path += CString(L".") + ext;
    row.SetPath(path);
    row.cells[0] = FileNamePart(path);
    row.cells[1] = L"1";
    row.cells[2] = L"-1";
    completed = true;
  }
  if (completed) view_->RefreshControls();
  for (const SplitRow& row : rows) {
    CString folder = FolderPart(row.Path());
    if (!probe_->IsDirectory(folder)) {
      Refuse(folder, IDS_NO_FOLDER);
      return 0;
    }
  }
  // Each path is compared case-insensitively with earlier rows only, so the later of two equal
  // paths is the one reported.
  for (size_t i = 0; i < rows.size(); ++i) {
    CString path = rows[i].Path();
    for (size_t j = 0; j < i; ++j)
      if (rows[j].Path().CompareNoCase(path) == 0) {
        Refuse(path, IDS_DUPLICATE_RESULT);
        return 0;
      }
    if (!pagejobs::CheckOutputPath(probe_, view_->GetOwner(), title_, path, {m_source}, m_source, quiet)) return 0;
  }
  if (!m_image.IsEmpty()) {
    if (!probe_->FileExists(m_image)) {
      Refuse(m_image, IDS_NOT_FOUND);
      return 0;
    }
    // In the older format, bmp and png covers are refused as well, even when IsImageFile accepts
    // them.
    if (!IsImageFile(m_image) || (!IsPackaged() && (HasExtension(m_image, L"bmp") || HasExtension(m_image, L"png")))) {
      RefuseText(Text(IDS_COVER) + L"\n" + m_image + L"\n" + Text(IDS_NOT_SUPPORTED));
      return 0;
    }
  }
  return 1;
}

// Allocates one CPsJob for the source and, for each row in order, one target and one CLumJob. Each
// is appended to its chain through a pointer to the last next field, and the chain heads are
// returned through the out pointers. The cover bitmap is made only when forSubmit is set.
void CSplitPageModel::BuildJobDescription(CLumJob** jobs, CPsJob** psJob, CPageMerge** merge,
                                          CJobTargetItem** targets, int* coverFlag, int forSubmit) {
  view_->TakeControls();
  auto* ps = new CPsJob;
  SetRecordText(ps->sourcePath, m_source);
  SetRecordText(ps->templateName, m_templateName);
  if (!m_image.IsEmpty()) SetRecordText(ps->coverPath, m_image);
  CString bitmap;
  if (forSubmit && !m_image.IsEmpty()) bitmap = pagejobs::MakeCoverBitmap(host_, m_image, probe_->FileExists(m_image));
  if (coverFlag) *coverFlag = m_coverFlag;
  if (m_coverFlag) ps->coverOption = 1;

  CLumJob* firstJob = nullptr;
  CLumJob** jobTail = &firstJob;
  CJobTargetItem* firstTarget = nullptr;
  CJobTargetItem** targetTail = &firstTarget;
  for (size_t i = 0; i < rows.size(); ++i) {
    const SplitRow& row = rows[i];
    CString path = row.Path();
    int first = CellNumber(row.cells[1]), last = CellNumber(row.cells[2]);
    auto* target = new CJobTargetItem;
    CopyField(target->outputPath, kPathChars, path);
    target->firstPage = first;
    target->lastPage = last;
    *targetTail = target;
    targetTail = &target->next;

    auto* job = new CLumJob;
    SetRecordText(job->outputPath, path);
    CPsFileItem** itemTail = &job->items;
    // With the cover flag set, every job starts with page 1 of the image. Without it, only the
    // first result gets the cover. Example: three rows and flag 0 give a cover item only in row
    // 0's job.
    if (!m_image.IsEmpty() && (m_coverFlag || i == 0)) {
      auto* cover = new CPsFileItem;
      SetRecordText(cover->path, m_image);
      cover->firstPage = 1;
      cover->lastPage = 1;
      cover->coverFlag = 1;
      *itemTail = cover;
      itemTail = &cover->next;
      if (!bitmap.IsEmpty()) SetRecordText(job->coverBitmapPath, bitmap);
    }
    auto* item = new CPsFileItem;
    SetRecordText(item->path, m_source);
    item->firstPage = first;
    item->lastPage = last;
    item->coverFlag = 0;
    *itemTail = item;
    *jobTail = job;
    jobTail = &job->next;
  }
  // The source and template are written back to the options regardless of forSubmit.
  if (options_) {
    CopyField(options_->FileName, MAX_PATH, m_source);
    SetTemplateOption(m_templateName.Left(kTemplateChars));
  }
  *jobs = firstJob;
  *psJob = ps;
  if (merge) *merge = nullptr;
  *targets = firstTarget;
  view_->RefreshControls();
}

// Checks run with quiet 0. After pagejobs::Submit succeeds, the page is emptied and the job
// monitor shown; a failed submission returns early and leaves all fields as they were.
void CSplitPageModel::Submit() {
  view_->TakeControls();
  if (!CheckInput(0)) return;
  // The queued entry carries the template name as on the other pages; the
  // image travels in the records.
  auto* sourceItem = new CJobSourceItem;
  CopyField(sourceItem->sourcePath, kPathChars, m_source);
  CopyField(sourceItem->templateText, kPathChars, m_templateName);

  CJobDescription description = {};
  int coverFlag = 0;
  BuildJobDescription(&description.lumJobs, &description.psJobs, &description.pageMerges, &description.targetItems,
                      &coverFlag, 1);
  description.sourceItems = sourceItem;
  description.attachments = nullptr;
  description.extra = coverFlag;
  description.kind = kJobKindSplit;
  view_->RefreshControls();
  if (options_) host_->SaveFileHistory(options_);

  if (batchSettings_) {
    CopyField(batchSettings_->FileName, MAX_PATH, m_source);
    if (!m_source.IsEmpty()) CopyField(batchSettings_->Directory, MAX_PATH, FolderPart(m_source));
    KeepInSettings(m_templateName);
  }

  if (!pagejobs::Submit(host_, view_->GetOwner(), description)) return;

  m_source.Empty();
  rows.clear();
  m_image.Empty();
  m_coverFlag = 0;
  m_hasRows = m_rowSelected = 0;
  m_sourceChosen = 0;
  UpdateButtons();
  view_->RefreshControls();
  host_->ShowJobMonitor();
}

// The first job's output extension picks the format. A lumx extension selects packaged; a lum
// extension selects packaged too when the format is pinned, and then "x" is appended to every
// output path. Each job becomes a row whose range comes from its last non-cover item, defaulting
// to 1 to -1.
void CSplitPageModel::FillFromJob(CLumJob* jobs, CPsJob* psJobs, CPageMerge* /*merges*/) {
  view_->TakeControls();
  m_appendX = 0;
  m_source.Empty();
  m_image.Empty();
  rows.clear();
  m_hasRows = m_rowSelected = 0;
  if (jobs) {
    CString first = FromAnsi(jobs->outputPath.ansi);
    if (HasExtension(first, L"lumx")) {
      ChooseFormat(1);
    } else if (HasExtension(first, L"lum")) {
      if (formatPinned_) {
        m_appendX = 1;
        ChooseFormat(1);
      } else {
        ChooseFormat(0);
      }
    }
  }
  RefreshTemplateList();
  view_->ShowFormat();
  CString coverPath;
  for (CLumJob* job = jobs; job; job = job->next) {
    CString path = FromAnsi(job->outputPath.ansi);
    if (m_appendX) path += L"x";
    SplitRow row;
    row.cells[0] = FileNamePart(path);
    row.cells[1] = L"1";
    row.cells[2] = L"-1";
    row.SetPath(path);
    for (CPsFileItem* item = job->items; item; item = item->next) {
      if (item->coverFlag) {
        coverPath = FromAnsi(item->path.ansi);
      } else {
        row.cells[1] = Number(item->firstPage);
        row.cells[2] = Number(item->lastPage);
      }
    }
    rows.push_back(std::move(row));
  }
  // Each PS job whose source is not the cover path sets the source, template and cover in turn, so
  // the last such job wins. A template that is not found is reported by name and leaves the
  // previous choice.
  for (CPsJob* ps = psJobs; ps; ps = ps->next) {
    CString source = FromAnsi(ps->sourcePath.ansi);
    if (!coverPath.IsEmpty() && source == coverPath) continue;
    m_source = source;
    CString name = FromAnsi(ps->templateName.ansi);
    int found = FindTemplate(name);
    if (found >= 0) {
      m_templateName = m_templateNames[found];
      view_->ShowTemplates(found);
    } else {
      RefuseText(name + Text(IDS_TEMPLATE_MISSING));
    }
    if (ps->coverPath.ansi) {
      m_image = FromAnsi(ps->coverPath.ansi);
      m_coverFlag = ps->coverOption ? 1 : 0;
    } else {
      m_image.Empty();
      m_coverFlag = 0;
    }
  }
  if (!rows.empty()) {
    SelectOnly(static_cast<int>(rows.size()) - 1);
    m_hasRows = m_rowSelected = m_sourceChosen = 1;
  }
  UpdateButtons();
  // A loaded cover opens the advanced section when the cover row is hidden.
  if (!m_image.IsEmpty() && !view_->IsCoverRowVisible()) view_->ClickAdvancedToggle();
  view_->RefreshControls();
}
