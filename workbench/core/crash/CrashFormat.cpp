/*
 * Turns raw crash data into report text. Exception codes become phrases through a linear table
 * search, and platform and version numbers become system names. File times become a local
 * "month/day/year" clock, and paths are cut to their last part. Each function fills a caller
 * buffer or returns a static string.
 */
#include "CrashFormat.h"

namespace {

struct CDescription {
  DWORD code;
  const wchar_t* text;
};

// GetExceptionDescription searches this table front to back, and the first entry with a matching
// code wins.
const CDescription kDescriptions[] = {
    {0x40010005, L"a Control-C"},
    {0x40010008, L"a Control-Break"},
    {0x80000002, L"a Datatype Misalignment"},
    {0x80000003, L"a Breakpoint"},
    {0xC0000005, L"an Access Violation"},
    {0xC0000006, L"an In Page Error"},
    {0xC0000017, L"a No Memory"},
    {0xC000001D, L"an Illegal Instruction"},
    {0xC0000025, L"a Noncontinuable Exception"},
    {0xC0000026, L"an Invalid Disposition"},
    {0xC000008C, L"a Array Bounds Exceeded"},
    {0xC000008D, L"a Float Denormal Operand"},
    {0xC000008E, L"a Float Divide by Zero"},
    {0xC000008F, L"a Float Inexact Result"},
    {0xC0000090, L"a Float Invalid Operation"},
    {0xC0000091, L"a Float Overflow"},
    {0xC0000092, L"a Float Stack Check"},
    {0xC0000093, L"a Float Underflow"},
    {0xC0000094, L"an Integer Divide by Zero"},
    {0xC0000095, L"an Integer Overflow"},
    {0xC0000096, L"a Privileged Instruction"},
    {0xC00000FD, L"a Stack Overflow"},
    {0xC0000142, L"a DLL Initialization Failed"},
    {0xE06D7363, L"a Microsoft C++ Exception"},
};

}  // namespace

const wchar_t* GetExceptionDescription(DWORD code) {
  for (const CDescription& entry : kDescriptions)
    if (entry.code == code) return entry.text;
  // A code missing from the table, such as 0xC0000001, ends here.
  return L"an Unknown exception type";
}

const wchar_t* WindowsVersionNameFor(DWORD platform, DWORD major, DWORD minor, DWORD build) {
  // The order of tests matters for minor 0: build 950 stops at the first test, 951 through 1080 at
  // the second, and anything above 1080 at the third. Build 949 matches none of them, so it falls
  // through to the unknown text.
  if (platform == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
    if (minor < 10 && build == 950) return L"Windows 95";
    if (minor <= 9 && build >= 951 && build <= 1080) return L"Windows 95 SP1";
    if (minor < 10 && build > 1080) return L"Windows 95 OSR2";
    if (minor == 10 && build == 1998) return L"Windows 98";
    if (minor == 10 && build >= 1999 && build <= 2182) return L"Windows 98 SP1";
    if (minor == 10 && build > 2182) return L"Windows 98 SE";
    if (minor == 90) return L"Windows ME";
  }
  if (platform == VER_PLATFORM_WIN32_NT) {
    if (major == 3 && minor == 51) return L"Windows NT 3.51";
    if (major == 4 && minor == 0) return L"Windows NT 4";
    if (major == 5 && minor == 0) return L"Windows 2000";
    if (major == 5 && minor == 1) return L"Windows XP";
    if (major == 5 && minor == 2) return L"Windows 2003 Server";
  }
  // Reached only when neither branch above returned a name.
  if (platform == 3) return L"Windows CE";
  return L"unknown Windows version";
}

bool GetWindowsVersionName(wchar_t* name, wchar_t* version) {
  if (name) lstrcpyW(name, L"unknown Windows version");
  if (version) version[0] = L'\0';
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // On failure both buffers keep the defaults set above: the unknown name and an empty version.
  if (!GetVersionExW(&info)) return false;
#pragma GCC diagnostic pop
  // Only the low 16 bits of the build are kept, both for the name lookup and for the printed
  // version.
  DWORD build = info.dwBuildNumber & 0xFFFF;
  if (name) lstrcpynW(name, WindowsVersionNameFor(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion, build), 64);
  if (version) wsprintfW(version, L"%u.%u.%u", info.dwMajorVersion, info.dwMinorVersion, build);
  return true;
}

void FormatFileTime(wchar_t* text, const FILETIME* time) {
  text[0] = L'\0';
  FILETIME local;
  WORD date = 0, clock = 0;
  if (!time || !FileTimeToLocalFileTime(time, &local) || !FileTimeToDosDateTime(&local, &date, &clock)) return;
  // Unpacks the DOS fields: day in bits 0-4, month in 5-8, and the year from 1980 in 9-15. The
  // clock holds hours in 11-15, minutes in 5-10 and halved seconds in 0-4, so 09:05:13 prints as
  // 09:05:12.
  wsprintfW(text, L"%d/%d/%d %02d:%02d:%02d", (date >> 5) & 0xF, date & 0x1F, (date >> 9) + 1980, (clock >> 11) & 0x1F,
            (clock >> 5) & 0x3F, (clock & 0x1F) * 2);
}

const wchar_t* GetFileNamePart(const wchar_t* path) {
  const wchar_t* name = path;
  // Only backslashes split the path; a path with forward slashes comes back whole.
  for (const wchar_t* p = path; *p; ++p)
    if (*p == L'\\') name = p + 1;
  return name;
}
