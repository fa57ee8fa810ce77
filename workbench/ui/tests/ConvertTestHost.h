// The convert page's host for tests: settings records of its own, the
// input-format lists of a program folder holding plainprint.ipn and
// officeprint.ipn, fixed template lists, the LUMXCore and Ferrywell
// stand-ins (their logs and controls in a folder of the fixture), and a
// submission that keeps a readable copy of what it was handed before a real
// queue manager writes the job file and takes the records.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ConvertPageModel.h"
#include "InputFormats.h"
#include "JobQueue.h"
#include "JobQueueManage.h"
#include "TestQueueHost.h"
#include "UiTestSupport.h"
#include "test_support.h"

// One submission as the queue saw it (texts copied out of the records).
struct Submitted {
  struct Item {
    std::wstring path;
    int first, last, cover;
  };
  std::wstring output, coverBitmap;
  int packagedOutput = 0;
  int lumJobCount = 0;
  std::vector<Item> items;
  std::vector<std::pair<std::wstring, std::wstring>> psJobs;  // source, template
  bool hasMerge = false;
  std::vector<std::wstring> attachments;  // empty texts for records without a path
  std::wstring sourceItem, sourceTemplate, targetItem;
  int extra = -1, kind = -1;
  // Every source item in order, and the page-merge record when there is one.
  struct SourceItem {
    std::wstring path, templateText;
    int first, last;
  };
  std::vector<SourceItem> sourceItems;
  std::wstring mergeOutput, mergeItem;
  int mergeValue = 0, mergeItemValue = 0;
};

class ConvertTestHost : public IPageHost, public CTestQueueHost {
 public:
  explicit ConvertTestHost(const std::wstring& programFolder);
  ~ConvertTestHost() override;

  // IPageHost
  CZelvoTavikOptions* GetOptions() override { return &options; }
  CBatchSettings* GetBatchSettings() override { return &batch; }
  CConverterLibrary* GetConverter() override { return converter.HasConverter() ? &converter : nullptr; }
  CString GetAppTitle() override { return L"Zelvo Tavik"; }
  CString GetProgramFolder() override { return programFolder_.c_str(); }
  bool IsEnglishUi() override { return english; }
  bool IsNative64() override { return native64; }
  CString GetPrintedTypeMasks() override { return formats_.GetPrintedTypeMasks(); }
  CString GetInputTypeMasks() override { return formats_.GetInputTypeMasks(); }
  void GetPrintedExtensions(CStringList& list) override { formats_.GetPrintedExtensions(list); }
  void GetOpenFilters(CStringList& list) override { formats_.GetOpenFilters(list); }
  void GetGroupOpenFilters(CStringList& list) override { formats_.GetGroupOpenFilters(list); }
  void ListTemplates(int packaged, CStringArray& names) override;
  int GetTemplateLumxType(const wchar_t* name) override;
  int GetLumxType(const wchar_t* path) override;
  void EditTemplates(wchar_t* name, int packaged) override { ++editedTemplates; }
  int SubmitJob(const CJobDescription& description) override;
  void ShowJobMonitor() override { ++monitorShown; }
  void SaveFileHistory(const CZelvoTavikOptions* saved) override { ++historySaved; }

  // IJobQueueHost, for the real queue manager behind SubmitJob.
  CPtrArray* GetPendingJobs() override { return &pending_; }
  CJobListLock& GetJobListLock() override { return lock_; }
  IJobMonitor* GetJobMonitor() override { return nullptr; }
  CJobQueueManage* GetJobQueueManage() override { return &queue_; }
  bool IsMovingJob() override { return false; }
  void SetUserJobEvent() override {}
  // Folder scans record the sources they queue (read after WaitForScans).
  int AddJob(const wchar_t* source, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int,
             int) override {
    scannedJobs.push_back(source);
    return 1;
  }
  void GetInputMaskList(CStringList& list) override {
    for (const std::wstring& mask : inputMasks) list.AddTail(mask.c_str());
  }

  CZelvoTavikOptions options;
  CBatchSettings batch;
  CConverterLibrary converter;
  bool english = true, native64 = true;
  std::map<std::wstring, int> templateTypes;
  std::vector<std::wstring> inputMasks;  // the masks a folder scan takes
  std::vector<std::wstring> scannedJobs;
  // 1 queues through the real manager; 0 refuses (the page keeps the records).
  int submitResult = 1;
  std::vector<Submitted> submissions;
  int monitorShown = 0, historySaved = 0, editedTemplates = 0;

 private:
  std::wstring programFolder_;
  CInputFormats formats_;
  CPtrArray pending_;
  CJobListLock lock_;
  CJobQueueManage queue_{this};
};

// Window tests of the convert page with a host, a stand-in folder and a
// program folder with two input plug-ins.
class ConvertTest : public UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A file of the fixture's folder with the given bytes; its path.
  std::wstring MakeFile(const std::wstring& name, const std::string& bytes = "x");
  std::vector<std::string> Log(const wchar_t* component) const {
    return testsupport::StandinLog(standins_.Path(), component);
  }
  void Control(const wchar_t* component, const std::string& key, const std::string& value) {
    testsupport::SetStandinControl(standins_.Path(), component, key, value);
  }
  // Texts of the message boxes shown so far.
  std::vector<std::wstring> Boxes() const;

  testsupport::TempDir files_, program_, standins_;
  std::unique_ptr<ConvertTestHost> host_;
};

std::wstring Str(UINT id);
