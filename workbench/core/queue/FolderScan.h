// CFolderScan: one scan of one folder pair, for a full scan or for a path the
// watch library reported. It holds its own copies of the pair and of the
// no-convert masks, so the batch page and the next settings read may change
// theirs meanwhile.
//
// Every file found becomes a watch-folder job (IJobQueueHost::AddJob) whose
// output mirrors its place below the pair's Directory: for C:\in\sub\a.doc of
// the pair C:\in -> D:\out the output is D:\out\sub\a.lum (a(doc).lum with the
// modify-output-name switch; .lumx for a packaged pair) with the subfolder
// text "\sub"; D:\out\sub\ is created for every file found.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "BatchSettings.h"
#include "JobQueueManage.h"

class CFolderScan {
 public:
  CFolderScan(CJobQueueManage* manager, const CDirTemplateItem& pair, CNoConvertMasks masks);

  // The mask texts the pair is scanned with, in order. A packaged pair: the
  // packaged masks, then the input-format masks, each one whole, without the
  // packaged no-convert masks. Else "*.ps", each mask text of the converter
  // (one mask or several joined by ";") and then the packaged masks, each
  // text only when one of its masks is convertible and not "*.mht".
  void ForEachMaskText(const std::function<void(const CString& maskText)>& scan);
  // One step of that sequence for the older format (in and out).
  void NextScanMask(int& more, int& include, int& skip, CString& mask, int& packagedIndex) const;
  // False when the mask equals a no-convert mask of the older format (case
  // ignored).
  bool IsConvertibleMask(const CString& mask) const;

  // Full scan of the pair's Directory with one mask text: empty subfolders
  // are removed, files are queued as they are.
  void ScanFolder(const CString& maskText);
  // Scan of a folder created below the Directory: files are queued once
  // complete.
  void ScanAddedFolder(const CString& maskText, const wchar_t* folder);
  // A file created below the Directory: the first mask whose extension it has
  // decides; the file is queued once complete.
  void AddFile(const CString& maskText, const wchar_t* file);

  const CDirTemplateItem& GetPair() const { return pair_; }

 private:
  bool IsPackaged() const { return pair_.LUMXTemplate != 0; }
  // The masks of a mask text that this pair's scans use.
  std::vector<CString> MasksOf(const CString& maskText) const;
  void ScanTree(const CString& maskText, const CString& root, bool removeEmpty, bool waitForFile);
  // Queues folder + name; `relative` is the folder below the Directory
  // ("" or "sub\deeper\"), `extension` the mask's extension as it writes it.
  void AddFound(const CString& relative, const CString& name, const CString& extension, bool waitForFile);

  CJobQueueManage* manager_;
  CDirTemplateItem pair_;
  CNoConvertMasks masks_;
  CString root_;  // the Directory with a trailing backslash
};

// The mask text, as the mask writes it, after its first dot ("doc" for
// "*.doc"); empty without a dot.
CString MaskExtension(const CString& mask);

// Every folder below `folder` (given with a trailing backslash), each with a
// trailing backslash, deeper folders before their parents, siblings in the
// order the file system lists them. *leaf is 1 when `folder` has no
// subfolder. 1.
int CollectSubfolders(const CString& folder, std::vector<CString>& folders, int* leaf);
