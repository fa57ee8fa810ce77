// The workbench's close and start-up with a large ParamTpl\dirtpl.map:
// 10,000 kept jobs, 10,000 folder mappings and 1,000 packaged templates.
// Each settings step is timed against writing (or reading) the bytes it
// produces (or takes) with one call, in the same run; best of five rounds (one
// for the close that moves 10,000 files).
// A write of the map is flushed to the disk before it replaces the old one
// (that is what keeps it whole when the process is ended), so the write
// baseline is one WriteFile of the same bytes and its FlushFileBuffers; the
// ratio to the WriteFile alone is printed too. Every round changes what it
// writes, so no step is timed skipping an unchanged write. Buffers of the
// baselines are reused across rounds, as the settings code reuses its own.
//   tools/wine-run.sh build/win64/bin/bench_settings.exe [--no-moves]
//
// Close: SaveJobHistory (the kept jobs' files already in the kept folder, so
// only the map is written), SaveBatchSettings, SaveFileHistory; each against
// one flushed write of the final map. Then the same close, once, with every
// kept job's file still in the work folder, so that 10,000 files are moved
// as well, against copying and deleting them plus the one map write that
// close makes (the other two settings are unchanged then); --no-moves leaves
// it out (it takes minutes under the emulator).
// Kept jobs of one name: 2,000 saved jobs all named job.xml (one per watched
// folder) kept at a close against 2,000 named apart; each name of the first
// kind needs a number in the kept folder. Then 2,000 of the workbench's own
// jobs whose long names fit the work folder but are cut for the kept folder,
// differing only in what is cut off (so each needs a number too), against
// 2,000 of the same length that differ before the cut.
// Start-up: RebuildTemplateMap against reading the 1,000 template files one
// call each plus one map write; LoadFileHistory, LoadOptions and
// ReadJobHistory each against one ReadFile of the map.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataFolders.h"
#include "DirTplMap.h"
#include "JobHistory.h"
#include "PathConstants.h"
#include "ParamTemplates.h"
#include "TestInstallTree.h"
#include "test_support.h"

namespace {

const int kJobs = 10000;
const int kMappings = 10000;
const int kTemplates = 1000;

double Now() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

double Best(const std::function<void()>& prepare, const std::function<void()>& run, int rounds = 5) {
  double best = 1e9;
  for (int round = 0; round < rounds; ++round) {
    prepare();
    const double start = Now();
    run();
    best = std::min(best, Now() - start);
  }
  return best;
}

const std::string& ReadAll(const std::wstring& path) {
  static std::string bytes;
  bytes.clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  bytes.resize(GetFileSize(file, nullptr));
  DWORD read = 0;
  if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
  CloseHandle(file);
  return bytes;
}

void WriteAll(const std::wstring& path, const std::string& bytes, bool flush = true) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  if (flush) FlushFileBuffers(file);
  CloseHandle(file);
}

// The waiting list at close: every entry's own 260-character job-file buffer.
struct CKept {
  std::vector<std::vector<wchar_t>> files;
  std::vector<std::wstring> dates;
  std::vector<CJobHistoryEntry> View() {
    std::vector<CJobHistoryEntry> view;
    for (size_t i = 0; i < files.size(); ++i) view.push_back({files[i].data(), dates[i].c_str(), 0, 0});
    return view;
  }
  // round: a different close each time, so the history always changes.
  void Set(const std::vector<std::wstring>& paths, int round = 0) {
    files.clear();
    dates.clear();
    for (const std::wstring& path : paths) {
      files.emplace_back(MAX_PATH, L'\0');
      wcsncpy(files.back().data(), path.c_str(), MAX_PATH - 1);
      dates.push_back(L"2026-12-" + std::to_wstring(10 + round % 10) + L" 08:15:" + std::to_wstring(dates.size() % 60));
    }
  }
};

void Report(const wchar_t* what, double seconds, double baseline) {
  wprintf(L"  %-44ls %8.1f ms   one call %7.1f ms   ratio %5.2f\n", what, seconds * 1e3, baseline * 1e3,
          seconds / baseline);
}

// A write against the flushed write, and against the WriteFile alone.
void ReportWrite(const wchar_t* what, double seconds, double flushed, double plain) {
  wprintf(L"  %-44ls %8.1f ms   one call %7.1f ms   ratio %5.2f   (WriteFile alone %5.1f ms, ratio %5.2f)\n",
          what, seconds * 1e3, flushed * 1e3, seconds / flushed, plain * 1e3, seconds / plain);
}

}  // namespace

