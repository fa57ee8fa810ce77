/*
 * Reads a UTF-16LE job-parameter file into a ParamFile and writes a one-page PostScript document.
 * ReadParamFile loads the raw bytes with ReadAll, decodes them after the byte-order mark, cuts the
 * text into its LUMItem and PSItem parts, and pulls each value out with TagValue. WritePostScript
 * builds its document around PsString literals of the document's file name.
 */
#include "ParamFile.h"

#include <windows.h>

#include <vector>

namespace fw {
namespace {

// A file that cannot be opened gives an empty string, which ReadParamFile then refuses because it
// has no byte-order mark.
std::string ReadAll(const std::string& ansiPath) {
  std::string data;
  HANDLE h = CreateFileA(ansiPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return data;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(h, chunk, sizeof chunk, &got, nullptr) && got > 0) data.append(chunk, got);
  CloseHandle(h);
  return data;
}

// Text between <tag> and </tag>, searched from *from; *from moves past it.
bool TagValue(const std::wstring& text, const std::wstring& tag, size_t* from, std::wstring* value) {
  // For tag "PSFile" and text "<PSFile>a.ps</PSFile>", value becomes "a.ps" and *from ends just
  // past the closing tag, so repeated calls step through each occurrence in order. When there is
  // no match, *value and *from are left untouched.
  std::wstring open = L"<" + tag + L">", close = L"</" + tag + L">";
  size_t a = text.find(open, *from);
  if (a == std::wstring::npos) return false;
  a += open.size();
  size_t b = text.find(close, a);
  if (b == std::wstring::npos) return false;
  *value = text.substr(a, b - a);
  *from = b + close.size();
  return true;
}

// A PostScript string literal of the text: ASCII only, the delimiters escaped.
std::string PsString(const std::wstring& text) {
  // For example, "report (v2).doc" becomes "(report \(v2\).doc)". Characters outside printable
  // ASCII become '?'.
  std::string out = "(";
  for (wchar_t c : text) {
    if (c == L'(' || c == L')' || c == L'\\') {
      out += '\\';
      out += (char)c;
    } else if (c >= 0x20 && c < 0x7F) {
      out += (char)c;
    } else {
      out += '?';
    }
  }
  return out + ")";
}

}  // namespace

bool ReadParamFile(const std::string& ansiPath, ParamFile* out) {
  std::string data = ReadAll(ansiPath);
  // Each pair of bytes after the byte-order mark is one UTF-16 unit, low byte first. An odd
  // trailing byte is dropped by the halving.
  if (data.size() < 2 || (unsigned char)data[0] != 0xFF || (unsigned char)data[1] != 0xFE) return false;
  std::wstring text((data.size() - 2) / 2, L'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = (wchar_t)((unsigned char)data[2 + 2 * i] | ((unsigned char)data[3 + 2 * i] << 8));
  if (text.find(L"<!DOCTYPE PS2LUMPARAMETER") == std::wstring::npos) return false;

  size_t lumItem = text.find(L"<LUMItem>"), psItem = text.find(L"<PSItem>");
  // Both parts must be present, with the LUMItem first, or the file is refused.
  if (lumItem == std::wstring::npos || psItem == std::wstring::npos || psItem < lumItem) return false;
  // The printer path puts a cover document before the main one inside the
  // LUMItem: the last page range there belongs to the document.
  std::wstring lumPart = text.substr(lumItem, psItem - lumItem), psPart = text.substr(psItem);
  std::wstring value;
  size_t at = 0;
  TagValue(lumPart, L"LUMFile", &at, &out->lumFile);
  at = 0;
  while (TagValue(lumPart, L"PageNumberStart", &at, &value)) out->pageStart = value;
  at = 0;
  while (TagValue(lumPart, L"PageNumberEnd", &at, &value)) out->pageEnd = value;
  at = 0;
  // PSFile is taken from the PSItem part, never from the LUMItem, whose first PSFile may be the
  // cover.
  TagValue(psPart, L"PSFile", &at, &out->psFile);
  at = 0;
  TagValue(psPart, L"JobParameter", &at, &out->jobParameter);
  // Absent tags leave their fields as they were, and the file still counts as read.
  return true;
}

bool WritePostScript(const std::string& ansiPath, const std::wstring& documentPath) {
  // Only the part after the last backslash or slash is named in the document.
  size_t slash = documentPath.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? documentPath : documentPath.substr(slash + 1);
  std::string ps =
      "%!PS-Adobe-3.0\n"
      "%%Creator: Ferrywell stand-in\n"
      "%%Title: " + PsString(name) + "\n"
      "%%Pages: 1\n"
      "%%BoundingBox: 0 0 595 842\n"
      "%%EndComments\n"
      "%%Page: 1 1\n"
      "/Helvetica findfont 12 scalefont setfont\n"
      "72 770 moveto " + PsString(name) + " show\n"
      "showpage\n"
      "%%EOF\n";
  // CREATE_ALWAYS replaces any existing file. Success needs every byte written.
  HANDLE h = CreateFileA(ansiPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(h, ps.data(), (DWORD)ps.size(), &written, nullptr);
  CloseHandle(h);
  return ok && written == ps.size();
}

}  // namespace fw
