#include "PrintServerInstall.h"

#include <tlhelp32.h>

#include "install_folder.h"
#include "test_support.h"

namespace pstest {
namespace {

void DeleteProductKey() {
  // Return codes are ignored, so clearing a key that is already absent changes nothing for the
  // caller.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, printer::kProductKey32);
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, printer::kProductKey32);
}

void WriteInstallDir(const std::wstring& version, const std::wstring& folder) {
  // Example: version 5.0 gives the product key, then \5.0\InstallInfo, whose InstallDir value
  // names the install folder.
  std::wstring path = std::wstring(printer::kProductKey32) + L"\\" + version + L"\\InstallInfo";
  HKEY key = nullptr;
  // When the key cannot be created, this version is skipped silently.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  // The size counts the terminating null: a 3-character folder writes (3 + 1) * 2 = 8 bytes.
  RegSetValueExW(key, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                 static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

std::wstring FreshDir() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // Counting up from the tick count until CreateDirectoryW succeeds skips names that are already
  // taken. The process id keeps test processes that run at the same time apart.
  for (unsigned n = GetTickCount();; ++n) {
    // The trailing backslash lets callers append names directly. The blank in the name makes every
    // path below contain one.
    std::wstring dir = std::wstring(temp) + L"print server " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                       std::to_wstring(n) + L"\\";
    if (CreateDirectoryW(dir.c_str(), nullptr)) return dir;
  }
}

}  // namespace

// dir_ is initialised first because every other path is built from it.
CPrintServerInstall::CPrintServerInstall() : dir_(FreshDir()) {
  const std::wstring bin = testsupport::ProgramDir();
  CreateDirectoryW((dir_ + L"Print Server").c_str(), nullptr);
  server_ = dir_ + L"Print Server\\ZelPrintServer.exe";
  testsupport::CopyInto(bin + L"ZelPrintServer.exe", server_);
  // Two KEY=value lines that use the narrowed folder. The message-box log named here is what
  // MessageBoxes reads back.
  testsupport::WriteFileBytes(dir_ + L"Print Server\\ZelPrintServer.testenv",
                              "TAVIK_STANDIN_DIR=" + testsupport::Narrow(dir_) + "\nTAVIK_MESSAGEBOX_LOG=" +
                                  testsupport::Narrow(dir_) + "messageboxes.log\n");
  // kMissing gets only an empty bin\. kNoFactory gets the factoryless build under the usual DLL
  // name, so it is found like the real one.
  for (EngineFile f : {EngineFile::kStandin, EngineFile::kMissing, EngineFile::kNoFactory}) {
    std::wstring folder = InstallFolder(f);
    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"bin").c_str(), nullptr);
    if (f == EngineFile::kStandin) testsupport::CopyInto(bin + L"Inkforge.dll", folder + L"bin\\Inkforge.dll");
    if (f == EngineFile::kNoFactory)
      testsupport::CopyInto(bin + L"InkforgeNoFactory.dll", folder + L"bin\\Inkforge.dll");
  }
  UseEngine(EngineFile::kStandin);
  // registered_ is true only for exit code 0, so the destructor unregisters only what was
  // registered.
  registered_ = RunServer(L"/RegServer") == 0;
}

CPrintServerInstall::~CPrintServerInstall() {
  // Servers are waited for first so that none still holds files in dir_ when it is removed. The
  // result is ignored.
  WaitForServerEnd(30000);
  if (registered_) RunServer(L"/UnregServer");
  DeleteProductKey();
  testsupport::RemoveTree(dir_);
}

std::wstring CPrintServerInstall::InstallFolder(EngineFile file) const {
  switch (file) {
    case EngineFile::kStandin:
      return dir_ + L"Install Standin\\";
    case EngineFile::kMissing:
      return dir_ + L"Install Missing\\";
    case EngineFile::kNoFactory:
      return dir_ + L"Install NoFactory\\";
  }
  // This is reached only for a value outside the enum.
  return dir_;
}

// All other versions are dropped, leaving 5.0 as the only one.
void CPrintServerInstall::UseEngine(EngineFile file) { SetVersions({{L"5.0", InstallFolder(file)}}); }

