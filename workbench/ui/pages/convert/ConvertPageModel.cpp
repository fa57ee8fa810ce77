/*
 * Holds the convert page's state and rules: it accepts or refuses each chosen or dropped path,
 * builds the open and save dialog filters for the current output format, checks the inputs, and
 * turns them into linked job records that it submits to the host. Handlers usually call
 * view_->TakeControls() to pull control values into the fields, then RefreshControls() to push
 * them back. A command line is parsed into paths, and each path is run through the overwrite
 * prompt and OnConvert in the packaged format. Remembered prompt answers are shared across those
 * entries until ApplyCommandLine resets them. FillFromJob works the other way, loading a queued
 * job back into the fields.
 */
#include "ConvertPageModel.h"

#include "CommonRes.h"
#include "ConvertPageRes.h"
#include "InputPagesRes.h"
#include "JobBuilder.h"
#include "PageText.h"

#include <cwchar>
#include <cwctype>
#include <memory>

#include "DataFolders.h"
#include "InputFormats.h"
#include "JobChains.h"
#include "PathTests.h"
#include "QueuedJob.h"
#include "SmallDialogs.h"
#include "TextConvert.h"
#include "UiSeams.h"

namespace {

using namespace pageui;

// Text up to and including the last '.', else the whole text and a '.'.
CString UpToLastDot(const CString& path) {
  // ReverseFind takes the last dot anywhere in the path, so "C:\a.b\file" gives "C:\a.". Keeping
  // the dot lets callers append a bare extension: "doc.pdf" gives "doc." and then "doc.lumx".
  int dot = path.ReverseFind(L'.');
  return dot < 0 ? path + L"." : path.Left(dot + 1);
}

}  // namespace

// Works on line and at as ReadCommandVerb leaves them after the verb. For example, " 5 a.pdf"
// reads a blank, the digit "5" and a blank, then takes the five characters "a.pdf". It then sets
// at to start + 5 + 1, which is past the end, so the loop stops.
bool ParseConvertCommandLine(const wchar_t* text, std::vector<CString>& paths) {
  paths.clear();
  std::wstring line;
  size_t at = 0;
  if (!ReadCommandVerb(text, L"Convert", line, at)) return false;
  while (at != std::wstring::npos && at < line.size()) {
    // One blank, the length, one blank.
    if (line[at] != L' ') break;
    size_t digits = at + 1, end = digits;
    while (end < line.size() && iswdigit(line[end]) && line[end] < 0x80) ++end;
    // Reading stops when there are no digits or more than three, or when the digits are not
    // followed by a blank inside the line.
    if (end == digits || end - digits > 3 || end >= line.size() || line[end] != L' ') break;
    // At most three checked digits reach stoi, so the value is at most 999 and the conversion
    // cannot fail here.
    int length = std::stoi(line.substr(digits, end - digits));
    size_t start = end + 1;
    // A zero length, a length at or above kPathChars, or one that runs past the line's end stops
    // reading. Paths already pushed stay in the list.
    if (length < 1 || length >= static_cast<int>(kPathChars) || start + length > line.size()) break;
    paths.push_back(CString(line.substr(start, static_cast<size_t>(length))));
    // The separator; a later entry begins after it.
    at = start + length + 1;
  }
  // True even when no entry was read or a malformed entry ended the loop; only a wrong first word
  // gives false.
  return true;
}

CConvertPageModel::CConvertPageModel(IPageHost* host, IFileProbe* probe, IConvertView* view)
    : CFormatPageModel(host, probe), view_(view) {}

// Clearing the remembered prompt answers and the command-line flag makes the next command line
// prompt again from the start.
void CConvertPageModel::Initialise() {
  ReadHost(L"*.lumx;");
  remembered_ = 0;
  m_commandLineRun = 0;
}

// The packaged format accepts whatever IsInputType accepts. The older format accepts PDF and the
// printed extensions held in printedExtensions_.
bool CConvertPageModel::IsAcceptedSource(const wchar_t* path) const {
  if (IsPackaged()) return ::IsInputType(path);
  if (HasExtension(path, L"pdf")) return true;
  for (const CString& ext : printedExtensions_)
    if (HasExtension(path, ext)) return true;
  return false;
}

