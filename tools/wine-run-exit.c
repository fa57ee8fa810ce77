/* Starter of tools/wine-run.sh: runs one program as Wine would run it from
 * the shell and writes down its exit code as Windows gives it, which the
 * shell cannot see (Wine hands it only the low 8 bits).
 *   wine-run-exit.exe <program, a Unix path> [args...]
 * TAVIK_WINE_RUN_EXIT names the file (a Unix path) that receives the code,
 * "0x" and 8 hex digits, or "not-started <error>" when the program could not
 * be started; the variable is not passed on. Ends with the program's code.
 * Built and used by tools/wine-run.sh only, under tools/wine-run-reap.py,
 * which waits for the program's own Unix process. */
#include <windows.h>

#include <stdio.h>

typedef WCHAR *(CDECL *DosNameFn)(const char *);

static WCHAR *DosName(const char *unixPath) {
  static DosNameFn fn;
  if (!fn) fn = (DosNameFn)(void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name");
  return fn && unixPath && *unixPath ? fn(unixPath) : NULL;
}

/* The command line after its first argument, as the system split it. */
static WCHAR *AfterFirstArgument(WCHAR *line) {
  int quoted = 0;
  while (*line && (quoted || (*line != L' ' && *line != L'\t'))) {
    if (*line == L'"') quoted = !quoted;
    line++;
  }
  while (*line == L' ' || *line == L'\t') line++;
  return line;
}

static void WriteResult(const WCHAR *path, const char *text) {
  HANDLE h;
  DWORD written;
  if (!path) return;
  h = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (h == INVALID_HANDLE_VALUE) return;
  WriteFile(h, text, (DWORD)strlen(text), &written, NULL);
  CloseHandle(h);
}

int wmain(int argc, WCHAR **argv) {
  char resultUnix[4096], programUnix[4096], text[64];
  WCHAR *result = NULL, *program, *rest, *line;
  size_t size;
  STARTUPINFOW si;
  PROCESS_INFORMATION pi;
  DWORD code = 1;

  size = GetEnvironmentVariableA("TAVIK_WINE_RUN_EXIT", resultUnix, sizeof resultUnix);
  if (size > 0 && size < sizeof resultUnix) result = DosName(resultUnix);
  SetEnvironmentVariableW(L"TAVIK_WINE_RUN_EXIT", NULL);
  if (argc < 2 || !WideCharToMultiByte(CP_UTF8, 0, argv[1], -1, programUnix, sizeof programUnix, NULL, NULL) ||
      !(program = DosName(programUnix))) {
    WriteResult(result, "not-started 87\n");
    return 1;
  }

  /* The program's command line starts with its Windows path in quotes, as
   * when Wine starts it from the shell; the arguments follow as given. */
  rest = AfterFirstArgument(AfterFirstArgument(GetCommandLineW()));
  size = wcslen(program) + wcslen(rest) + 4;
  line = HeapAlloc(GetProcessHeap(), 0, size * sizeof(WCHAR));
  if (!line) return 1;
  swprintf(line, size, *rest ? L"\"%ls\" %ls" : L"\"%ls\"", program, rest);

  ZeroMemory(&si, sizeof si);
  si.cb = sizeof si;
  si.wShowWindow = SW_SHOWNORMAL; /* what Wine gives a program it starts, flags unset */
  if (!CreateProcessW(program, line, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
    snprintf(text, sizeof text, "not-started %lu\n", GetLastError());
    WriteResult(result, text);
    return 1;
  }
  CloseHandle(pi.hThread);
  WaitForSingleObject(pi.hProcess, INFINITE);
  GetExitCodeProcess(pi.hProcess, &code);
  snprintf(text, sizeof text, "0x%08lX\n", code);
  WriteResult(result, text);
  return (int)code;
}
