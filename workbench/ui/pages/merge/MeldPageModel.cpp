/*
 * Holds the merge page's state: rows with name, template, first-page and last-page cells plus a
 * record holding the full path, and the output, cover, merge document and attachment fields.
 * Adding, dropping, moving, sorting and removing rows keep the button flags in step. Choosing an
 * output type rebuilds the template list and rewrites the output extension, and the file dialogs
 * get filters and titles per type. Submit collects attachments, validates everything through
 * CheckInputs, turns the rows into linked job records in BuildJobDescription, hands them to
 * pagejobs::Submit and then clears the page. FillFromJob loads rows back from such records. Output
 * type 1 writes a .lum file and every other type a .lumx file.
 */
#include "MeldPageModel.h"

#include "CommonRes.h"
#include "InputPagesRes.h"
#include "MergePageRes.h"
#include "JobBuilder.h"
#include "PageText.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <string>

#include "DataFolders.h"
#include "InputFormats.h"
#include "JobChains.h"
#include "ParamTemplates.h"
#include "PathTests.h"
#include "TextConvert.h"
#include "UiSeams.h"

namespace {

using namespace pageui;
// Typed pages above this are lowered to it by CorrectPageRange.
constexpr int kLastPage = 1000000;

// Number of MeldRowRecord objects currently alive. It rises in the constructor, falls in the
// destructor and is read through MeldRowRecord::Alive.
int aliveRecords = 0;

// The text from its last '.' on replaced by ext (with its dot), or ext
// appended when there is no '.'.
CString WithExtension(const CString& path, const wchar_t* ext) {
  int dot = path.ReverseFind(L'.');
  // Example: "report.pdf" with ".lum" gives "report.lum", and "report" gives "report.lum".
  return (dot < 0 ? path : path.Left(dot)) + ext;
}

// A page number as typed: blanks, a sign, digits; anything else reads as 0.
// Long numbers saturate instead of wrapping.
long long ReadPage(const wchar_t* text) {
  if (!text) return 0;
  while (*text == L' ' || *text == L'\t') ++text;
  bool negative = false;
  // Only one sign is read, so "--5" stops at the second '-' and reads 0.
  if (*text == L'+' || *text == L'-') negative = (*text++ == L'-');
  long long value = 0;
  while (*text >= L'0' && *text <= L'9') {
    value = value * 10 + (*text++ - L'0');
    // Clamping at every step keeps value * 10 from overflowing. "99999999999" reads as INT_MAX,
    // and with a leading '-' as -INT_MAX.
    if (value > INT_MAX) value = INT_MAX;
  }
  return negative ? -value : value;
}

bool SameFirst128(const CString& a, const wchar_t* b) {
  // Only the first kTemplateChars characters are compared, so names that differ only after that
  // count as equal.
  return wcsncmp(a.GetString(), b, kTemplateChars) == 0;
}

}  // namespace

MeldRowRecord::MeldRowRecord(int rowPosition, const wchar_t* source) : position(rowPosition) {
  // The path is cut to MAX_PATH - 1 characters, and a null source stores an empty path.
  lstrcpynW(path, source ? source : L"", MAX_PATH);
  ++aliveRecords;
}

MeldRowRecord::~MeldRowRecord() { --aliveRecords; }

int MeldRowRecord::Alive() { return aliveRecords; }

// Column 2 is the first page; any other column is treated as the last page, and other holds the
// opposite cell's text.
CString CorrectPageRange(int column, const wchar_t* typed, const wchar_t* other) {
  long long value = ReadPage(typed);
  if (column == 2) {
    wchar_t last[10] = {};
    // Only the first nine characters of the last-page text are read, because the buffer holds ten
    // including the terminator.
    lstrcpynW(last, other ? other : L"", 10);
    long long lastPage = ReadPage(last);
    if (value > kLastPage) value = kLastPage;
    // Example: first page "0" becomes 1, and "2000000" becomes 1000000. With a last page of "20",
    // a typed "50" then becomes 20. With a last page of "-1", it stays 50.
    if (value <= 0) value = 1;
    // A last page that is not a page (the cells never hold one) bounds nothing.
    if (lastPage != -1 && lastPage >= 1 && lastPage < value) value = lastPage;
  } else {
    long long firstPage = ReadPage(other);
    if (value > kLastPage) value = kLastPage;
    // The last page is raised to the first page unless it is -1. Example: with first page 5, "3"
    // becomes 5, "-1" stays -1 and "-7" becomes 5.
    if (value != -1 && value < firstPage) value = firstPage;
  }
  CString text;
  // The narrowing cast keeps the value, since ReadPage already limits it to ±INT_MAX.
  text.Format(L"%d", static_cast<int>(value));
  return text;
}

// After the verb the line holds repeated entries of the form " <length> <path>", where length
// counts the path's characters. Example: " 8 C:\a.pdf 6 b.lumx" yields two paths. Parsing stops
// quietly at the first malformed entry and keeps the paths already read. The result is false only
// when ReadCommandVerb rejects the text.
bool ParseMeldCommandLine(const wchar_t* text, std::vector<CString>& paths) {
  paths.clear();
  std::wstring line;
  size_t at = 0;
  if (!ReadCommandVerb(text, L"Meld", line, at)) return false;
  while (at != std::wstring::npos && at < line.size()) {
    if (line[at] != L' ') break;
    size_t digits = at + 1, end = digits;
    while (end < line.size() && line[end] >= L'0' && line[end] <= L'9') ++end;
    // A length needs at least one digit and must be followed by a blank that is not the last
    // character.
    if (end == digits || end >= line.size() || line[end] != L' ') break;
    int length = 0;
    // The accumulated number stops growing once it reaches MAX_PATH, so a long digit run cannot
    // overflow. Such a length then fails the range test below.
    for (size_t i = digits; i < end && length < MAX_PATH; ++i) length = length * 10 + (line[i] - L'0');
    size_t start = end + 1;
    // The length must lie in 1..MAX_PATH-1, and the path must fit inside the rest of the line.
    if (length < 1 || length >= MAX_PATH || start + static_cast<size_t>(length) > line.size()) break;
    size_t after = start + static_cast<size_t>(length);
    // A path must end at a blank or at the end of the line, otherwise the length did not match.
    if (after < line.size() && line[after] != L' ') break;
    paths.push_back(CString(line.substr(start, static_cast<size_t>(length))));
    at = after;
    // The blank after a path only introduces the next entry.
    if (at < line.size() && at + 1 == line.size()) break;
  }
  return true;
}