// Text files are never accepted. The packaged format also refuses spreadsheets. The older format
// uses the source rule minus PDF.
bool CConvertPageModel::IsAcceptedMergeDocument(const wchar_t* path) const {
  if (HasExtension(path, L"txt")) return false;
  if (IsPackaged()) return !HasExtension(path, L"xls") && !HasExtension(path, L"xlsx") && IsSupportedInput(path);
  return IsAcceptedSource(path) && !HasExtension(path, L"pdf");
}

// Each filter entry is "label|masks|", and the whole string ends in "||", the end marker MFC's
// CFileDialog expects. The first entry formats IDS_CONVERT_ALL_SUPPORTED with the format's
// combined masks.
CString CConvertPageModel::SourceFilter() const {
  CString files = Text(IDS_FILES);
  CString filter;
  filter.Format(Text(IDS_CONVERT_ALL_SUPPORTED), IsPackaged() ? inputMasks_.GetString() : printedMasks_.GetString());
  if (IsPackaged()) {
    filter += L"LUM " + files + L"(*.lum)|*.lum|";
    filter += L"PDF " + files + L"(*.pdf)|*.pdf|";
    filter += Text(IDS_IMAGE_FILES) + L"(*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp)|*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp|";
    filter += Text(IDS_ARCHIVES) + L"(*.zip;*.rar)|*.zip;*.rar|";
    filter += Text(IDS_TEXT_FILES) + L"(*.txt)|*.txt|";
    filter += L"EPUB " + files + L"(*.epub)|*.epub|";
    for (const CString& entry : groupFilters_) filter += entry;
  } else {
    filter += L"PDF " + files + L"(*.pdf)|*.pdf|";
    for (const CString& entry : openFilters_) filter += entry;
  }
  filter += Text(IDS_ALL_FILES) + L"(*.*)|*.*||";
  return filter;
}

CString CConvertPageModel::CoverFilter() const { return Text(IsPackaged() ? IDS_COVER_FILTER : IDS_COVER_FILTER_OLDER); }

CString CConvertPageModel::CoverTitle() const {
  std::wstring title = Text(IDS_COVER).Str();
  // In the older format, one word of the title is swapped for that format's word.
  if (!IsPackaged()) Replace(title, Text(IDS_COVER_WORD).Str(), Text(IDS_COVER_WORD_OLDER).Str());
  return title;
}

CString CConvertPageModel::MergeDocumentFilter() const {
  CString files = Text(IDS_FILES);
  CString filter = Text(IDS_MERGE_DOCUMENTS);
  if (IsPackaged()) {
    filter += L"|*.lumx;*.lum;*.pdf;*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.doc;*.docx;*.ppt;*.pptx;|";
    filter += L"LUMX " + files + L"(*.lumx)|*.lumx|";
    filter += L"LUM " + files + L"(*.lum)|*.lum|";
    filter += L"PDF " + files + L"(*.pdf)|*.pdf|";
    filter += Text(IDS_IMAGE_FILES) + L"(*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp)|*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp|";
    for (const CString& entry : openFilters_) {
      // Only entries beginning with the "MS Office" text are kept. ";*.xlsx" is removed before
      // ";*.xls", because ";*.xls" is a prefix of it: removing it first would leave a stray "x".
      if (entry.Find(L"MS Office") != 0) continue;
      std::wstring text = entry.Str();
      Replace(text, L";*.xlsx", L"");
      Replace(text, L";*.xls", L"");
      filter += text.c_str();
    }
  } else {
    std::wstring masks = printedMasks_.Str();
    // Dropping the text mask matches IsAcceptedMergeDocument, which refuses .txt files.
    Replace(masks, L";*.txt", L"");
    filter += L"|" + CString(masks) + L"|";
    CString textFiles = Text(IDS_TEXT_FILES);
    for (const CString& entry : openFilters_)
      if (entry.Find(textFiles) < 0) filter += entry;
  }
  filter += Text(IDS_ALL_FILES) + L"(*.*)|*.*||";
  return filter;
}

