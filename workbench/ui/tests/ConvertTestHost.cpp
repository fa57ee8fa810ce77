#include "ConvertTestHost.h"

#include "LUMXCore.h"
#include "QueuedJob.h"

using testsupport::WriteFileBytes;

// Text of a string resource by id, as a std::wstring for comparisons in tests.
std::wstring Str(UINT id) {
  CString text;
  text.LoadString(id);
  return text.Str();
}

namespace {

// A record without text gives an empty string, so copies in Submitted never hold null.
std::wstring Wide(const CRecordText& text) { return text.wide ? text.wide : L""; }

}  // namespace

// Both plug-in files have to exist before formats_.Build reads the folder, so that the format
// lists include them.
ConvertTestHost::ConvertTestHost(const std::wstring& programFolder) : programFolder_(programFolder) {
  CreateDirectoryW((programFolder + L"PlugIns").c_str(), nullptr);
  WriteFileBytes(programFolder + L"PlugIns\\plainprint.ipn", "ipn");
  WriteFileBytes(programFolder + L"PlugIns\\officeprint.ipn", "ipn");
  formats_.Build(programFolder.c_str());
}

ConvertTestHost::~ConvertTestHost() {
  // Jobs that the real queue manager leaves in pending_ are deleted here as CQueuedJob.
  for (int i = 0; i < pending_.GetSize(); ++i) delete static_cast<CQueuedJob*>(pending_.GetAt(i));
}

void ConvertTestHost::ListTemplates(int packaged, CStringArray& names) {
  // A nonzero packaged gives the three LUMX-side names, and zero gives the two plain ones.
  for (const wchar_t* name : packaged ? std::vector<const wchar_t*>{L"LUMX", L"LUMX compact", L"Text book"}
                                      : std::vector<const wchar_t*>{L"Standard template", L"Best quality"})
    names.Add(name);
}

int ConvertTestHost::GetTemplateLumxType(const wchar_t* name) {
  auto found = templateTypes.find(name);
  // A name not set in templateTypes reports type 1.
  return found == templateTypes.end() ? 1 : found->second;
}

int ConvertTestHost::GetLumxType(const wchar_t* path) { return ::GetLUMXType(path); }

// Output, cover and packaged flag keep the last LUM job's values, while items pile up across all
// jobs. For example, two jobs with 2 and 1 items give lumJobCount 2, three items, and the output
// of the second job. sourceItem and mergeItem come only from the first record of their lists.
int ConvertTestHost::SubmitJob(const CJobDescription& description) {
  Submitted seen;
  for (CLumJob* job = description.lumJobs; job; job = job->next) {
    ++seen.lumJobCount;
    seen.output = Wide(job->outputPath);
    seen.coverBitmap = Wide(job->coverBitmapPath);
    seen.packagedOutput = job->packagedOutput;
    for (CPsFileItem* item = job->items; item; item = item->next)
      seen.items.push_back({Wide(item->path), item->firstPage, item->lastPage, item->coverFlag});
  }
  for (CPsJob* job = description.psJobs; job; job = job->next)
    seen.psJobs.emplace_back(Wide(job->sourcePath), Wide(job->templateName));
  seen.hasMerge = description.pageMerges != nullptr;
  for (CAttachmentFile* file = description.attachments; file; file = file->next)
    seen.attachments.push_back(Wide(file->path));
  if (description.sourceItems) {
    seen.sourceItem = description.sourceItems->sourcePath;
    seen.sourceTemplate = description.sourceItems->templateText;
  }
  for (CJobSourceItem* item = description.sourceItems; item; item = item->next)
    seen.sourceItems.push_back({item->sourcePath, item->templateText, item->firstPage, item->lastPage});
  if (CPageMerge* merge = description.pageMerges) {
    seen.mergeOutput = Wide(merge->outputPath);
    seen.mergeValue = merge->mergeValue;
    if (merge->items) {
      seen.mergeItem = Wide(merge->items->path);
      seen.mergeItemValue = merge->items->itemValue;
    }
  }
  if (description.targetItems) seen.targetItem = description.targetItems->outputPath;
  seen.extra = description.extra;
  seen.kind = description.kind;
  submissions.push_back(seen);
  // With submitResult 0 the copy is kept but the job is refused with 0 and never reaches queue_.
  if (!submitResult) return 0;
  return queue_.SubmitJob(description);
}

void ConvertTest::SetUp() {
  UiTest::SetUp();
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", standins_.Path().c_str());
  host_.reset(new ConvertTestHost(program_.Path()));
}

void ConvertTest::TearDown() {
  // The host goes first, while the variable and the UI hooks are still in place.
  host_.reset();
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);
  UiTest::TearDown();
}

std::wstring ConvertTest::MakeFile(const std::wstring& name, const std::string& bytes) {
  std::wstring path = files_ / name;
  WriteFileBytes(path, bytes);
  return path;
}

std::vector<std::wstring> ConvertTest::Boxes() const {
  std::vector<std::wstring> texts;
  for (const auto& box : seams_.boxes) texts.push_back(box.text);
  return texts;
}
