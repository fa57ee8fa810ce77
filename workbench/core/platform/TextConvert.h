// Text conversion between UTF-16 and the system ANSI code page.
#pragma once

// New arrays that the caller releases with delete[]; null for a null input or
// when the conversion fails. The terminator is converted with the text.
char* WideToAnsi(const wchar_t* text);
wchar_t* AnsiToWide(const char* text);

// Skips leading blanks and tabs, takes one optional sign, then decimal digits
// up to the first other character; no digits give 0.
int ParseDecimal(const wchar_t* text);
