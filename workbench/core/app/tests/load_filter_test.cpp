// The ole32 load filter's decision.
#include <windows.h>

#include <gtest/gtest.h>

#include "LoadLibraryHook.h"

namespace {

// Fills in only the platform id and the major and minor version, with the size field set as the
// struct requires; every other field stays zero.
OSVERSIONINFOW Version(DWORD platform, DWORD major, DWORD minor) {
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof(version);
  version.dwPlatformId = platform;
  version.dwMajorVersion = major;
  version.dwMinorVersion = minor;
  return version;
}

// The cases cover a bare name and a full path in other letter case. Windows 2000 (NT 5.0) is the
// one version that lets pdfshell through; a 9x platform at 5.0 and an unreadable version still
// refuse it. Other names, a name without the extension and null are never refused.
TEST(LoadFilterTest, OnlyPdfShellIsRefusedAndNotOnWindows2000) {
  const OSVERSIONINFOW xp = Version(VER_PLATFORM_WIN32_NT, 5, 1);
  const OSVERSIONINFOW w2000 = Version(VER_PLATFORM_WIN32_NT, 5, 0);
  const OSVERSIONINFOW me = Version(VER_PLATFORM_WIN32_WINDOWS, 5, 0);
  const struct {
    const wchar_t* name;
    const OSVERSIONINFOW* version;
    bool refused;
  } cases[] = {
      {L"pdfshell.dll", &xp, true},
      {L"C:\\Program Files\\Reader\\PDFShell.DLL", &xp, true},
      {L"pdfshell.dll", &w2000, false},
      {L"pdfshell.dll", &me, true},
      {L"pdfshell.dll", nullptr, true},  // version unreadable
      {L"shell32.dll", &xp, false},
      {L"pdfshell", &xp, false},
      {nullptr, &xp, false},
  };
  // The streamed text tells the named cases apart from the null one in a failure message.
  for (const auto& c : cases)
    EXPECT_EQ(IsRefusedLibraryLoad(c.name, c.version), c.refused) << (c.name ? "named" : "null");
}

}  // namespace
