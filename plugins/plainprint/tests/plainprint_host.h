// An in-process plug-in host for the tests: loads plainprint.ipn, feeds text
// through the read callback in chosen chunk sizes, records every callback
// and pulls the PostScript.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "input_plugin.h"

namespace pptest {

struct Exports {
  HMODULE module = nullptr;
  decltype(&InitializeInputPlugIn) initialize = nullptr;
  decltype(&CloseInputPlugIn) close = nullptr;
  decltype(&GetOutputDataFromInputPlugIn) pull = nullptr;
  decltype(&GetInputPlugInInputDataType) dataType = nullptr;
  decltype(&GetVersionNoticeInformation) notice = nullptr;
  decltype(&GetInputPlugInParameterBufferSizeInBytes) parameterSize = nullptr;
  decltype(&SetInputPlugInParametersToDefault) setDefaults = nullptr;
  decltype(&SetPaperSizeInMM) setPaperSize = nullptr;
  decltype(&SetEstimate) setEstimate = nullptr;
  decltype(&SetDefaultImagePath) setImagePath = nullptr;
};

// Binds the plain export names of <bin>\<file>; the module stays loaded.
const Exports& Load(const wchar_t* file);
inline const Exports& Plain() { return Load(L"plainprint.ipn"); }

// The text source and the progress object of one conversion. Every callback
// checks that it runs while the host's thread waits inside a pull or close.
class CFeed : public plugin::IEstimate {
 public:
  CFeed(std::string data, std::vector<int> chunks, std::vector<int> firstReads = {})
      : data_(std::move(data)), chunks_(std::move(chunks)), first_(std::move(firstReads)) {}
  static int __cdecl Read(void* context, char* buffer, int* size);

  void Begin() override { Outside(); }
  void SetPageCount(int) override { Outside(); }
  void SetPageWeights(int, const float*) override { Outside(); }
  void End() override { Outside(); }
  void Prepare() override { Outside(); }
  void SetPageProgress(int page, float fraction) override;
  void Reserved6() override { Outside(); }
  void Reserved7() override { Outside(); }
  void AddBytesRead(int bytes) override;

  std::atomic<bool> hostWaiting{false};
  std::atomic<int> callsOutsideWait{0};
  std::atomic<int> calls{0};
  long long bytesReported = 0;
  std::vector<int> pagesReported;
  std::vector<int> readRooms;  // the room offered by each read call

 private:
  void Outside();
  std::string data_;
  std::vector<int> chunks_;  // delivered sizes, cycled; empty: all the room
  std::vector<int> first_;   // sizes of the first reads, before chunks_ applies
  size_t pos_ = 0;
  size_t call_ = 0;
};

struct Options {
  std::vector<int> chunks;      // see CFeed
  std::vector<int> firstReads;  // see CFeed
  int buffer = 65536;
  float paperWidth = 210, paperHeight = 297;
  std::function<void(plugin::TextPlugInParameters*)> params;  // after the defaults
};

struct Result {
  std::string ps;                   // the concatenated output
  std::vector<std::string> pieces;  // one per pull with data
  int pulls = 0;
  int callsOutsideWait = 0;
  long long bytesReported = 0;
  std::vector<int> pagesReported;
};

// Typesets text; fails the current test on an unexpected pull result.
Result Typeset(const std::string& text, const Options& options = Options());

// The output with its creation date replaced by a fixed text.
std::string MaskDate(const std::string& ps);
// The lines of the first page's body: after "FontContext setfont", before
// the page foot's "FontExtra setfont".
std::vector<std::string> BodyLines(const std::string& ps);
// The unescaped bytes of every run ("(...)show"), in order.
std::vector<std::string> Runs(const std::string& ps);
// Output lines compared as the layout tests want them: numbers to within
// 1e-5, everything else byte for byte.
bool SameLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
               std::string* difference);
// The lines of the whole output.
std::vector<std::string> Lines(const std::string& ps);
// Number of "%%Page: " comments.
int PageCount(const std::string& ps);

std::string Utf8ToAnsi(const std::string& utf8);
std::string Utf8ToUtf16(const std::string& utf8, bool bigEndian);

}  // namespace pptest
