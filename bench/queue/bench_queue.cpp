// AddJob of N watch-folder documents of one folder (distinct names) against
// creating and writing N files of the same size with CreateFileW/WriteFile,
// in the same run; N = 1,000 and 4,000, best of three rounds each. Then
// AddJob of 2,000 documents of one name (scan.ps in 2,000 folders) against
// 2,000 named apart, best of three rounds each.
//   tools/wine-run.sh build/win64/bin/bench_queue.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "JobQueueManage.h"
#include "WaitingJobs.h"
#include "test_support.h"

namespace {

class CBenchHost : public IJobQueueHost {
 public:
  ~CBenchHost() { Clear(); }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CBatchSettings* GetBatchSettings() override { return &batch; }
  CConverterLibrary* GetConverter() override { return nullptr; }
  CJobListLock& GetJobListLock() override { return lock; }
  IJobMonitor* GetJobMonitor() override { return nullptr; }
  CJobQueueManage* GetJobQueueManage() override { return &manager; }
  bool IsMovingJob() override { return false; }
  void SetUserJobEvent() override {}
  void ShowJobMonitor() override {}
  // The bench queues through CWaitingJobs directly: no folder is scanned or
  // watched, so the scan half is never asked.
  int AddJob(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*, int, int) override {
    return 0;
  }
  int RemoveJob(const wchar_t*, int) override { return 0; }
  void ClearOutputNames() override {}
  void GetInputMaskList(CStringList&) override {}
  CString GetAppFolder() const override { return CString(); }
  void Clear() {
    for (int i = 0; i < waiting.GetSize(); ++i) delete static_cast<CQueuedJob*>(waiting.GetAt(i));
    waiting.RemoveAll();
  }

  CPtrArray waiting;
  CBatchSettings batch;
  CJobListLock lock;
  CJobQueueManage manager{this};
};

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// One round of queuing; returns seconds and the size of one parameter file.
double QueueRound(int n, const std::wstring& temp, DWORD* fileSize) {
  testsupport::RemoveTree(temp + L"Tavik");
  CBenchHost host;
  CWaitingJobs jobs(&host);
  const double start = Now();
  for (int i = 0; i < n; ++i) {
    std::wstring source = L"C:\\watch\\document" + std::to_wstring(i) + L".txt";
    std::wstring output = L"D:\\out\\document" + std::to_wstring(i) + L".lum";
    if (jobs.AddJob(source.c_str(), output.c_str(), L"Default", L"D:\\out", nullptr, 0, 0) != 1) {
      fwprintf(stderr, L"AddJob failed at %d\n", i);
      return -1;
    }
  }
  const double seconds = Now() - start;
  WIN32_FILE_ATTRIBUTE_DATA data;
  GetFileAttributesExW(static_cast<CQueuedJob*>(host.waiting.GetAt(0))->jobFile, GetFileExInfoStandard, &data);
  *fileSize = data.nFileSizeLow;
  return seconds;
}

// One round of queuing n documents, each in a folder of its own: all named
// scan.ps, or named apart (scan0.ps, scan1.ps, ...). Seconds.
double FolderRound(int n, const std::wstring& temp, bool oneName) {
  testsupport::RemoveTree(temp + L"Tavik");
  CBenchHost host;
  CWaitingJobs jobs(&host);
  const double start = Now();
  for (int i = 0; i < n; ++i) {
    const std::wstring name = oneName ? L"scan" : L"scan" + std::to_wstring(i);
    const std::wstring folder = L"folder" + std::to_wstring(i) + L"\\";
    std::wstring source = L"C:\\watch\\" + folder + name + L".ps";
    std::wstring output = L"D:\\out\\" + folder + name + L".lum";
    if (jobs.AddJob(source.c_str(), output.c_str(), L"Default", L"D:\\out", nullptr, 0, 0) != 1) {
      fwprintf(stderr, L"AddJob failed at %d\n", i);
      return -1;
    }
  }
  return Now() - start;
}

double WriteRound(int n, const std::wstring& folder, DWORD size) {
  testsupport::RemoveTree(folder);
  CreateDirectoryW(folder.c_str(), nullptr);
  std::vector<char> bytes(size, 'x');
  const double start = Now();
  for (int i = 0; i < n; ++i) {
    std::wstring path = folder + L"document" + std::to_wstring(i) + L".txt.xml";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), size, &written, nullptr);
    CloseHandle(file);
  }
  return Now() - start;
}

}  // namespace

int main() {
  testsupport::TempDir dir;
  std::wstring temp = dir.Path();
  if (temp.back() != L'\\') temp += L'\\';
  SetEnvironmentVariableW(L"TMP", temp.c_str());
  SetEnvironmentVariableW(L"TEMP", temp.c_str());
  for (int n : {1000, 4000}) {
    double queued = 1e9, written = 1e9;
    DWORD size = 0;
    for (int round = 0; round < 3; ++round) {
      queued = std::min(queued, QueueRound(n, temp, &size));
      written = std::min(written, WriteRound(n, temp + L"plain\\", size));
    }
    wprintf(L"N=%d: AddJob %.1f us/entry, CreateFileW+WriteFile %.1f us/file (%lu bytes), ratio %.2f\n", n,
            queued * 1e6 / n, written * 1e6 / n, static_cast<unsigned long>(size), queued / written);
  }
  const int n = 2000;
  double oneName = 1e9, apart = 1e9;
  for (int round = 0; round < 3; ++round) {
    oneName = std::min(oneName, FolderRound(n, temp, true));
    apart = std::min(apart, FolderRound(n, temp, false));
  }
  wprintf(L"N=%d in folders of their own: one name %.1f us/entry, named apart %.1f us/entry, ratio %.2f\n", n,
          oneName * 1e6 / n, apart * 1e6 / n, oneName / apart);
  return 0;
}
