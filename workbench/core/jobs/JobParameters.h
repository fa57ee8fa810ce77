// CJobParameters: the current-job record of the application object. The job
// log takes its name from the output path.
#pragma once

#include <cstdint>

#include "PathConstants.h"

class CJobParameters {
 public:
  int32_t runCount = 0;                // written by the job runner
  wchar_t sourcePath[kPathChars] = {};  // first source of the running entry
  wchar_t outputPath[kPathChars] = {};  // its first target
};
