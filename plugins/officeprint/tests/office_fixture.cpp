#include "office_fixture.h"

#include <cstdio>

namespace optest {
namespace {

// Text and type of each message callback made during one Convert, which clears it before
// initializing.
std::vector<std::pair<std::string, int>> g_messages;
// A null text is stored as an empty string so that Convert can format every entry.
void __cdecl Message(const char* text, int type) { g_messages.emplace_back(text ? text : "", type); }

// Two passes: the first call only measures the wide length, the second fills a buffer of exactly
// that size.
std::string AnsiToUtf8(const std::string& ansi) {
  int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), static_cast<int>(ansi.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), static_cast<int>(ansi.size()), &w[0], n);
  return testsupport::Narrow(w);
}

// Created by SetUpTestSuite and deleted by TearDownTestSuite; LogDir dereferences it, so it is
// only usable in between.
testsupport::TempDir* g_logDir = nullptr;

void ReplaceAll(std::string* s, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  // The search resumes after the inserted text, so a replacement that contains from cannot loop:
  // with from "a" and to "aa", "a" becomes "aa" and the next search starts at 2.
  for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size())) {
    s->replace(at, from.size(), to);
  }
}

}  // namespace

const Exports& Plugin() {
  // Loaded at most once per process: after a failed LoadLibraryW every member stays null and no
  // retry is made, so callers test initialize.
  static Exports e;
  static bool loaded = false;
  if (loaded) return e;
  loaded = true;
  HMODULE m = LoadLibraryW((testsupport::ProgramDir() + L"officeprint.ipn").c_str());
  if (!m) return e;
  // Casts GetProcAddress's result to the member's own pointer type; a missing export leaves that
  // member null.
  auto bind = [&](auto* f, const char* name) {
    *f = reinterpret_cast<std::remove_pointer_t<decltype(f)>>(reinterpret_cast<void*>(GetProcAddress(m, name)));
  };
  bind(&e.initialize, "InitializeInputPlugIn");
  bind(&e.close, "CloseInputPlugIn");
  bind(&e.pull, "GetOutputDataFromInputPlugIn");
  bind(&e.setEstimate, "SetEstimate");
  return e;
}

void CEstimateLog::SetPageWeights(int pages, const float* w) {
  std::string line = "SetPageWeights " + std::to_string(pages);
  char buf[32];
  for (int i = 0; i < pages; ++i) {
    // One decimal per weight: two pages weighted 2 give "SetPageWeights 2 2.0 2.0".
    snprintf(buf, sizeof buf, " %.1f", w[i]);
    line += buf;
  }
  calls.push_back(line);
}

bool RegisterStandin(const std::wstring& names) {
  std::wstring folder = OfficeTest::LogDir();
  // The log path ends in a separator, as the file names appended to LogDir elsewhere show, and
  // that separator is dropped here.
  folder.pop_back();  // a backslash before the closing quote would escape it
  return testsupport::RunProcess(L"\"" + testsupport::ProgramDir() + L"OfficeAutomation.exe\" /RegServer \"" +
                                 folder + L"\" " + names) == 0;
}

bool UnregisterStandin(const std::wstring& names) {
  return testsupport::RunProcess(L"\"" + testsupport::ProgramDir() + L"OfficeAutomation.exe\" /UnregServer " +
                                 names) == 0;
}

std::wstring OfficeTest::LogDir() { return g_logDir->Path(); }

void OfficeTest::SetUpTestSuite() {
  g_logDir = new testsupport::TempDir();
  ASSERT_TRUE(RegisterStandin(L""));
}

void OfficeTest::TearDownTestSuite() {
  UnregisterStandin(L"");
  delete g_logDir;
  g_logDir = nullptr;
}

void OfficeTest::SetUp() {
  // When TMP is unset the zeroed buffer stays empty, and the restores then delete the variable
  // instead of setting it.
  GetEnvironmentVariableW(L"TMP", oldTmp_, MAX_PATH);
  Fresh();
}