// This is the same rule as the list control's default lister.
void IMeldTemplates::ListTemplatesOfType(int type, CStringArray& names) {
  if (type == 1)
    ListParamTemplates(names);
  else
    ListLumxTemplatesByType(names, type);
}

CMeldPageModel::CMeldPageModel(IPageHost* host, IMeldTemplates* templates, IFileProbe* probe)
    : host_(host), templates_(templates), probe_(probe) {}

// Reloads the host's settings and resets the page fields. outputType and rows are not touched
// here.
void CMeldPageModel::LoadAppData() {
  options_ = host_->GetOptions();
  title_ = host_->GetAppTitle();
  programFolder_ = host_->GetProgramFolder();
  printedMasks_ = host_->GetPrintedTypeMasks();
  ReadFormatLists(host_, printedExtensions_, openFilters_, groupFilters_);
  // Archive masks are taken out of the input masks, matching the refusal of zip and rar sources in
  // IsAcceptedSource.
  inputMasks_ = Replaced(host_->GetInputTypeMasks(), L"*.zip;*.rar", L"");
  output.Empty();
  cover.Empty();
  mergeDocument.Empty();
  attachmentText.Empty();
  attachments.RemoveAll();
  sortColumn = 0;
  ascending = 1;
  flags = MeldFlags();
}

int CMeldPageModel::FirstSelected() const {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].selected) return static_cast<int>(i);
  // -1 means no row is selected.
  return -1;
}

// Precondition: row is in range. Other rows keep their selection; only the focus moves.
void CMeldPageModel::Select(int row) {
  for (MeldRow& r : rows) r.focused = false;
  rows[row].selected = true;
  rows[row].focused = true;
}

void CMeldPageModel::SelectOnly(int row) {
  for (MeldRow& r : rows) r.selected = false;
  Select(row);
}

// The LUM entry is offered only when the host reports neither an English UI nor a native 64-bit
// build.
bool CMeldPageModel::HasLumItem() const { return !host_->IsEnglishUi() && !host_->IsNative64(); }

std::vector<CString> CMeldPageModel::TypeItems() const {
  std::vector<CString> items;
  if (HasLumItem()) items.push_back(L"LUM");
  items.push_back(Text(IDS_LUMX_TEMPLATE));
  items.push_back(Text(IDS_LUMX_TEMPLATE_TYPE4));
  return items;
}

// Maps outputType to a combo item. With the LUM entry: 1→0, 2→1, 3 or 4→2. Without it: 2→0, 3 or
// 4→1, and types up to 1 still give 0.
int CMeldPageModel::TypeItem() const {
  int offset = HasLumItem() ? 0 : -1;
  if (outputType <= 1) return HasLumItem() ? 0 : 0;
  return (outputType == 2 ? 1 : 2) + offset;
}

int CMeldPageModel::TypeOfItem(int item) const {
  // Inverse mapping. With LUM: 0→1, 1→2, 2→3 turned into 4. Without LUM: 0→2, 1→3 turned into 4.
  // Type 3 never results.
  int type = item + 1 + (HasLumItem() ? 0 : 1);
  return type == 3 ? 4 : type;
}

bool CMeldPageModel::IsAcceptedSource(const wchar_t* path) const {
  if (HasExtension(path, L"zip") || HasExtension(path, L"rar")) return false;
  // Type 1 accepts pdf, lum and the printed-format extensions. Other types accept lumx or anything
  // IsInputType accepts.
  if (outputType == 1) {
    if (HasExtension(path, L"pdf") || HasExtension(path, L"lum")) return true;
    for (const CString& ext : printedExtensions_)
      if (HasExtension(path, ext)) return true;
    return false;
  }
  return HasExtension(path, L"lumx") || ::IsInputType(path);
}

bool CMeldPageModel::IsAcceptedMergeDocument(const wchar_t* path) const {
  if (HasExtension(path, L"txt")) return false;
  if (outputType > 1) return IsSupportedInput(path);
  // For type 1, a merge document must be a source that is neither pdf nor lum.
  return IsAcceptedSource(path) && !HasExtension(path, L"pdf") && !HasExtension(path, L"lum");
}

bool CMeldPageModel::MergeDocumentDisabled() const {
  // The merge document is disabled for type 1 whenever the first row is a lum file.
  return outputType == 1 && !rows.empty() && rows[0].record && HasExtension(rows[0].record->path, L"lum");
}

void CMeldPageModel::RebuildTemplates() {
  templateNames.RemoveAll();
  templates_->ListTemplatesOfType(outputType, templateNames);
}

CString CMeldPageModel::TemplateOption() const {
  if (!options_) return CString();
  return outputType == 1 ? options_->ParamTpl : options_->LUMXTpl;
}

void CMeldPageModel::SetTemplateOption(const wchar_t* name) {
  if (!options_) return;
  // The name is cut to kTemplateChars - 1 characters so it fits the option field.
  lstrcpynW(outputType == 1 ? options_->ParamTpl : options_->LUMXTpl, name, kTemplateChars);
}

// Rebuilds the list and prefers the last listed name that matches the saved option in its first
// kTemplateChars characters. Otherwise it falls back to a fixed name per type, with type 2 and
// unknown types sharing IDS_LUMX_TEMPLATE.
CString CMeldPageModel::DefaultTemplateName() {
  RebuildTemplates();
  CString option = TemplateOption();
  CString found;
  bool any = false;
  for (int i = 0; i < templateNames.GetSize(); ++i)
    if (SameFirst128(templateNames[i], option)) {
      found = templateNames[i];
      any = true;
    }
  if (any) return found;
  switch (outputType) {
    case 1: return Text(IDS_STANDARD_TEMPLATE);
    case 3: return Text(IDS_LUMX_TEMPLATE_TYPE3);
    case 4: return Text(IDS_LUMX_TEMPLATE_TYPE4);
    default: return Text(IDS_LUMX_TEMPLATE);
  }
}

