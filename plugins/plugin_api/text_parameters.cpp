/*
 * Sets defaults for plainprint's parameter record, writes it to a profile file and reads it back
 * through the Windows private profile functions, and checks font names. Restore passes each
 * field's current value as the key's default. Keys missing from the file therefore leave their
 * fields as they were.
 */
#include "text_parameters.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plugin {
namespace {

const char* SectionName(const char* section) { return section ? section : ""; }

void ReadBool(const char* section, const char* key, const char* ini, int32_t* field) {
  char text[16];
  // The empty default matches neither word, so a missing key leaves the field unchanged. Values of
  // 16 characters or more are cut short and match neither.
  GetPrivateProfileStringA(section, key, "", text, sizeof text, ini);
  if (strcmp(text, "TRUE") == 0) *field = 1;
  else if (strcmp(text, "FALSE") == 0) *field = 0;
}

void ReadText(const char* section, const char* key, const char* ini, char (&field)[256]) {
  char current[256];
  // The field is both the default and the output buffer, so its text is copied first. Capping at
  // 255 characters gives a terminated default even when the field has no terminator.
  size_t n = strnlen(field, sizeof field - 1);
  memcpy(current, field, n);
  current[n] = '\0';
  GetPrivateProfileStringA(section, key, current, field, sizeof field, ini);
}

}  // namespace

void SetTextParametersToDefault(TextPlugInParameters* p) {
  if (!p) return;
  // Copies the 4 bytes of "SSJ" with its terminator. The rest of FONTNAME keeps its bytes.
  memcpy(p->FONTNAME, kDefaultFontName, sizeof kDefaultFontName);
  p->FONTSIZE = 11.0f;
  p->LYINGDOWN = 0;
  p->FILTER = 0;
  p->TABSIZE = 4;
  p->HEADER[0] = '\0';
}

void SaveTextParameters(const TextPlugInParameters* p, const char* iniPath, const char* section) {
  if (!p || !iniPath) return;
  const char* s = SectionName(section);
  char text[257];
  WritePrivateProfileStringA(s, "LYINGDOWN", p->LYINGDOWN ? "TRUE" : "FALSE", iniPath);
  WritePrivateProfileStringA(s, "FILTER", p->FILTER ? "TRUE" : "FALSE", iniPath);
  // The precision of 255 stops reading at 255 bytes, even if FONTNAME has no terminator.
  snprintf(text, sizeof text, "%.*s", 255, p->FONTNAME);
  WritePrivateProfileStringA(s, "FONTNAME", text, iniPath);
  // Example: 11.0 is written as "11.000000".
  snprintf(text, sizeof text, "%f", p->FONTSIZE);
  WritePrivateProfileStringA(s, "FONTSIZE", text, iniPath);
  snprintf(text, sizeof text, "%d", p->TABSIZE);
  WritePrivateProfileStringA(s, "TABSIZE", text, iniPath);
  snprintf(text, sizeof text, "%.*s", 255, p->HEADER);
  WritePrivateProfileStringA(s, "HEADER", text, iniPath);
}

void RestoreTextParameters(TextPlugInParameters* p, const char* iniPath, const char* section) {
  if (!p || !iniPath) return;
  const char* s = SectionName(section);
  ReadBool(s, "LYINGDOWN", iniPath, &p->LYINGDOWN);
  ReadBool(s, "FILTER", iniPath, &p->FILTER);
  ReadText(s, "FONTNAME", iniPath, p->FONTNAME);
  char current[64], text[64];
  // The current size as text is the default. strtod turns a value that is not a number into 0.
  snprintf(current, sizeof current, "%f", p->FONTSIZE);
  GetPrivateProfileStringA(s, "FONTSIZE", current, text, sizeof text, iniPath);
  p->FONTSIZE = static_cast<float>(strtod(text, nullptr));
  // A missing key returns the current TABSIZE unchanged.
  p->TABSIZE = static_cast<int32_t>(GetPrivateProfileIntA(s, "TABSIZE", p->TABSIZE, iniPath));
  ReadText(s, "HEADER", iniPath, p->HEADER);
}

bool IsValidPostScriptName(const char* name, size_t maxLength) {
  if (!name) return false;
  size_t n = 0;
  for (; n < maxLength && name[n]; ++n) {
    unsigned char c = static_cast<unsigned char>(name[n]);
    // Rejects control characters, space, DEL, bytes above 0x7E (two-byte text among them) and the
    // PostScript delimiters. The loop stops at the terminator, so strchr never sees 0.
    if (c < 0x21 || c > 0x7E || strchr("()<>[]{}/%", c)) return false;
    if (n >= 127) return false;
  }
  // n < maxLength means a terminator was found within the limit. n > 0 rejects the empty name.
  return n > 0 && n < maxLength;
}

}  // namespace plugin
