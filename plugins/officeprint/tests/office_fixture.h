// The Office automation stand-in registered for the whole test program, a
// private temporary folder per test, and officeprint.ipn bound by its
// export names.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input_plugin.h"
#include "test_support.h"

namespace optest {

struct Exports {
  decltype(&InitializeInputPlugIn) initialize = nullptr;
  decltype(&CloseInputPlugIn) close = nullptr;
  decltype(&GetOutputDataFromInputPlugIn) pull = nullptr;
  decltype(&SetEstimate) setEstimate = nullptr;
};
const Exports& Plugin();

// Records the progress calls, one line each.
class CEstimateLog : public plugin::IEstimate {
 public:
  void Begin() override { calls.push_back("Begin"); }
  void SetPageCount(int pages) override { calls.push_back("SetPageCount " + std::to_string(pages)); }
  void SetPageWeights(int pages, const float* w) override;
  void End() override { calls.push_back("End"); }
  void Prepare() override { calls.push_back("Prepare"); }
  void SetPageProgress(int, float) override { calls.push_back("SetPageProgress"); }
  void Reserved6() override {}
  void Reserved7() override {}
  void AddBytesRead(int) override { calls.push_back("AddBytesRead"); }
  std::vector<std::string> calls;
};

// What one conversion through the exports gave.
struct Outcome {
  bool handle = false;
  std::vector<std::string> messages;  // UTF-8, each with its type as " (type N)"
  std::string stream;                 // the pulled bytes
  std::vector<std::pair<int, int>> pulls;  // size and result of each pull
  std::string printed;                // the printed file's bytes after the close
  std::vector<std::string> log;       // the stand-in's log, temporary names masked
  std::vector<std::string> progress;
};

class OfficeTest : public ::testing::Test {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static std::wstring LogDir();  // where the registered stand-in logs

 protected:
  void SetUp() override;
  void TearDown() override;

  // A new private temporary folder, and the stand-in's log and control
  // file emptied.
  void Fresh();
  // One control line for the stand-in.
  void Control(const std::string& key, const std::string& value);
  // Converts source (an ANSI path; the stand-in never opens it) through
  // InitializeInputPlugIn, pulls in chunks of pullSize and closes.
  Outcome Convert(const std::string& source, int pullSize = 4096);
  // The stand-in's log with the private folder and the printed file's
  // name masked ("<printed>").
  std::vector<std::string> Log();
  std::wstring PrintedPath();  // the u21*.tmp file of this test, or ""
  std::wstring TavikFolder() const { return temp_->Path() + L"Tavik\\"; }

  std::unique_ptr<testsupport::TempDir> temp_;

 private:
  wchar_t oldTmp_[MAX_PATH] = {};
};

// Registers or removes stand-in classes ("Word", ...; none named: all four).
bool RegisterStandin(const std::wstring& names);
bool UnregisterStandin(const std::wstring& names);

}  // namespace optest