CString CMeldPageModel::AddFilter() const {
  CString files = Text(IDS_FILES);
  CString filter;
  if (outputType == 1) {
    // Filters are description|mask pairs joined by '|' and closed by "||".
    filter.Format(Text(IDS_ALL_PRINTED), printedMasks_.GetString());
    filter += L"LUM " + files + L"(*.lum)|*.lum|";
    filter += L"PDF " + files + L"(*.pdf)|*.pdf|";
    for (const CString& entry : openFilters_) filter += entry;
    filter += files + L"(*.*)|*.*||";
    return filter;
  }
  return PackagedSourceFilter(inputMasks_, L"*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp", groupFilters_,
                              {L"*.txt", L"*.tif", L"*.tiff", L"*.jpg", L"*.jpeg"});
}

CString CMeldPageModel::AddTitle() const {
  CString title = Text(IDS_MERGE_ADD_TITLE);
  return outputType == 1 ? title : Replaced(title, L"LUM", L"LUMX");
}

CString CMeldPageModel::MergeDocumentFilter() const {
  CString files = Text(IDS_FILES);
  CString textFiles = Text(IDS_TEXT_FILES);
  CString filter = Text(IDS_MERGE_DOCUMENTS) + L"|";
  if (outputType == 1) {
    std::wstring masks = printedMasks_.Str();
    size_t txt = masks.find(L";*.txt");
    // The text-file mask is removed once, since IsAcceptedMergeDocument refuses txt files.
    if (txt != std::wstring::npos) masks.erase(txt, 6);
    filter += CString(masks) + L"|";
    for (const CString& entry : openFilters_)
      if (entry.Find(textFiles) < 0) filter += entry;
  } else {
    filter += L"*.lumx;*.lum;*.pdf;*.tif;*.tiff;*.jpg;*.jpeg;*png;*.bmp;*.doc;*.docx;*.ppt;*.pptx;|";
    filter += L"LUMX " + files + L"(*.lumx)|*.lumx|";
    filter += L"LUM " + files + L"(*.lum)|*.lum|";
    filter += L"PDF " + files + L"(*.pdf)|*.pdf|";
    filter += Text(IDS_IMAGE_FILES) + L"(*.tif;*.tiff;*.jpg;*.jpeg;*png;*.bmp)|*.tif;*.tiff;*.jpg;*.jpeg;*png;*.bmp|";
    for (const CString& entry : openFilters_)
      if (entry.Find(L"MS Office") == 0) filter += Replaced(Replaced(entry, L";*.xlsx", L""), L";*.xls", L"");
  }
  filter += Text(IDS_ALL_FILES) + L"(*.*)|*.*||";
  return filter;
}

CString CMeldPageModel::OutputFilter() const {
  CString files = Text(IDS_FILES);
  return outputType == 1 ? L"LUM " + files + L"(*.lum)|*.lum||" : L"LUMX " + files + L"(*.lumx)|*.lumx||";
}

CString CMeldPageModel::OutputTitle() const {
  CString title = Text(IDS_MERGE_OUTPUT_TITLE);
  return outputType == 1 ? title : Replaced(title, L"LUM", L"LUMX");
}

CString CMeldPageModel::OutputDialogName() const {
  if (rows.empty() || !rows.back().record) return CString();
  // The save dialog's suggested name is the last row's path with the output extension.
  return WithExtension(rows.back().record->path, outputType == 1 ? L".lum" : L".lumx");
}

CString CMeldPageModel::CoverFilter() const { return Text(outputType == 1 ? IDS_COVER_FILTER_OLDER : IDS_COVER_FILTER); }

CString CMeldPageModel::CoverTitle() const {
  CString title = Text(IDS_MERGE_COVER_TITLE);
  if (outputType == 1) return Replaced(title, Text(IDS_COVER_WORD), Text(IDS_COVER_WORD_OLDER));
  return Replaced(title, L"LUM", L"LUMX");
}

void CMeldPageModel::Refuse(const wchar_t* text, UINT id) const { pagejobs::Refuse(nullptr, title_, text, id); }

// A new row starts with pages 1 to -1, and its record keeps the full path and the position at.
void CMeldPageModel::InsertRow(int at, const CString& path, const CString& templateName) {
  MeldRow row;
  row.cells[0] = FileNamePart(path);
  row.cells[1] = templateName;
  row.cells[2] = L"1";
  row.cells[3] = L"-1";
  row.record.reset(new MeldRowRecord(at, path));
  rows.insert(rows.begin() + at, std::move(row));
}

// Inserts after the first selected row, or at the end when nothing is selected. The first too-long
// or unsupported path stops the loop and makes the result false, but rows already inserted stay.
bool CMeldPageModel::AddSources(const std::vector<CString>& paths) {
  CString templateName = DefaultTemplateName();
  int first = FirstSelected();
  int place = first < 0 ? static_cast<int>(rows.size()) : first + 1;
  int firstAdded = place;
  CString last;
  bool complete = true;
  for (const CString& chosen : paths) {
    // A doubled backslash after the drive colon is reduced to one, so "C:\\dir" becomes "C:\dir".
    CString path = Replaced(chosen, L":\\\\", L":\\");
    if (path.GetLength() > MAX_PATH - 1) {
      Refuse(nullptr, IDS_PATH_TOO_LONG);
      complete = false;
      break;
    }
    if (!IsAcceptedSource(path)) {
      Refuse(path, IDS_NOT_SUPPORTED);
      complete = false;
      break;
    }
    InsertRow(place++, path, templateName);
    last = path;
  }
  // When nothing was inserted, the options, selection and flags are left alone.
  if (place == firstAdded) return complete;
  if (options_) {
    lstrcpynW(options_->Directory, FolderPart(last), MAX_PATH);
    lstrcpynW(options_->FileName, last, MAX_PATH);
  }
  int lastAdded = place - 1;
  Select(lastAdded);
  // Select keeps other selections, so the row just above the insertion point, which was the
  // selected one, is deselected explicitly. Example: with 3 rows, row 1 selected and two paths,
  // rows 2 and 3 are inserted, row 3 is selected and focused, and row 1 is cleared.
  if (firstAdded > 0) rows[firstAdded - 1].selected = false;
  flags.up = lastAdded != 0;
  flags.add = flags.remove = flags.clear = 1;
  flags.down = lastAdded != static_cast<int>(rows.size()) - 1;
  return complete;
}

