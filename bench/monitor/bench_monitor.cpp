// The job monitor page under load, each figure against a baseline of the same
// run, best of three rounds:
//  - 5,000 rows added from a worker thread through the page (each call runs
//    on the page's thread) against the same rows inserted on the page's
//    thread with plain list calls (goal: at most 3x);
//  - 20,000 log lines of which a fifth are warnings or errors (coloured)
//    against the same lines all plain (goal: at most 2x), and within the
//    coloured run the last 2,000 lines against the first 2,000 (goal: at
//    most 2x).
//   tools/wine-run.sh build/win64/bin/bench_monitor.exe
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KivResultDlg.h"
#include "ResourceHandle.h"

namespace {

class CBenchHost : public IMonitorPageHost {
 public:
  bool IsClosing() override { return false; }
  HBITMAP GetBackgroundBitmap() override { return nullptr; }
};

class CBenchApp : public IMonitorAppSide {
 public:
  CJobParameters* GetJobParameters() override { return &record; }
  CKivEstimateEngine* GetEstimateEngine() override { return nullptr; }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CJobListLock& GetJobListLock() override { return lock; }
  CString GetAppFolder() override { return L"C:\\"; }
  CJobParameters record;
  CPtrArray waiting;
  CJobListLock lock;
};

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::vector<std::unique_ptr<CQueuedJob>> MakeJobs(int n) {
  std::vector<std::unique_ptr<CQueuedJob>> jobs;
  for (int i = 0; i < n; ++i) {
    auto job = std::make_unique<CQueuedJob>();
    job->sourceItems = new CJobSourceItem;
    swprintf(job->sourceItems->sourcePath, kPathChars, L"C:\\watch\\document%d.txt", i);
    job->targetItems = new CJobTargetItem;
    swprintf(job->targetItems->outputPath, kPathChars, L"D:\\out\\document%d.lum", i);
    wcscpy(job->dateText, L"2024-5-6");
    jobs.push_back(std::move(job));
  }
  return jobs;
}

struct Page {
  CBenchHost host;
  CBenchApp app;
  std::unique_ptr<CKivResultDlg> page;
  HWND parent = nullptr;
  Page() {
    parent = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 700, 420, nullptr, nullptr, nullptr, nullptr);
    page = std::make_unique<CKivResultDlg>(&host, &app);
    page->Create(parent);
    page->ShowPage(TRUE);
  }
  ~Page() {
    page.reset();
    DestroyWindow(parent);
  }
};

// Rows through the page from a worker thread.
double WorkerRows(const std::vector<std::unique_ptr<CQueuedJob>>& jobs) {
  Page p;
  std::atomic<bool> done{false};
  const double start = Now();
  std::thread worker([&] {
    for (const auto& job : jobs) p.page->AddQueueRow(job.get());
    done = true;
  });
  while (!done) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    Pump();
  }
  worker.join();
  const double seconds = Now() - start;
  if (p.page->GetList().GetItemCount() != static_cast<int>(jobs.size())) fprintf(stderr, "rows missing\n");
  return seconds;
}

// The same rows with plain list calls on the page's own thread.
double PlainRows(const std::vector<std::unique_ptr<CQueuedJob>>& jobs) {
  Page p;
  CListCtrl& list = p.page->GetList();
  const double start = Now();
  for (const auto& job : jobs) {
    int row = list.InsertItem(list.GetItemCount(), L"", 0);
    list.SetItemData(row, reinterpret_cast<LPARAM>(job.get()));
    const wchar_t* slash = wcsrchr(job->targetItems->outputPath, L'\\');
    list.SetItemText(row, 1, slash + 1);
    list.SetItemText(row, 4, job->dateText);
    list.EnsureVisible(row, false);
  }
  Pump();
  return Now() - start;
}

// 20,000 lines; with coloured set every fifth is a warning or an error.
// Returns the whole time and the times of the first and last 2,000 lines.
void LogLines(bool coloured, double* whole, double* first, double* last) {
  Page p;
  HWND page = p.page->m_hWnd;
  wcscpy(p.app.record.sourcePath, L"C:\\in\\book.txt");
  wcscpy(p.app.record.outputPath, L"C:\\out\\book.lum");
  SendMessageW(page, kLogLineMessage, 0, reinterpret_cast<LPARAM>(L"Start Job"));
  const int n = 20000;
  wchar_t line[128];
  double start = Now(), mark = start;
  for (int i = 0; i < n; ++i) {
    swprintf(line, 128, L"Page %d laid out with %d text runs and %d pictures", i, i % 97, i % 7);
    int type = coloured && i % 5 == 4 ? 2 + (i / 5) % 2 : 1;
    SendMessageW(page, kLogLineMessage, static_cast<WPARAM>(type), reinterpret_cast<LPARAM>(line));
    if (i % 100 == 99) Pump();
    if (i == 1999) *first = Now() - mark;
    if (i == n - 2001) mark = Now();
  }
  Pump();
  double end = Now();
  *last = end - mark;
  *whole = end - start;
}

}  // namespace

int wmain() {
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  HMODULE resources = LoadLibraryW(L"LexpackEN.dll");
  if (!resources) {
    fprintf(stderr, "LexpackEN.dll not found\n");
    return 1;
  }
  TavikSetResourceHandle(resources);

  auto jobs = MakeJobs(5000);
  double worker = 1e9, plain = 1e9;
  for (int round = 0; round < 3; ++round) {
    worker = std::min(worker, WorkerRows(jobs));
    plain = std::min(plain, PlainRows(jobs));
  }
  printf("rows: 5000 from a worker %.3f s, plain on the UI thread %.3f s, ratio %.2f (goal <= 3)\n", worker, plain,
         worker / plain);

  double coloured = 1e9, uncoloured = 1e9, first = 1e9, last = 1e9;
  for (int round = 0; round < 3; ++round) {
    double whole, a, b;
    LogLines(true, &whole, &a, &b);
    coloured = std::min(coloured, whole);
    first = std::min(first, a);
    last = std::min(last, b);
    LogLines(false, &whole, &a, &b);
    uncoloured = std::min(uncoloured, whole);
  }
  printf("log: 20000 lines, a fifth coloured %.3f s, uncoloured %.3f s, ratio %.2f (goal <= 2)\n", coloured,
         uncoloured, coloured / uncoloured);
  printf("log: last 2000 lines %.3f s, first 2000 %.3f s, ratio %.2f (goal <= 2)\n", last, first, last / first);

  TavikSetResourceHandle(nullptr);
  FreeLibrary(resources);
  Gdiplus::GdiplusShutdown(token);
  return 0;
}
