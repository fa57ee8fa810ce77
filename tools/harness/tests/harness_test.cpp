// Proves the Windows test harness: a window on the wrapper's display,
// WM_COPYDATA delivered to it, the private-profile functions, and the
// stand-in call log and control file.
#include <windows.h>

#include <gtest/gtest.h>

#include "test_support.h"

using namespace testsupport;

namespace {

// Written by ProbeProc and read after SendMessageW returns. A send to a window of the same thread
// calls its procedure directly, so no lock is needed.
std::wstring g_received;

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(lp);
    // cbData counts bytes, so dividing by sizeof(wchar_t) gives characters. The sender leaves out
    // the terminating zero, so none lands in g_received.
    g_received.assign(static_cast<const wchar_t*>(cds->lpData), cds->cbData / sizeof(wchar_t));
    // Returns 1 only when dwData matches the value the test sends, so checking the result shows
    // that dwData arrived intact.
    return cds->dwData == 0x10001 ? 1 : 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

TEST(Harness, WindowReceivesCopyData) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = ProbeProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TavikHarnessProbe";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hwnd = CreateWindowW(L"TavikHarnessProbe", L"Harness probe", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                            nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  // Looking the window up by its title alone must give back this very handle.
  EXPECT_EQ(FindWindowW(nullptr, L"Harness probe"), hwnd);

  const wchar_t text[] = L"hello across WM_COPYDATA";
  // The byte count leaves out the terminating zero: the 24 characters are sent as 48 bytes.
  COPYDATASTRUCT cds = {0x10001, sizeof text - sizeof(wchar_t), const_cast<wchar_t*>(text)};
  EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 1);
  EXPECT_EQ(g_received, text);
  DestroyWindow(hwnd);
}

TEST(Harness, PrivateProfileRoundTrip) {
  TempDir dir;
  std::wstring ini = dir / L"probe.ini";
  ASSERT_TRUE(WritePrivateProfileStringW(L"Section", L"Key", L"Value 1", ini.c_str()));
  wchar_t buf[64] = {};
  // The default is returned only when the key is missing. Here the key exists, so the written
  // value must come back.
  GetPrivateProfileStringW(L"Section", L"Key", L"pszDefault", buf, 64, ini.c_str());
  EXPECT_STREQ(buf, L"Value 1");
  GetPrivateProfileStringW(L"Section", L"Missing", L"pszDefault", buf, 64, ini.c_str());
  EXPECT_STREQ(buf, L"pszDefault");
}

TEST(Harness, StandinLogAndControl) {
  TempDir dir;
  // Set before LoadLibraryW so that the probe's log and control files land in this test's own
  // folder, and cleared afterwards so later tests do not inherit it.
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", dir.Path().c_str());
  HMODULE mod = LoadLibraryW((ProgramDir() + L"StandinProbe.dll").c_str());
  ASSERT_NE(mod, nullptr);
  auto probe = reinterpret_cast<int(__stdcall*)(int)>(GetProcAddress(mod, "ProbeCall"));
  ASSERT_NE(probe, nullptr);

  // No control file exists yet, so ProbeCall falls back to its default of 0. Once the control line
  // is added, the next call returns 42.
  EXPECT_EQ(probe(7), 0);
  SetStandinControl(dir.Path(), L"StandinProbe", "ProbeCall", "42");
  EXPECT_EQ(probe(8), 42);
  FreeLibrary(mod);
  SetEnvironmentVariableW(L"TAVIK_STANDIN_DIR", nullptr);

  auto lines = StandinLog(dir.Path(), L"StandinProbe");
  // Each call writes one log line, so the two calls must give exactly two lines, in call order.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "ProbeCall 7");
  EXPECT_EQ(lines[1], "ProbeCall 8");
}
