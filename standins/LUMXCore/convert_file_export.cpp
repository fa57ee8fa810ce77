// ConvertFileToLUMX of the LUMXCore stand-in: the packaged e-book from
// Drivepane's temporary PDF.
//
// Logs "ConvertFileToLUMX pdf=.. destination=.. second=.. lumxParam=..
// reserved=<32>,<40>,<64>,<96> folder=.. message=set|null estimator=set|null
// jobId=.. view=set|null" and what the status view holds ("view ..."). Posts
// the control key "ConvertFileToLUMX.message" through the record's message
// function. The result is the control key "ConvertFileToLUMX" (default 0); on
// success it writes a placeholder at the destination and
// "<folder>\<id>.ini" [LUM Converter] LUMFileName = destination.
#include <windows.h>

#include <string>

#include "DrivepaneEngines.h"
#include "JobFileText.h"
#include "standin.h"

namespace {

const wchar_t kComponent[] = L"LUMXCore";

std::wstring Text(const wchar_t* text) { return text ? std::wstring(text, wcsnlen(text, 260)) : L"(null)"; }

}  // namespace

extern "C" int32_t OUTSIDE_CALL ConvertFileToLUMX(LumxConvertRecord* record) {
  if (!record) {
    standin::Log(kComponent, L"ConvertFileToLUMX null");
    return -1;
  }
  standin::Logf(kComponent,
                L"ConvertFileToLUMX pdf=%ls destination=%ls second=%ls lumxParam=%llu reserved=%llu,%llu,%llu,%llu "
                L"folder=%ls message=%ls estimator=%ls jobId=%d view=%ls",
                Text(record->pdfPath).c_str(), Text(record->destination).c_str(), Text(record->secondName).c_str(),
                (unsigned long long)record->lumxParam, (unsigned long long)record->reserved1,
                (unsigned long long)record->reserved2, (unsigned long long)record->reserved3,
                (unsigned long long)record->reserved4, Text(record->exchangeFolder).c_str(),
                record->message ? L"set" : L"null", record->estimator ? L"set" : L"null", record->jobId,
                record->statusView ? L"set" : L"null");
  standin::Log(kComponent, standin::DescribeView(record->statusView));
  std::wstring message;
  if (record->message && standin::Control(kComponent, L"ConvertFileToLUMX.message", &message)) {
    std::string ansi = standin::ToAnsi(message);
    record->message(ansi.c_str(), 0, record->jobId, record->statusView);
  }
  int32_t result = (int32_t)standin::ControlInt(kComponent, L"ConvertFileToLUMX", 0);
  if (result != 0) return result;
  std::wstring destination = Text(record->destination);
  if (record->destination && !destination.empty()) standin::WriteSmallFile(destination, "LUMX stand-in output\n");
  if (record->exchangeFolder) {
    wchar_t ini[600];
    swprintf(ini, 600, L"%ls\\%d.ini", Text(record->exchangeFolder).c_str(), record->jobId);
    WritePrivateProfileStringW(L"LUM Converter", L"LUMFileName", destination.c_str(), ini);
  }
  return 0;
}
