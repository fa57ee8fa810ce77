// White-space collapsing of character data.
#pragma once

#include <cstdint>

// Collapses `text` in place and returns its new length: each run of code
// units 1..32 becomes one blank (a run at the very start is dropped unless
// *endsInText is set), soft hyphens are dropped. In mode 5 (pre-line) line
// feeds and carriage returns are kept and end runs. `endsInText`, when
// given, says whether the text written before ended with a non-blank and is
// updated when anything is written.
int32_t CollapseWhiteSpace(bool* endsInText, wchar_t* text, int32_t mode);
// The same, written to `out` (room for the text and its terminator; `out`
// may be `text`): a text kept elsewhere is collapsed and copied in one pass.
int32_t CollapseWhiteSpaceInto(bool* endsInText, const wchar_t* text, wchar_t* out, int32_t mode);
