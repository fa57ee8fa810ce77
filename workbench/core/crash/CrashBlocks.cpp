/*
 * Writes three parts of a crash report: a hex and character dump of the stack, a list of the
 * loaded modules with their headers, file data and version texts, and a minidump made through
 * dbghelp. ReadOwnMemory underlies the first two parts. It checks every region of a range with
 * VirtualQuery before reading, so neither dump reads uncommitted, no-access or guard pages. The
 * stack dump and the module list print through ReportPrintf to the log handle the caller passes,
 * while WriteMiniDump writes to its own file handle. The stack words sit in one static buffer, so
 * two stack dumps must not run at once.
 */
#include "CrashBlocks.h"

#include <dbghelp.h>

#include "CrashFormat.h"
#include "FileVersionInfo.h"
#include "HandleOwners.h"
#include "ReportWriter.h"

namespace {

// Caps the stack dump at 3072 four-byte words (12 KB), which is also the size of the static buffer
// in WriteStackDump.
constexpr DWORD kMaxStackWords = 3072;

typedef BOOL(WINAPI* MiniDumpWriteDumpFunction)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                 PMINIDUMP_EXCEPTION_INFORMATION, PMINIDUMP_USER_STREAM_INFORMATION,
                                                 PMINIDUMP_CALLBACK_INFORMATION);

// Prints the words' bytes in memory order as characters, with any byte outside 32 to 126 shown as
// '.'. count must be at most 4, because shown holds 16 characters plus the terminator.
void WriteCharacters(HANDLE log, const DWORD* words, int count) {
  wchar_t shown[17] = {};
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&words[i]);
    for (int b = 0; b < 4; ++b) shown[n++] = (bytes[b] >= 32 && bytes[b] <= 126) ? bytes[b] : L'.';
  }
  shown[n] = L'\0';
  ReportPrintf(log, L"%s", shown);
}

}  // namespace

bool ReadOwnMemory(const void* address, void* out, SIZE_T size) {
  // Committed, readable pages only: some systems read reserved pages as zeros.
  const BYTE* at = static_cast<const BYTE*>(address);
  const BYTE* end = at + size;
  // A range that wraps past the top of the address space is refused.
  if (end < at) return false;
  // Walks region by region from the start address. Each region must be committed, must not be
  // no-access or guard, and must have a protection value.
  while (at < end) {
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(at, &region, sizeof(region)) || region.State != MEM_COMMIT ||
        (region.Protect & (PAGE_NOACCESS | PAGE_GUARD)) || region.Protect == 0)
      return false;
    at = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
  }
  SIZE_T read = 0;
  // Success also needs every requested byte to have been read.
  return ReadProcessMemory(GetCurrentProcess(), address, out, size, &read) && read == size;
}

void WriteStackDump(HANDLE log, DWORD_PTR stackPointer, DWORD_PTR stackBase) {
  ReportPrintf(log, L"\r\n\r\nStack:\r\n");
  // Counts the words between the pointer and the base. For example, a base 0x1000 above the
  // pointer gives 1024 words. A pointer at or above the base gives none.
  DWORD_PTR count = stackBase > stackPointer ? (stackBase - stackPointer) / 4 : 0;
  if (count > kMaxStackWords) count = kMaxStackWords;
  // One read for the whole range (each read is a round trip to the system);
  // word by word only to find where an unreadable range stops.
  static DWORD words[kMaxStackWords];
  DWORD_PTR readable = count;
  if (!ReadOwnMemory(reinterpret_cast<const void*>(stackPointer), words, count * 4)) {
    // When the single read fails, readable stops at the first word that cannot be read, and the
    // printing loop ends there.
    for (readable = 0; readable < count; ++readable)
      if (!ReadOwnMemory(reinterpret_cast<const void*>(stackPointer + readable * 4), &words[readable], 4)) break;
  }
  int inLine = 0;
  for (DWORD_PTR i = 0; i < count; ++i) {
    // Stops at the first unreadable word after saying so, and the closing blank line is then not
    // written.
    if (i == readable) {
      ReportPrintf(log, L"Exception encountered during stack dump.\r\n");
      return;
    }
    if (inLine == 0) ReportPrintf(log, L"0x%08x: ", static_cast<DWORD>(stackPointer + i * 4));
    ReportPrintf(log, L"%08x ", words[i]);
    ++inLine;
    // A row closes after four words or at the last word. A short last row gets nine spaces for
    // each missing word, so its characters line up: 6 words give a row of four, then two words,
    // two pads and 8 characters.
    if (inLine == 4 || i + 1 == count) {
      for (int pad = inLine; pad < 4; ++pad) ReportPrintf(log, L"         ");
      WriteCharacters(log, &words[i + 1 - inLine], inLine);
      ReportPrintf(log, L"\r\n");
      inLine = 0;
    }
  }
  ReportPrintf(log, L"\r\n");
}

