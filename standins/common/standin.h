// Shared mechanism of every stand-in for an outside component.
//
// A stand-in records each call it receives as one line appended to
//   <dir>\<component>.log   (UTF-8, CRLF-free: lines end with "\n")
// and looks up how a test wants it to answer in
//   <dir>\<component>.ctl   (lines "key=value"; the last line for a key wins)
// <dir> is the folder named by the environment variable TAVIK_STANDIN_DIR, or,
// when it is not set, the folder of the stand-in's own module.
#pragma once

#include <string>

namespace standin {

// Folder of the call logs and control files, with a trailing backslash.
std::wstring Dir(const void* addressInModule);

// Appends one line "<text>" to the component's call log.
void Log(const wchar_t* component, const std::wstring& text);
// printf-style convenience over Log.
void Logf(const wchar_t* component, const wchar_t* format, ...);

// True when the control file holds "key=...": *value receives the text after "=".
bool Control(const wchar_t* component, const wchar_t* key, std::wstring* value);
// Integer form of Control: fallback when the key is absent or not a number.
long ControlInt(const wchar_t* component, const wchar_t* key, long fallback);

// The user's application-data folder (no trailing backslash), or, when the
// test names a private profile root in TAVIK_PROFILE_ROOT, its "AppData"
// folder, as the workbench's test builds find it. Empty when unknown.
std::wstring AppDataFolder();

}  // namespace standin
