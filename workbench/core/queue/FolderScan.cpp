/*
 * Implements CFolderScan, which turns mask texts into masks, walks the pair's Directory tree or a
 * part of it, and queues each matching visible file as a job through the host. ForEachMaskText
 * yields the mask texts. Each text then goes to ScanFolder, ScanAddedFolder or AddFile, which
 * filter it through MasksOf and pass every hit to AddFound. AddFound builds the mirrored output
 * path, checks both lengths and, for watch-library events, waits until the file is complete.
 * manager_->IsStopping() is checked between steps, so a stop request ends a scan early.
 */
#include "FolderScan.h"

#include <utility>

#include "FolderOps.h"
#include "PathTests.h"
#include "WaitingJobs.h"

namespace {

const wchar_t kPostScriptMask[] = L"*.ps";
const wchar_t kExcludedMask[] = L"*.mht";

CString WithBackslash(const wchar_t* folder) {
  CString text(folder);
  if (text.IsEmpty() || text.GetAt(text.GetLength() - 1) != L'\\') text += L'\\';
  return text;
}

bool StartsWithNoCase(const CString& text, const CString& prefix) {
  return text.GetLength() >= prefix.GetLength() && text.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// A mask text of any length split at ";" (a long text is used whole, never
// cut into a different mask).
std::vector<CString> SplitMasks(const CString& text) {
  std::vector<CString> masks;
  int start = 0;
  // Looping while start equals the length keeps the piece after the last ";": "*.doc;;*.rtf" gives
  // "*.doc" and "*.rtf", and the empty piece between the semicolons is dropped.
  while (start <= text.GetLength()) {
    int end = text.Find(L';', start);
    if (end < 0) end = text.GetLength();
    if (end > start) masks.push_back(text.Mid(start, end - start));
    start = end + 1;
  }
  return masks;
}

// The extension test on the file name alone: the path's may be too long for
// the path tests, and such a document must still reach the length check.
bool NameHasExtension(const CString& name, const CString& extension) {
  // Only the text after the last dot counts, with case ignored: a.tar.doc has doc, but a.docx does
  // not.
  const int dot = name.ReverseFind(L'.');
  return dot >= 0 && name.Mid(dot + 1).CompareNoCase(extension) == 0;
}

bool IsHidden(const wchar_t* path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

}  // namespace

CString MaskExtension(const CString& mask) {
  int dot = mask.Find(L'.');
  return dot < 0 ? CString() : mask.Mid(dot + 1);
}

// Each child's subfolders are collected before the child itself is added, and only the top call
// sets *leaf, because recursive calls pass null.
int CollectSubfolders(const CString& folder, std::vector<CString>& folders, int* leaf) {
  if (leaf) *leaf = 1;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(folder + L"*.*", &found);
  if (search == INVALID_HANDLE_VALUE) return 1;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
    if (leaf) *leaf = 0;
    CString child = folder + found.cFileName + L"\\";
    CollectSubfolders(child, folders, nullptr);
    folders.push_back(child);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return 1;
}

CFolderScan::CFolderScan(CJobQueueManage* manager, const CDirTemplateItem& pair, CNoConvertMasks masks)
    : manager_(manager), pair_(pair), masks_(std::move(masks)), root_(WithBackslash(pair.Directory)) {}

// Only the older-format no-convert list (lum) is consulted here; packaged masks are filtered
// against lumx in ForEachMaskText.
bool CFolderScan::IsConvertibleMask(const CString& mask) const {
  for (const CString& excluded : masks_.lum)
    if (mask.CompareNoCase(excluded) == 0) return false;
  return true;
}

void CFolderScan::NextScanMask(int& more, int& include, int& skip, CString& mask, int& packagedIndex) const {
  const std::vector<CString>& packaged = manager_->GetPackagedMasks();
  // Once the converter has no more masks, the next packaged mask takes over; an empty one, or the
  // end of the list, leaves more at 0 and so ends the caller's loop.
  if (more == 0) {
    if (packagedIndex < static_cast<int>(packaged.size())) {
      mask = packaged[packagedIndex];
      more = mask.IsEmpty() ? 0 : 1;
    }
    ++packagedIndex;
  }
  // A "*.ps" that comes back later is skipped, since the sequence already began with it.
  if (more == 1) skip = mask.CompareNoCase(kPostScriptMask) == 0 ? 1 : 0;
  include = 0;
  for (const CString& one : SplitMasks(mask)) {
    if (IsConvertibleMask(one) && one != kExcludedMask) {
      include = 1;
      break;
    }
  }
}

void CFolderScan::ForEachMaskText(const std::function<void(const CString&)>& scan) {
  if (IsPackaged()) {
    std::vector<CString> masks = manager_->GetPackagedMasks();
    CStringList inputMasks;
    manager_->GetHost()->GetInputMaskList(inputMasks);
    for (const CString& mask : inputMasks) masks.push_back(mask);
    for (const CString& mask : masks) {
      bool excluded = false;
      // A packaged mask text is dropped when it equals any lumx no-convert mask, case ignored.
      for (const CString& other : masks_.lumx) excluded |= mask.CompareNoCase(other) == 0;
      if (!excluded) scan(mask);
      if (manager_->IsStopping()) return;
    }
    return;
  }

  CString mask = kPostScriptMask;
  int more = 1, skip = 0, include = IsConvertibleMask(mask) ? 1 : 0;
  int converterIndex = 0, packagedIndex = 0;
  // Each pass scans the mask in hand unless it is skipped or wholly excluded, then asks the
  // converter for the next one by index.
  while (more) {
    if (skip == 0 && include == 1) scan(mask);
    if (manager_->IsStopping()) return;
    mask = manager_->GetConverterMask(converterIndex, &more);
    ++converterIndex;
    NextScanMask(more, include, skip, mask, packagedIndex);
  }
}

std::vector<CString> CFolderScan::MasksOf(const CString& maskText) const {
  if (IsPackaged()) return {maskText};
  std::vector<CString> masks;
  for (const CString& mask : SplitMasks(maskText))
    if (IsConvertibleMask(mask)) masks.push_back(mask);
  return masks;
}

void CFolderScan::ScanFolder(const CString& maskText) { ScanTree(maskText, root_, true, false); }

void CFolderScan::ScanAddedFolder(const CString& maskText, const wchar_t* folder) {
  CString root = WithBackslash(folder);
  if (!StartsWithNoCase(root, root_)) return;
  ScanTree(maskText, root, false, true);
}

void CFolderScan::ScanTree(const CString& maskText, const CString& root, bool removeEmpty, bool waitForFile) {
  for (const CString& mask : MasksOf(maskText)) {
    std::vector<CString> folders{root};
    CollectSubfolders(root, folders, nullptr);
    const CString extension = MaskExtension(mask);
    for (const CString& folder : folders) {
      if (manager_->IsStopping()) return;
      // RemoveDirectoryW fails on a folder that still holds anything, so only empty ones go;
      // deeper folders come first, so a parent emptied this way is removed in turn. The root is
      // kept, and the search in a removed folder finds nothing.
      if (removeEmpty && folder != root) RemoveDirectoryW(folder);
      const CString relative = folder.Mid(root_.GetLength());
      WIN32_FIND_DATAW found;
      HANDLE search = FindFirstFileW(folder + mask, &found);
      if (search == INVALID_HANDLE_VALUE) continue;
      do {
        // A pattern also matches longer extensions ("*.doc" finds a.docx).
        if (!NameHasExtension(found.cFileName, extension)) continue;
        manager_->SetPairScanning(true);
        AddFound(relative, found.cFileName, extension, waitForFile);
      } while (!manager_->IsStopping() && FindNextFileW(search, &found));
      FindClose(search);
    }
  }
}

void CFolderScan::AddFile(const CString& maskText, const wchar_t* file) {
  const CString path(file);
  const int slash = path.ReverseFind(L'\\');
  // A path without a backslash or outside the Directory is ignored; only the first mask whose
  // extension matches queues the file.
  if (slash < 0) return;
  const CString folder = path.Left(slash + 1);
  if (!StartsWithNoCase(folder, root_)) return;
  for (const CString& mask : MasksOf(maskText)) {
    const CString extension = MaskExtension(mask);
    if (!NameHasExtension(path.Mid(slash + 1), extension)) continue;
    AddFound(folder.Mid(root_.GetLength()), path.Mid(slash + 1), extension, true);
    return;
  }
}

void CFolderScan::AddFound(const CString& relative, const CString& name, const CString& extension,
                           bool waitForFile) {
  const CString source = root_ + relative + name;
  const CString outputFolder = WithBackslash(pair_.Destination) + relative;
  CreateFolderChain(outputFolder);

  // Only the last extension is dropped: a.b.doc gives the stem a.b, and a name without a dot is
  // kept whole.
  const int dot = name.ReverseFind(L'.');
  CString output = outputFolder + (dot < 0 ? name : name.Left(dot));
  if (manager_->IsModifyOutputName()) output += L"(" + extension + L")";
  output += IsPackaged() ? L".lumx" : L".lum";

  CString subfolder;
  if (!relative.IsEmpty()) subfolder = L"\\" + relative.Left(relative.GetLength() - 1);

  if (!FileExists(source) || IsHidden(source)) return;
  // A longer path would be cut short in the entry and name another file;
  // the monitor says which document was passed over.
  if (source.GetLength() >= kPathChars || output.GetLength() >= kPathChars) {
    ReportPathTooLong(source.GetLength() >= kPathChars ? source : output);
    return;
  }
  // The wait comes after the length check, and a file whose wait fails is not queued.
  if (waitForFile && !manager_->WaitForComplete(source)) return;
  if (manager_->IsStopping()) return;
  manager_->GetHost()->AddJob(source, output, pair_.Template, pair_.Destination, subfolder, 0, pair_.LUMXTemplate);
}
