/*
 * Collapses white space in UTF-16 text in one forward pass, with separate read and write pointers.
 * The write pointer never runs ahead of the read pointer, so in-place use is possible.
 */
#include "white_space.h"

namespace {

constexpr int32_t kPreLine = 5;
constexpr wchar_t kSoftHyphen = 0x00AD;

}  // namespace

int32_t CollapseWhiteSpace(bool* endsInText, wchar_t* text, int32_t mode) {
  return CollapseWhiteSpaceInto(endsInText, text, text, mode);
}

int32_t CollapseWhiteSpaceInto(bool* endsInText, const wchar_t* text, wchar_t* out, int32_t mode) {
  if (!text || !out) return 0;
  const bool preLine = mode == kPreLine;
  const wchar_t* read = text;
  wchar_t* write = out;
  for (;;) {
    const wchar_t c = *read;
    // Most code units are plain text: one test for them.
    if (c > 32) {
      // A soft hyphen is above 32, so it is caught here and dropped.
      if (c != kSoftHyphen) *write++ = c;
      ++read;
      continue;
    }
    if (c == 0) break;
    if (preLine && (c == L'\r' || c == L'\n')) {
      *write++ = c;
      ++read;
      continue;
    }
    const bool atStart = read == text;
    do {
      ++read;
    } while (*read >= 1 && *read <= 32 && !(preLine && (*read == L'\r' || *read == L'\n')));
    // A leading run gives a blank only when the earlier text ended in a non-blank.
    if (!atStart || (endsInText && *endsInText)) *write++ = L' ';
  }
  *write = L'\0';
  // The flag stays unchanged when nothing was written.
  if (endsInText && write != out) *endsInText = write[-1] > 32;
  return static_cast<int32_t>(write - out);
}
