// The plug-in host stand-in's command line, as the README uses it.
#include <gtest/gtest.h>

#include "test_support.h"

using testsupport::ProgramDir;
using testsupport::TempDir;

namespace {

// Runs PlugInHost.exe from the program folder with the given arguments and returns its exit code.
int Host(const std::wstring& args) {
  return testsupport::RunProcess(L"\"" + ProgramDir() + L"PlugInHost.exe\" " + args);
}

std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

}  // namespace

// Converts 200 lines, read in 100-byte chunks through a 4096-byte buffer. The output must end with
// %%EOF. The log's AddBytesRead values must add up to the input size, there must be three
// SetPageProgress lines, and the last log line must give the output size.
TEST(Host, ConvertsAndRecordsProgress) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  ASSERT_TRUE(testsupport::WriteFileBytes(dir / L"in.txt", text));
  const std::wstring plugin = Quoted(ProgramDir() + L"plainprint.ipn");
  ASSERT_EQ(Host(L"--chunk 100 --buffer 4096 --log " + Quoted(dir / L"log.log") + L" " + plugin + L" " +
                 Quoted(dir / L"in.txt") + L" " + Quoted(dir / L"out.ps")),
            0);
  std::string ps = testsupport::ReadFileBytes(dir / L"out.ps");
  EXPECT_EQ(ps.substr(ps.size() - 7), "%%EOF\r\n");
  std::vector<std::string> log = testsupport::StandinLog(dir.Path(), L"log");
  long long bytes = 0;
  int pages = 0;
  for (const std::string& line : log) {
    // 13 is the length of "AddBytesRead " with its space.
    if (line.rfind("AddBytesRead ", 0) == 0) bytes += std::stoll(line.substr(13));
    if (line.rfind("SetPageProgress ", 0) == 0) ++pages;
  }
  EXPECT_EQ(bytes, static_cast<long long>(text.size()));
  EXPECT_EQ(pages, 3);  // 4 pages; the last reports nothing
  EXPECT_EQ(log.back(), "Closed " + std::to_string(ps.size()));

  struct Case {
    std::wstring args;
    int code;
  } failures[] = {
      {L"", 1},
      {L"--chunk 0 " + plugin + L" a b", 1},
      {Quoted(dir / L"missing.ipn") + L" " + Quoted(dir / L"in.txt") + L" " + Quoted(dir / L"x.ps"), 2},
      {plugin + L" " + Quoted(dir / L"missing.txt") + L" " + Quoted(dir / L"x.ps"), 3},
      {L"--size 0 " + plugin + L" " + Quoted(dir / L"in.txt") + L" " + Quoted(dir / L"x.ps"), 4},
  };
  // Bad arguments give exit code 1, a missing plug-in 2, a missing input 3 and a zero size 4; none
  // of these runs may create x.ps.
  for (const Case& c : failures) EXPECT_EQ(Host(c.args), c.code) << testsupport::Narrow(c.args);
  EXPECT_FALSE(testsupport::FileExists(dir / L"x.ps"));
}
