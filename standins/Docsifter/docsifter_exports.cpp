// Stand-in for Docsifter.dll.
//
// Call log "Docsifter.log": "ExtractWordInfoForKiv estimator=set|null
// document=<path> info=<path> zero=<n> templateWord=<n>", then "wrote <path>"
// or "cannot write <path>". Control key "ExtractWordInfoForKiv" of
// "Docsifter.ctl": the result (default 1); with 0 no file is written.
#include <windows.h>

#include "KivEstimateEngine.h"
#include "OutsideCall.h"
#include "standin.h"

namespace {
const wchar_t kComponent[] = L"Docsifter";
}

extern "C" int32_t OUTSIDE_CALL ExtractWordInfoForKiv(CKivEstimateEngine* estimator, const wchar_t* document,
                                                      const wchar_t* infoFile, int32_t zero, int32_t templateWord) {
  standin::Logf(kComponent, L"ExtractWordInfoForKiv estimator=%ls document=%ls info=%ls zero=%d templateWord=%d",
                estimator ? L"set" : L"null", document ? document : L"(null)", infoFile ? infoFile : L"(null)",
                zero, templateWord);
  int32_t result = standin::ControlInt(kComponent, L"ExtractWordInfoForKiv", 1);
  if (result == 0 || !infoFile) return result;
  HANDLE h = CreateFileW(infoFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  static const char kContent[] = "<WordInfo/>\r\n";
  DWORD written = 0;
  bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, kContent, sizeof kContent - 1, &written, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  standin::Logf(kComponent, L"%ls %ls", ok ? L"wrote" : L"cannot write", infoFile);
  return result;
}
