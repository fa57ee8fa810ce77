/*
 * Parses PlugInHost's command line into host::Options. Options and flags may appear anywhere among
 * the three positionals, which are taken in order as plug-in, input and output. On failure, error
 * gets a one-line reason and the function returns false. Fields set before the failure remain in
 * Options.
 */
#include "host_options.h"

#include <cwchar>
#include <cstdlib>

namespace host {

const wchar_t kUsage[] =
    L"usage: PlugInHost [options] <plugin.ipn> <input file> <output.ps>\n"
    L"  --chunk N        bytes delivered per read callback (default 8192)\n"
    L"  --buffer N       bytes offered per pull (default 1048576)\n"
    L"  --paper WxH      paper size in millimetres (default 210x297)\n"
    L"  --profile INI    restore the parameters from this profile\n"
    L"  --section NAME   profile section (default Text)\n"
    L"  --font NAME      body font name\n"
    L"  --size PT        body font size in points\n"
    L"  --tab N          tab size in character widths\n"
    L"  --filter         drop blank lines\n"
    L"  --vertical       vertical columns\n"
    L"  --header TEXT    page header\n"
    L"  --log FILE       record every progress call and pull\n";

namespace {

bool ToInt(const wchar_t* s, int* out) {
  wchar_t* end = nullptr;
  long v = wcstol(s, &end, 10);
  // Accepts only a whole positive decimal up to 2^30: "0", "", "12x" and "-5" are rejected.
  if (!*s || *end || v <= 0 || v > (1 << 30)) return false;
  *out = static_cast<int>(v);
  return true;
}

bool ToFloat(const wchar_t* s, float* out) {
  wchar_t* end = nullptr;
  double v = wcstod(s, &end);
  // Any complete number passes, including zero or negative values such as "-3.5"; trailing text
  // fails.
  if (!*s || *end) return false;
  *out = static_cast<float>(v);
  return true;
}

}  // namespace

bool ParseOptions(int argc, wchar_t** argv, Options* o, std::wstring* error) {
  std::wstring positional[3];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    // Takes the next argument as the value whatever it is, so "--font --filter" makes "--filter"
    // the font name.
    auto value = [&](const wchar_t** v) {
      if (i + 1 >= argc) {
        *error = a + L" needs a value";
        return false;
      }
      *v = argv[++i];
      return true;
    };
    const wchar_t* v = nullptr;
    if (a == L"--filter") {
      o->filter = true;
    } else if (a == L"--vertical") {
      o->vertical = true;
    } else if (a == L"--chunk" || a == L"--buffer" || a == L"--tab") {
      if (!value(&v)) return false;
      // A repeated option overwrites the earlier value.
      int* target = a == L"--chunk" ? &o->chunk : a == L"--buffer" ? &o->buffer : &o->tab;
      if (!ToInt(v, target)) {
        *error = a + L" needs a positive number";
        return false;
      }
      if (a == L"--tab") o->hasTab = true;
    } else if (a == L"--paper") {
      if (!value(&v)) return false;
      float w = 0, h = 0;
      // "210x297" gives 210 and 297; text after the second number, as in "210x297mm", is ignored.
      if (swscanf(v, L"%fx%f", &w, &h) != 2) {
        *error = L"--paper needs WxH";
        return false;
      }
      o->paperWidth = w;
      o->paperHeight = h;
    } else if (a == L"--size") {
      if (!value(&v) || !ToFloat(v, &o->size)) {
        *error = L"--size needs a number";
        return false;
      }
      o->hasSize = true;
    } else if (a == L"--font") {
      if (!value(&v)) return false;
      std::wstring w = v;
      // Each wide character is narrowed by plain truncation, with no code page conversion.
      o->font.assign(w.begin(), w.end());  // PostScript names are ASCII
      o->hasFont = true;
    } else if (a == L"--header") {
      if (!value(&v)) return false;
      o->header = v;
      o->hasHeader = true;
    } else if (a == L"--profile") {
      if (!value(&v)) return false;
      o->profile = v;
    } else if (a == L"--section") {
      if (!value(&v)) return false;
      std::wstring w = v;
      o->section.assign(w.begin(), w.end());
    } else if (a == L"--log") {
      if (!value(&v)) return false;
      o->log = v;
    } else if (a.size() > 1 && a[0] == L'-' && a[1] == L'-') {
      *error = L"unknown option " + a;
      return false;
    } else if (count < 3) {
      positional[count++] = a;
    } else {
      *error = L"too many arguments";
      return false;
    }
  }
  // Fewer than three positionals fail here; a fourth already failed in the loop.
  if (count != 3) {
    *error = L"plug-in, input and output are required";
    return false;
  }
  o->plugin = positional[0];
  o->input = positional[1];
  o->output = positional[2];
  return true;
}

}  // namespace host
