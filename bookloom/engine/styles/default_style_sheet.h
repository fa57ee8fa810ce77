// The built-in default style sheet: the CSS every book reads first.
#pragma once

#include "wide_string.h"

// Empties `sheet` and fills it with the default style sheet (converted from
// its UTF-8 form); the string stays empty when the conversion fails.
void LoadDefaultStyleSheet(CWideString* sheet);
