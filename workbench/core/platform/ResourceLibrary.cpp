/*
 * Picks the English or Chinese resource library from the UI language, loads it and installs it as
 * the class layer's resource handle. LoadResourceText reads from whatever handle is current.
 */
#include "ResourceLibrary.h"

#include "DataFolders.h"
#include "ResourceHandle.h"

HMODULE LoadResourceLibrary(bool english) {
  return LoadLibraryW(english ? kEnglishResourceLibrary : kChineseResourceLibrary);
}

HMODULE LoadUiResourceLibrary(bool* english) {
  bool isEnglish = IsEnglishUi();
  if (english) *english = isEnglish;
  HMODULE module = LoadResourceLibrary(isEnglish);
  if (module) TavikSetResourceHandle(module);
  return module;
}

CString LoadResourceText(unsigned id) {
  CString text;
  text.LoadString(id);
  return text;
}