CString CConvertPageModel::OutputFilter() const {
  return (IsPackaged() ? L"LUMX " : L"LUM ") + Text(IDS_FILES) +
         (IsPackaged() ? L"(*.lumx)|*.lumx||" : L"(*.lum)|*.lum||");
}

// Example: "C:\out\book.lum" in the packaged format gives "C:\out\book.lumx". A path without a dot
// is kept whole and the extension is appended.
CString CConvertPageModel::OutputDialogName() const {
  CString ext = IsPackaged() ? L".lumx" : L".lum";
  int dot = m_output.ReverseFind(L'.');
  return (dot < 0 ? m_output : m_output.Left(dot)) + ext;
}

void CConvertPageModel::UpdateConvertButton() {
  // Enabled only while both the source and the output are non-empty.
  view_->SetConvertEnabled(!m_source.IsEmpty() && !m_output.IsEmpty());
}

void CConvertPageModel::OnSourceChanged() {
  view_->TakeControls();
  // The output is derived only for an existing, accepted source, so a half-typed path leaves the
  // output as it was. For example, "C:\x\a.pdf" gives "C:\x\a.lumx" in the packaged format.
  if (probe_->FileExists(m_source) && IsAcceptedSource(m_source)) {
    int dot = m_source.ReverseFind(L'.');
    m_output = (dot < 0 ? m_source : m_source.Left(dot)) + (IsPackaged() ? L".lumx" : L".lum");
  }
  UpdateConvertButton();
  view_->RefreshControls();
}

void CConvertPageModel::SourceChosen(const wchar_t* path) {
  // An unsupported choice also empties the source, so the Convert button state is recomputed on
  // the next edit.
  if (!IsAcceptedSource(path)) {
    Refuse(path, IDS_NOT_SUPPORTED);
    m_source.Empty();
    view_->RefreshControls();
    return;
  }
  // The length is tested only after the type test has passed.
  if (lstrlenW(path) >= static_cast<int>(kPathChars)) {
    Refuse(nullptr, IDS_PATH_TOO_LONG);
    return;
  }
  m_source = path;
  if (options_) {
    CopyField(options_->Directory, MAX_PATH, FolderPart(m_source));
    CopyField(options_->FileName, MAX_PATH, m_source);
  }
  // UpToLastDot keeps the dot, so only the bare extension is appended.
  if (probe_->FileExists(m_source)) m_output = UpToLastDot(m_source) + (IsPackaged() ? L"lumx" : L"lum");
  view_->RefreshControls();
  UpdateConvertButton();
}

void CConvertPageModel::OutputChosen(const wchar_t* path) {
  if (!HasExtension(path, L"lum") && !HasExtension(path, L"lumx")) {
    Refuse(path, IDS_NOT_SUPPORTED);
    return;
  }
  m_output = path;
  view_->RefreshControls();
  UpdateConvertButton();
}

void CConvertPageModel::CoverChosen(const wchar_t* path) {
  if (!IsImageFile(path)) {
    Refuse(path, IDS_NOT_SUPPORTED);
    return;
  }
  m_cover = path;
  view_->RefreshControls();
}

void CConvertPageModel::MergeDocumentChosen(const wchar_t* path) {
  if (!IsAcceptedMergeDocument(path)) {
    Refuse(path, IDS_NOT_SUPPORTED);
    return;
  }
  m_mergeDocument = path;
  view_->RefreshControls();
}

// Paths are added to the existing list rather than replacing it, and the text joins them with " |
// ". The loop stops at the first path that is too long.
void CConvertPageModel::AttachmentsChosen(const std::vector<CString>& paths) {
  for (const CString& path : paths) {
    if (path.GetLength() >= static_cast<int>(kPathChars)) {
      Refuse(nullptr, IDS_PATH_TOO_LONG);
      m_attachmentText.Empty();
      view_->RefreshControls();
      return;
    }
    m_attachments.Add(path);
    if (!m_attachmentText.IsEmpty()) m_attachmentText += L" | ";
    m_attachmentText += path;
  }
  view_->RefreshControls();
}

