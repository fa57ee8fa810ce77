// A full scan of one pair (older e-book output) over N small documents in 40
// subfolders, queuing only, against a bare FindFirstFileW walk of the same
// tree in the same run; N = 1,000 and 4,000, best of three rounds each. The
// converter is the Ferrywell stand-in listing the mask "*.doc".
//   tools/wine-run.sh build/win64/bin/bench_scan.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "JobQueueManage.h"
#include "WaitingJobs.h"
#include "test_support.h"

namespace {

// MakeTree hands out documents round-robin: document i goes to s(i % 40), so 1,000 documents put
// 25 in each subfolder and 4,000 put 100.
const int kSubfolders = 40;

// Routes AddJob, RemoveJob and ClearOutputNames to its own CWaitingJobs, whose jobs the count in
// ScanRound reads from waiting; converter and manager start null and main sets them, manager for
// one round at a time.
class CBenchHost : public IJobQueueHost {
 public:
  // waiting holds the queued jobs as CQueuedJob pointers that Clear deletes; the destructor body
  // runs before any member is destroyed.
  ~CBenchHost() { Clear(); }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CBatchSettings* GetBatchSettings() override { return &batch; }
  CConverterLibrary* GetConverter() override { return converter; }
  CJobListLock& GetJobListLock() override { return lock; }
  IJobMonitor* GetJobMonitor() override { return nullptr; }
  CJobQueueManage* GetJobQueueManage() override { return manager; }
  bool IsMovingJob() override { return false; }
  void SetUserJobEvent() override {}
  void ShowJobMonitor() override {}
  int AddJob(const wchar_t* source, const wchar_t* output, const wchar_t* templateName, const wchar_t* destination,
             const wchar_t* subfolder, int userFlag, int packaged) override {
    return jobs.AddJob(source, output, templateName, destination, subfolder, userFlag, packaged);
  }
  void ClearOutputNames() override { jobs.ClearOutputNames(); }
  // Nothing is watched; the scanned folders hold the converter's own types
  // only, so no input plug-in adds masks.
  int RemoveJob(const wchar_t* path, int userFlag) override { return jobs.RemoveJob(path, userFlag); }
  void GetInputMaskList(CStringList&) override {}
  CString GetAppFolder() const override { return CString(); }
  void Clear() {
    for (int i = 0; i < waiting.GetSize(); ++i) delete static_cast<CQueuedJob*>(waiting.GetAt(i));
    waiting.RemoveAll();
  }

  CPtrArray waiting;
  CBatchSettings batch;
  CJobListLock lock;
  CConverterLibrary* converter = nullptr;
  CJobQueueManage* manager = nullptr;
  CWaitingJobs jobs{this};
};

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// Each call starts from an empty tree; every name ends in .doc so the mask *.doc takes them all,
// and root must end with a backslash because names are appended to it.
void MakeTree(const std::wstring& root, int files) {
  testsupport::RemoveTree(root);
  CreateDirectoryW(root.c_str(), nullptr);
  for (int s = 0; s < kSubfolders; ++s) CreateDirectoryW((root + L"s" + std::to_wstring(s)).c_str(), nullptr);
  for (int i = 0; i < files; ++i) {
    std::wstring path = root + L"s" + std::to_wstring(i % kSubfolders) + L"\\doc" + std::to_wstring(i) + L".doc";
    testsupport::WriteFileBytes(path, "small document");
  }
}

// Recurses into every subfolder except . and .., counting files only, so MakeTree's tree of n
// documents gives n; folder must end with a backslash, and a failed search counts 0.
int Walk(const std::wstring& folder) {
  int files = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0)
        files += Walk(folder + found.cFileName + L"\\");
    } else {
      ++files;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

// Seconds of one full scan; -1 when not every document was queued.
double ScanRound(CBenchHost& host, const std::wstring& temp, const std::wstring& in, const std::wstring& out,
                 int files) {
  // Each round starts like a fresh program: its own empty work folder.
  static int round = 0;
  // round is static, so work folders are numbered across all six calls, work1 to work6, and no
  // round reuses a folder.
  const std::wstring work = temp + L"work" + std::to_wstring(++round) + L"\\";
  CreateDirectoryW(work.c_str(), nullptr);
  SetEnvironmentVariableW(L"TMP", work.c_str());
  SetEnvironmentVariableW(L"TEMP", work.c_str());
  // out and the previous queue are emptied first, so the count at the end holds only this round's
  // jobs.
  testsupport::RemoveTree(out);
  host.Clear();
  CDirTemplateItem pair;
  // Directory and Destination are stored without the trailing backslash that in and out carry.
  wcscpy(pair.Directory, in.substr(0, in.size() - 1).c_str());
  wcscpy(pair.Destination, out.substr(0, out.size() - 1).c_str());
  wcscpy(pair.Template, L"Default");
  CPtrArray pairs;
  pairs.Add(&pair);
  // The timed span runs from SetScanning through WaitForScans, so it covers the finished scan and
  // not only its start.
  const double start = Now();
  host.manager->SetScanning(true);
  host.manager->StartScan(pairs);
  host.manager->WaitForScans();
  const double seconds = Now() - start;
  // Removing the work folder falls outside the timed span.
  testsupport::RemoveTree(work);
  return host.waiting.GetSize() == files ? seconds : -1;
}

// Seconds to create n small files in one fresh folder: what writing the job
// files costs by itself.
double CreateRound(const std::wstring& folder, int n) {
  testsupport::RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  const double start = Now();
  // Removing the folder before and after falls outside the timed span, so only creating and
  // writing the files is measured.
  for (int i = 0; i < n; ++i) testsupport::WriteFileBytes(folder + L"doc" + std::to_wstring(i) + L".doc.xml", "job");
  const double seconds = Now() - start;
  testsupport::RemoveTree(folder);
  return seconds;
}

}  // namespace

