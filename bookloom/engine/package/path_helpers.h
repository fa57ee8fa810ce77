// Resolving references inside a book, and a counted text copy.
#pragma once

#include <cstdint>

#include "wide_string.h"

// Resolves `reference` against the document at `base`: a reference with a
// scheme ("x://") or a leading "/" stays as it is; otherwise it is joined to
// the base's folder after its leading "./" and "../" segments are applied
// (a surplus "../" is dropped). `result` may be `reference` itself.
void ResolveRelativePath(const CWideString& base, const CWideString& reference, CWideString* result);

// A zero-terminated copy of the first n code units of `text` (all of it when
// n is negative or longer than the text), or null for a null text or no
// memory. The caller frees it with delete[].
wchar_t* DuplicateText(int32_t n, const wchar_t* text);
