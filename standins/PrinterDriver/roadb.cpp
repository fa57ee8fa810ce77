// Road B of the printer-driver stand-in plays the driver against KivInkforgeBridge.dll (beside the program):
//   PrinterDriver.exe roadb print <threads>   one document of two pages; each
//       page gets a font, a text with and one without its trailing pointer, a
//       path and an image from the main thread, and from every further thread
//       a font, a text and an MD5Ex of the document
//   PrinterDriver.exe roadb adddoc            PrintToLUMXBridge, AddDoc, Release
//   PrinterDriver.exe roadb bench <pages>     timing run, printed to stdout
// What the bridge answers goes to PrinterDriver.log (standin.h). Each thread
// initialises COM itself and keeps it until the engine is released. Exit
// code 0, or 2 when the bridge cannot be loaded.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KivInkforgeBridge.h"
#include "KivPrintCom.h"
#include "RoadBFixtures.h"
#include "standin.h"

namespace {

const wchar_t kName[] = L"PrinterDriver";

// Writes two lowercase hex digits per byte; the three-character buffer holds the two digits plus
// the terminator. For example, {0x0a, 0xff} gives "0aff".
std::wstring Hex(const uint8_t* p, size_t n) {
  std::wstring out;
  wchar_t two[3];
  for (size_t i = 0; i < n; ++i) {
    swprintf(two, 3, L"%02x", p[i]);
    out += two;
  }
  return out;
}

// Looks for the bridge DLL in the folder of the running program, keeping the trailing backslash
// when it cuts the path. Returns null if the DLL or its export is missing. The module is never
// freed, so the returned pointer stays valid for the whole run.
PrintToLUMXBridgeFunction LoadBridge() {
  wchar_t path[MAX_PATH * 2];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
  std::wstring dir(path, n);
  dir = dir.substr(0, dir.find_last_of(L'\\') + 1);
  HMODULE module = LoadLibraryW((dir + L"KivInkforgeBridge.dll").c_str());
  if (!module) return nullptr;
  return reinterpret_cast<PrintToLUMXBridgeFunction>(GetProcAddress(module, "PrintToLUMXBridge"));
}

// Owned by Print and read by one WorkerThread. done is that worker's own event. released is one
// event shared by every worker.
struct Worker {
  bridge::IPrnLUMXDocBridge* doc;
  bridge::IPrnLUMXPageBridge* page;
  int pageNumber;
  int variant;
  HANDLE done;
  HANDLE released;
};

// Adds a font and a text node to a page that the main thread opened, then hashes through the
// document. It signals done but keeps its COM apartment until released is set, so COM stays
// initialised on this thread until the engine has been released.
DWORD WINAPI WorkerThread(void* arg) {
  Worker* w = static_cast<Worker*>(arg);
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  printer::TextFontRecord font;
  roadb::FillFont(font, w->pageNumber, w->variant);
  int32_t id = w->page->AddTextFont(&font);
  printer::TextNodeRecord text;
  // The value lives on this thread's stack, and 1000 + variant tells the threads' trailing
  // pointers apart.
  int32_t next = 1000 + w->variant;
  roadb::FillText(text, w->pageNumber, w->variant, &next);
  w->page->AddTextNode(&text);
  uint8_t digest[16] = {};
  const uint8_t message[] = {'t', 'h', 'r', 'e', 'a', 'd'};
  int32_t md5 = w->doc->MD5Ex(message, sizeof message, digest);
  standin::Log(kName, L"Thread page=" + std::to_wstring(w->pageNumber) + L" variant=" + std::to_wstring(w->variant) +
                          L" font=" + std::to_wstring(id) + L" md5=" + std::to_wstring(md5) + L":" + Hex(digest, 16));
  SetEvent(w->done);
  WaitForSingleObject(w->released, INFINITE);
  // CoUninitialize runs only when CoInitializeEx succeeded, which includes S_FALSE, so each
  // successful initialisation is matched.
  if (SUCCEEDED(com)) CoUninitialize();
  return 0;
}

void DrawPage(bridge::IPrnLUMXPageBridge* page, int p) {
  printer::TextFontRecord font;
  roadb::FillFont(font, p, 0);
  standin::Log(kName, L"AddTextFont page=" + std::to_wstring(p) + L" result=" + std::to_wstring(page->AddTextFont(&font)));
  // The one text record is filled twice: first with a trailing pointer, then without one. Each
  // fill is followed by its own AddTextNode.
  printer::TextNodeRecord text;
  int32_t next = 4242 + p;
  roadb::FillText(text, p, 0, &next);
  page->AddTextNode(&text);
  roadb::FillText(text, p, 0, nullptr);
  page->AddTextNode(&text);
  printer::PathNodeRecord path;
  // The segments, clips and bitmap buffers are locals that the records point into, so they must
  // outlive the Add calls below.
  printer::SegmentNode segments[3];
  roadb::FillPath(path, segments, p);
  standin::Log(kName, L"AddPathNode result=" + std::to_wstring(page->AddPathNode(&path)));
  printer::ImageNodeRecord image;
  printer::ClipNode clips[2];
  uint8_t info[40], data[64];
  roadb::FillImage(image, clips, info, data, p);
  standin::Log(kName, L"AddImageNode result=" + std::to_wstring(page->AddImageNode(&image)));
}

// The order of calls is AddDoc, BeginDoc, SetConvertParams, MD5Ex, then for each page AddNewPage,
// BeginPage, the drawing, the workers and EndPage, and then EndDoc and Release. Worker threads are
// joined only after Release.
int Print(PrintToLUMXBridgeFunction factory, int threads) {
  bridge::IKivPrintBridge* engine = factory();
  printer::JobDescriptor job;
  roadb::FillJob(job);
  bridge::IPrnLUMXDocBridge* doc = engine->AddDoc(&job);
  standin::Log(kName, doc ? L"AddDoc object" : L"AddDoc null");
  std::vector<HANDLE> handles;
  // Manual-reset and set only once, so a single SetEvent wakes every worker from both pages.
  HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<Worker*> workers;
  if (doc) {
    doc->BeginDoc();
    printer::DocParams params;
    roadb::FillParams(params);
    doc->SetConvertParams(&params);
    uint8_t digest[16] = {};
    const uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    int32_t md5 = doc->MD5Ex(hello, 5, digest);
    standin::Log(kName, L"MD5Ex result=" + std::to_wstring(md5) + L" digest=" + Hex(digest, 16));
    for (int p = 1; p <= 2; ++p) {
      // The bottom grows with the page: 301 for page 1 and 302 for page 2.
      const int32_t rect[4] = {10, 20, 200, 300 + p};  // left, top, right, bottom
      bridge::IPrnLUMXPageBridge* page = doc->AddNewPage(rect);
      page->BeginPage();
      DrawPage(page, p);
      std::vector<HANDLE> done;
      // Starts threads - 1 workers per page, numbered as variants 1 and up. With threads = 3 that
      // is 2 per page, 4 in all; with threads = 1 there are none.
      for (int t = 1; t < threads; ++t) {
        Worker* w = new Worker{doc, page, p, t, CreateEventW(nullptr, TRUE, FALSE, nullptr), released};
        workers.push_back(w);
        done.push_back(w->done);
        handles.push_back(CreateThread(nullptr, 0, WorkerThread, w, 0, nullptr));
      }
      // Waits on the done events rather than on the threads, which stay blocked on released.
      // EndPage therefore comes only after every worker's calls for this page.
      if (!done.empty()) WaitForMultipleObjects(static_cast<DWORD>(done.size()), done.data(), TRUE, INFINITE);
      page->EndPage();
    }
    doc->EndDoc();
  }
  engine->Release();
  standin::Log(kName, L"Released");
  // Set only after Release, so no worker leaves its COM apartment while the engine is still alive.
  SetEvent(released);
  for (HANDLE h : handles) {
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
  // The done events are closed only after every thread has exited, since each worker set its own
  // event.
  for (Worker* w : workers) {
    CloseHandle(w->done);
    delete w;
  }
  CloseHandle(released);
  return 0;
}

// The document returned by AddDoc is not kept; only whether it was null is logged.
int AddDocOnly(PrintToLUMXBridgeFunction factory) {
  bridge::IKivPrintBridge* engine = factory();
  printer::JobDescriptor job;
  roadb::FillJob(job);
  standin::Log(kName, engine->AddDoc(&job) ? L"AddDoc object" : L"AddDoc null");
  engine->Release();
  return 0;
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  // Converts the counter ticks to seconds: 3,000,000 ticks at a frequency of 10,000,000 give 0.3
  // s.
  return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(f.QuadPart);
}

// `pages` pages of 500 text nodes, as many of 100 paths and as many images;
// then bare calls of IInkforgeExt::GetCurLanguage through the same server.
int Bench(PrintToLUMXBridgeFunction factory, int pages) {
  // Returns 3 when AddDoc fails. Each phase uses fresh pages, and each record is filled once
  // before its timer starts, so the timed loops measure only the calls.
  bridge::IKivPrintBridge* engine = factory();
  printer::JobDescriptor job;
  roadb::FillJob(job);
  bridge::IPrnLUMXDocBridge* doc = engine->AddDoc(&job);
  if (!doc) {
    fwprintf(stderr, L"AddDoc failed\n");
    engine->Release();
    return 3;
  }
  doc->BeginDoc();
  const int32_t rect[4] = {0, 0, 600, 800};
  LARGE_INTEGER t0, t1;
  printer::TextNodeRecord text;
  int32_t next = 1;
  roadb::FillText(text, 1, 0, &next);
  QueryPerformanceCounter(&t0);
  for (int p = 0; p < pages; ++p) {
    bridge::IPrnLUMXPageBridge* page = doc->AddNewPage(rect);
    page->BeginPage();
    for (int i = 0; i < 500; ++i) page->AddTextNode(&text);
    page->EndPage();
  }
  QueryPerformanceCounter(&t1);
  // 500 nodes per page, so 20 pages give 10,000 timed calls.
  const double textSeconds = Seconds(t0, t1), texts = 500.0 * pages;
  printer::PathNodeRecord path;
  printer::SegmentNode segments[3];
  roadb::FillPath(path, segments, 1);
  QueryPerformanceCounter(&t0);
  for (int p = 0; p < pages; ++p) {
    bridge::IPrnLUMXPageBridge* page = doc->AddNewPage(rect);
    page->BeginPage();
    for (int i = 0; i < 100; ++i) page->AddPathNode(&path);
    page->EndPage();
  }
  QueryPerformanceCounter(&t1);
  const double pathSeconds = Seconds(t0, t1), paths = 100.0 * pages;
  printer::ImageNodeRecord image;
  printer::ClipNode clips[2];
  uint8_t info[40], data[64];
  roadb::FillImage(image, clips, info, data, 1);
  QueryPerformanceCounter(&t0);
  for (int p = 0; p < pages; ++p) {
    bridge::IPrnLUMXPageBridge* page = doc->AddNewPage(rect);
    page->BeginPage();
    page->AddImageNode(&image);
    page->EndPage();
  }
  QueryPerformanceCounter(&t1);
  const double imageSeconds = Seconds(t0, t1), images = pages;
  doc->EndDoc();

  IInkforgeExt* ext = nullptr;
  double bareSeconds = 0;
  const double bare = 10000;
  // When the out-of-process object cannot be created, bareSeconds stays 0 and the two comparison
  // lines below are not printed.
  if (SUCCEEDED(CoCreateInstance(CLSID_InkforgeExt, nullptr, CLSCTX_LOCAL_SERVER, IID_IInkforgeExt,
                                 reinterpret_cast<void**>(&ext)))) {
    LONG language = 0;
    QueryPerformanceCounter(&t0);
    for (int i = 0; i < static_cast<int>(bare); ++i) ext->GetCurLanguage(&language);
    QueryPerformanceCounter(&t1);
    bareSeconds = Seconds(t0, t1);
    ext->Release();
  }
  engine->Release();
  wprintf(L"text nodes:  %.0f calls/s\n", texts / textSeconds);
  wprintf(L"path nodes:  %.0f calls/s\n", paths / pathSeconds);
  wprintf(L"image nodes: %.0f calls/s\n", images / imageSeconds);
  if (bareSeconds > 0) {
    wprintf(L"bare GetCurLanguage: %.0f calls/s\n", bare / bareSeconds);
    // The cost per text call divided by the cost per bare call. For example, 20 µs against 16 µs
    // prints 1.25.
    wprintf(L"one text node costs %.2f bare calls (goal: at most 1.5)\n",
            (textSeconds / texts) / (bareSeconds / bare));
  }
  return 0;
}

}  // namespace

// argv[1] is checked for "roadb" again. A missing count defaults to 1. A count below 1, which
// includes a non-numeric one because _wtoi gives 0, becomes 1 for print and 20 for bench. An
// unknown verb returns 1, but only after the bridge has loaded.
int RoadBMain(int argc, wchar_t** argv) {
  if (argc < 3 || std::wstring(argv[1]) != L"roadb") {
    fwprintf(stderr, L"usage: PrinterDriver roadb print <threads> | adddoc | bench <pages>\n");
    return 1;
  }
  PrintToLUMXBridgeFunction factory = LoadBridge();
  if (!factory) {
    standin::Log(kName, L"NoBridge");
    return 2;
  }
  const std::wstring what = argv[2];
  const int number = argc > 3 ? _wtoi(argv[3]) : 1;
  if (what == L"print") return Print(factory, number < 1 ? 1 : number);
  if (what == L"adddoc") return AddDocOnly(factory);
  if (what == L"bench") return Bench(factory, number < 1 ? 20 : number);
  return 1;
}
