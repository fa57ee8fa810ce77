#include "white_space.h"

namespace {

constexpr int32_t kPreLine = 5;
constexpr wchar_t kSoftHyphen = 0x00AD;

bool InRun(wchar_t c, int32_t mode) {
  if (c < 1 || c > 32) return false;
  return !(mode == kPreLine && (c == L'\r' || c == L'\n'));
}

}  // namespace

int32_t CollapseWhiteSpace(bool* endsInText, wchar_t* text, int32_t mode) {
  if (!text) return 0;
  wchar_t* read = text;
  wchar_t* write = text;
  while (*read) {
    if (InRun(*read, mode)) {
      bool atStart = read == text;
      while (*read && InRun(*read, mode)) ++read;
      if (!atStart || (endsInText && *endsInText)) *write++ = L' ';
      continue;
    }
    if (*read != kSoftHyphen) *write++ = *read;
    ++read;
  }
  *write = L'\0';
  if (endsInText && write != text) *endsInText = write[-1] > 32;
  return static_cast<int32_t>(write - text);
}
