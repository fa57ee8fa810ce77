// TavikSend: hands the running workbench what other processes send it by
// WM_COPYDATA, for trying the main window by hand and for the tests.
//
//   TavikSend line <text>                         command line (dwData 0)
//   TavikSend status <job id> <value> <status> [text]   print status record
//   TavikSend runner <value> <type> [text]        job runner message record
//   TavikSend estimator <command> <n> <w1> <w2> <w3>   estimator command
//   TavikSend raw <dwData> <bytes>                that many zero bytes
//
// The message goes to the first window of class "Zelvo Tavik". The exit code
// is what the window answered, 255 when there is no window, 254 for a usage
// error.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const DWORD kRecordBytes = 2096;
const size_t kTextOffset = 1576;
const size_t kTextChars = 260;

void PutInt(std::vector<uint8_t>& bytes, size_t offset, int32_t value) { memcpy(&bytes[offset], &value, 4); }
void PutFloat(std::vector<uint8_t>& bytes, size_t offset, float value) { memcpy(&bytes[offset], &value, 4); }

int32_t Int(const wchar_t* text) { return static_cast<int32_t>(wcstol(text, nullptr, 0)); }

std::vector<uint8_t> StatusRecord(int32_t jobId, int32_t value, int32_t status, const wchar_t* text) {
  std::vector<uint8_t> bytes(kRecordBytes, 0);
  PutInt(bytes, 0, jobId);
  PutInt(bytes, 4, value);
  PutInt(bytes, 12, status);
  if (text) {
    size_t chars = wcslen(text);
    if (chars >= kTextChars) chars = kTextChars - 1;
    memcpy(&bytes[kTextOffset], text, chars * sizeof(wchar_t));
  }
  return bytes;
}

int Send(ULONG_PTR kind, const void* data, DWORD bytes) {
  HWND window = FindWindowW(L"Zelvo Tavik", nullptr);
  if (!window) return 255;
  COPYDATASTRUCT copy = {kind, bytes, const_cast<void*>(data)};
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, 60000, &result))
    return 255;
  return static_cast<int>(result);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 254;
  std::wstring verb = argv[1];
  if (verb == L"line" && argc >= 3) {
    std::wstring text = argv[2];
    return Send(0, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  if (verb == L"status" && argc >= 5) {
    std::vector<uint8_t> record = StatusRecord(Int(argv[2]), Int(argv[3]), Int(argv[4]), argc >= 6 ? argv[5] : nullptr);
    return Send(0x10001, record.data(), kRecordBytes);
  }
  if (verb == L"runner" && argc >= 4) {
    std::vector<uint8_t> record = StatusRecord(0, Int(argv[2]), Int(argv[3]), argc >= 5 ? argv[4] : nullptr);
    return Send(0x20001, record.data(), kRecordBytes);
  }
  if (verb == L"estimator" && argc >= 7) {
    std::vector<uint8_t> record(40, 0);
    PutInt(record, 0, Int(argv[2]));
    PutFloat(record, 4, static_cast<float>(_wtof(argv[4])));
    PutFloat(record, 8, static_cast<float>(_wtof(argv[5])));
    PutFloat(record, 12, static_cast<float>(_wtof(argv[6])));
    PutInt(record, 16, Int(argv[3]));
    return Send(0x20002, record.data(), 40);
  }
  if (verb == L"raw" && argc >= 4) {
    DWORD bytes = static_cast<DWORD>(wcstoul(argv[3], nullptr, 0));
    std::vector<uint8_t> zeros(bytes ? bytes : 1, 0);
    return Send(static_cast<ULONG_PTR>(wcstoul(argv[2], nullptr, 0)), zeros.data(), bytes);
  }
  return 254;
}