void CConvertPageModel::OnAttachmentsChanged() {
  view_->TakeControls();
  CollectAttachments(0);
  view_->RefreshControls();
}

void CConvertPageModel::OnLumxOutput() {
  view_->TakeControls();
  // ChooseFormat must come before FillTemplateList and SetCoverImages, because both read the
  // format.
  ChooseFormat(1);
  if (probe_->FileExists(m_source)) m_output = UpToLastDot(m_output) + L"lumx";
  view_->HideAttachmentRow();
  view_->RefreshControls();
  FillTemplateList();
  view_->SetCoverImages(1);
}

void CConvertPageModel::OnLumOutput() {
  view_->TakeControls();
  ChooseFormat(0);
  // The output extension is swapped only while the source file exists.
  if (probe_->FileExists(m_source)) m_output = UpToLastDot(m_output) + L"lum";
  view_->RefreshControls();
  FillTemplateList();
  view_->SetCoverImages(0);
}

// The stored template option is compared with the first kTemplateChars characters of each name,
// and the last match wins. With no match, the option is reset to the format's default name and
// index 0 is shown. With an empty list, m_templateName is empty.
void CConvertPageModel::FillTemplateList() {
  m_templateNames.RemoveAll();
  host_->ListTemplates(IsPackaged() ? 1 : 0, m_templateNames);
  int selected = -1;
  const wchar_t* option = options_ ? (IsPackaged() ? options_->LUMXTpl : options_->ParamTpl) : L"";
  for (int i = 0; i < m_templateNames.GetSize(); ++i)
    if (m_templateNames[i].Left(kTemplateChars) == option) selected = i;
  if (selected < 0) {
    SetTemplateOption(Text(IsPackaged() ? IDS_LUMX_TEMPLATE : IDS_STANDARD_TEMPLATE));
    selected = 0;
  }
  m_templateName = selected < m_templateNames.GetSize() ? m_templateNames[selected] : CString();
  view_->ShowTemplates(selected);
}

// Matches the returned name without regard to case and takes the first match. Without a match,
// index 0 is selected.
void CConvertPageModel::TemplatesEdited(const wchar_t* name) {
  m_templateNames.RemoveAll();
  host_->ListTemplates(IsPackaged() ? 1 : 0, m_templateNames);
  int selected = 0;
  for (int i = 0; i < m_templateNames.GetSize(); ++i)
    if (m_templateNames[i].CompareNoCase(name) == 0) {
      selected = i;
      break;
    }
  m_templateName = selected < m_templateNames.GetSize() ? m_templateNames[selected] : CString();
  view_->ShowTemplates(selected);
}

// Two modes depend on whether m_attachments had entries before the call. If it had, every typed
// token is kept, except that a token whose file name repeats an earlier kept one is dropped when
// checkDuplicates is set. If it had not, only tokens naming existing files that are not folders
// are kept. For example, "C:\a\x.doc | C:\b\x.doc" with the check on keeps one path and returns 0.
int CConvertPageModel::CollectAttachments(int checkDuplicates) {
  std::vector<CString> collected;
  bool hadList = !m_attachments.IsEmpty();
  int result = 1;
  for (const CString& token : BarSeparated(m_attachmentText.Str())) {
    if (hadList) {
      bool duplicate = false;
      if (checkDuplicates) {
        CString name = FileNamePart(token);
        for (const CString& path : collected)
          if (FileNamePart(path) == name) duplicate = true;
      }
      if (duplicate) {
        result = 0;
        continue;
      }
      collected.push_back(token);
    } else if (probe_->FileExists(token) && !probe_->IsDirectory(token)) {
      collected.push_back(token);
    }
  }
  m_attachments.RemoveAll();
  for (const CString& path : collected) m_attachments.Add(path);
  return result;
}

