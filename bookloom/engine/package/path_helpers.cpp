/*
 * Resolves a reference found inside a book against the path of the document that holds it, working
 * only on the text of the paths, and makes length-bounded copies of wide text. Resolution applies
 * only the reference's leading "./" and "../" segments, so dot segments further in are kept.
 */
#include "path_helpers.h"

#include <cwchar>
#include <new>
#include <string>

namespace {

// The part of `dir` before its last "/", or empty when it has none after
// its first character.
std::wstring ParentOf(const std::wstring& dir) {
  size_t slash = dir.rfind(L'/');
  return (slash == std::wstring::npos || slash == 0) ? std::wstring() : dir.substr(0, slash);
}

}  // namespace

void ResolveRelativePath(const CWideString& base, const CWideString& reference, CWideString* result) {
  if (!result) return;
  std::wstring ref(reference.GetText(), static_cast<size_t>(reference.GetLength()));
  size_t scheme = ref.find(L"://");
  // A "://" at position 0 does not count as a scheme, so such a reference is resolved like any
  // relative one.
  if ((scheme != std::wstring::npos && scheme > 0) || (!ref.empty() && ref[0] == L'/')) {
    if (result != &reference) result->Assign(reference);
    return;
  }
  std::wstring dir = ParentOf(std::wstring(base.GetText(), static_cast<size_t>(base.GetLength())));
  for (;;) {
    size_t slash = ref.size() > 1 ? ref.find(L'/', 1) : std::wstring::npos;
    if (slash == std::wstring::npos) break;
    if (slash == 2 && ref[0] == L'.' && ref[1] == L'.') {
      dir = ParentOf(dir);
    } else if (!(slash == 1 && ref[0] == L'.')) {
      break;
    }
    ref.erase(0, slash + 1);
  }
  // For example, base "OEBPS/content.opf" with "../Images/cover.jpg": dir "OEBPS" becomes empty,
  // giving "Images/cover.jpg".
  std::wstring joined = dir.empty() ? ref : dir + L"/" + ref;
  result->Assign(joined.c_str());
}

wchar_t* DuplicateText(int32_t n, const wchar_t* text) {
  if (!text) return nullptr;
  size_t length = std::wcslen(text);
  if (n >= 0 && static_cast<size_t>(n) < length) length = static_cast<size_t>(n);
  // The nothrow form of new turns an allocation failure into a null return rather than an
  // exception.
  wchar_t* copy = new (std::nothrow) wchar_t[length + 1];
  if (!copy) return nullptr;
  std::wmemcpy(copy, text, length);
  copy[length] = L'\0';
  return copy;
}
