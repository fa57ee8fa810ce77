/*
 * Scans the argument string word by word and returns the command of the first word that, after its
 * '-' or '/', matches a table entry; it returns kRun when none matches or arguments is null.
 */
#include "ComCommandLine.h"

#include <windows.h>

#include <string>

namespace comserver {

CommandWord ParseCommandWord(const wchar_t* arguments) {
  static const struct {
    const wchar_t* word;
    CommandWord command;
  } kWords[] = {
      {L"RegServer", CommandWord::kRegServer},
      {L"UnregServer", CommandWord::kUnregServer},
      {L"RegServerPerUser", CommandWord::kRegServerPerUser},
      {L"UnregServerPerUser", CommandWord::kUnregServerPerUser},
  };
  if (!arguments) return CommandWord::kRun;
  const wchar_t* p = arguments;
  while (*p) {
    while (*p == L' ' || *p == L'\t') ++p;
    const wchar_t* start = p;
    while (*p && *p != L' ' && *p != L'\t') ++p;
    // Empty tokens at trailing blanks and lone prefixes end up here; "-Embedding /regserver" skips
    // the first word and returns kRegServer.
    if (p - start < 2 || (*start != L'-' && *start != L'/')) continue;
    std::wstring word(start + 1, p);
    for (const auto& w : kWords) {
      if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, word.c_str(), -1, w.word, -1) == CSTR_EQUAL)
        return w.command;
    }
  }
  return CommandWord::kRun;
}

}  // namespace comserver