DropKind CMeldPageModel::Examine(const wchar_t* path) const {
  if (probe_->IsDirectory(path)) return DropKind::Folder;
  return probe_->FileExists(path) ? DropKind::File : DropKind::Other;
}

// Unlike AddSources, any folder aborts the whole drop, and items that are neither folder nor file
// are skipped. Selection and the up and down flags are not changed. A refusal returns false with
// earlier items already inserted.
bool CMeldPageModel::DropSources(const std::vector<CString>& items) {
  CString templateName = DefaultTemplateName();
  int first = FirstSelected();
  int place = first < 0 ? static_cast<int>(rows.size()) : first + 1;
  for (const CString& path : items) {
    DropKind kind = Examine(path);
    if (kind == DropKind::Folder) return false;
    if (kind == DropKind::Other) continue;
    if (path.GetLength() > MAX_PATH - 1) {
      Refuse(nullptr, IDS_PATH_TOO_LONG);
      return false;
    }
    if (!IsAcceptedSource(path)) {
      Refuse(path, IDS_NOT_SUPPORTED);
      return false;
    }
    InsertRow(place++, path, templateName);
    if (options_) {
      // Each accepted file overwrites the remembered folder and name, so the last dropped file
      // wins.
      lstrcpynW(options_->Directory, FolderPart(path), MAX_PATH);
      lstrcpynW(options_->FileName, path, MAX_PATH);
    }
    flags.clear = 1;
    if (!output.IsEmpty()) flags.submit = 1;
  }
  return true;
}

bool CMeldPageModel::DropOnField(UINT id, const wchar_t* path) {
  if (lstrlenW(path) > MAX_PATH - 1) {
    Refuse(nullptr, IDS_PATH_TOO_LONG);
    return false;
  }
  // Folders and missing paths are ignored without a message.
  if (Examine(path) != DropKind::File) return false;
  switch (id) {
    case IDC_MERGE_COVER:
      if (!IsImageFile(path)) {
        Refuse(path, IDS_NOT_SUPPORTED);
        return false;
      }
      cover = path;
      return true;
    case IDC_MERGE_MERGE_DOC:
      if (!IsAcceptedMergeDocument(path)) {
        Refuse(path, IDS_NOT_SUPPORTED);
        return false;
      }
      mergeDocument = path;
      return true;
    case IDC_MERGE_ATTACHMENTS:
      // The attachment field takes the single path unchecked. CollectAttachments and CheckInputs
      // test it later.
      attachmentText = path;
      return true;
    default:
      return false;
  }
}

void CMeldPageModel::RemoveSelected() {
  int first = FirstSelected();
  if (first < 0) return;
  // All selected rows go, not only the first one.
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const MeldRow& row) { return row.selected; }), rows.end());
  if (rows.empty()) {
    flags.up = flags.remove = flags.clear = flags.down = 0;
    flags.add = 1;
    return;
  }
  // The row now at the first removed index is selected, or the last row when the removal reached
  // the end. Example: 5 rows with rows 3 and 4 selected leave 3 rows, and row 2 is selected.
  int now = std::min(first, static_cast<int>(rows.size()) - 1);
  Select(now);
  flags.up = now != 0;
  flags.down = now != static_cast<int>(rows.size()) - 1;
}

void CMeldPageModel::Clear() {
  rows.clear();
  flags.up = flags.remove = flags.clear = flags.down = 0;
  flags.add = 1;
}

// Moves only the first selected row by d. Cells and records swap, while the selected and focused
// flags stay with positions and SelectOnly moves them to t.
bool CMeldPageModel::MoveSelected(int d) {
  int s = FirstSelected();
  int t = s + d;
  if (s < 0 || t < 0 || t >= static_cast<int>(rows.size())) return false;
  SelectOnly(t);
  for (int c = 0; c < 4; ++c) std::swap(rows[s].cells[c], rows[t].cells[c]);
  std::swap(rows[s].record, rows[t].record);
  flags.up = t != 0;
  flags.down = t != static_cast<int>(rows.size()) - 1;
  return true;
}

void CMeldPageModel::DragRow(int dragged, int drop) {
  int count = static_cast<int>(rows.size());
  if (dragged < 0 || dragged >= count) return;
  // drop counts positions before the removal, and out-of-range values mean the end. Example: 4
  // rows with row 0 dropped at 3 give at = 2, which is just before the old row 3.
  if (drop < 0 || drop > count) drop = count;
  // The record moves with the row: the new row holds it, the dragged row
  // goes without it.
  MeldRow moved = std::move(rows[dragged]);
  rows.erase(rows.begin() + dragged);
  int at = drop > dragged ? drop - 1 : drop;
  rows.insert(rows.begin() + at, std::move(moved));
  int last = static_cast<int>(rows.size()) - 1;
  flags.up = at != 0;
  flags.add = flags.remove = flags.clear = 1;
  flags.down = at != last;
}

