// BookHost.exe: Bookloom's outside host. Loads Bookloom.dll beside it,
// opens, prepares and paginates one book, writes a text dump of it, the
// calls its progress sink and font provider received, and PNG pictures of
// chosen pages.
//
//   BookHost.exe book.epub [--page WxH] [--margins T,B,L,R] [--dpi N]
//                [--font-size PX] [--out DIR] [--draw LIST] [--timing]
//                [--fixed-metrics] [--fonts DIR] [--cjk-font FILE]
//                [--null-fonts] [--no-image-sizes] [--quiet]
//
// Page size and margins in millimetres (A4 and 20 by default), LIST like
// "1-3,7". --quiet writes neither the dump nor the calls and records no
// calls: what is left is the library's own work, for timing. Each step's
// result code is printed ("open 0", ...; -1 for a step not run). Exit code:
// 0 when the three steps gave 0, else 1 (a result code does not fit the 8
// bits a shell sees); a bad command line, a library that could not be
// loaded or started and a book that could not be made also end with 1,
// with a message.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "book_dump.h"
#include "bookloom_host.h"
#include "host_interfaces.h"
#include "page_picture.h"

namespace {

struct Options {
  std::wstring book;
  double pageWidth = 210, pageHeight = 297;  // mm
  double margins[4] = {20, 20, 20, 20};      // top, bottom, left, right, mm
  int dpi = 96;
  double fontSize = 16;  // pixels
  std::wstring out;
  std::set<int> draw;
  bool timing = false;
  bool fixedMetrics = false;
  std::wstring fonts = L"Z:\\usr\\share\\fonts\\truetype\\dejavu\\";
  std::wstring cjkFont = L"Z:\\usr\\share\\fonts\\truetype\\wqy\\wqy-microhei.ttc";
  bool nullFonts = false;
  bool noImageSizes = false;
  bool quiet = false;
};

bool ParsePages(const wchar_t* text, std::set<int>* pages) {
  while (*text) {
    wchar_t* end = nullptr;
    long first = std::wcstol(text, &end, 10);
    if (end == text || first < 1) return false;
    long last = first;
    text = end;
    if (*text == L'-') {
      last = std::wcstol(text + 1, &end, 10);
      if (end == text + 1 || last < first || last - first > 100000) return false;
      text = end;
    }
    for (long p = first; p <= last; ++p) pages->insert(static_cast<int>(p));
    if (*text == L',') ++text;
    else if (*text) return false;
  }
  return true;
}

bool ParseArguments(int argc, wchar_t** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    const wchar_t* next = i + 1 < argc ? argv[i + 1] : nullptr;
    auto takes = [&]() { return next && ++i; };
    if (a == L"--page" && takes()) {
      if (std::swscanf(next, L"%lfx%lf", &o->pageWidth, &o->pageHeight) != 2) return false;
    } else if (a == L"--margins" && takes()) {
      if (std::swscanf(next, L"%lf,%lf,%lf,%lf", &o->margins[0], &o->margins[1], &o->margins[2], &o->margins[3]) != 4)
        return false;
    } else if (a == L"--dpi" && takes()) {
      o->dpi = static_cast<int>(std::wcstol(next, nullptr, 10));
      if (o->dpi < 10 || o->dpi > 2400) return false;
    } else if (a == L"--font-size" && takes()) {
      o->fontSize = std::wcstod(next, nullptr);
      if (!(o->fontSize > 0)) return false;
    } else if (a == L"--out" && takes()) {
      o->out = next;
    } else if (a == L"--draw" && takes()) {
      if (!ParsePages(next, &o->draw)) return false;
    } else if (a == L"--fonts" && takes()) {
      o->fonts = next;
    } else if (a == L"--cjk-font" && takes()) {
      o->cjkFont = next;
    } else if (a == L"--timing") {
      o->timing = true;
    } else if (a == L"--fixed-metrics") {
      o->fixedMetrics = true;
    } else if (a == L"--null-fonts") {
      o->nullFonts = true;
    } else if (a == L"--no-image-sizes") {
      o->noImageSizes = true;
    } else if (a == L"--quiet") {
      o->quiet = true;
    } else if (a.compare(0, 2, L"--") != 0 && o->book.empty()) {
      o->book = a;
    } else {
      return false;
    }
  }
  if (o->book.empty() || !(o->pageWidth > 0) || !(o->pageHeight > 0)) return false;
  if (o->out.empty()) o->out = L".";
  if (o->out.back() != L'\\' && o->out.back() != L'/') o->out += L'\\';
  if (!o->fonts.empty() && o->fonts.back() != L'\\' && o->fonts.back() != L'/') o->fonts += L'\\';
  return true;
}

bool WriteUtf8(const std::wstring& path, const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The layout library's fixed metrics, through its control file in the
// stand-in folder (the output folder unless one is set).
void AskFixedMetrics(const std::wstring& out) {
  wchar_t dir[MAX_PATH * 2];
  DWORD n = GetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir, MAX_PATH * 2);
  std::wstring folder = n > 0 && n < MAX_PATH * 2 ? std::wstring(dir, n) : out;
  if (n == 0) SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", folder.c_str());
  if (folder.back() != L'\\') folder += L'\\';
  FILE* f = _wfopen((folder + L"LythProcessor.ctl").c_str(), L"ab");
  if (!f) return;
  std::fputs("metrics=fixed\n", f);
  std::fclose(f);
}

