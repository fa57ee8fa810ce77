// The conversion run inside InitializeInputPlugIn.
#pragma once

#include "file_filter.h"
#include "input_plugin.h"

namespace officeprint {

// Prints the source named by the handle's read context into a new file of
// the workbench's temporary work folder (which officeprint never creates)
// and leaves a CFileMapping on it in the handle's producer. 0 on success,
// else a failure code. A source type without a filter gives the empty
// printed file.
int ConvertSourceToPostScript(plugin::CInputPlugInContext* context);

// String id of the failure text of a code.
unsigned FailureTextId(int code);

}  // namespace officeprint