// Returns 1 only when every check passes; the first failing check shows its message and returns 0.
// quiet is passed on to CheckOutputPath.
int CConvertPageModel::CheckInputs(int quiet) {
  int ok = 1;
  // Steps 1 to 4: each subject's length and name; both tests of a step run.
  struct Subject {
    const CString* path;
    int limit;
  } subjects[] = {{&m_source, 260}, {&m_output, 254}, {&m_cover, 254}, {&m_mergeDocument, 260}};
  for (const Subject& subject : subjects) {
    if (!ok) break;
    const CString& path = *subject.path;
    if (!PathPasses(path, AnsiLength(path) >= subject.limit)) ok = 0;
  }
  if (!ok) return 0;
  for (int i = 0; i < m_attachments.GetSize(); ++i) {
    const CString& path = m_attachments[i];
    // Attachments are refused only above 260, unlike the source's test at 260 or more.
    if (AnsiLength(path) > 260) {
      Refuse(path, IDS_TOO_LONG);
      return 0;
    }
    if (HasInvalidNameChars(FileNamePart(path))) {
      Refuse(path, IDS_INVALID_NAME);
      return 0;
    }
  }
  if (!pagejobs::CheckSource(probe_, view_->GetOwner(), title_, m_source, IsAcceptedSource(m_source))) return 0;
  if (m_output.IsEmpty()) {
    Refuse(nullptr, IDS_NO_OUTPUT);
    return 0;
  }
  // The extension is appended, not replaced: "a.lum" in the packaged format becomes "a.lum.lumx".
  if (IsPackaged() && !HasExtension(m_output, L"lumx")) {
    m_output += L".lumx";
    view_->RefreshControls();
  } else if (!IsPackaged() && !HasExtension(m_output, L"lum")) {
    m_output += L".lum";
    view_->RefreshControls();
  }
  CString folder = FolderPart(m_output);
  if (!probe_->IsDirectory(folder)) {
    Refuse(folder, IDS_NO_FOLDER);
    return 0;
  }
  // After a command line the overwrite prompt has chosen to replace an
  // existing output; the job replaces it when it runs, so it is only
  // checked for writing.
  std::vector<CString> sources;
  if (!m_commandLineRun) sources.push_back(m_source);
  if (!pagejobs::CheckOutputPath(probe_, view_->GetOwner(), title_, m_output, sources, nullptr,
                                 quiet || m_commandLineRun))
    return 0;
  CString missing;
  for (int i = 0; i < m_attachments.GetSize(); ++i) {
    const CString& path = m_attachments[i];
    // This comparison is exact and case-sensitive, while the merge document's comparison below
    // ignores case.
    if (path == m_output) {
      Refuse(m_output, IDS_OUTPUT_IS_ATTACHMENT);
      return 0;
    }
    // Every missing attachment is gathered first, so one message names them all.
    if (!probe_->FileExists(path)) missing += path + L" ";
  }
  if (!missing.IsEmpty()) {
    RefuseText(missing + Text(IDS_NOT_FOUND));
    return 0;
  }
  if (!m_cover.IsEmpty()) {
    if (!probe_->FileExists(m_cover)) {
      Refuse(m_cover, IDS_NOT_FOUND);
      return 0;
    }
    // The older format also refuses BMP and PNG covers, which the image test alone would accept.
    if (!IsImageFile(m_cover) || (!IsPackaged() && (HasExtension(m_cover, L"bmp") || HasExtension(m_cover, L"png")))) {
      RefuseText(Text(IDS_COVER) + L"\n" + m_cover + L"\n" + Text(IDS_NOT_SUPPORTED));
      return 0;
    }
  }
  if (!m_mergeDocument.IsEmpty()) {
    if (!probe_->FileExists(m_mergeDocument)) {
      Refuse(m_mergeDocument, IDS_NOT_FOUND);
      return 0;
    }
    if (!IsAcceptedMergeDocument(m_mergeDocument)) {
      RefuseText(Text(IDS_MERGE_DOCUMENT) + L"\n" + m_mergeDocument + L"\n" + Text(IDS_NOT_SUPPORTED));
      return 0;
    }
    if (m_mergeDocument.CompareNoCase(m_output) == 0) {
      Refuse(nullptr, IDS_MERGE_IS_OUTPUT);
      return 0;
    }
    if (HasExtension(m_mergeDocument, L"lumx")) {
      int documentType = host_->GetLumxType(m_mergeDocument);
      int templateType = host_->GetTemplateLumxType(m_templateName);
      // Only the type-code pairs 3 with 2 and 2 with 3 are refused; any other combination passes.
      if ((documentType == 3 && templateType == 2) || (documentType == 2 && templateType == 3)) {
        Refuse(m_mergeDocument, IDS_TYPE_MISMATCH);
        return 0;
      }
    }
  }
  return 1;
}

