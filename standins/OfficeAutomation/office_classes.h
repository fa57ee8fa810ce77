// The four applications the stand-in serves, by COM class.
#pragma once

#include <windows.h>

namespace office_standin {

enum class App { kWord, kExcel, kPowerPoint, kVisio };

struct AppClass {
  App app;
  const wchar_t* name;    // "Word", as the log and the control keys write it
  const wchar_t* progId;  // "Word.Application"
  CLSID clsid;
};

extern const AppClass kAppClasses[4];
const AppClass* FindClass(const CLSID& clsid);
const AppClass* FindClassByName(const wchar_t* name);

// The class factory's creator: a new application object.
HRESULT CreateApplication(const CLSID& clsid, REFIID iid, void** object);

// Waits for the virtual printer's writes still under way.
void WaitForPrinter();

}  // namespace office_standin