void CMeldPageModel::SortByColumn(int column, int ascendingOrder) {
  if (column < 0 || column > 3 || rows.empty()) return;
  auto before = [column, ascendingOrder](const MeldRow& a, const MeldRow& b) {
    const CString& x = a.cells[column];
    const CString& y = b.cells[column];
    int nx = ParseDecimal(x), ny = ParseDecimal(y);
    int order;
    // The numeric order applies only when ParseDecimal gives nonzero for both cells; otherwise the
    // cells are compared as case-sensitive text.
    if (nx != 0 && ny != 0)
      order = nx < ny ? -1 : (nx > ny ? 1 : 0);
    else
      order = x.Compare(y);
    return ascendingOrder ? order < 0 : order > 0;
  };
  // The stable sort keeps rows with equal keys in their current order, and each record's position
  // is renumbered afterwards.
  std::stable_sort(rows.begin(), rows.end(), before);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].record) rows[i].record->position = static_cast<int>(i);
}

void CMeldPageModel::HeaderClick(int column) {
  // Only a click on the current sort column flips the direction and sorts. Another column resets
  // ascending without sorting, and sortColumn is not changed here.
  if (column == sortColumn) {
    ascending = ascending ? 0 : 1;
    SortByColumn(column, ascending);
  } else {
    ascending = 1;
  }
  int first = FirstSelected();
  if (first >= 0) {
    flags.up = first != 0;
    flags.down = first != static_cast<int>(rows.size()) - 1;
  }
}

void CMeldPageModel::ListClick(bool right) {
  if (AnySelected()) {
    // Up is enabled unless the first row is selected, and down unless the last row is.
    flags.up = !rows.front().selected;
    flags.down = !rows.back().selected;
    flags.add = flags.remove = flags.clear = 1;
  } else {
    flags.up = flags.remove = flags.down = 0;
  }
  // A right click leaves the submit flag as it was.
  if (!right) flags.submit = !output.IsEmpty();
}

void CMeldPageModel::OutputEdited() { flags.submit = !output.IsEmpty(); }

void CMeldPageModel::OutputChosen(const wchar_t* path) {
  output = path;
  flags.submit = 1;
}

void CMeldPageModel::OutputTypeChosen(int item) {
  outputType = TypeOfItem(item);
  // A non-empty output keeps its name and gets the new type's extension.
  if (!output.IsEmpty()) output = WithExtension(output, outputType == 1 ? L".lum" : L".lumx");
  if (options_) options_->ConvertToLumx = outputType > 1 ? 1 : 0;
  RefreshTemplates();
}

// Every row receives the same template: the last listed name that matches the saved option,
// otherwise the first listed one. When the list is empty, every row gets an empty name.
void CMeldPageModel::RefreshTemplates() {
  RebuildTemplates();
  CString name;
  if (!templateNames.IsEmpty()) {
    name = templateNames[0];
    CString option = TemplateOption();
    for (int i = 0; i < templateNames.GetSize(); ++i)
      if (SameFirst128(templateNames[i], option)) name = templateNames[i];
  }
  for (MeldRow& row : rows) row.cells[1] = name;
}

void CMeldPageModel::TemplatesEdited(int row, const wchar_t* name) {
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  rows[row].cells[1] = name;
  SetTemplateOption(name);
}

bool CMeldPageModel::ApplyCommandLine(const wchar_t* text) {
  std::vector<CString> paths;
  if (!ParseMeldCommandLine(text, paths)) return false;
  // A command line always produces a LUMX output, so type 1 is switched to 2.
  if (outputType == 1) {
    outputType = 2;
    if (options_) options_->ConvertToLumx = 1;
  }
  RefreshTemplates();
  // The rows take the saved LUMX template option, not a name from templateNames.
  CString templateName = options_ ? CString(options_->LUMXTpl) : CString();
  int at = 0;
  // Parsed paths are inserted at the top in their given order, ahead of existing rows.
  for (const CString& path : paths) InsertRow(at++, path, templateName);
  flags.remove = AnySelected() ? 1 : 0;
  flags.add = 1;
  // A line that added nothing leaves an empty list with nothing to clear or merge.
  flags.clear = rows.empty() ? 0 : 1;
  if (!rows.empty() && rows.back().record) output = WithExtension(rows.back().record->path, L".lumx");
  // Submit is enabled even when the line added no paths.
  flags.submit = 1;
  return true;
}

// ---- Checks, job building, submission and job files ----

namespace {

CString WideFromAnsi(const CRecordText& text) { return pageui::FromAnsi(text.ansi); }

// A page cell read as the unsigned number the range test compares, so that
// -1 (to the end) lies above every page.
uint32_t PageValue(const CString& cell) { return static_cast<uint32_t>(static_cast<int32_t>(ReadPage(cell))); }

// The test uses the ANSI-converted length, and a length equal to the limit already counts as too
// long.
bool TooLong(const wchar_t* path, int limit) { return AnsiLength(path) >= limit; }

bool BadName(const wchar_t* path) { return HasInvalidNameChars(FileNamePart(path)); }

}  // namespace

void CMeldPageModel::RefuseText(const CString& text) const {
  UiSeams()->ShowMessageBox(nullptr, text, title_, MB_ICONEXCLAMATION);
}

CString CMeldPageModel::RowPath(size_t row) const {
  return row < rows.size() && rows[row].record ? CString(rows[row].record->path) : CString();
}

bool CMeldPageModel::FirstSourceIsLum() const { return !rows.empty() && HasExtension(RowPath(0), L"lum"); }

// File name parts are compared with case-sensitive equality. The result is 1 on a match and 0
// otherwise.
int CMeldPageModel::HasDuplicateName(const CStringArray& list, const wchar_t* path) {
  CString name = FileNamePart(path);
  for (int i = 0; i < list.GetSize(); ++i)
    if (FileNamePart(list[i]) == name) return 1;
  return 0;
}

