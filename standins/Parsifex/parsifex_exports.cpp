// Stand-in for the outside library Parsifex.dll, loaded by Drivepane.
//
// PARSER_GetDestFileName logs "PARSER_GetDestFileName(<job file>)" and fills
// the destination with the job file's <LUMFile> whose extension is replaced by
// ".lumx" (added when it has none) and the second name with the control key
// "secondName" (default "second.dat"), each cut to fit 260 bytes. Result 1.
#include <windows.h>

#include <cstring>
#include <string>

#include "DrivepaneEngines.h"
#include "JobFileText.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"Parsifex";

void Fill(char* buffer, const std::wstring& text) {
  std::string ansi = standin::ToAnsi(text);
  strncpy(buffer, ansi.c_str(), 259);
  buffer[259] = 0;
}

}  // namespace

extern "C" __declspec(dllexport) int32_t OUTSIDE_CALL PARSER_GetDestFileName(const char* jobFile, char* destination,
                                                                             char* secondName) {
  standin::Logf(kComponent, L"PARSER_GetDestFileName(%ls)", standin::FromAnsi(jobFile).c_str());
  std::wstring lum = standin::JobFileTag(standin::ReadJobFileText(jobFile), L"LUMFile");
  size_t dot = lum.find_last_of(L".\\");
  if (dot != std::wstring::npos && lum[dot] == L'.') lum.erase(dot);
  if (!lum.empty()) lum += L".lumx";
  std::wstring second = L"second.dat";
  standin::Control(kComponent, L"secondName", &second);
  if (destination) Fill(destination, lum);
  if (secondName) Fill(secondName, second);
  return 1;
}