// Builds one cover-led job whose source item covers the page range set below, plus one template
// job and an optional merge record. These records go to the caller through the four output
// pointers. The code relies on CoverLedJob setting item.
void CConvertPageModel::BuildJobDescription(CLumJob** lumJobs, CPsJob** psJobs, CPageMerge** merges,
                                            CAttachmentFile** attachments, int makeCover) {
  view_->TakeControls();
  CPsFileItem* item = nullptr;
  CLumJob* job = pagejobs::CoverLedJob(host_, probe_, m_output, m_cover, makeCover, &item);
  SetRecordText(item->path, m_source);
  item->firstPage = 1;
  item->lastPage = -1;
  item->coverFlag = 0;
  item->next = nullptr;

  auto* psJob = new CPsJob;
  SetRecordText(psJob->sourcePath, m_source);
  SetRecordText(psJob->templateName, m_templateName);

  CPageMerge* merge = m_mergeDocument.IsEmpty() ? nullptr : pagejobs::MergeRecord(m_output, m_mergeDocument);

  if (options_) {
    CopyField(options_->FileName, MAX_PATH, m_source);
    // The stored option is cut to kTemplateChars characters, the same length FillTemplateList
    // compares.
    SetTemplateOption(m_templateName.Left(kTemplateChars));
  }
  *lumJobs = job;
  *psJobs = psJob;
  *merges = merge;
  *attachments = pagejobs::AttachmentChain(m_attachments);
  view_->RefreshControls();
}

void CConvertPageModel::OnConvert() {
  view_->TakeControls();
  if (IsPackaged()) {
    // A packaged e-book never carries attachments.
    m_attachmentText.Empty();
    m_attachments.RemoveAll();
    view_->RefreshControls();
  }
  // Collecting before CheckInputs means the checks see the list rebuilt from the current text,
  // with duplicate file names refused.
  if (!CollectAttachments(1)) {
    Refuse(nullptr, IDS_DUPLICATE_ATTACHMENT);
    return;
  }
  if (!CheckInputs(0)) return;

  auto* sourceItem = new CJobSourceItem;
  CopyField(sourceItem->sourcePath, kPathChars, m_source);
  CopyField(sourceItem->templateText, kPathChars, m_templateName);
  auto* targetItem = new CJobTargetItem;
  CopyField(targetItem->outputPath, kPathChars, m_output);

  // Zero-initialising leaves every field not set below null or zero.
  CJobDescription description = {};
  BuildJobDescription(&description.lumJobs, &description.psJobs, &description.pageMerges, &description.attachments,
                      1);
  description.sourceItems = sourceItem;
  description.targetItems = targetItem;
  description.extra = 0;
  description.kind = kJobKindConvert;

  // A failed submit leaves all fields filled, so the user can try again.
  if (!pagejobs::Submit(host_, nullptr, description)) return;

  if (batchSettings_) {
    CopyField(batchSettings_->FileName, MAX_PATH, m_source);
    int slash = m_source.ReverseFind(L'\\');
    // A source without a folder leaves the remembered folder as it was.
    if (slash >= 0) CopyField(batchSettings_->Directory, MAX_PATH, m_source.Left(slash));
    KeepInSettings(m_templateName);
  }
  host_->ShowJobMonitor();
  view_->RefreshControls();
  if (options_) host_->SaveFileHistory(options_);

  // Only a submitted job clears the page and disables Convert.
  m_attachments.RemoveAll();
  m_source.Empty();
  m_output.Empty();
  m_cover.Empty();
  m_attachmentText.Empty();
  m_mergeDocument.Empty();
  view_->SetConvertEnabled(false);
  view_->RefreshControls();
}