// Returns false unless the base names a loaded module whose DOS and NT signatures check out.
// WriteModuleList relies on this to tell images apart from other allocations.
bool WriteModuleInfo(HANDLE log, int index, const void* base) {
  wchar_t path[MAX_PATH] = {};
  if (!GetModuleFileNameW(static_cast<HMODULE>(const_cast<void*>(base)), path, MAX_PATH)) return false;
  IMAGE_DOS_HEADER dos;
  if (!ReadOwnMemory(base, &dos, sizeof(dos)) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
  IMAGE_NT_HEADERS nt;
  if (!ReadOwnMemory(static_cast<const BYTE*>(base) + dos.e_lfanew, &nt, sizeof(nt)) ||
      nt.Signature != IMAGE_NT_SIGNATURE)
    return false;

  // Size and time stay 0 and empty when the file cannot be opened. The handle closes at the end of
  // the block, before any printing.
  DWORD fileSize = 0;
  wchar_t fileTime[64] = L"";
  {
    CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (file.Get() != INVALID_HANDLE_VALUE) {
      fileSize = GetFileSize(file.Get(), nullptr);
      FILETIME written;
      if (GetFileTime(file.Get(), nullptr, nullptr, &written)) FormatFileTime(fileTime, &written);
    }
  }

  ReportPrintf(log, L"Module %d\r\n", index);
  ReportPrintf(log, L"%s\r\n", path);
  // ImageBase is cut to 32 bits for printing.
  ReportPrintf(log, L"Image Base: 0x%08x  Image Size: 0x%08x\r\n", static_cast<DWORD>(nt.OptionalHeader.ImageBase),
               nt.OptionalHeader.SizeOfImage);
  ReportPrintf(log, L"Checksum:   0x%08x  Time Stamp: 0x%08x\r\n", nt.OptionalHeader.CheckSum,
               nt.FileHeader.TimeDateStamp);
  ReportPrintf(log, L"File Size:  %-10d  File Time:  %s\r\n", static_cast<int>(fileSize), fileTime);

  CFileVersionInfo info;
  info.Open(path);
  wchar_t company[399], product[399], description[399];
  info.GetCompanyName(company, 399);
  info.GetProductName(product, 399);
  info.GetFileDescription(description, 399);
  WORD fileVersion[4], productVersion[4];
  info.GetFileVersion(fileVersion);
  info.GetProductVersion(productVersion);
  ReportPrintf(log, L"Version Information:\r\n");
  ReportPrintf(log, L"   Company:    %s\r\n", company);
  ReportPrintf(log, L"   Product:    %s\r\n", product);
  ReportPrintf(log, L"   FileDesc:   %s\r\n", description);
  ReportPrintf(log, L"   FileVer:    %d.%d.%d.%d\r\n", fileVersion[0], fileVersion[1], fileVersion[2], fileVersion[3]);
  ReportPrintf(log, L"   ProdVer:    %d.%d.%d.%d\r\n", productVersion[0], productVersion[1], productVersion[2],
               productVersion[3]);
  ReportPrintf(log, L"\r\n");
  return true;
}

void WriteModuleList(HANDLE log) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  // The whole user address space: images load above 4 GB in a 64-bit process.
  const BYTE* address = nullptr;
  const BYTE* end = static_cast<const BYTE*>(system.lpMaximumApplicationAddress);
  const void* lastBase = nullptr;
  int index = 0;
  while (address < end) {
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(address, &region, sizeof(region)) && region.RegionSize) {
      const BYTE* next = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
      // Regions are walked upward, so only the first committed region of each new allocation base
      // is tried, and each module is reported once.
      if (region.State == MEM_COMMIT && region.AllocationBase > lastBase) {
        lastBase = region.AllocationBase;
        // The index grows only for bases that turned out to be images, so the numbering has no
        // gaps.
        if (WriteModuleInfo(log, index + 1, region.AllocationBase)) ++index;
      }
      // A region that reports no advance moves the walk one page on, so it cannot stall. A failed
      // query skips 0x10000 bytes.
      address = next > address ? next : address + system.dwPageSize;
    } else {
      address += 0x10000;
    }
  }
}

void WriteMiniDump(HANDLE dump, EXCEPTION_POINTERS* exception) {
  // From the system folder only: the program folder is no place to take a
  // library from at this moment.
  wchar_t path[MAX_PATH] = {};
  UINT length = GetSystemDirectoryW(path, MAX_PATH);
  // Leaves room for the 12 added characters of "\dbghelp.dll" and the terminator.
  if (length == 0 || length + 14 >= MAX_PATH) return;
  lstrcatW(path, L"\\dbghelp.dll");
  HMODULE dbghelp = LoadLibraryW(path);
  if (!dbghelp) return;
  // The export is looked up at run time, so if it is missing the dump is simply skipped.
  auto write = reinterpret_cast<MiniDumpWriteDumpFunction>(GetProcAddress(dbghelp, "MiniDumpWriteDump"));
  if (write) {
    MINIDUMP_EXCEPTION_INFORMATION information = {};
    information.ThreadId = GetCurrentThreadId();
    information.ExceptionPointers = exception;
    information.ClientPointers = FALSE;
    // Without exception pointers, the dump is written without an exception stream. ClientPointers
    // is FALSE because the pointers belong to this process.
    write(GetCurrentProcess(), GetCurrentProcessId(), dump, MiniDumpNormal, exception ? &information : nullptr,
          nullptr, nullptr);
  }
  FreeLibrary(dbghelp);
}
