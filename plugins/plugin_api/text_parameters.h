// plainprint's parameter record: defaults, profile save and restore, and the
// check of the font name that is written into PostScript code.
#pragma once

#include "input_plugin.h"

namespace plugin {

constexpr int kTextParametersSize = static_cast<int>(sizeof(TextPlugInParameters));
constexpr char kDefaultFontName[] = "SSJ";

// Writes the six defaults ("SSJ", 11.0, 0, 0, 4, ""); the rest of FONTNAME
// and HEADER beyond the terminator stays untouched.
void SetTextParametersToDefault(TextPlugInParameters* p);

// Keys LYINGDOWN, FILTER ("TRUE"/"FALSE"), FONTNAME, FONTSIZE ("%f"),
// TABSIZE ("%d"), HEADER, written in that order. A null section is "".
void SaveTextParameters(const TextPlugInParameters* p, const char* iniPath, const char* section);
// Reads the same keys; the record's current value is each key's default, and
// a boolean other than exactly "TRUE"/"FALSE" leaves its field unchanged.
void RestoreTextParameters(TextPlugInParameters* p, const char* iniPath, const char* section);

// True for a name PostScript reads as one name token: 1 to 127 printable
// ASCII characters without white space or the delimiters ()<>[]{}/%.
bool IsValidPostScriptName(const char* name, size_t maxLength);

}  // namespace plugin