double Millis(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, n < MAX_PATH ? n : 0);
  return folder.substr(0, folder.rfind(L'\\') + 1);
}

// True when the three steps gave 0.
bool Run(const Options& o) {
  if (o.fixedMetrics) AskFixedMetrics(o.out);
  HMODULE library = LoadLibraryW((ModuleFolder() + L"Bookloom.dll").c_str());
  if (!library) {
    std::fwprintf(stderr, L"BookHost: Bookloom.dll not loaded (%lu)\n", GetLastError());
    return false;
  }
  auto initialize = reinterpret_cast<BL_InitializeFn>(GetProcAddress(library, "BL_Initialize"));
  auto createFile = reinterpret_cast<BL_CreateFileFn>(GetProcAddress(library, "BL_CreateFile"));
  auto deleteFile = reinterpret_cast<BL_DeleteFileFn>(GetProcAddress(library, "BL_DeleteFile"));
  auto destroy = reinterpret_cast<BL_DestroyFn>(GetProcAddress(library, "BL_Destroy"));
  if (!initialize || !createFile || !deleteFile || !destroy || !initialize(nullptr)) {
    std::fwprintf(stderr, L"BookHost: Bookloom.dll could not be started\n");
    FreeLibrary(library);
    return false;
  }
  bool succeeded = false;
  {
    CHostProgressSink sink;
    CHostFontProvider provider(o.fonts, o.cjkFont);
    provider.nullPaths = o.nullFonts;
    provider.noSizes = o.noImageSizes;
    sink.record = provider.record = !o.quiet;
    IBLBook* book = createFile(o.book.c_str(), o.out.c_str());
    if (!book) {
      std::fwprintf(stderr, L"BookHost: no book could be made\n");
      destroy();
      FreeLibrary(library);
      return false;
    }
    const double px = o.dpi / 25.4;
    const double rect[4] = {0, 0, o.pageWidth * px, o.pageHeight * px};
    const double margins[4] = {o.margins[0] * px, o.margins[1] * px, o.margins[2] * px, o.margins[3] * px};
    // Geometry and font size before Prepare: the style table reads them.
    book->SetPageRect(rect);
    book->SetPageMargins(margins);
    book->SetDefaultFontSize(o.fontSize);

    LARGE_INTEGER t0, t1, t2, t3;
    QueryPerformanceCounter(&t0);
    int32_t open = book->Open(&sink, &provider);
    QueryPerformanceCounter(&t1);
    int32_t prepare = open == 0 ? book->Prepare(o.dpi, 0) : -1;
    QueryPerformanceCounter(&t2);
    int32_t paginate = prepare == 0 ? book->Paginate() : -1;
    QueryPerformanceCounter(&t3);
    succeeded = open == 0 && prepare == 0 && paginate == 0;
    std::wprintf(L"open %d\nprepare %d\npaginate %d\npages %d\n", open, prepare, paginate, book->GetPageCount());

    if (!o.quiet) {
      FILE* dump = _wfopen((o.out + L"book.txt").c_str(), L"wb");
      bool written = dump && DumpBook(book, dump);
      if (dump && std::fclose(dump) != 0) written = false;
      if (!written) std::fwprintf(stderr, L"BookHost: book.txt not written\n");
      std::wstring calls;
      for (const std::wstring& c : sink.calls) calls += L"sink " + c + L"\n";
      for (int32_t page : provider.newPages) calls += L"OnNewPage " + std::to_wstring(page) + L"\n";
      for (const std::wstring& c : provider.calls) calls += c + L"\n";
      WriteUtf8(o.out + L"calls.txt", calls);
    }

    if (!o.draw.empty()) {
      CPagePainter painter(book, static_cast<int>(rect[2] + 0.5), static_cast<int>(rect[3] + 0.5), o.dpi);
      for (int page : o.draw) {
        if (page > book->GetPageCount()) break;
        std::wstring png = o.out + L"page-" + std::to_wstring(page) + L".png";
        if (!painter.Draw(page, png)) std::fwprintf(stderr, L"BookHost: page %d not drawn\n", page);
      }
    }
    if (o.timing) {
      PROCESS_MEMORY_COUNTERS memory = {};
      memory.cb = sizeof memory;
      GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
      std::wprintf(L"time open %.1f ms\ntime prepare %.1f ms\ntime paginate %.1f ms\ntime total %.1f ms\n"
                   L"peak working set %.1f MB\npeak private %.1f MB\n",
                   Millis(t0, t1), Millis(t1, t2), Millis(t2, t3), Millis(t0, t3),
                   static_cast<double>(memory.PeakWorkingSetSize) / 1048576.0,
                   static_cast<double>(memory.PeakPagefileUsage) / 1048576.0);
    }
    deleteFile(book);
  }
  destroy();
  FreeLibrary(library);
  return succeeded;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options options;
  if (!ParseArguments(argc, argv, &options)) {
    std::fwprintf(stderr,
                  L"usage: BookHost book.epub [--page WxH] [--margins T,B,L,R] [--dpi N] [--font-size PX]\n"
                  L"       [--out DIR] [--draw 1-3,7] [--timing] [--fixed-metrics] [--fonts DIR]\n"
                  L"       [--cjk-font FILE] [--null-fonts] [--no-image-sizes] [--quiet]\n");
    return 1;
  }
  return Run(options) ? 0 : 1;
}
