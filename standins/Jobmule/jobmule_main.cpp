// Stand-in for the job runner program jobmule.exe.
//
// Call log "Jobmule.log": "command <command line>", "job <the job file's
// bytes>" (line breaks as "\n"), "show <wShowWindow of the start-up
// information, or -1 without one>", then what it did.
//
// Control keys of "Jobmule.ctl":
//   write=0          Dst is not written (default 1: a small placeholder)
//   records=<list>   records sent to the window of class "Zelvo Tavik" as
//                    WM_COPYDATA with dwData 0x20001, in order; items are
//                    "<type>:<value>:<text>" separated by "|" (the text goes
//                    to offset 1576, the value to offset 4)
//   success=<n>      written to [ConvertMessage] Success of TmpDir's
//                    Message.ini (default 1); "none" leaves the key alone
//   wait=1           does none of this and waits until it is ended
//   exit=<n>         exit code (default 0)
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "standin.h"

namespace {

const wchar_t kComponent[] = L"Jobmule";
const DWORD kRunnerMessage = 0x20001;
const size_t kRecordSize = 2096;
const size_t kTextOffset = 1576;

std::string ReadAll(const std::wstring& path) {
  std::string data;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return data;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) data.append(chunk, got);
  CloseHandle(h);
  return data;
}

std::wstring FromUtf8(const std::string& text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0);
  std::wstring w(n > 0 ? n : 0, L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), &w[0], n);
  return w;
}

// The text of the first <tag> element, with the XML entities undone.
std::wstring Element(const std::string& xml, const char* tag) {
  std::string open = std::string("<") + tag + ">", close = std::string("</") + tag + ">";
  size_t a = xml.find(open);
  if (a == std::string::npos) return std::wstring();
  a += open.size();
  size_t b = xml.find(close, a);
  if (b == std::string::npos) return std::wstring();
  std::string raw = xml.substr(a, b - a), text;
  static const char* const entities[][2] = {{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                            {"&apos;", "'"}};
  for (size_t i = 0; i < raw.size();) {
    bool replaced = false;
    for (const auto& e : entities) {
      size_t len = std::strlen(e[0]);
      if (raw.compare(i, len, e[0]) == 0) {
        text += e[1];
        i += len;
        replaced = true;
        break;
      }
    }
    if (!replaced) text += raw[i++];
  }
  return FromUtf8(text);
}

// The first quoted token of the command line: the workbench passes the job
// file alone, with no program name before it.
std::wstring JobFileOf(const wchar_t* commandLine) {
  const wchar_t* open = wcschr(commandLine, L'"');
  if (!open) return std::wstring();
  const wchar_t* close = wcschr(open + 1, L'"');
  return close ? std::wstring(open + 1, close) : std::wstring();
}

void SendRecords(const std::wstring& list) {
  HWND window = FindWindowW(L"Zelvo Tavik", nullptr);
  size_t from = 0;
  while (!list.empty() && from <= list.size()) {
    size_t bar = list.find(L'|', from);
    if (bar == std::wstring::npos) bar = list.size();
    std::wstring item = list.substr(from, bar - from);
    from = bar + 1;
    size_t c1 = item.find(L':'), c2 = c1 == std::wstring::npos ? c1 : item.find(L':', c1 + 1);
    int type = _wtoi(item.c_str());
    int value = c1 == std::wstring::npos ? 0 : _wtoi(item.c_str() + c1 + 1);
    std::wstring text = c2 == std::wstring::npos ? std::wstring() : item.substr(c2 + 1);
    std::vector<unsigned char> record(kRecordSize, 0);
    std::memcpy(&record[4], &value, 4);
    std::memcpy(&record[12], &type, 4);
    std::memcpy(&record[kTextOffset], text.c_str(), (text.size() < 259 ? text.size() : 259) * sizeof(wchar_t));
    COPYDATASTRUCT data = {kRunnerMessage, (DWORD)record.size(), record.data()};
    LRESULT answer = window ? SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)) : 0;
    standin::Logf(kComponent, L"sent type=%d value=%d text=%ls window=%ls answer=%d", type, value, text.c_str(),
                  window ? L"found" : L"none", (int)answer);
  }
}

std::wstring Escaped(const std::string& bytes) {
  std::wstring text = FromUtf8(bytes), out;
  for (wchar_t c : text) {
    if (c == L'\n') out += L"\\n";
    else if (c != L'\r') out += c;
  }
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const wchar_t* commandLine = GetCommandLineW();
  standin::Logf(kComponent, L"command %ls", commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  GetStartupInfoW(&startup);
  std::wstring jobFile = JobFileOf(commandLine);
  std::string job = ReadAll(jobFile);
  standin::Logf(kComponent, L"job %ls", Escaped(job).c_str());
  standin::Logf(kComponent, L"show %d", (startup.dwFlags & STARTF_USESHOWWINDOW) ? (int)startup.wShowWindow : -1);

  // A long conversion: it ends only when it is ended from outside.
  if (standin::ControlInt(kComponent, L"wait", 0)) {
    standin::Log(kComponent, L"waiting");
    for (;;) Sleep(1000);
  }
  std::wstring dst = Element(job, "Dst"), tmpDir = Element(job, "TmpDir");
  if (standin::ControlInt(kComponent, L"write", 1) && !dst.empty()) {
    HANDLE h = CreateFileW(dst.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    static const char kContent[] = "Jobmule stand-in output\r\n";
    DWORD written = 0;
    bool ok = h != INVALID_HANDLE_VALUE && WriteFile(h, kContent, sizeof kContent - 1, &written, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    standin::Logf(kComponent, L"%ls %ls", ok ? L"wrote" : L"cannot write", dst.c_str());
  }
  std::wstring records;
  if (standin::Control(kComponent, L"records", &records)) SendRecords(records);
  std::wstring success;
  if (!standin::Control(kComponent, L"success", &success)) success = L"1";
  if (success != L"none" && !tmpDir.empty()) {
    std::wstring ini = tmpDir + (tmpDir.back() == L'\\' ? L"" : L"\\") + L"Message.ini";
    WritePrivateProfileStringW(L"ConvertMessage", L"Success", success.c_str(), ini.c_str());
  }
  return static_cast<int>(standin::ControlInt(kComponent, L"exit", 0));
}
