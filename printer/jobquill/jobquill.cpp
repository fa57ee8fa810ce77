/*
 * Stores one print job's settings as keys of the PrintConfig section of LUMXPRINTER.ini in the
 * exchange folder, using the Windows profile-string calls, and reads them back. SettingsFile
 * resolves and creates the folder for every entry point. The two writers share WriteJob, which
 * writes only the values it is given, while ReadIniFile fills the caller's buffers and parses the
 * job id. Each exported function catches every exception and returns 0 in every case.
 */
#include "jobquill.h"

#include <windows.h>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>

#include "exchange_folder.h"

namespace {

const wchar_t kSection[] = L"PrintConfig";

// The settings file, creating the exchange folder on the way. False when the
// folder cannot be had: writing then would put the file somewhere else.
bool SettingsFile(std::wstring* path) {
  if (!printer::GetExchangeFolder(printer::ExchangeFolderCreation::kBothFolders, path)) return false;
  *path += L"LUMXPRINTER.ini";
  return true;
}

// A null value is skipped rather than passed on, since a null string makes
// WritePrivateProfileStringW delete the key; an empty string is still written.
void WriteKey(const std::wstring& file, const wchar_t* key, const wchar_t* value) {
  if (value) WritePrivateProfileStringW(kSection, key, value, file.c_str());
}

// "C:/docs/a.doc" -> "a.doc".
std::wstring FileNamePart(const wchar_t* source) {
  std::wstring path(source);
  for (wchar_t& c : path) {
    // Forward slashes become backslashes first, so either separator splits the path; a path ending
    // in a separator yields an empty name.
    if (c == L'/') c = L'\\';
  }
  std::wstring::size_type cut = path.rfind(L'\\');
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Room for the widest int32 text, "-2147483648", with its terminator and
// leading zeros to spare; a longer text is not taken as a number at all.
constexpr int kJobIdUnits = 32;

// Whole text as a decimal int32, else 0. A text that filled the buffer may
// have been cut short and is refused.
int32_t ParseJobId(const wchar_t* text) {
  // wcstoll skips leading whitespace and takes a sign, so " 42" gives 42 and "-7" gives -7.
  // "12abc" stops at 'a' and "2147483648" exceeds INT32_MAX, so both give 0, as does a real "0".
  if (*text == L'\0' || std::wcslen(text) >= kJobIdUnits - 1) return 0;
  wchar_t* end = nullptr;
  // Cleared first so an earlier ERANGE is not read as this call's overflow.
  errno = 0;
  long long value = std::wcstoll(text, &end, 10);
  if (errno != 0 || *end != L'\0' || value < INT32_MIN || value > INT32_MAX) return 0;
  return static_cast<int32_t>(value);
}

void WriteJob(const wchar_t* source, const wchar_t* destination, const wchar_t* templateName,
              const wchar_t* cover, const wchar_t* letterhead, const wchar_t* watermark,
              const wchar_t* security, const wchar_t* documentInfo, int32_t jobId, const wchar_t* width,
              const wchar_t* height) {
  std::wstring file;
  if (!SettingsFile(&file)) return;
  if (source) {
    std::wstring name = FileNamePart(source);
    if (!name.empty()) WriteKey(file, L"SrcFile", name.c_str());
  }
  WriteKey(file, L"DestFile", destination);
  WriteKey(file, L"TplName", templateName);
  // Unlike the other texts, an empty cover leaves the stored CoverFile as it was.
  if (cover && *cover) WriteKey(file, L"CoverFile", cover);
  WriteKey(file, L"HongtouFile", letterhead);
  WriteKey(file, L"WatermarkFile", watermark);
  WriteKey(file, L"SecurityFile", security);
  WriteKey(file, L"WordInfoFile", documentInfo);
  // The job id is written on every call, even when it is 0.
  WriteKey(file, L"JobID", std::to_wstring(jobId).c_str());
  WriteKey(file, L"PPT_Width", width);
  WriteKey(file, L"PPT_Height", height);
}

}  // namespace

// Passes null width and height, so PPT_Width and PPT_Height left by an earlier PPT job stay in the
// file.
JOBQUILL_API WriteIniFile(const wchar_t* source, const wchar_t* destination, const wchar_t* templateName,
                          const wchar_t* cover, const wchar_t* letterhead, const wchar_t* watermark,
                          const wchar_t* security, const wchar_t* documentInfo, int32_t jobId) {
  try {
    WriteJob(source, destination, templateName, cover, letterhead, watermark, security, documentInfo, jobId,
             nullptr, nullptr);
  } catch (...) {
  }
  return 0;
}

JOBQUILL_API WritePPTIniFile(const wchar_t* source, const wchar_t* destination, const wchar_t* templateName,
                             const wchar_t* cover, const wchar_t* letterhead, const wchar_t* watermark,
                             const wchar_t* security, const wchar_t* documentInfo, int32_t jobId,
                             const wchar_t* width, const wchar_t* height) {
  try {
    WriteJob(source, destination, templateName, cover, letterhead, watermark, security, documentInfo, jobId,
             width, height);
  } catch (...) {
  }
  return 0;
}

JOBQUILL_API ReadIniFile(wchar_t* source, wchar_t* destination, wchar_t* templateName, wchar_t* cover,
                         wchar_t* letterhead, wchar_t* watermark, wchar_t* security, wchar_t* documentInfo,
                         int32_t* jobId, wchar_t* messageWindow) {
  try {
    const struct {
      const wchar_t* key;
      wchar_t* buffer;
    } texts[] = {
        {L"SrcFile", source},         {L"DestFile", destination},         {L"TplName", templateName},
        {L"CoverFile", cover},        {L"HongtouFile", letterhead},       {L"WatermarkFile", watermark},
        {L"SecurityFile", security},  {L"WordInfoFile", documentInfo},    {L"MessageWindow", messageWindow},
    };
    std::wstring file;
    const bool haveFile = SettingsFile(&file);
    for (const auto& text : texts) {
      if (!text.buffer) continue;
      // Without the folder every buffer still gets its empty default.
      if (haveFile) {
        // Each non-null buffer must hold kJobquillTextUnits wide characters; a missing key reads
        // as an empty string.
        GetPrivateProfileStringW(kSection, text.key, L"", text.buffer, kJobquillTextUnits, file.c_str());
      } else {
        text.buffer[0] = L'\0';
      }
    }
    if (jobId) {
      wchar_t id[kJobIdUnits] = {};
      // Without the file, id stays empty, so the job id comes out as 0.
      if (haveFile) GetPrivateProfileStringW(kSection, L"JobID", L"", id, kJobIdUnits, file.c_str());
      *jobId = ParseJobId(id);
    }
  } catch (...) {
  }
  return 0;
}

JOBQUILL_API WriteSDKIniFile(const wchar_t* messageWindow) {
  try {
    std::wstring file;
    // A null messageWindow returns before the folder is looked up, so nothing is created.
    if (messageWindow && SettingsFile(&file)) WriteKey(file, L"MessageWindow", messageWindow);
  } catch (...) {
  }
  return 0;
}