void CPrintServerInstall::SetVersions(const std::vector<std::pair<std::wstring, std::wstring>>& versions) {
  // Deleting the whole key first keeps versions from earlier calls from lingering.
  DeleteProductKey();
  for (const auto& v : versions) WriteInstallDir(v.first, v.second);
}

std::vector<std::string> CPrintServerInstall::EngineLog() const { return testsupport::StandinLog(dir_, L"Inkforge"); }
void CPrintServerInstall::ClearEngineLog() const { DeleteFileW((dir_ + L"Inkforge.log").c_str()); }
void CPrintServerInstall::SetEngineControl(const std::string& key, const std::string& value) const {
  testsupport::SetStandinControl(dir_, L"Inkforge", key, value);
}
void CPrintServerInstall::ClearEngineControl() const { DeleteFileW((dir_ + L"Inkforge.ctl").c_str()); }

std::vector<std::string> CPrintServerInstall::MessageBoxes() const {
  return testsupport::StandinLog(dir_, L"messageboxes");
}

int CPrintServerInstall::RunServer(const std::wstring& argument) const {
  // The path is quoted because it contains blanks. The timeout is 60 s.
  return testsupport::RunProcess(L"\"" + server_ + L"\" " + argument, 60000);
}

std::vector<DWORD> CPrintServerInstall::ServerProcesses() const {
  std::vector<DWORD> ids;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  // dwSize must be set before Process32FirstW.
  PROCESSENTRY32W entry = {sizeof entry};
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // Processes match by executable name only, case-insensitively, so any process of that name
    // counts, not only the copy in dir_.
    if (lstrcmpiW(entry.szExeFile, L"ZelPrintServer.exe") == 0) ids.push_back(entry.th32ProcessID);
  }
  CloseHandle(snapshot);
  return ids;
}

// Each process gets the full timeout in turn, so the total wait can exceed timeoutMs. Ids that
// cannot be opened, such as processes already gone, are skipped.
bool CPrintServerInstall::WaitForServerEnd(DWORD timeoutMs) const {
  for (DWORD id : ServerProcesses()) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (!process) continue;
    DWORD rc = WaitForSingleObject(process, timeoutMs);
    CloseHandle(process);
    if (rc != WAIT_OBJECT_0) return false;
  }
  return true;
}

std::string FindCall(const std::vector<std::string>& log, const std::string& call, size_t index) {
  for (const std::string& line : log) {
    // The call name must be followed by the line's end or a blank: "AddDoc" matches "AddDoc hex=…"
    // but not "AddDocX".
    if (line.compare(0, call.size(), call) == 0 && (line.size() == call.size() || line[call.size()] == ' ')) {
      if (index == 0) return line;
      --index;
    }
  }
  return std::string();
}

size_t CountCalls(const std::vector<std::string>& log, const std::string& call) {
  size_t n = 0;
  while (!FindCall(log, call, n).empty()) ++n;
  return n;
}

std::string Field(const std::string& line, const std::string& key) {
  // The leading blank keeps key "hex" from matching inside a longer key ending in "hex".
  size_t pos = line.find(" " + key + "=");
  if (pos == std::string::npos) return std::string();
  // This skips the blank, the key and '=': for " next=5" with key "next", pos moves 6 places, from
  // the blank to '5'.
  pos += key.size() + 2;
  if (pos < line.size() && line[pos] == '"') {
    // A quoted value ends at a quote followed by a blank. Without one, the line's last character
    // is taken as the closing quote, so `text="a b"` gives a b.
    size_t end = line.find("\" ", pos + 1);
    if (end == std::string::npos) end = line.size() - 1;
    return line.substr(pos + 1, end - pos - 1);
  }
  size_t end = line.find(' ', pos);
  return line.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
}

std::string HexBytes(const std::string& hex) {
  std::string bytes;
  // Two digits make one byte, so "4142" gives "AB". A trailing odd digit is ignored, and std::stoi
  // throws on a non-hex pair.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

}  // namespace pstest