// Proposes the source with a .lumx extension as output, then loops while that output exists. An
// output that cannot be opened for writing ends the loop with no job. A remembered non-rename
// answer is reused without a prompt. Otherwise the prompt runs, and a rename loops again with the
// returned target. For example, a target "b" becomes "b." plus "lumx", and it is asked about again
// if it exists.
bool CConvertPageModel::RunCommandLineEntry(const CString& path) {
  m_source = path;
  m_output = UpToLastDot(m_source) + L"lumx";
  int go = 1;
  // A new name gets the packaged extension below: the name that results is
  // asked about again while it exists, so a rename never replaces another
  // e-book unasked.
  while (probe_->FileExists(m_output)) {
    if (!probe_->CanOpenForWrite(m_output)) {
      Refuse(m_output, IDS_CANNOT_WRITE);
      go = 0;
      break;
    }
    // A remembered rename is never reused, so each clash after it still shows the prompt.
    if (remembered_ && !rememberedRename_) {
      go = rememberedOverwrite_;
      break;
    }
    OverwriteAnswer answer;
    answer.target = m_output;
    host_->RunOverwritePrompt(m_output, &answer);
    go = answer.overwrite || answer.rename ? 1 : 0;
    view_->RefreshControls();
    if (answer.remember) {
      remembered_ = 1;
      rememberedOverwrite_ = answer.overwrite;
      rememberedRename_ = answer.rename;
    }
    if (!answer.target.IsEmpty()) m_output = answer.target;
    view_->SetConvertEnabled(true);
    if (!answer.rename) break;
    if (probe_->FileExists(m_source)) m_output = UpToLastDot(m_output) + L"lumx";
  }
  m_cover.Empty();
  m_mergeDocument.Empty();
  view_->RefreshControls();
  // OnLumxOutput selects the packaged format and refills the templates before OnConvert. Source
  // and output are emptied here even when OnConvert stopped before its own clearing.
  OnLumxOutput();
  if (go) {
    OnConvert();
    m_source.Empty();
    m_output.Empty();
  }
  return go != 0;
}

// The flag is set before parsing so that CheckInputs inside OnConvert leaves the source out of the
// output check and runs that check quietly. Always returns 1.
int CConvertPageModel::ApplyCommandLine(const wchar_t* text) {
  std::wstring own;
  if (!text) {
    // The process command line without the program's own name.
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    // Skips the program name, toggling the quote state at each '"'. For example, "\"C:\Program
    // Files\w.exe\" Convert 5 a.pdf" leaves "Convert 5 a.pdf".
    while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
      if (*line == L'"') quoted = !quoted;
      ++line;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    own = line;
    text = own.c_str();
  }
  std::vector<CString> paths;
  m_commandLineRun = 1;
  if (ParseConvertCommandLine(text, paths)) {
    view_->TakeControls();
    ChooseFormat(1);
    view_->SetCoverImages(1);
    view_->HideAttachmentRow();
    view_->RefreshControls();
    for (const CString& path : paths) RunCommandLineEntry(path);
    view_->RefreshControls();
    view_->FocusSource();
  }
  // Reset even when the verb did not match.
  remembered_ = 0;
  m_commandLineRun = 0;
  return 1;
}