// Splits the attachment text at '|' into tokens. A token already in the list is kept unless, when
// checking, its file name repeats one already collected; such a duplicate makes the result 0 and
// is dropped. A new token is kept only when its file exists and is not checked for duplicates. The
// list is then rebuilt in token order.
int CMeldPageModel::CollectAttachments(int checkDuplicates) {
  CStringArray collected;
  int result = 1;
  for (const CString& token : BarSeparated(attachmentText.Str())) {
    bool listed = false;
    for (int i = 0; i < attachments.GetSize() && !listed; ++i) listed = attachments[i].CompareNoCase(token) == 0;
    if (listed) {
      if (checkDuplicates && HasDuplicateName(collected, token)) {
        result = 0;
        continue;
      }
      collected.Add(token);
    } else if (probe_->FileExists(token)) {
      collected.Add(token);
    }
  }
  attachments.RemoveAll();
  for (int i = 0; i < collected.GetSize(); ++i) attachments.Add(collected[i]);
  return result;
}

int CMeldPageModel::CheckPageRanges() {
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t j = 0; j < i; ++j) {
      // Only rows with the same path, compared case-insensitively, can conflict.
      if (RowPath(i).CompareNoCase(RowPath(j)) != 0) continue;
      UINT fault = 0;
      if (rows[i].cells[1].CompareNoCase(rows[j].cells[1]) != 0) {
        fault = IDS_TEMPLATE_CONFLICT;
      } else {
        uint32_t fi = PageValue(rows[i].cells[2]), li = PageValue(rows[i].cells[3]);
        uint32_t fj = PageValue(rows[j].cells[2]), lj = PageValue(rows[j].cells[3]);
        // Example: row j 1..10 and row i 5..-1: li (-1 read unsigned) > lj and 5 ≤ 10, so they
        // overlap. Row i 11..-1 passes. Equal last pages always overlap.
        if ((li > lj && fi <= lj) || (li < lj && li >= fj) || li == lj) fault = IDS_RANGES_OVERLAP;
      }
      if (!fault) continue;
      Refuse(nullptr, fault);
      int before = FirstSelected();
      // Only the first other selected row is deselected before the faulty row is selected and
      // focused. rangeFaultRow_ tells the caller which row failed.
      if (before >= 0 && before != static_cast<int>(i)) rows[before].selected = false;
      for (MeldRow& row : rows) row.focused = false;
      rows[i].selected = true;
      rows[i].focused = true;
      rangeFaultRow_ = static_cast<int>(i);
      return 0;
    }
  }
  return 1;
}

// The checks run in a fixed order, and the first failure shows its message and returns 0. quiet is
// passed on to CheckOutputPath. A missing output extension is appended to output itself.
int CMeldPageModel::CheckInputs(int quiet) {
  rangeFaultRow_ = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    CString path = RowPath(i);
    if (TooLong(path, 260)) {
      Refuse(path, IDS_TOO_LONG);
      return 0;
    }
    if (BadName(path)) {
      Refuse(path, IDS_INVALID_NAME);
      return 0;
    }
  }
  // The length and the name of each of these are both tested, so both
  // messages can appear.
  const struct {
    const CString* path;
    int limit;
  } subjects[] = {{&output, 254}, {&cover, 254}, {&mergeDocument, 260}};
  for (const auto& subject : subjects) {
    int ok = 1;
    if (TooLong(*subject.path, subject.limit)) {
      Refuse(*subject.path, IDS_TOO_LONG);
      ok = 0;
    }
    if (BadName(*subject.path)) {
      Refuse(*subject.path, IDS_INVALID_NAME);
      ok = 0;
    }
    if (!ok) return 0;
  }
  for (int i = 0; i < attachments.GetSize(); ++i) {
    const CString& path = attachments[i];
    if (TooLong(path, 260)) {
      Refuse(path, IDS_TOO_LONG);
      return 0;
    }
    if (BadName(path)) {
      Refuse(path, IDS_INVALID_NAME);
      return 0;
    }
  }
  if (rows.empty()) {
    Refuse(nullptr, IDS_NO_SOURCE);
    return 0;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    CString path = RowPath(i);
    if (!IsAcceptedSource(path)) {
      Refuse(path, IDS_NOT_SUPPORTED);
      return 0;
    }
    if (!probe_->FileExists(path)) {
      Refuse(path, IDS_NOT_FOUND);
      return 0;
    }
    if (HasExtension(path, L"lumx") && (outputType == 3 || outputType == 4)) {
      int type = host_->GetLumxType(path);
      if ((outputType == 3 && type == 3) || (outputType == 4 && type == 2)) {
        Refuse(path, IDS_TYPE_MISMATCH);
        return 0;
      }
    }
  }
  if (output.IsEmpty()) {
    Refuse(nullptr, IDS_NO_OUTPUT);
    return 0;
  }
  // Example: "report" becomes "report.lum" for type 1, and "x.lumx" under type 1 becomes
  // "x.lumx.lum".
  if (outputType == 1 && !HasExtension(output, L"lum"))
    output += L".lum";
  else if (outputType != 1 && !HasExtension(output, L"lumx"))
    output += L".lumx";
  CString folder = FolderPart(output);
  if (!probe_->IsDirectory(folder)) {
    RefuseText(folder + Text(IDS_NO_FOLDER));
    return 0;
  }
  std::vector<CString> sources;
  for (size_t i = 0; i < rows.size(); ++i) sources.push_back(RowPath(i));
  if (!pagejobs::CheckOutputPath(probe_, nullptr, title_, output, sources, output, quiet)) return 0;
  CString missing;
  for (int i = 0; i < attachments.GetSize(); ++i) {
    const CString& path = attachments[i];
    if (probe_->FileExists(path)) {
      // Comparing an attachment with the output is exact and case-sensitive.
      if (path == output) {
        Refuse(output, IDS_OUTPUT_IS_ATTACHMENT);
        return 0;
      }
    } else {
      // All missing attachments are gathered into one message, not refused one at a time.
      missing += path + L" ";
    }
  }
  if (!missing.IsEmpty()) {
    RefuseText(missing + Text(IDS_NOT_FOUND));
    return 0;
  }
  if (!cover.IsEmpty()) {
    if (!probe_->FileExists(cover)) {
      Refuse(cover, IDS_NOT_FOUND);
      return 0;
    }
    // Type 1 refuses bmp and png covers on top of the IsImageFile test.
    if (!IsImageFile(cover) || (outputType == 1 && (HasExtension(cover, L"bmp") || HasExtension(cover, L"png")))) {
      RefuseText(Text(IDS_COVER) + L"\n" + cover + L"\n" + Text(IDS_NOT_SUPPORTED));
      return 0;
    }
  }
  if (!CheckPageRanges()) return 0;
  if (!mergeDocument.IsEmpty()) {
    // When the first source is lum, the existence and format checks are skipped, but the type and
    // output checks below still apply.
    if (!FirstSourceIsLum()) {
      if (!probe_->FileExists(mergeDocument)) {
        Refuse(mergeDocument, IDS_NOT_FOUND);
        return 0;
      }
      if (!IsAcceptedMergeDocument(mergeDocument) || HasExtension(mergeDocument, L"txt")) {
        RefuseText(Text(IDS_MERGE_DOCUMENT) + L"\n" + mergeDocument + L"\n" + Text(IDS_NOT_SUPPORTED));
        return 0;
      }
    }
    if (outputType != 1 && HasExtension(mergeDocument, L"lumx")) {
      int type = host_->GetLumxType(mergeDocument);
      if ((outputType == 3 && type == 3) || (outputType == 4 && type == 2)) {
        Refuse(mergeDocument, IDS_TYPE_MISMATCH);
        return 0;
      }
    }
    if (mergeDocument.CompareNoCase(output) == 0) {
      Refuse(nullptr, IDS_MERGE_IS_OUTPUT);
      return 0;
    }
  }
  return 1;
}