int main() {
  testsupport::TempDir dir;
  std::wstring temp = dir.Path();
  SetEnvironmentVariableW(L"TMP", temp.c_str());
  SetEnvironmentVariableW(L"TEMP", temp.c_str());
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", temp.c_str());
  // The converter is set to list the mask *.doc, the extension MakeTree gives every document.
  testsupport::SetStandinControl(temp, L"Ferrywell", "GetInputMask.list", "*.doc");

  CConverterLibrary converter;
  // Without a loaded converter no scan can run, so the benchmark stops with 1.
  if (!converter.Load()) {
    fwprintf(stderr, L"Ferrywell.dll not found beside the benchmark\n");
    return 1;
  }
  CBenchHost host;
  host.converter = &converter;
  // Index 0 holds N = 1,000 and index 1 holds N = 4,000.
  double perFile[2] = {}, createPerFile[2] = {};
  int index = 0;
  for (int n : {1000, 4000}) {
    const std::wstring in = temp + L"in\\", out = temp + L"out\\";
    MakeTree(in, n);
    double scan = 1e9, walk = 1e9, create = 1e9;
    for (int round = 0; round < 3; ++round) {
      // manager lives only in this loop body, so host.manager is set back to null right after the
      // round and never holds the address of a destroyed object.
      CJobQueueManage manager(&host, nullptr);
      host.manager = &manager;
      double seconds = ScanRound(host, temp, in, out, n);
      host.manager = nullptr;
      if (seconds < 0) {
        fwprintf(stderr, L"N=%d: not every document was queued\n", n);
        return 1;
      }
      scan = std::min(scan, seconds);
      const double start = Now();
      // The walk must find exactly n files; otherwise the program returns 1 without a message.
      if (Walk(in) != n) return 1;
      walk = std::min(walk, Now() - start);
      create = std::min(create, CreateRound(temp + L"create\\", n));
    }
    createPerFile[index] = create * 1e6 / n;
    perFile[index++] = scan * 1e6 / n;
    wprintf(L"N=%d: full scan %.1f us/queued file, FindFirstFileW walk %.2f us/file, ratio %.1f\n", n,
            scan * 1e6 / n, walk * 1e6 / n, scan / walk);
  }
  // The queue is emptied and the converter unloaded before the summary; the host's destructor then
  // clears an empty list.
  host.Clear();
  converter.Unload();
  // perFile is per file, so multiplying by 4 gives the ratio of total times: 50 us/file at 1,000
  // and 60 us/file at 4,000 give 60 × 4 / 50 = 4.8, and even scaling would give 4.
  wprintf(L"4,000-file scan / 1,000-file scan: %.2f (goal at most 5)\n", perFile[1] * 4 / perFile[0]);
  // The same ratio for CreateRound alone, to set beside the scan ratio above.
  wprintf(L"creating 4,000 / 1,000 files in one folder alone: %.2f (%.0f and %.0f us/file)\n",
          createPerFile[1] * 4 / createPerFile[0], createPerFile[0], createPerFile[1]);
  return 0;
}
