// Job-parameter files (document type PS2LUMPARAMETER) that tell the converter
// which PostScript file, page range, parameter template and e-book belong
// together. UTF-16LE with the byte-order mark, one tag per line, every line
// ended by LF, no indentation, values written unescaped except that each "&"
// of the PostScript path, the e-book path and the job parameter becomes "%26"
// (the converter reads this format as it is).
//
// Each writer creates or truncates filePath and returns 0 when the whole file
// was written, -1 when it could not be created or written.
#pragma once

// E-book path: outputPath with the text after its last dot replaced by "lumx";
// pages from the caller.
int WriteParameterXmlRange(const wchar_t* psPath, const wchar_t* outputPath, const wchar_t* jobParameter,
                           const wchar_t* filePath, int firstPage, int lastPage);
// E-book path unchanged; pages 1 to -1.
int WriteParameterXmlLum(const wchar_t* psPath, const wchar_t* lumPath, const wchar_t* jobParameter,
                         const wchar_t* filePath);
// E-book path as for the range writer; pages 1 to -1.
int WriteParameterXmlLumx(const wchar_t* psPath, const wchar_t* outputPath, const wchar_t* jobParameter,
                          const wchar_t* filePath);
// The printer path's job file: e-book path unchanged, pages 1 to -1, and
// every text written as it is ("&" stays "&"); others may read the file
// while it is written.
int WriteParameterXmlPrinter(const wchar_t* psPath, const wchar_t* lumPath, const wchar_t* jobParameter,
                             const wchar_t* filePath);
