/*
 * Reserves a unique temporary name with GetTempFileNameW, then deletes the file so that only the
 * name remains.
 */
#include "TempNames.h"

#include <windows.h>

int MakeUniqueTempName(int size, wchar_t* name, const wchar_t* folder, const wchar_t* prefix) {
  if (size <= 1 || !name || !folder || !prefix || !*folder) return 0;
  wchar_t unique[MAX_PATH] = {};
  if (!GetTempFileNameW(folder, prefix, 0, unique)) return 0;
  DeleteFileW(unique);
  lstrcpynW(name, unique, size);
  return lstrlenW(name);
}
