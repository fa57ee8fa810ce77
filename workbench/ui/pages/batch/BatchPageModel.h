// The decisions of the batch and watch-folder page that need no window: the
// checks a new folder pair must pass, which folder mappings of the batch
// settings no longer have a pair on the page, and which row is selected
// after rows were removed. Questions about folders go through
// IBatchFolderProbe so that tests can answer them.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "BatchSettings.h"
#include "TavikContainers.h"
#include "TavikString.h"

// Folder questions of the page; by default the real ones (a missing folder
// on an existing drive is created by FolderExists).
class IBatchFolderProbe {
 public:
  virtual ~IBatchFolderProbe() = default;
  virtual bool FolderExists(const wchar_t* folder);
  virtual bool IsFolderWritable(const wchar_t* folder);
};

// The outcome of the checks of a new pair.
struct PairCheck {
  enum Verdict { Accept, Ignore, Refuse };
  Verdict verdict = Accept;
  UINT text = 0;          // string id of the refusal's message
  CString prefix;         // a folder shown before the text, followed by a blank
  bool owned = true;      // the page owns the box (else no owner)
  bool folderCaption = false;  // caption string 290, else the application title
};

// Checks a new pair (texts already trimmed) against the sources of the
// listed pairs, in the page's order of refusals.
PairCheck CheckNewPair(const CString& source, const CString& output, const CString& templateName,
                       const std::vector<CString>& listedSources, IBatchFolderProbe* probe);

// Equal as the page and the batch settings keep pairs: folders on their
// first 260 characters, the template on its first 128, ignoring case; the
// packaged switch exactly.
bool SamePair(const CDirTemplateItem& a, const CDirTemplateItem& b);

// Indices, ascending, of the mappings that have no equal pair on the page.
std::vector<int> StaleMappings(const CBatchSettings& settings,
                               const std::vector<std::unique_ptr<CDirTemplateItem>>& pairs);

// The row selected after removing rows when the first removed was first and
// remaining rows are left: that index, row 0 when it is past the end, -1
// when no row is left.
int SelectionAfterRemoval(int first, int remaining);

// A new pair; Template keeps its first 127 characters.
std::unique_ptr<CDirTemplateItem> MakePair(const wchar_t* source, const wchar_t* output, const wchar_t* templateName,
                                           int packaged);

// A view of pairs as the queue manager takes them (pointers not owned).
CPtrArray PairPointers(const std::vector<std::unique_ptr<CDirTemplateItem>>& pairs);
