// What the stand-in's virtual printer writes: a small valid PostScript
// document, one page per printed page, sheet or slide, each page marked
// with what it stands for, so that missing or repeated parts show. Shared
// with the tests, which build the bytes they expect from it.
#pragma once

#include <string>
#include <vector>

namespace office_standin {

// unit is for example "Word page" or "Excel sheet"; numbers are the pages.
inline std::string PrintedDocument(const std::string& unit, const std::vector<int>& numbers) {
  std::string ps = "%!PS-Adobe-3.0\n%%Creator: OfficeAutomation\n%%Pages: " + std::to_string(numbers.size()) +
                   "\n%%EndComments\n";
  int ordinal = 0;
  for (int n : numbers) {
    ++ordinal;
    ps += "%%Page: " + std::to_string(ordinal) + " " + std::to_string(ordinal) + "\n";
    ps += "/Courier findfont 24 scalefont setfont 72 720 moveto (" + unit + " " + std::to_string(n) +
          ") show showpage\n";
  }
  ps += "%%Trailer\n%%EOF\n";
  return ps;
}

}  // namespace office_standin