void OfficeTest::Fresh() {
  DeleteFileW((LogDir() + L"OfficeAutomation.log").c_str());
  DeleteFileW((LogDir() + L"OfficeAutomation.ctl").c_str());
  // TMP is put back before the TempDir is made, and the old private folder is dropped first, so a
  // mid-test Fresh does not nest the new folder inside the previous one.
  SetEnvironmentVariableW(L"TMP", oldTmp_[0] ? oldTmp_ : nullptr);  // the new folder lies beside the old one
  temp_.reset();
  temp_.reset(new testsupport::TempDir());
  ASSERT_TRUE(CreateDirectoryW(TavikFolder().c_str(), nullptr));
  // From here on the plugin's temporary files, and the Tavik folder PrintedPath scans, live in
  // this test's own folder.
  SetEnvironmentVariableW(L"TMP", temp_->Path().c_str());
}

void OfficeTest::TearDown() {
  // TMP is restored before the folder it points at is removed.
  SetEnvironmentVariableW(L"TMP", oldTmp_[0] ? oldTmp_ : nullptr);
  temp_.reset();
}

void OfficeTest::Control(const std::string& key, const std::string& value) {
  testsupport::SetStandinControl(LogDir(), L"OfficeAutomation", key, value);
}

std::wstring OfficeTest::PrintedPath() {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((TavikFolder() + L"u21*.tmp").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return std::wstring();
  std::wstring name;
  do {
    std::wstring n = found.cFileName;
    // The size check keeps compare in range for names shorter than the suffix; when several files
    // qualify, the last one found wins.
    if (n.size() < 8 || n.compare(n.size() - 8, 8, L".tmp.tmp") != 0) name = n;  // not a spreadsheet part
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return name.empty() ? name : TavikFolder() + name;
}

std::vector<std::string> OfficeTest::Log() {
  std::vector<std::string> log = testsupport::StandinLog(LogDir(), L"OfficeAutomation");
  const std::string printed = testsupport::Narrow(PrintedPath());
  // With no printed file the name is empty and ReplaceAll leaves the lines untouched.
  for (std::string& line : log) ReplaceAll(&line, printed, "<printed>");
  return log;
}

Outcome OfficeTest::Convert(const std::string& source, int pullSize) {
  Outcome o;
  const Exports& e = Plugin();
  if (!e.initialize) {
    ADD_FAILURE() << "officeprint.ipn not loaded";
    return o;
  }
  CEstimateLog estimate;
  g_messages.clear();
  // The progress sink is installed before initialize and removed only after close, so calls made
  // during either are recorded.
  e.setEstimate(nullptr, &estimate);
  // Copied into a writable, NUL-terminated buffer because initialize takes a non-const char
  // pointer.
  std::vector<char> path(source.begin(), source.end());
  path.push_back('\0');
  void* h = e.initialize(nullptr, nullptr, nullptr, path.data(), Message);
  o.handle = h != nullptr;
  if (h) {
    std::vector<char> buffer(static_cast<size_t>(pullSize));
    // Result 0 means more data and 1 means the last chunk; the cap of 100000 pulls stops a plugin
    // that never reports the end.
    for (int pulls = 0; pulls < 100000; ++pulls) {
      // size is in and out: the buffer's capacity goes in and the bytes written come back.
      int size = pullSize;
      int result = e.pull(h, buffer.data(), &size);
      if (result != 0 && result != 1) {
        ADD_FAILURE() << "pull result " << result;
        break;
      }
      o.stream.append(buffer.data(), static_cast<size_t>(size));
      o.pulls.emplace_back(size, result);
      if (result == 1) break;
    }
    e.close(h);
  }
  e.setEstimate(nullptr, nullptr);
  for (const auto& m : g_messages) o.messages.push_back(AnsiToUtf8(m.first) + " (type " + std::to_string(m.second) + ")");
  const std::wstring printed = PrintedPath();
  // Read only after close, when the plugin has finished with the file.
  if (!printed.empty()) o.printed = testsupport::ReadFileBytes(printed);
  o.log = Log();
  o.progress = estimate.calls;
  return o;
}

}  // namespace optest