int main(int argc, char** argv) {
  const bool moves = !(argc > 1 && strcmp(argv[1], "--no-moves") == 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
  wbtest::CTestInstallTree tree;
  testsupport::TempDir temp;
  std::wstring tempPath = temp.Path();
  if (tempPath.back() != L'\\') tempPath += L'\\';
  SetEnvironmentVariableW(L"TMP", tempPath.c_str());
  SetEnvironmentVariableW(L"TEMP", tempPath.c_str());
  const std::wstring map = tree.UserDataFolder() + L"ParamTpl\\dirtpl.map";
  const std::wstring kept = tree.UserDataFolder() + L"ParamTPL\\";
  CString workText;
  GetWorkTempFolder(workText);
  const std::wstring work = std::wstring(workText.GetString()) + L"JobXML\\";
  CreateDirectoryW(work.c_str(), nullptr);

  CBatchSettings batch;
  for (int i = 0; i < kMappings; ++i) {
    CDirTemplateItem* item = new CDirTemplateItem();
    wsprintfW(item->Directory, L"D:\\watched\\department %d\\incoming", i);
    wsprintfW(item->Destination, L"E:\\books\\department %d", i);
    wsprintfW(item->Template, L"Template %d", i % 13);
    item->LUMXTemplate = i % 2;
    batch.AddMapping(item);
  }
  CZelvoTavikOptions options;
  LoadFileHistory(&options);
  for (int i = 0; i < kTemplates; ++i) {
    tree.WriteUserFile(L"ParamTpl\\user template " + std::to_wstring(i) + L".tplx",
                       "[GeneralInformation]\r\nParameterTemplateName=User template " + std::to_string(i) +
                           "\r\nLUMXFileType=1\r\n[NormalInformation]\r\nWORDSac=FALSE\r\n");
  }

  // Kept jobs whose files already lie in the kept folder: only the map moves.
  std::vector<std::wstring> keptPaths, workPaths;
  for (int i = 0; i < kJobs; ++i) {
    keptPaths.push_back(kept + L"document " + std::to_wstring(i) + L".doc.xml");
    workPaths.push_back(work + L"document " + std::to_wstring(i) + L".doc.xml");
  }
  for (const std::wstring& path : keptPaths) testsupport::WriteFileBytes(path, "<Job/>");
  CKept waiting;

  wprintf(L"Close (%d kept jobs, %d mappings, %d templates in the map)\n", kJobs, kMappings, kTemplates);
  RebuildTemplateMap();
  waiting.Set(keptPaths);
  std::vector<CJobHistoryEntry> view = waiting.View();
  SaveJobHistory(view, false);
  SaveBatchSettings(&batch);
  SaveFileHistory(&options);
  const std::string full = ReadAll(map);
  const std::wstring plain = tempPath + L"plain.map";
  const double write = Best([] {}, [&] { WriteAll(plain, full); });
  const double writeAlone = Best([] {}, [&] { WriteAll(plain, full, false); });

  int round = 0;
  const double history = Best([&] { waiting.Set(keptPaths, ++round); view = waiting.View(); },
                              [&] { SaveJobHistory(view, false); });
  const double settings = Best([&] { batch.WatchFolder = ++round % 2; }, [&] { SaveBatchSettings(&batch); });
  const double fileHistory =
      Best([&] { wsprintfW(options.Directory, L"D:\\last %d", ++round); }, [&] { SaveFileHistory(&options); });
  ReportWrite(L"SaveJobHistory", history, write, writeAlone);
  ReportWrite(L"SaveBatchSettings", settings, write, writeAlone);
  ReportWrite(L"SaveFileHistory", fileHistory, write, writeAlone);
  ReportWrite(L"close, all three", history + settings + fileHistory, 3 * write, 3 * writeAlone);

  // The same close with the kept jobs' files still in the work folder.
  for (const std::wstring& path : keptPaths) DeleteFileW(path.c_str());
  if (moves) {
    auto placeInWork = [&] {
      for (const std::wstring& path : keptPaths) DeleteFileW(path.c_str());
      for (const std::wstring& path : workPaths) testsupport::WriteFileBytes(path, "<Job/>");
      waiting.Set(workPaths);
      view = waiting.View();
    };
    const double moved = Best(placeInWork, [&] {
      SaveJobHistory(view, false);
      SaveBatchSettings(&batch);
      SaveFileHistory(&options);
    }, 1);
    const double movedBaseline = Best(placeInWork, [&] {
      for (int i = 0; i < kJobs; ++i) {
        CopyFileW(workPaths[i].c_str(), keptPaths[i].c_str(), FALSE);
        DeleteFileW(workPaths[i].c_str());
      }
      WriteAll(plain, full);
    }, 1);
    Report(L"close, 10,000 job files moved too", moved, movedBaseline);
  }

  {
    const int kSaved = 2000;
    std::vector<std::wstring> oneName, apart, keptCopies;
    CreateDirectoryW((tempPath + L"apart").c_str(), nullptr);
    for (int i = 0; i < kSaved; ++i) {
      const std::wstring folder = tempPath + L"watched " + std::to_wstring(i);
      CreateDirectoryW(folder.c_str(), nullptr);
      oneName.push_back(folder + L"\\job.xml");
      apart.push_back(tempPath + L"apart\\job " + std::to_wstring(i) + L".xml");
      testsupport::WriteFileBytes(oneName.back(), "<Job/>");
      testsupport::WriteFileBytes(apart.back(), "<Job/>");
    }
    auto keepAll = [&](const std::vector<std::wstring>& saved) {
      return Best(
          [&] {
            for (const std::wstring& copy : keptCopies) DeleteFileW(copy.c_str());
            keptCopies.clear();
            waiting.Set(saved, ++round);
            view = waiting.View();
          },
          [&] {
            SaveJobHistory(view, false);
            for (const CJobHistoryEntry& entry : view) keptCopies.push_back(entry.jobFile);
          },
          3);
    };
    const double sameName = keepAll(oneName), namedApart = keepAll(apart);
    for (const std::wstring& copy : keptCopies) DeleteFileW(copy.c_str());
    wprintf(L"  %-44ls %8.1f ms   named apart %7.1f ms   ratio %5.2f\n", L"2,000 kept jobs of one name", sameName * 1e3,
            namedApart * 1e3, sameName / namedApart);
  }

  {
    const int kSaved = 2000;
    // As long as the work folder allows, at most 198 characters.
    const size_t length = std::min<size_t>(198, kPathChars - 1 - work.size());
    const size_t cut = kept.size() + length > kPathChars - 1 ? kept.size() + length - (kPathChars - 1) : 0;
    std::vector<std::wstring> alike, apart, keptCopies;
    for (int i = 0; i < kSaved; ++i) {
      wchar_t number[8];
      swprintf(number, 8, L"%04d", i);
      const std::wstring filler(length - 4 - 8, L'n');
      alike.push_back(work + filler + number + L".doc.xml");
      apart.push_back(work + number + filler + L".doc.xml");
    }
    auto keepAll = [&](const std::vector<std::wstring>& own) {
      return Best(
          [&] {
            for (const std::wstring& copy : keptCopies) DeleteFileW(copy.c_str());
            keptCopies.clear();
            for (const std::wstring& path : own) testsupport::WriteFileBytes(path, "<Job/>");
            waiting.Set(own, ++round);
            view = waiting.View();
          },
          [&] {
            SaveJobHistory(view, false);
            for (const CJobHistoryEntry& entry : view) keptCopies.push_back(entry.jobFile);
          },
          3);
    };
    const double cutAlike = keepAll(alike), cutApart = keepAll(apart);
    for (const std::wstring& copy : keptCopies) DeleteFileW(copy.c_str());
    wprintf(L"  2,000 own jobs of %u characters, %u cut off for the kept folder\n", static_cast<unsigned>(length),
            static_cast<unsigned>(cut));
    wprintf(L"  %-44ls %8.1f ms   named apart %7.1f ms   ratio %5.2f\n", L"  differing only in what is cut off",
            cutAlike * 1e3, cutApart * 1e3, cutAlike / cutApart);
  }

  wprintf(L"Start-up\n");
  const double read = Best([] {}, [&] { ReadAll(map); });
  std::vector<std::wstring> templates;
  for (int i = 0; i < kTemplates; ++i)
    templates.push_back(tree.UserDataFolder() + L"ParamTpl\\user template " + std::to_wstring(i) + L".tplx");
  const double templateBaseline = Best([] {}, [&] {
    for (const std::wstring& path : templates) ReadAll(path);
    WriteAll(plain, full);
  });
  // A template added or removed each round, so the map is always written.
  const std::wstring extra = tree.UserDataFolder() + L"ParamTpl\\extra template.tplx";
  const double rebuild = Best(
      [&] {
        if (++round % 2) testsupport::WriteFileBytes(extra, "[GeneralInformation]\r\nLUMXFileType=1\r\n");
        else DeleteFileW(extra.c_str());
      },
      [] { RebuildTemplateMap(); });
  const double loadHistory = Best([] {}, [&] { LoadFileHistory(&options); });
  const double loadOptions = Best([] {}, [] { delete LoadOptions(); });
  const double readJobs = Best([] {}, [] {
    CStringArray files, times;
    ReadJobHistory(files, times);
  });
  // LoadOptions and ReadJobHistory hand over what they read: 10,000 mapping
  // records, 20,000 texts. Making those alone costs many times the read of
  // the map, so each is also set against the read plus making its output.
  const double records = Best([] {}, [&] {
    CBatchSettings made;
    for (int i = 0; i < kMappings; ++i) made.AddMapping(new CDirTemplateItem());
  });
  const double texts = Best([] {}, [&] {
    CStringArray files, times;
    for (int i = 0; i < kJobs; ++i) {
      files.Add(CString(keptPaths[i].c_str()));
      times.Add(CString(waiting.dates[i].c_str()));
    }
  });
  Report(L"RebuildTemplateMap (1,000 template files)", rebuild, templateBaseline);
  Report(L"LoadFileHistory", loadHistory, read);
  Report(L"LoadOptions", loadOptions, read);
  Report(L"  against read + 10,000 new records", loadOptions, read + records);
  Report(L"ReadJobHistory", readJobs, read);
  Report(L"  against read + 20,000 new texts", readJobs, read + texts);
  Report(L"start-up, all four", rebuild + loadHistory + loadOptions + readJobs, templateBaseline + 3 * read);
  wprintf(L"map: %lu bytes\n", static_cast<unsigned long>(full.size()));
  for (const std::wstring& path : keptPaths) DeleteFileW(path.c_str());
  return 0;
}
