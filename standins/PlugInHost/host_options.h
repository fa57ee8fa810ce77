// The host's command line.
#pragma once

#include <string>

namespace host {

struct Options {
  std::wstring plugin;   // .ipn file
  std::wstring input;    // source file
  std::wstring output;   // PostScript written here
  std::wstring log;      // progress and pull record; none when empty
  std::wstring profile;  // INI file whose parameters are restored
  std::string section = "Text";
  int chunk = 8192;      // bytes per read callback
  int buffer = 1 << 20;  // bytes per pull
  float paperWidth = 210, paperHeight = 297;
  // Parameter overrides, applied after the defaults and the profile.
  bool hasFont = false, hasSize = false, hasTab = false, hasHeader = false;
  bool filter = false, vertical = false;
  std::string font;
  float size = 0;
  int tab = 0;
  std::wstring header;
};

// Parses argv; false with a message in *error when it does not fit.
bool ParseOptions(int argc, wchar_t** argv, Options* options, std::wstring* error);

extern const wchar_t kUsage[];

}  // namespace host
