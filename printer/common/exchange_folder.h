// The exchange folder of the printer path, shared by every printer component.
//
// It is the spooler's printer-driver directory cut at its last backslash
// twice, followed by "\PRINTERS\" and "Tavik\"; for example
// "C:\Windows\system32\spool\drivers\x64" gives
// "C:\Windows\system32\spool\PRINTERS\Tavik\". The result always ends with a
// backslash. Jobquill creates both of the last two folders when they are
// missing, Drivepane only the last one.
#pragma once

#include <string>

namespace printer {

enum class ExchangeFolderCreation {
  kBothFolders,     // "PRINTERS\" and "Tavik\"
  kLastFolderOnly,  // "Tavik\" only
};

// The exchange folder for a printer-driver directory text. False (and an
// empty result) when the text has fewer than two backslashes to cut at.
bool ExchangeFolderFromDriverDirectory(const std::wstring& driverDirectory, std::wstring* folder);

// Creates the missing folders of `folder` (a path ending with a backslash)
// as `creation` says. True when the folder exists afterwards.
bool CreateExchangeFolder(const std::wstring& folder, ExchangeFolderCreation creation);

// Asks the spooler for the local printer-driver directory (default
// environment), derives the exchange folder into `folder` and creates it.
// False when the spooler gives no directory, the directory cannot be cut, or
// the folder does not exist afterwards; `folder` then holds whatever path
// could be derived (possibly empty). Never throws.
bool GetExchangeFolder(ExchangeFolderCreation creation, std::wstring* folder);

}  // namespace printer
