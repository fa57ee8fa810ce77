/*
 * Implements the batch page's decisions that need no window. CheckNewPair runs its tests in a
 * fixed order and returns the first refusal as a PairCheck, which the dialog turns into a message
 * box. SamePair compares pairs case-insensitively on bounded lengths, and StaleMappings uses it to
 * find batch-settings mappings that no page pair matches. MakePair builds a pair cut to the fixed
 * fields, and PairPointers gives a non-owning pointer view for the queue manager. The default
 * IBatchFolderProbe methods forward to the global folder functions.
 */
#include "BatchPageModel.h"
#include "PageHost.h"

#include "BatchPageRes.h"
#include "CommonRes.h"

#include <cstring>

#include "FolderOps.h"
#include "PathTests.h"
#include "TextConvert.h"

namespace {

// The ANSI form of a path takes 260 bytes or more.
bool AnsiTooLong(const wchar_t* path) {
  // The unique_ptr frees the converted text; a null result from WideToAnsi makes the test false,
  // so such a path goes on to the later checks.
  std::unique_ptr<char[]> ansi(WideToAnsi(path));
  // strlen counts bytes, not characters, so in a multibyte code page a path of fewer characters
  // than kPathChars can still be refused.
  return ansi && std::strlen(ansi.get()) >= static_cast<size_t>(kPathChars);
}

bool SameText(const wchar_t* a, const wchar_t* b, int chars) {
  // wcsnlen caps each length at chars, so only the first chars characters take part: two paths
  // that differ only past that point count as equal.
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, static_cast<int>(wcsnlen(a, chars)), b,
                        static_cast<int>(wcsnlen(b, chars))) == CSTR_EQUAL;
}

// Fills every field of a Refuse verdict; with the default empty prefix the message is the string
// alone.
PairCheck Refusal(UINT text, bool owned, bool folderCaption, const CString& prefix = CString()) {
  PairCheck check;
  check.verdict = PairCheck::Refuse;
  check.text = text;
  check.owned = owned;
  check.folderCaption = folderCaption;
  check.prefix = prefix;
  return check;
}

}  // namespace

// The :: qualifier calls the global functions of the same names, not these virtuals again.
bool IBatchFolderProbe::FolderExists(const wchar_t* folder) { return ::FolderExists(folder); }
bool IBatchFolderProbe::IsFolderWritable(const wchar_t* folder) { return ::IsFolderWritable(folder); }

PairCheck CheckNewPair(const CString& source, const CString& output, const CString& templateName,
                       const std::vector<CString>& listedSources, IBatchFolderProbe* probe) {
  // The length tests come before the empty test, so an over-long path is refused even when another
  // field is empty, and the message starts with that path.
  if (AnsiTooLong(source)) return Refusal(IDS_PATH_TOO_LONG_SUFFIX, true, false, source);
  if (AnsiTooLong(output)) return Refusal(IDS_PATH_TOO_LONG_SUFFIX, true, false, output);
  // Ignore makes the dialog show no message and add nothing.
  if (source.IsEmpty() || output.IsEmpty() || templateName.IsEmpty()) {
    PairCheck ignore;
    ignore.verdict = PairCheck::Ignore;
    return ignore;
  }
  // A source equal to a listed source (ignoring case), or one that IsNestedFolder reports as
  // nested with it, is refused before either folder is probed.
  for (const CString& listed : listedSources)
    if (source.CompareNoCase(listed) == 0 || IsNestedFolder(source, listed))
      return Refusal(IDS_SOURCE_LISTED, false, false);
  if (!probe->FolderExists(source) || !probe->FolderExists(output)) return Refusal(IDS_FOLDER_MISSING, true, true);
  // Reached only when both folders exist; source and output may not be nested.
  if (IsNestedFolder(source, output)) return Refusal(IDS_FOLDERS_NESTED, false, false);
  if (!probe->IsFolderWritable(output)) return Refusal(IDS_NOT_WRITABLE_SUFFIX, true, true, output);
  // A default PairCheck has verdict Accept.
  return PairCheck();
}

bool SamePair(const CDirTemplateItem& a, const CDirTemplateItem& b) {
  return SameText(a.Directory, b.Directory, kPathChars) && SameText(a.Destination, b.Destination, kPathChars) &&
         SameText(a.Template, b.Template, kTemplateChars) && a.LUMXTemplate == b.LUMXTemplate;
}

// Each mapping is compared with every page pair, so the indices come out in ascending order;
// callers remove them from the back.
std::vector<int> StaleMappings(const CBatchSettings& settings,
                               const std::vector<std::unique_ptr<CDirTemplateItem>>& pairs) {
  std::vector<int> stale;
  for (int i = 0; i < settings.GetMappingCount(); ++i) {
    const CDirTemplateItem* mapping = settings.GetMapping(i);
    bool kept = false;
    for (const auto& pair : pairs)
      if (SamePair(*mapping, *pair)) {
        kept = true;
        break;
      }
    if (!kept) stale.push_back(i);
  }
  return stale;
}

// Example: first 3 with 5 left gives 3; first 4 with 4 left gives 0; nothing left gives -1.
int SelectionAfterRemoval(int first, int remaining) {
  if (remaining <= 0) return -1;
  return first >= 0 && first < remaining ? first : 0;
}

std::unique_ptr<CDirTemplateItem> MakePair(const wchar_t* source, const wchar_t* output, const wchar_t* templateName,
                                           int packaged) {
  auto pair = std::make_unique<CDirTemplateItem>();
  // lstrcpynW copies at most size minus one characters and always terminates, so longer inputs are
  // cut to fit.
  lstrcpynW(pair->Directory, source, kPathChars);
  lstrcpynW(pair->Destination, output, kPathChars);
  lstrcpynW(pair->Template, templateName, kTemplateChars);
  pair->LUMXTemplate = packaged;
  return pair;
}

// The pointers stay valid only while pairs keeps its elements.
CPtrArray PairPointers(const std::vector<std::unique_ptr<CDirTemplateItem>>& pairs) {
  CPtrArray pointers;
  for (const auto& pair : pairs) pointers.Add(pair.get());
  return pointers;
}
