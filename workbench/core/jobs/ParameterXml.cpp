/*
 * Writes the converter's job-parameter files. Four public writers choose the e-book path and page
 * range and pass them to WriteParameterFile. That function builds the whole XML text as one wide
 * string, encodes it as UTF-16LE behind a byte-order mark and writes it with a single WriteFile
 * call. The PostScript path appears twice, in the LUMItem and in the PSItem. Escaping is chosen
 * per call: EscapeAmpersands or AsIs is applied to every value except the page numbers.
 */
#include "ParameterXml.h"

#include <windows.h>

#include <string>

#include "PathConstants.h"

namespace {

// Only "&" is changed; "<", ">" and quotes pass through as they are. A null text gives an empty
// result.
std::wstring EscapeAmpersands(const wchar_t* text) {
  std::wstring out;
  for (const wchar_t* p = text ? text : L""; *p; ++p) {
    if (*p == L'&')
      out += L"%26";
    else
      out += *p;
  }
  return out;
}

// The output path with the text after the last dot of its file name replaced
// by "lumx"; a name without a dot gets ".lumx" appended. At most 259 characters,
// as the converter's path buffers hold.
std::wstring LumxPath(const wchar_t* outputPath) {
  std::wstring path = outputPath ? outputPath : L"";
  // A dot counts only if it lies after the last slash or backslash. "D:\\out\\book.pdf" becomes
  // "D:\\out\\book.lumx", while "D:\\my.dir\\book" becomes "D:\\my.dir\\book.lumx", and a null
  // path gives ".lumx".
  size_t dot = path.find_last_of(L'.');
  size_t slash = path.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
    path += L'.';
  else
    path.erase(dot + 1);
  path += L"lumx";
  if (path.size() > kPathChars - 1) path.resize(kPathChars - 1);
  return path;
}

std::wstring AsIs(const wchar_t* text) { return text ? text : L""; }

int WriteParameterFile(const wchar_t* filePath, const std::wstring& lumPath, const wchar_t* psPath,
                       const wchar_t* jobParameter, int firstPage, int lastPage, bool escape = true,
                       DWORD share = 0) {
  // Both helpers take a text and return a wide-string copy, so one function pointer serves every
  // value.
  auto text_of = escape ? EscapeAmpersands : AsIs;
  std::wstring ps = text_of(psPath);
  std::wstring text;
  text += L"<?xml version = \"1.0\" ?>\n";
  text += L"<!DOCTYPE PS2LUMPARAMETER [ ]>\n";
  text += L"<Convert>\n";
  text += L"<LUMItem>\n";
  text += L"<LUMFile>" + text_of(lumPath.c_str()) + L"</LUMFile>\n";
  text += L"<PSFile>" + ps + L"</PSFile>\n";
  text += L"<PageNumberStart>" + std::to_wstring(firstPage) + L"</PageNumberStart>\n";
  text += L"<PageNumberEnd>" + std::to_wstring(lastPage) + L"</PageNumberEnd>\n";
  text += L"</LUMItem>\n";
  text += L"<PSItem>\n";
  text += L"<PSFile>" + ps + L"</PSFile>\n";
  text += L"<JobParameter>" + text_of(jobParameter) + L"</JobParameter>\n";
  text += L"</PSItem>\n";
  text += L"</Convert>\n";

  std::string bytes = "\xFF\xFE";
  // Each unit is written low byte first: L'A' gives 0x41 then 0x00. Surrogate pairs pass through
  // unit by unit.
  for (wchar_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>((unit >> 8) & 0xFF);
  }

  // The text is built before the path is checked, so a null or empty path fails here without
  // touching the disk.
  if (!filePath || !*filePath) return -1;
  // CREATE_ALWAYS truncates an existing file. A share mode of 0 keeps others out while the file is
  // written; the printer writer passes FILE_SHARE_READ instead.
  HANDLE file = CreateFileW(filePath, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  DWORD written = 0;
  BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // The handle is closed before the results are checked, so it is released whether or not the
  // write succeeded.
  BOOL closed = CloseHandle(file);
  // A short file would send the converter a broken job, so it counts as failed.
  return ok && closed && written == bytes.size() ? 0 : -1;
}

}  // namespace

int WriteParameterXmlRange(const wchar_t* psPath, const wchar_t* outputPath, const wchar_t* jobParameter,
                           const wchar_t* filePath, int firstPage, int lastPage) {
  return WriteParameterFile(filePath, LumxPath(outputPath), psPath, jobParameter, firstPage, lastPage);
}

int WriteParameterXmlLum(const wchar_t* psPath, const wchar_t* lumPath, const wchar_t* jobParameter,
                         const wchar_t* filePath) {
  // lumPath is used exactly as given, and a null lumPath becomes an empty LUMFile element.
  return WriteParameterFile(filePath, lumPath ? lumPath : L"", psPath, jobParameter, 1, -1);
}

int WriteParameterXmlLumx(const wchar_t* psPath, const wchar_t* outputPath, const wchar_t* jobParameter,
                          const wchar_t* filePath) {
  return WriteParameterFile(filePath, LumxPath(outputPath), psPath, jobParameter, 1, -1);
}

int WriteParameterXmlPrinter(const wchar_t* psPath, const wchar_t* lumPath, const wchar_t* jobParameter,
                             const wchar_t* filePath) {
  return WriteParameterFile(filePath, lumPath ? lumPath : L"", psPath, jobParameter, 1, -1, false, FILE_SHARE_READ);
}