// The format follows the output extension: .lumx chooses packaged. A .lum output chooses the older
// format, unless the format is pinned, in which case "x" is appended and packaged is chosen. Any
// other extension keeps the current format. Items flagged 1 fill the cover and all other items
// fill the source, so the last of each wins.
void CConvertPageModel::FillFromJob(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges,
                                   CAttachmentFile* attachments) {
  view_->TakeControls();
  m_cover.Empty();
  m_output.Empty();
  m_source.Empty();
  m_attachmentText.Empty();
  m_mergeDocument.Empty();
  // Only the first merge item is read.
  if (merges && merges->items) m_mergeDocument = FromAnsi(merges->items->path.ansi);
  if (lumJobs) {
    m_output = FromAnsi(lumJobs->outputPath.ansi);
    if (HasExtension(m_output, L"lumx")) {
      ChooseFormat(1);
    } else if (HasExtension(m_output, L"lum")) {
      if (formatPinned_) {
        m_output += L"x";
        ChooseFormat(1);
      } else {
        ChooseFormat(0);
      }
    }
    // The list is refilled after the format is chosen, so template names are looked up in the
    // right kind.
    FillTemplateList();
    for (CPsFileItem* item = lumJobs->items; item; item = item->next) {
      if (item->coverFlag == 1)
        m_cover = FromAnsi(item->path.ansi);
      else
        m_source = FromAnsi(item->path.ansi);
    }
    for (CPsJob* psJob = psJobs; psJob; psJob = psJob->next) {
      CString name = FromAnsi(psJob->templateName.ansi);
      // Each template record is looked up. The last one found sets the name and selection, and
      // each missing one is reported.
      int found = FindTemplate(name);
      if (found >= 0) {
        m_templateName = name;
        view_->ShowTemplates(found);
      } else {
        RefuseText(name + Text(IDS_TEMPLATE_MISSING));
      }
    }
  }
  m_attachments.RemoveAll();
  m_attachmentText.Empty();
  // Empty paths and repeated file names are skipped. The text ends with a trailing " | ".
  for (CAttachmentFile* attachment = attachments; attachment; attachment = attachment->next) {
    CString path = FromAnsi(attachment->path.ansi);
    if (path.IsEmpty()) continue;
    CString name = FileNamePart(path);
    bool duplicate = false;
    for (int i = 0; i < m_attachments.GetSize(); ++i)
      if (FileNamePart(m_attachments[i]) == name) duplicate = true;
    if (duplicate) continue;
    m_attachments.Add(path);
    m_attachmentText += path + L" | ";
  }
  UpdateConvertButton();
  // Any extra input opens the advanced area, but only when the cover button is hidden.
  if ((!m_cover.IsEmpty() || !m_mergeDocument.IsEmpty() || !m_attachmentText.IsEmpty()) &&
      !view_->IsCoverButtonVisible())
    view_->ClickAdvancedToggle();
  if (HasExtension(m_output, L"lumx")) view_->HideAttachmentRow();
  view_->RefreshControls();
  view_->SetCoverImages(IsPackaged() ? 1 : 0);
}

void CConvertPageModel::DropFile(DropTarget target, const wchar_t* path) {
  if (lstrlenW(path) >= static_cast<int>(kPathChars)) {
    Refuse(nullptr, IDS_PATH_TOO_LONG);
    return;
  }
  // A missing file or a folder is ignored without a message, while a path that is too long is
  // refused first.
  if (!probe_->FileExists(path) || probe_->IsDirectory(path)) return;
  switch (target) {
    case DropTarget::Source:
      if (!IsAcceptedSource(path)) {
        Refuse(path, IDS_NOT_SUPPORTED);
        return;
      }
      m_source = path;
      view_->RefreshControls();
      OnSourceChanged();
      return;
    case DropTarget::MergeDocument:
      if (!IsAcceptedMergeDocument(path)) {
        Refuse(path, IDS_NOT_SUPPORTED);
        return;
      }
      m_mergeDocument = path;
      view_->RefreshControls();
      return;
    case DropTarget::Cover:
      if (!IsImageFile(path)) {
        Refuse(path, IDS_NOT_SUPPORTED);
        return;
      }
      m_cover = path;
      view_->RefreshControls();
      return;
    case DropTarget::Attachments:
      // The drop replaces the typed list, and OnAttachmentsChanged rebuilds the list from it.
      m_attachmentText = path;
      view_->RefreshControls();
      OnAttachmentsChanged();
      return;
  }
}
