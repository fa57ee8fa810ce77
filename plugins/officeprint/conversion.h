// The conversion run inside InitializeInputPlugIn.
#pragma once

#include "input_plugin.h"

namespace officeprint {

constexpr int kCodeException = 20000;
constexpr int kCodePrintedFileUnreadable = -1;

// Prints the source named by the handle's read context into a new file of
// the workbench's temporary work folder and leaves a CFileMapping on it in
// the handle's producer. 0 on success, else a failure code.
int ConvertSourceToPostScript(plugin::CInputPlugInContext* context);

// String id of the failure text of a code.
unsigned FailureTextId(int code);

}  // namespace officeprint
