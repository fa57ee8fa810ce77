// PlugInHost: turns one file into PostScript through an input plug-in.
//   PlugInHost [options] <plugin.ipn> <input file> <output.ps>
// Exit codes: 0 done; 1 bad command line; 2 the plug-in cannot be loaded or
// lacks an export; 3 the input cannot be opened; 4 the plug-in failed;
// 5 the output cannot be written. On 4 and 5 no output file is left.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host_options.h"
#include "host_progress.h"
#include "input_plugin.h"

namespace {

// Function pointer types come from the plug-in's declarations, so each call below is checked
// against them.
struct Exports {
  decltype(&InitializeInputPlugIn) initialize;
  decltype(&CloseInputPlugIn) close;
  decltype(&GetOutputDataFromInputPlugIn) pull;
  decltype(&GetInputPlugInInputDataType) dataType;
  decltype(&GetInputPlugInParameterBufferSizeInBytes) parameterSize;
  decltype(&SetInputPlugInParametersToDefault) setDefaults;
  decltype(&RestoreInputPlugInParametersFromProfile) restoreProfile;
  decltype(&SetPaperSizeInMM) setPaperSize;
  decltype(&SetEstimate) setEstimate;
};

template <typename F>
bool Bind(HMODULE m, const char* name, F* f) {
  *f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  if (!*f) fwprintf(stderr, L"PlugInHost: the plug-in has no export %hs\n", name);
  return *f != nullptr;
}

bool BindAll(HMODULE m, Exports* e) {
  // Uses & rather than &&, so every export is looked up and each missing one is reported, not only
  // the first.
  return Bind(m, "InitializeInputPlugIn", &e->initialize) & Bind(m, "CloseInputPlugIn", &e->close) &
         Bind(m, "GetOutputDataFromInputPlugIn", &e->pull) &
         Bind(m, "GetInputPlugInInputDataType", &e->dataType) &
         Bind(m, "GetInputPlugInParameterBufferSizeInBytes", &e->parameterSize) &
         Bind(m, "SetInputPlugInParametersToDefault", &e->setDefaults) &
         Bind(m, "RestoreInputPlugInParametersFromProfile", &e->restoreProfile) &
         Bind(m, "SetPaperSizeInMM", &e->setPaperSize) & Bind(m, "SetEstimate", &e->setEstimate);
}

struct Source {
  FILE* file;
  int chunk;
};

// Gives the plug-in at most chunk bytes per call, and fewer when its buffer is smaller. It returns
// 1 only when nothing was read at end of file. A 10000-byte file with chunk 8192 gives 8192 and 0,
// then 1808 and 0, then 0 and 1.
int __cdecl ReadSource(void* context, char* buffer, int* size) {
  auto* s = static_cast<Source*>(context);
  int room = *size < s->chunk ? *size : s->chunk;
  size_t n = room > 0 ? fread(buffer, 1, static_cast<size_t>(room), s->file) : 0;
  *size = static_cast<int>(n);
  return n == 0 && feof(s->file) ? 1 : 0;
}

void __cdecl ShowMessage(const char* text, int type) {
  fprintf(stderr, "PlugInHost: plug-in message (type %d): %s\n", type, text ? text : "");
}

std::string ToAnsi(const std::wstring& w) {
  if (w.empty()) return std::string();
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
  return s;
}

// Fills the parameter record: defaults, then the profile, then the options.
void PrepareParameters(const Exports& e, const host::Options& o, std::vector<char>* record) {
  // Order matters: defaults first, the profile over them, then the command-line options over both.
  e.setDefaults(record->data());
  if (!o.profile.empty()) e.restoreProfile(record->data(), ToAnsi(o.profile).c_str(), o.section.c_str());
  // Options are written only when the record has the text plug-in's exact size; any other plug-in
  // gets only defaults and profile.
  if (record->size() != sizeof(plugin::TextPlugInParameters)) return;
  auto* p = reinterpret_cast<plugin::TextPlugInParameters*>(record->data());
  if (o.hasFont) snprintf(p->FONTNAME, sizeof p->FONTNAME, "%s", o.font.c_str());
  if (o.hasSize) p->FONTSIZE = o.size;
  if (o.hasTab) p->TABSIZE = o.tab;
  if (o.filter) p->FILTER = 1;
  if (o.vertical) p->LYINGDOWN = 1;
  if (o.hasHeader) snprintf(p->HEADER, sizeof p->HEADER, "%s", ToAnsi(o.header).c_str());
}

int Run(const host::Options& o) {
  HMODULE module = LoadLibraryW(o.plugin.c_str());
  if (!module) {
    fwprintf(stderr, L"PlugInHost: cannot load %ls (error %lu)\n", o.plugin.c_str(), GetLastError());
    return 2;
  }
  Exports e;
  if (!BindAll(module, &e)) return 2;

  FILE* log = nullptr;
  if (!o.log.empty() && !(log = _wfopen(o.log.c_str(), L"wb"))) {
    fwprintf(stderr, L"PlugInHost: cannot write %ls\n", o.log.c_str());
    return 5;
  }
  host::CProgressLog progress(log);

  char name[260] = {}, filter[260] = {};
  int kind = -1;
  e.dataType(name, filter, &kind);
  int parameterSize = e.parameterSize();
  // At least one byte, so data() is usable when the plug-in reports zero or less.
  std::vector<char> record(static_cast<size_t>(parameterSize > 0 ? parameterSize : 1));
  PrepareParameters(e, o, &record);

  Source source = {nullptr, o.chunk};
  std::string ansiInput = ToAnsi(o.input);
  // For other input kinds the plug-in receives the ANSI input path instead; ansiInput lives until
  // Run returns, past close.
  void* readContext = const_cast<char*>(ansiInput.c_str());
  if (kind == plugin::kInputKindCallback) {
    if (!(source.file = _wfopen(o.input.c_str(), L"rb"))) {
      fwprintf(stderr, L"PlugInHost: cannot open %ls\n", o.input.c_str());
      return 3;
    }
    readContext = &source;
  }
  FILE* out = _wfopen(o.output.c_str(), L"wb");
  if (!out) {
    fwprintf(stderr, L"PlugInHost: cannot write %ls\n", o.output.c_str());
    return 5;
  }

  int code = 0;
  e.setEstimate(nullptr, &progress);  // a plug-in that keeps it process-wide needs it first
  void* handle = e.initialize(record.data(), nullptr, ReadSource, readContext, ShowMessage);
  if (!handle) {
    code = 4;
  } else {
    // Given again with the real handle, now that initialize has returned one.
    e.setEstimate(handle, &progress);
    // The paper size is set only for callback input; a refusal skips the pull loop but still
    // closes the plug-in.
    if (kind == plugin::kInputKindCallback && !e.setPaperSize(handle, o.paperWidth, o.paperHeight)) {
      fwprintf(stderr, L"PlugInHost: the plug-in refused the paper size or its parameters\n");
      code = 4;
    }
    std::vector<char> buffer(static_cast<size_t>(o.buffer));
    long long total = 0;
    while (code == 0) {
      int size = o.buffer;
      // size goes in as the room offered and comes back as the bytes delivered.
      int result = e.pull(handle, buffer.data(), &size);
      if (log) fprintf(log, "Pull %d %d\n", size, result);
      // 0 means more follows and 1 means this was the last piece; any other result is a failure.
      if (result != 0 && result != 1) {
        fwprintf(stderr, L"PlugInHost: the plug-in failed to deliver (result %d)\n", result);
        code = 4;
        break;
      }
      if (size > 0 && fwrite(buffer.data(), 1, static_cast<size_t>(size), out) != static_cast<size_t>(size)) {
        code = 5;
        break;
      }
      total += size;
      if (result == 1) break;
    }
    // Close follows every successful initialize, even after a failed pull or write.
    e.close(handle);
    if (log) fprintf(log, "Closed %lld\n", total);
  }
  // A failing close of the output turns success into 5, since buffered bytes may be lost.
  if (fclose(out) != 0 && code == 0) code = 5;
  // A cut-off document must not pass for a finished one.
  if (code != 0) _wremove(o.output.c_str());
  if (source.file) fclose(source.file);
  if (log) fclose(log);
  return code;
}

}  // namespace

// A bad command line prints the reason and the usage and exits 1 before anything is loaded.
int wmain(int argc, wchar_t** argv) {
  host::Options options;
  std::wstring error;
  if (!host::ParseOptions(argc, argv, &options, &error)) {
    fwprintf(stderr, L"PlugInHost: %ls\n%ls", error.c_str(), host::kUsage);
    return 1;
  }
  return Run(options);
}
