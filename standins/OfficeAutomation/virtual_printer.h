// The stand-in's virtual printer: what a PrintOut writes into the named
// file, and when. Scripted by the control key "printer":
//   now (default)  the document is there when PrintOut returns
//   delay          written printer.ms milliseconds later
//   locked         the file is held open without sharing for printer.ms
//                  milliseconds, then written and let go
//   emptyfirst     the first PrintOut of an application leaves the file
//                  empty, later ones print
//   empty          every PrintOut leaves the file empty
//   never          nothing is written
#pragma once

#include <string>
#include <vector>

namespace office_standin {

// ordinal: how many PrintOuts the application made before this one.
void PrintToFile(const std::wstring& app, const std::wstring& file, const std::string& unit,
                 const std::vector<int>& numbers, int ordinal);

}  // namespace office_standin
