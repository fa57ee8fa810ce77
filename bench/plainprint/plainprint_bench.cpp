// plainprint_bench <plainprint.ipn> <text file> [runs] [pull buffer bytes...]
// Streams the file through the plug-in (8192-byte reads, the output counted
// and dropped) once per pull size (by default 260 B, 4 KiB, 64 KiB and
// 1 MiB) and prints for each the best time of the runs and the throughput,
// then the time of 4 KiB pulls against 1 MiB pulls and the process's peak
// working set.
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
  std::vector<int> pulls;
  for (int i = 4; i < argc; ++i) pulls.push_back(_wtoi(argv[i]));
  if (pulls.empty()) pulls = {260, 4096, 65536, 1048576};
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  double small = 0, large = 0;
  for (int pullSize : pulls) {
    std::vector<char> buffer(static_cast<size_t>(pullSize));
    double best = 1e30;
    long long inBytes = 0, outBytes = 0;
    for (int r = 0; r < runs; ++r) {
      FILE* f = _wfopen(argv[2], L"rb");
      if (!f) return 3;
      LARGE_INTEGER t0, t1;
      QueryPerformanceCounter(&t0);
      void* h = init(&params, nullptr, Read, f, nullptr);
      paper(h, 210, 297);
      outBytes = 0;
      for (;;) {
        int size = pullSize;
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
    printf("pulls of %7d bytes: input %lld bytes, output %lld bytes, best of %d: %.3f s, %.1f MB/s\n", pullSize,
           inBytes, outBytes, runs, best, inBytes / best / 1e6);
    if (pullSize == 4096) small = best;
    if (pullSize == 1048576) large = best;
  }
  if (small > 0 && large > 0) printf("time of 4 KiB pulls / 1 MiB pulls: %.2f\n", small / large);
  PROCESS_MEMORY_COUNTERS pmc = {};
  pmc.cb = sizeof pmc;
  GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
  printf("peak working set: %.1f MB\n", pmc.PeakWorkingSetSize / 1048576.0);
  return 0;
}
