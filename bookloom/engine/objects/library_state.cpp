#include "library_state.h"

#include <cwchar>
#include <new>

#include "LythProcessor.h"
#include "style_tables_lifetime.h"
#include "tag_actions.h"

namespace {

int32_t g_count = 0;
HMODULE g_module = nullptr;
wchar_t* g_folder = nullptr;
int16_t g_tableState = 0;

wchar_t* Copy(const wchar_t* text, size_t length) {
  wchar_t* copy = new (std::nothrow) wchar_t[length + 1];
  if (!copy) return nullptr;
  std::wmemcpy(copy, text, length);
  copy[length] = L'\0';
  return copy;
}

// The given folder as it is, else this module's folder with its backslash.
wchar_t* ChooseFolder(const wchar_t* folder) {
  if (folder && *folder) return Copy(folder, std::wcslen(folder));
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(g_module, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return nullptr;
  const wchar_t* slash = std::wcsrchr(path, L'\\');
  return Copy(path, slash ? static_cast<size_t>(slash - path) + 1 : n);
}

}  // namespace

void SetLibraryModule(HMODULE module) { g_module = module; }

bool StartLibrary(const wchar_t* folder) {
  if (g_count++ >= 1) return true;
  delete[] g_folder;
  g_folder = ChooseFolder(folder);
  if (!g_folder) {
    // A failed start must not count: the next start would find a library
    // without folder, layout library or tables and answer true.
    --g_count;
    return false;
  }
  LP_Initialize(g_folder);
  if (g_tableState == 0) g_tableState = StartStyleTables(AssignTagActions) ? 1 : -1;
  // True also when the tables failed: every Open then answers 7200.
  return true;
}

void StopLibrary() {
  if (g_count <= 0) return;
  if (--g_count > 0) return;
  StopStyleTables();
  g_tableState = 0;
  delete[] g_folder;
  g_folder = nullptr;
  LP_Destroy();
}

int16_t TableState() { return g_tableState; }
const wchar_t* LibraryFolder() { return g_folder; }
int32_t LibraryStartCount() { return g_count; }
