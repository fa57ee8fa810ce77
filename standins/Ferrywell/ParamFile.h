// Reading a job-parameter file (document type PS2LUMPARAMETER: UTF-16LE with
// byte-order mark, one tag per line, values not XML-escaped) and writing the
// small PostScript document that the stand-in "prints".
#pragma once

#include <string>

namespace fw {

struct ParamFile {
  std::wstring lumFile;       // <LUMFile> of the LUMItem
  std::wstring psFile;        // <PSFile> of the PSItem: the document to print
  std::wstring pageStart;     // <PageNumberStart> of the LUMItem's document
  std::wstring pageEnd;       // <PageNumberEnd>
  std::wstring jobParameter;  // <JobParameter>
};

// False when the file is missing, lacks the byte-order mark or is not of the
// PS2LUMPARAMETER document type.
bool ReadParamFile(const std::string& ansiPath, ParamFile* out);

// Writes a one-page PostScript document naming the printed document; false
// when the file cannot be written.
bool WritePostScript(const std::string& ansiPath, const std::wstring& documentPath);

}  // namespace fw