// Fills the five chains from the page state. The item set by CoverLedJob must be non-null, since
// each row writes into it. Rows are appended to any existing source-item chain. Each distinct path
// gets one CPsJob, carrying the template of its first row.
void CMeldPageModel::BuildJobDescription(CLumJob** lumJobs, CPsJob** psJobs, CPageMerge** merges,
                                         CAttachmentFile** attachmentFiles, CJobSourceItem** sourceItems,
                                         int makeCover) {
  CPsFileItem* item = nullptr;
  CLumJob* job = pagejobs::CoverLedJob(host_, probe_, output, cover, makeCover, &item);

  CJobSourceItem** sourceTail = sourceItems;
  while (*sourceTail) sourceTail = &(*sourceTail)->next;
  CPsJob* firstPsJob = nullptr;
  CPsJob** psTail = &firstPsJob;
  for (size_t i = 0; i < rows.size(); ++i) {
    CString path = RowPath(i);
    const CString& templateName = rows[i].cells[1];
    int32_t first = static_cast<int32_t>(ReadPage(rows[i].cells[2]));
    int32_t last = static_cast<int32_t>(ReadPage(rows[i].cells[3]));

    auto* source = new CJobSourceItem;
    CopyField(source->sourcePath, kPathChars, path);
    CopyField(source->templateText, kPathChars, templateName);
    source->firstPage = first;
    source->lastPage = last;
    *sourceTail = source;
    sourceTail = &source->next;

    SetRecordText(item->path, path);
    item->firstPage = first;
    item->lastPage = last;
    item->coverFlag = 0;
    // A new print item is chained only when another row follows, so the last row's item ends the
    // chain.
    if (i + 1 < rows.size()) {
      item->next = new CPsFileItem;
      item = item->next;
    }

    bool known = false;
    for (CPsJob* psJob = firstPsJob; psJob && !known; psJob = psJob->next)
      known = psJob->sourcePath.wide && path == psJob->sourcePath.wide;
    if (!known) {
      auto* psJob = new CPsJob;
      SetRecordText(psJob->sourcePath, path);
      SetRecordText(psJob->templateName, templateName);
      *psTail = psJob;
      psTail = &psJob->next;
    }
  }

  CPageMerge* merge = nullptr;
  // No merge record is made when a type-1 job starts with a lum source.
  if (!mergeDocument.IsEmpty() && (!FirstSourceIsLum() || outputType != 1))
    merge = pagejobs::MergeRecord(output, mergeDocument);

  if (options_ && !rows.empty()) {
    // The options remember the last row's path and the first row's template.
    CopyField(options_->FileName, MAX_PATH, RowPath(rows.size() - 1));
    SetTemplateOption(rows[0].cells[1].Left(kTemplateChars));
  }
  *lumJobs = job;
  *psJobs = firstPsJob;
  *merges = merge;
  *attachmentFiles = pagejobs::AttachmentChain(attachments);
}

int CMeldPageModel::Submit() {
  if (outputType != 1) {
    // A packaged e-book never carries attachments.
    attachmentText.Empty();
    attachments.RemoveAll();
  }
  if (!CollectAttachments(1)) {
    Refuse(nullptr, IDS_DUPLICATE_ATTACHMENT);
    return 0;
  }
  // CollectAttachments must run before CheckInputs, which tests the rebuilt attachment list.
  if (!CheckInputs(0)) return 0;

  auto* target = new CJobTargetItem;
  CopyField(target->outputPath, kPathChars, output);
  CJobDescription description = {};
  BuildJobDescription(&description.lumJobs, &description.psJobs, &description.pageMerges, &description.attachments,
                      &description.sourceItems, 1);
  description.targetItems = target;
  description.extra = 0;
  description.kind = kJobKindMerge;
  if (options_) host_->SaveFileHistory(options_);

  // A failed submission returns 0 and keeps the whole page state.
  if (!pagejobs::Submit(host_, nullptr, description)) return 0;

  CBatchSettings* batch = host_->GetBatchSettings();
  if (batch && !rows.empty()) {
    CString first = RowPath(0);
    CopyField(batch->FileName, MAX_PATH, first);
    int slash = first.ReverseFind(L'\\');
    // A source without a folder leaves the remembered folder as it was.
    if (slash >= 0) CopyField(batch->Directory, MAX_PATH, first.Left(slash));
    // The first row's template is stored as the batch parameter template and then copied into the
    // option for the current type.
    CopyField(batch->ParamTpl, kTemplateChars, rows[0].cells[1]);
    if (options_) {
      CopyField(options_->Directory, MAX_PATH, batch->Directory);
      CopyField(options_->FileName, MAX_PATH, batch->FileName);
      CopyField(options_->ResetFontDir, MAX_PATH, batch->ResetFontDir);
      CopyField(options_->AddFontDir, MAX_PATH, batch->AddFontDir);
      SetTemplateOption(batch->ParamTpl);
    }
  }
  // After a successful submission the page is emptied and the job monitor is shown.
  rows.clear();
  attachments.RemoveAll();
  attachmentText.Empty();
  cover.Empty();
  mergeDocument.Empty();
  output.Empty();
  flags.up = flags.remove = flags.clear = flags.down = 0;
  host_->ShowJobMonitor();
  return 1;
}

