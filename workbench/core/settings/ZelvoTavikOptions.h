// CZelvoTavikOptions: the options record held by the application object,
// kept in [FileHistory] of ParamTpl\dirtpl.map. Fields carry their key names.
#pragma once

#include <windows.h>

class CZelvoTavikOptions {
 public:
  CZelvoTavikOptions();

  wchar_t Directory[MAX_PATH];
  wchar_t UnbindResultDirectory[MAX_PATH];
  wchar_t FileName[MAX_PATH];
  wchar_t ResetFontDir[MAX_PATH];
  wchar_t AddFontDir[MAX_PATH];
  wchar_t ParamTpl[128];
  wchar_t LUMXTpl[128];
  int ConvertToLumx;
  int BatchToLumx;
};
