// The payload files of the bridge: unique files in %TEMP%\Tavik\, written
// before a call and deleted when the call returns.
#pragma once

#include <string>
#include <vector>

#include "drawing_records.h"

namespace bridge {

// The user's temporary folder followed by "Tavik\", created when missing.
std::wstring TempFolder();

// The files of one call. Add makes a new, empty file with a name the system
// chooses; a file that cannot be made gives an empty path, which the server
// reads as no data. Every file goes when the object goes.
class CPayloadFiles {
 public:
  CPayloadFiles() : folder_(TempFolder()) {}
  ~CPayloadFiles();
  CPayloadFiles(const CPayloadFiles&) = delete;
  CPayloadFiles& operator=(const CPayloadFiles&) = delete;

  std::wstring Add();

 private:
  std::wstring folder_;
  std::vector<std::wstring> files_;
};

struct PathPayloads {
  std::wstring path;  // segment list of the path
  std::wstring clip;  // segment list of the clip
};
PathPayloads WritePathPayloads(const printer::PathNodeRecord& record, CPayloadFiles& files);

struct ImagePayloads {
  std::wstring info;    // bitmap information bytes (empty file when none)
  std::wstring data;    // bitmap data bytes (empty file when none)
  std::wstring digest;  // the record's 16 digest bytes
  std::wstring clip;    // clip nodes (empty file when none)
};
ImagePayloads WriteImagePayloads(const printer::ImageNodeRecord& record, CPayloadFiles& files);

}  // namespace bridge
