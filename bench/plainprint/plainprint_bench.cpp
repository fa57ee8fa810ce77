// plainprint_bench <plainprint.ipn> <text file> [runs] [pull buffer bytes]
// Streams the file through the plug-in (8192-byte reads, 64 KiB pulls, the
// output counted and dropped) and prints the best time of the runs, the
// throughput and the process's peak working set.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "input_plugin.h"

namespace {

int __cdecl Read(void* context, char* buffer, int* size) {
  FILE* f = static_cast<FILE*>(context);
  size_t n = fread(buffer, 1, static_cast<size_t>(*size), f);
  *size = static_cast<int>(n);
  return n == 0 ? 1 : 0;
}

template <typename F>
F Bind(HMODULE m, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    fwprintf(stderr, L"usage: plainprint_bench <plainprint.ipn> <text file> [runs]\n");
    return 1;
  }
  int runs = argc > 3 ? _wtoi(argv[3]) : 3;
  HMODULE m = LoadLibraryW(argv[1]);
  if (!m) return 2;
  auto init = Bind<decltype(&InitializeInputPlugIn)>(m, "InitializeInputPlugIn");
  auto close = Bind<decltype(&CloseInputPlugIn)>(m, "CloseInputPlugIn");
  auto pull = Bind<decltype(&GetOutputDataFromInputPlugIn)>(m, "GetOutputDataFromInputPlugIn");
  auto defaults = Bind<decltype(&SetInputPlugInParametersToDefault)>(m, "SetInputPlugInParametersToDefault");
  auto paper = Bind<decltype(&SetPaperSizeInMM)>(m, "SetPaperSizeInMM");
  if (!init || !close || !pull || !defaults || !paper) return 2;

  plugin::TextPlugInParameters params;
  defaults(&params);
  strcpy(params.HEADER, "Benchmark");
  std::vector<char> buffer(argc > 4 ? _wtoi(argv[4]) : 65536);
  double best = 1e30;
  long long inBytes = 0, outBytes = 0;
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  for (int r = 0; r < runs; ++r) {
    FILE* f = _wfopen(argv[2], L"rb");
    if (!f) return 3;
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    void* h = init(&params, nullptr, Read, f, nullptr);
    paper(h, 210, 297);
    outBytes = 0;
    for (;;) {
      int size = static_cast<int>(buffer.size());
      int result = pull(h, buffer.data(), &size);
      outBytes += size;
      if (result != 0) break;
    }
    close(h);
    QueryPerformanceCounter(&t1);
    inBytes = _ftelli64(f);
    fclose(f);
    double s = static_cast<double>(t1.QuadPart - t0.QuadPart) / freq.QuadPart;
    if (s < best) best = s;
  }
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  printf("input %lld bytes, output %lld bytes\n", inBytes, outBytes);
  printf("best of %d: %.3f s, %.1f MB/s\n", runs, best, inBytes / best / 1e6);
  printf("peak working set: %.1f MB\n", pmc.PeakWorkingSetSize / 1048576.0);
  return 0;
}
