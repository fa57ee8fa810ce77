// The plug-in handle and the parts of the export set both plug-ins share.
#pragma once

#include <windows.h>

#include "input_plugin.h"

namespace plugin {

// A new handle with the initial values (A4 paper, empty texts) and the five
// arguments of InitializeInputPlugIn. Null when memory is short.
CInputPlugInContext* CreateContext(int32_t inputKind, void* params, PlugInHostCallback host,
                                   InputReadCallback read, void* readContext,
                                   PlugInMessageCallback message);
void FreeContext(CInputPlugInContext* context);

// Copies at most 259 characters of text into a 260-byte field (always
// terminated); a null text stores the empty string.
void CopyText(char (&field)[kTextBufferSize], const char* text);

// String table entry id of the module into a 260-byte buffer ("" when
// missing). The system's resource lookup picks the language.
void LoadIdentification(HMODULE module, unsigned id, char* buffer);

// The module that holds this code (the plug-in itself).
HMODULE ThisModule();

// String ids of the identification texts.
enum : unsigned { kIdDataTypeName = 1, kIdOpenFilter = 2, kIdVersionNotice = 3 };

}  // namespace plugin