void CMeldPageModel::FillFromJob(CLumJob* lumJobs, CPsJob* psJobs, CPageMerge* merges, CAttachmentFile* attachmentFiles) {
  output.Empty();
  cover.Empty();
  mergeDocument.Empty();
  if (merges && merges->items) mergeDocument = WideFromAnsi(merges->items->path);
  rows.clear();
  int loaded = 0;
  if (lumJobs) {
    output = WideFromAnsi(lumJobs->outputPath);
    for (CPsFileItem* item = lumJobs->items; item; item = item->next) {
      CString path = WideFromAnsi(item->path);
      // An item with coverFlag 1 becomes the cover instead of a row.
      if (item->coverFlag == 1) {
        cover = path;
        continue;
      }
      MeldRow row;
      row.cells[0] = FileNamePart(path);
      row.cells[2].Format(L"%d", static_cast<int>(item->firstPage));
      row.cells[3].Format(L"%d", static_cast<int>(item->lastPage));
      row.record.reset(new MeldRowRecord(static_cast<int>(rows.size()), path));
      rows.push_back(std::move(row));
      ++loaded;
    }
  }
  if (psJobs) {
    bool chosen = false;
    // A lum output is kept as type 1 only when the LUM entry exists. Otherwise "x" makes the
    // extension ".lumx", and the type becomes 2.
    if (HasExtension(output, L"lum")) {
      if (!host_->IsEnglishUi() && !host_->IsNative64()) {
        outputType = 1;
        if (options_) options_->ConvertToLumx = 0;
        RebuildTemplates();
        chosen = true;
      } else {
        output += L"x";
      }
    }
    if (!chosen) {
      outputType = 2;
      if (options_) options_->ConvertToLumx = 1;
      RebuildTemplates();
    }
    CString name = WideFromAnsi(psJobs->templateName);
    auto listed = [&name](const CStringArray& names) {
      for (int i = 0; i < names.GetSize(); ++i)
        if (names[i].CompareNoCase(name) == 0) return true;
      return false;
    };
    CStringArray type2;
    templates_->ListTemplatesOfType(2, type2);
    // A template missing from type 2 switches the type to the first of 3 or 4 whose list contains
    // it, and templateNames becomes that list. Only the first print job's template is tested.
    if (!listed(type2)) {
      for (int type : {3, 4}) {
        CStringArray names;
        templates_->ListTemplatesOfType(type, names);
        if (listed(names)) {
          outputType = type;
          templateNames.RemoveAll();
          for (int i = 0; i < names.GetSize(); ++i) templateNames.Add(names[i]);
          break;
        }
      }
    }
  }

  CStringArray missing;
  for (CPsJob* psJob = psJobs; psJob; psJob = psJob->next) {
    CString path = WideFromAnsi(psJob->sourcePath);
    CString name = WideFromAnsi(psJob->templateName);
    CString cell;
    bool installed = false;
    // An installed name is matched on its first kTemplateChars characters, while the saved option
    // below needs an exact match.
    for (int i = 0; i < templateNames.GetSize() && !installed; ++i) installed = SameFirst128(templateNames[i], name);
    if (installed) {
      cell = name;
    } else {
      CString option = TemplateOption();
      bool any = false;
      for (int i = 0; i < templateNames.GetSize(); ++i)
        if (templateNames[i] == option) {
          cell = templateNames[i];
          any = true;
        }
      if (!any) {
        static const UINT fallback[] = {IDS_STANDARD_TEMPLATE, IDS_LUMX_TEMPLATE, IDS_LUMX_TEMPLATE_TYPE3, IDS_LUMX_TEMPLATE_TYPE4};
        // The fallback is indexed by outputType - 1, and any type outside 1..4 uses
        // IDS_LUMX_TEMPLATE.
        cell = Text(fallback[outputType >= 1 && outputType <= 4 ? outputType - 1 : 1]);
      }
      bool remembered = false;
      for (int i = 0; i < missing.GetSize() && !remembered; ++i) remembered = missing[i].CompareNoCase(name) == 0;
      // Each missing template is reported once, compared case-insensitively.
      if (!remembered) missing.Add(name);
    }
    for (MeldRow& row : rows)
      if (row.record && path.CompareNoCase(row.record->path) == 0) row.cells[1] = cell;
  }

  attachments.RemoveAll();
  attachmentText.Empty();
  for (CAttachmentFile* attachment = attachmentFiles; attachment; attachment = attachment->next) {
    CString path = WideFromAnsi(attachment->path);
    // Empty paths and repeated file names are skipped. The text is rebuilt with " | " after each
    // path.
    if (path.IsEmpty() || HasDuplicateName(attachments, path)) continue;
    attachments.Add(path);
    attachmentText += path + L" | ";
  }

  if (!missing.IsEmpty()) {
    CString text;
    for (int i = 0; i < missing.GetSize(); ++i) text += CString(i ? L"、" : L"") + missing[i];
    RefuseText(text + L"  " + Text(IDS_TEMPLATE_MISSING));
  }
  if (!rows.empty()) {
    flags.clear = 1;
    flags.submit = 1;
    // Up is enabled only when more than one row was loaded, and nothing is selected, so remove
    // stays off.
    flags.up = loaded == 1 ? 0 : 1;
    flags.down = 0;
    flags.remove = 0;
  }
}
