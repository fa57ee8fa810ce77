// Folder scans and the watch callback through the Ferrywell and KivWatchFolder
// stand-ins: output naming, the mask sequence and its filters, what the file
// system holds back, the callback's actions, a missing or partial watch
// library, and scans running beside the page and the program's stop.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "FileWait.h"
#include "FolderScan.h"
#include "JobQueueManage.h"
#include "MonitorLines.h"
#include "PathTests.h"
#include "ResourceHandle.h"
#include "TestInstallTree.h"
#include "WaitingJobs.h"
#include "test_support.h"

using namespace testsupport;

namespace {

// The application object's side: real waiting-list operations, with every
// AddJob attempt recorded.
class CWatchHost : public IJobQueueHost, public IJobMonitor {
 public:
  // Deletes the entries still in the waiting list, which holds raw CQueuedJob pointers, and
  // empties the record of attempts.
  ~CWatchHost() { Clear(); }
  CPtrArray* GetPendingJobs() override { return &waiting; }
  CBatchSettings* GetBatchSettings() override { return &batch; }
  CConverterLibrary* GetConverter() override { return converter; }
  CJobListLock& GetJobListLock() override { return lock; }
  IJobMonitor* GetJobMonitor() override { return this; }
  CJobQueueManage* GetJobQueueManage() override { return manager; }
  bool IsMovingJob() override { return false; }
  // Counts instead of signalling; the tests expect one per added path and one per full scan that
  // queued something.
  void SetUserJobEvent() override { ++eventSets; }
  void ShowJobMonitor() override {}
  // Records every source offered before CWaitingJobs decides, so a test can tell what a scan or
  // the callback tried apart from what the waiting list kept. Both the scan thread and the watch
  // library's thread come through here.
  int AddJob(const wchar_t* source, const wchar_t* output, const wchar_t* templateName, const wchar_t* destination,
             const wchar_t* subfolder, int userFlag, int packaged) override {
    {
      // The inner block releases the lock before CWaitingJobs::AddJob runs; only the push into
      // attempts happens under it.
      CJobListGuard guard(lock);
      attempts.push_back(source);
    }
    return jobs.AddJob(source, output, templateName, destination, subfolder, userFlag, packaged);
  }
  int RemoveJob(const wchar_t* path, int userFlag) override { return jobs.RemoveJob(path, userFlag); }
  // The tests expect one clear per added path and one per finished full scan.
  void ClearOutputNames() override {
    ++namesCleared;
    jobs.ClearOutputNames();
  }
  // For a packaged pair these masks come after the packaged masks.
  void GetInputMaskList(CStringList& list) override {
    for (const wchar_t* mask : inputMasks) list.AddTail(mask);
  }
  CString GetAppFolder() const override { return appFolder.c_str(); }
  void AddQueueRow(CQueuedJob*) override {}
  void RemoveQueueRow(const wchar_t*) override {}

  // Each waiting entry is deleted before the array is emptied, since RemoveAll only drops the
  // pointers. This runs under the list lock because a scan thread may still be adding.
  void Clear() {
    CJobListGuard guard(lock);
    for (int i = 0; i < waiting.GetSize(); ++i) delete static_cast<CQueuedJob*>(waiting.GetAt(i));
    waiting.RemoveAll();
    attempts.clear();
  }
  // Read under the lock so it can be polled while a scan thread queues.
  int Waiting() {
    CJobListGuard guard(lock);
    return waiting.GetSize();
  }

  CPtrArray waiting;
  CBatchSettings batch;
  CConverterLibrary* converter = nullptr;
  CJobListLock lock;
  CJobQueueManage* manager = nullptr;
  // Built with the host itself; it is declared after waiting and lock, so both exist before it is
  // constructed.
  CWaitingJobs jobs{this};
  std::vector<const wchar_t*> inputMasks;
  std::wstring appFolder;
  std::vector<std::wstring> attempts;
  // Atomic because the scan thread and the watch library's thread raise them while the test reads
  // them.
  std::atomic<int> eventSets{0};
  std::atomic<int> namesCleared{0};
};

// Copies of one waiting entry's paths, so a check still holds after the entries are deleted.
struct Queued {
  std::wstring source, output, subfolder;
};

std::wstring NoBackslash(const std::wstring& folder) { return folder.substr(0, folder.size() - 1); }

// With no backslash, rfind gives npos and npos + 1 wraps to 0, so the whole string comes back.
// C:\a\b.doc gives b.doc.
std::wstring FileName(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

class WatchFoldersTest : public ::testing::Test {
 protected:
  // The resource library is registered before the converter loads; a failed ASSERT here ends the
  // test before its body runs.
  void SetUp() override {
    resources_ = LoadLibraryW(L"LexpackEN.dll");
    TavikSetResourceHandle(resources_);
    ASSERT_TRUE(converter_.Load());
    host_.converter = &converter_;
    host_.appFolder = tree_.Root();
    in_ = NoBackslash(source_.Path());
    out_ = NoBackslash(output_.Path());
  }
  // The manager goes first, since it holds a pointer to host_ and may still run scan or watch
  // threads. The resource handle is unset before its library is freed.
  void TearDown() override {
    manager_.reset();
    host_.Clear();
    converter_.Unload();
    TavikSetResourceHandle(nullptr);
    if (resources_) FreeLibrary(resources_);
  }

  // A manager with the given watch library of the bin folder (null: a path
  // where there is none).
  CJobQueueManage& Manager(const wchar_t* library = L"KivWatchFolder.dll") {
    // With null, the path points into the source folder, where no such library exists.
    std::wstring path = library ? ProgramDir() + library : source_.Path() + L"absent\\KivWatchFolder.dll";
    manager_.reset(new CJobQueueManage(&host_, path.c_str()));
    // Kept in step so the host's GetJobQueueManage returns the current manager.
    host_.manager = manager_.get();
    return *manager_;
  }
  // LUMXTemplate 1 makes a packaged pair, whose outputs take .lumx and whose scan begins with the
  // packaged masks.
  CDirTemplateItem Pair(bool packaged = false) {
    CDirTemplateItem pair;
    wcscpy(pair.Directory, in_.c_str());
    wcscpy(pair.Destination, out_.c_str());
    wcscpy(pair.Template, L"Default");
    pair.LUMXTemplate = packaged ? 1 : 0;
    return pair;
  }
  // The pair joins the batch settings (the watch callback's pairs).
  void Watch(bool packaged = false) {
    // A heap copy joins the batch mappings, where the watch callback looks for the pair holding an
    // arriving path.
    CDirTemplateItem* item = new CDirTemplateItem(Pair(packaged));
    host_.batch.AddMapping(item);
  }
  void ConverterMasks(const std::string& list) {
    // Sets the converter's input mask text: '|' separates mask texts and ';' separates masks
    // inside one text, as the cases below use.
    SetStandinControl(sandbox_.standins.Path(), L"Ferrywell", "GetInputMask.list", list);
  }
  // Holds the no-convert lists of [ConvertFileTypeInformation] and
  // [LUMXConvertFileTypeInformation].
  void AutoConvert(const std::string& text) { tree_.WriteUserFile(L"Sysdata\\AutoConvert.ini", text); }
  void Source(const std::wstring& relative, const std::string& bytes = "data") {
    wbtest::CreateFoldersFor(source_ / relative);
    // A failed ASSERT here returns from this helper only, not from the test.
    ASSERT_TRUE(WriteFileBytes(source_ / relative, bytes));
  }
  // Copied under the list lock, so a scan thread adding at the same time cannot change the array
  // mid-copy.
  std::vector<Queued> QueuedJobs() {
    std::vector<Queued> out;
    CJobListGuard guard(host_.lock);
    for (int i = 0; i < host_.waiting.GetSize(); ++i) {
      const CQueuedJob* job = static_cast<const CQueuedJob*>(host_.waiting.GetAt(i));
      out.push_back({job->sourceItems->sourcePath, job->targetItems->outputPath, job->subfolder});
    }
    return out;
  }
  std::vector<std::wstring> AttemptedNames() {
    std::vector<std::wstring> names;
    for (const std::wstring& path : host_.attempts) names.push_back(FileName(path));
    return names;
  }
  std::vector<std::string> WatchLog() const { return StandinLog(sandbox_.standins.Path(), L"KivWatchFolder"); }
  // Calls the library's DeliverWatchEvent export as its own thread would, and returns -1 when no
  // such export is found. In the tests, action 1 queues a path, 2 drops entries, 4 moves an entry
  // to the second path, and 3 returns 0 and changes nothing.
  int Deliver(const std::wstring& path, const std::wstring& second, int action) {
    typedef int32_t(OUTSIDE_CALL * DeliverFn)(const wchar_t*, const wchar_t*, int32_t);
    auto deliver = reinterpret_cast<DeliverFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"KivWatchFolder.dll"), "DeliverWatchEvent")));
    return deliver ? deliver(path.c_str(), second.empty() ? nullptr : second.c_str(), action) : -1;
  }

  // Members are built in this order and destroyed in reverse, so manager_ goes before host_,
  // converter_ and the folders.
  wbtest::CTestInstallTree tree_;
  TempDir source_;
  TempDir output_;
  StandinSandbox sandbox_;
  std::wstring in_, out_;
  HMODULE resources_ = nullptr;
  CConverterLibrary converter_;
  CWatchHost host_;
  std::unique_ptr<CJobQueueManage> manager_;
};

TEST_F(WatchFoldersTest, OutputMirrorsTheSourcesPlaceBelowTheDirectory) {
  const struct {
    const char* name;
    bool modify;
    bool packaged;
    const wchar_t* output;
  } cases[] = {
      {"switch off", false, false, L"sub\\a.lum"},
      {"switch on", true, false, L"sub\\a(doc).lum"},
      {"packaged pair", false, true, L"sub\\a.lumx"},
  };
  ConverterMasks("*.doc");
  host_.inputMasks = {L"*.doc"};
  Source(L"sub\\a.doc");
  // Manager() builds a new manager for each case, after that case's SysParam.ini is written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With the switch on the output is a(doc).lum, the source's extension in parentheses; with it
    // off the output is a.lum.
    tree_.WriteInstallFile(L"SysData\\SysParam.ini",
                           std::string("[Others]\r\nModifyAutoPrintFileName=") + (c.modify ? "true" : "FALSE") + "\r\n");
    // Removing the output subfolder shows the scan creating it again below the Destination.
    RemoveTree(output_ / L"sub");
    CDirTemplateItem pair = Pair(c.packaged);
    Manager().ScanFolderPair(&pair);

    std::vector<Queued> queued = QueuedJobs();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].source, source_ / L"sub\\a.doc");
    EXPECT_EQ(queued[0].output, output_ / c.output);
    // The subfolder is relative to the Directory and keeps its leading backslash.
    EXPECT_EQ(queued[0].subfolder, L"\\sub");
    EXPECT_TRUE(IsDirectory((output_ / L"sub").c_str()));
    // ScanFolderPair runs on the calling thread, so the pair flag is already down when it returns.
    EXPECT_FALSE(manager_->IsPairScanning());
    host_.Clear();
  }
}

TEST_F(WatchFoldersTest, MaskSequenceAndNoConvertFilters) {
  // In the first case, *.ps finds a.ps, the text *.doc finds b.doc, the text *.mht;*.htm finds
  // c.mht and d.htm, and the packaged masks find e.pdf, f.xml and g.job. A lone *.mht text is
  // dropped, and so is any text holding an excluded mask. *.PS excludes a.ps despite the case
  // difference.
  const struct {
    const char* name;
    bool packaged;
    std::string converterMasks;
    std::string settings;
    std::vector<std::wstring> attempted;
  } cases[] = {
      {"converter masks between *.ps and the packaged masks", false, "*.doc|*.mht;*.htm", "",
       {L"a.ps", L"b.doc", L"c.mht", L"d.htm", L"e.pdf", L"f.xml", L"g.job"}},
      {"*.ps excluded, the converter's masks are not", false, "*.doc|*.mht;*.htm",
       "[ConvertFileTypeInformation]\r\nNoConvertFileCount=1\r\nNoConvertFile1=*.PS\r\n",
       {L"b.doc", L"c.mht", L"d.htm", L"e.pdf", L"f.xml", L"g.job"}},
      {"*.mht alone is not scanned", false, "*.mht", "", {L"a.ps", L"e.pdf", L"f.xml", L"g.job"}},
      {"a text whose other masks are excluded is not scanned", false, "*.mht;*.htm",
       "[ConvertFileTypeInformation]\r\nNoConvertFileCount=2\r\nNoConvertFile1=*.xyz\r\nNoConvertFile2=*.htm\r\n",
       {L"a.ps", L"e.pdf", L"f.xml", L"g.job"}},
      {"packaged pair: packaged masks, then the input masks", true, "*.doc", "",
       {L"e.pdf", L"f.xml", L"g.job", L"b.doc", L"d.htm"}},
      {"packaged pair without PDF", true, "*.doc",
       "[LUMXConvertFileTypeInformation]\r\nNoConvertFileCount=1\r\nNoConvertFile1=*.pdf\r\n",
       {L"f.xml", L"g.job", L"b.doc", L"d.htm"}},
  };
  for (const wchar_t* name : {L"a.ps", L"b.doc", L"c.mht", L"d.htm", L"e.pdf", L"f.xml", L"g.job"}) Source(name);
  // The host's input masks only show up in the packaged cases, after e.pdf, f.xml and g.job.
  host_.inputMasks = {L"*.doc", L"*.htm"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConverterMasks(c.converterMasks);
    AutoConvert(c.settings);
    CDirTemplateItem pair = Pair(c.packaged);
    Manager().ScanFolderPair(&pair);
    EXPECT_EQ(AttemptedNames(), c.attempted);
    host_.Clear();
  }
}

TEST_F(WatchFoldersTest, AScanKeepsTheMasksItStartedWith) {
  ConverterMasks("*.doc");
  AutoConvert("[ConvertFileTypeInformation]\r\nNoConvertFileCount=1\r\nNoConvertFile1=*.doc\r\n");
  Source(L"a.doc");
  Source(L"b.ps");
  CJobQueueManage& manager = Manager();
  // The scan gets its own copy of the no-convert masks, which exclude *.doc.
  CFolderScan scan(&manager, Pair(), manager.CopyNoConvertMasks());
  // Settings read again for another scan meanwhile.
  AutoConvert("[ConvertFileTypeInformation]\r\nNoConvertFileCount=1\r\nNoConvertFile1=*.ps\r\n");
  // The manager's lists now exclude *.ps instead. The scan's copy is untouched, so it still offers
  // b.ps and skips a.doc.
  manager.ReadAutoConvertSettings();
  // Drives the scan by hand, one ScanFolder call per mask text.
  scan.ForEachMaskText([&scan](const CString& maskText) { scan.ScanFolder(maskText); });
  EXPECT_EQ(AttemptedNames(), std::vector<std::wstring>{L"b.ps"});
}

TEST_F(WatchFoldersTest, LongMaskTextIsUsedWhole) {
  // Cut after 31 characters the text would end in "*.doc".
  const std::string text = "*." + std::string(23, 'a') + ";*.docx";
  ASSERT_EQ(text.substr(26, 5), "*.doc");
  ConverterMasks(text);
  Source(L"a.docx");
  Source(L"b.doc");
  CDirTemplateItem pair = Pair();
  Manager().ScanFolderPair(&pair);
  // Used whole, the text finds a.docx only; b.doc would be found if the text ended in *.doc.
  EXPECT_EQ(AttemptedNames(), std::vector<std::wstring>{L"a.docx"});
}

TEST_F(WatchFoldersTest, FullScanSkipsHiddenFilesAndRemovesEmptySubfolders) {
  ConverterMasks("*.doc");
  Source(L"shown.doc");
  Source(L"hidden.doc");
  // The hidden attribute alone keeps hidden.doc out of the full scan.
  SetFileAttributesW((source_ / L"hidden.doc").c_str(), FILE_ATTRIBUTE_HIDDEN);
  CreateDirectoryW((source_ / L"empty").c_str(), nullptr);
  // nested holds only an empty folder, so it has no files either.
  wbtest::CreateFoldersFor(source_ / L"nested\\deeper\\x");
  Source(L"error\\failed.doc");
  CDirTemplateItem pair = Pair();
  Manager().ScanFolderPair(&pair);

  std::vector<std::wstring> names = AttemptedNames();
  std::sort(names.begin(), names.end());
  // A full scan still offers files below an error folder; only the watch callback passes those
  // over.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"failed.doc", L"shown.doc"}));
  EXPECT_FALSE(IsDirectory((source_ / L"empty").c_str()));
  EXPECT_FALSE(IsDirectory((source_ / L"nested").c_str()));
  // The Directory itself is kept, though its empty subfolders are removed.
  EXPECT_TRUE(IsDirectory(in_.c_str()));

  // An empty Directory stays as well.
  host_.Clear();
  RemoveTree(source_ / L"error");
  DeleteFileW((source_ / L"shown.doc").c_str());
  // The attribute is reset before deleting, which leaves the Directory with nothing in it for the
  // second scan.
  SetFileAttributesW((source_ / L"hidden.doc").c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW((source_ / L"hidden.doc").c_str());
  manager_->ScanFolderPair(&pair);
  EXPECT_TRUE(IsDirectory(in_.c_str()));
}

TEST_F(WatchFoldersTest, CallbackActionsOnTheLibrarysThread) {
  ConverterMasks("*.doc");
  Watch();
  Manager();
  Source(L"sub\\a.tmp");
  Source(L"sub\\a.ps");
  Source(L"sub\\b.doc");
  // The file wait does not sleep, so each delivery returns at once.
  manager_->SetFileWaitSleep([](DWORD) {});

  // Each added path gives one queued entry, one clear of output names and one event set.
  EXPECT_EQ(Deliver(source_ / L"sub\\b.doc", L"", 1), 1);
  EXPECT_EQ(QueuedJobs().size(), 1u);
  EXPECT_EQ(host_.namesCleared.load(), 1);
  EXPECT_EQ(host_.eventSets.load(), 1);

  // Removing the path drops its waiting entry.
  EXPECT_EQ(Deliver(source_ / L"sub\\b.doc", L"", 2), 1);
  EXPECT_TRUE(QueuedJobs().empty());

  // a.tmp is queued as if a scan had found it, then renamed to a.ps.
  CDirTemplateItem pair = Pair();
  // *.tmp is not a converter mask, so the entry is added straight through a scan with no
  // no-convert masks.
  CFolderScan(manager_.get(), pair, CNoConvertMasks()).AddFile(L"*.tmp", (source_ / L"sub\\a.tmp").c_str());
  ASSERT_EQ(QueuedJobs().size(), 1u);
  // The rename keeps the entry, now pointing at a.ps, together with its subfolder.
  EXPECT_EQ(Deliver(source_ / L"sub\\a.tmp", source_ / L"sub\\a.ps", 4), 1);
  std::vector<Queued> queued = QueuedJobs();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].source, source_ / L"sub\\a.ps");
  EXPECT_EQ(queued[0].subfolder, L"\\sub");

  // This action returns 0 and leaves the waiting list as it was.
  EXPECT_EQ(Deliver(source_ / L"sub\\b.doc", L"", 3), 0);
  EXPECT_EQ(QueuedJobs().size(), 1u);
}

TEST_F(WatchFoldersTest, CallbackIgnoresErrorFoldersAndScansPathsWithoutExtensionAsFolders) {
  ConverterMasks("*.doc");
  Watch();
  Manager().SetFileWaitSleep([](DWORD) {});
  Source(L"error\\a.doc");
  Source(L"sub\\error\\b.doc");
  Source(L"readme");
  Source(L"new\\deeper\\c.doc");

  // A file below an error folder, an error folder at any depth and readme, a file without an
  // extension, all queue nothing.
  EXPECT_EQ(Deliver(source_ / L"error\\a.doc", L"", 1), 1);
  EXPECT_EQ(Deliver(source_ / L"sub\\error", L"", 1), 1);
  EXPECT_EQ(Deliver(source_ / L"readme", L"", 1), 1);
  EXPECT_TRUE(host_.attempts.empty());

  // A created folder is scanned with everything below it.
  EXPECT_EQ(Deliver(source_ / L"new", L"", 1), 1);
  std::vector<Queued> queued = QueuedJobs();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].output, output_ / L"new\\deeper\\c.lum");
  EXPECT_EQ(queued[0].subfolder, L"\\new\\deeper");

  // The file system, not a dot in the name, tells a folder.
  Source(L"v1.2\\d.doc");
  // v1.2 has a dot in its name but is a folder on disk, so it is scanned as one.
  EXPECT_EQ(Deliver(source_ / L"v1.2", L"", 1), 1);
  queued = QueuedJobs();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[1].output, output_ / L"v1.2\\d.lum");
  // Its removal takes the entries below it.
  EXPECT_EQ(Deliver(source_ / L"v1.2", L"", 2), 1);
  EXPECT_EQ(QueuedJobs().size(), 1u);
}

// Each added path ends by clearing the registry of output names: report.doc
// arriving while report.pdf waits as report.lumx was queued as report.lumx
// too, and two jobs wrote one e-book.
TEST_F(WatchFoldersTest, AnArrivingDocumentNeverTakesAWaitingOutput) {
  host_.inputMasks = {L"*.doc"};
  // A packaged pair maps both files to .lumx outputs, and the host's *.doc mask lets report.doc
  // in.
  Watch(true);
  Manager().SetFileWaitSleep([](DWORD) {});
  Source(L"report.pdf");
  Source(L"report.doc");
  EXPECT_EQ(Deliver(source_ / L"report.pdf", L"", 1), 1);
  // report.lumx is still waiting for the PDF, so the document's output takes the next free name,
  // report(1).lumx.
  EXPECT_EQ(Deliver(source_ / L"report.doc", L"", 1), 1);
  std::vector<Queued> queued = QueuedJobs();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].output, output_ / L"report.lumx");
  EXPECT_EQ(queued[1].output, output_ / L"report(1).lumx");
}

// An entry holds paths of at most 259 characters; a longer source or output
// is not queued, and the monitor says which path was passed over.
TEST_F(WatchFoldersTest, ADocumentWithAPathTooLongIsSkippedWithAMonitorLine) {
  ConverterMasks("*.doc");
  // The path below the watched folder is 120 + 1 + 120 + 1 + 8 = 250 characters, so the full
  // source passes 259 once the folder's own path is added.
  const std::wstring deep = std::wstring(120, L'd') + L"\\" + std::wstring(120, L'e') + L"\\long.doc";
  // The Destination alone is over 250 characters, so the output path for short.doc runs past 259.
  const std::wstring longDestination = out_ + L"\\" + std::wstring(250, L'x');
  const struct {
    const char* name;
    std::wstring relative;    // below the watched folder
    std::wstring destination;
    std::wstring reported;
  } cases[] = {
      {"long source", deep, out_, source_ / deep},
      {"long output", L"short.doc", longDestination, longDestination + L"\\short.lum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only this case's pair is left in the batch, and its Destination is then overwritten.
    host_.batch.RemoveAllMappings();
    Watch();
    wcscpy(host_.batch.GetMapping(0)->Destination, c.destination.c_str());
    Manager().SetFileWaitSleep([](DWORD) {});
    Source(c.relative);
    const std::wstring source = source_ / c.relative;
    ASSERT_EQ(GetFileAttributesW(source.c_str()) != INVALID_FILE_ATTRIBUTES, true);
    // Each reported path has at least 260 characters.
    ASSERT_GE(c.reported.size(), 260u);

    // Created before the call, so it collects the lines posted while the path is handled.
    CMonitorLines monitor;
    // The call still returns 1, though nothing is offered to the waiting list.
    EXPECT_EQ(manager_->OnPathAdded(source.c_str()), 1);
    EXPECT_TRUE(host_.attempts.empty());
    const auto lines = monitor.With(c.reported);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].wParam, 3u);
  }
}

// A count far beyond the keys present once read keys for ever (2147483647)
// at every start and scan.
TEST_F(WatchFoldersTest, NoConvertMasksEndAtTheFirstMissingKey) {
  // The lum list stops at the missing NoConvertFile3, so *.doc under NoConvertFile4 is never read.
  // The lumx list skips its empty NoConvertFile2 and still reads NoConvertFile3.
  AutoConvert(
      "[ConvertFileTypeInformation]\r\nNoConvertFileCount=2147483647\r\nNoConvertFile1=*.PS\r\n"
      "NoConvertFile2=*.htm\r\nNoConvertFile4=*.doc\r\n"
      "[LUMXConvertFileTypeInformation]\r\nNoConvertFileCount=3\r\nNoConvertFile1=*.pdf\r\n"
      "NoConvertFile2=\r\nNoConvertFile3=*.xml\r\n");
  CNoConvertMasks masks = Manager().CopyNoConvertMasks();
  ASSERT_EQ(masks.lum.size(), 2u);
  EXPECT_EQ(masks.lum[0], L"*.PS");
  EXPECT_EQ(masks.lum[1], L"*.htm");
  ASSERT_EQ(masks.lumx.size(), 2u);  // an empty value is skipped, the reading goes on
  EXPECT_EQ(masks.lumx[1], L"*.xml");
}

TEST_F(WatchFoldersTest, FileStillBeingWrittenIsQueuedOnceComplete) {
  ConverterMasks("*.doc");
  Watch();
  Manager();
  Source(L"busy.doc");
  // Share mode 0 holds the file open exclusively, so the wait finds it still busy.
  HANDLE writer = CreateFileW((source_ / L"busy.doc").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  int passes = 0;
  // The hook is called once per wait pass. On the third pass it closes the writer, so the next
  // check finds the file free.
  manager_->SetFileWaitSleep([&](DWORD) {
    if (++passes == 3) {
      CloseHandle(writer);
      writer = INVALID_HANDLE_VALUE;
    }
  });
  EXPECT_EQ(manager_->OnPathAdded((source_ / L"busy.doc").c_str()), 1);
  // Exactly three passes went by before the file was queued.
  EXPECT_EQ(passes, 3);
  EXPECT_EQ(QueuedJobs().size(), 1u);

  host_.Clear();
  Source(L"never.doc");
  // This writer stays open until the call below returns.
  writer = CreateFileW((source_ / L"never.doc").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  passes = 0;
  manager_->SetFileWaitSleep([&](DWORD) { ++passes; });
  manager_->OnPathAdded((source_ / L"never.doc").c_str());
  CloseHandle(writer);
  // The wait gives up after kFileWaitBudget passes, and the file is never offered.
  EXPECT_EQ(passes, kFileWaitBudget);
  EXPECT_TRUE(host_.attempts.empty());
}

TEST_F(WatchFoldersTest, FullScanEndsWithNamesClearedEventSetAndScanningFlagCleared) {
  ConverterMasks("*.doc");
  CDirTemplateItem pair = Pair();
  CPtrArray pairs;
  pairs.Add(&pair);
  // Runs once with an empty Directory and once with a.doc in it.
  for (bool withFile : {false, true}) {
    SCOPED_TRACE(withFile ? "a file queued" : "nothing queued");
    if (withFile) Source(L"a.doc");
    Manager();
    host_.eventSets = 0;
    host_.namesCleared = 0;
    // Raised first, so the check below shows the scan thread lowering it.
    manager_->SetScanning(true);
    ASSERT_EQ(manager_->StartScan(pairs), 1);
    manager_->WaitForScans();
    EXPECT_FALSE(manager_->IsScanning());
    EXPECT_EQ(host_.namesCleared.load(), 1);
    // Output names are cleared at the end of every full scan; the event is set only when something
    // was queued.
    EXPECT_EQ(host_.eventSets.load(), withFile ? 1 : 0);
  }
}

TEST_F(WatchFoldersTest, WatchLibraryMissingOrPartial) {
  // watches: BeginWatch reaches the library; reports: WatchFolderInit and the callback setter are
  // logged; destroys: WatchFolderDestroy runs when the manager goes; freed: the module is unloaded
  // afterwards.
  const struct {
    const char* name;
    const wchar_t* library;
    bool watches;
    bool reports;
    bool destroys;
    bool freed;
  } cases[] = {
      {"missing", nullptr, false, false, false, true},
      {"complete", L"KivWatchFolder.dll", true, true, true, true},
      {"without BeginWatch", L"KivWatchFolder_noBeginWatch.dll", false, true, true, true},
      {"without the callback setter", L"KivWatchFolder_noCallback.dll", true, false, true, true},
      // Its watcher cannot be stopped, so its code must stay.
      {"without WatchFolderDestroy", L"KivWatchFolder_noDestroy.dll", true, true, false, false},
  };
  ConverterMasks("*.doc");
  Source(L"a.doc");
  CDirTemplateItem pair = Pair();
  CPtrArray pairs;
  pairs.Add(&pair);
  // True when any line of the library's log starts with prefix.
  auto logged = [&](const std::string& prefix) {
    for (const std::string& line : WatchLog())
      if (line.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is removed for each case, so a line from an earlier case cannot match.
    DeleteFileW((sandbox_.standins / L"KivWatchFolder.log").c_str());
    Manager(c.library);
    // BeginWatch returns 1 and EndWatch returns 0 in every case, with a missing or partial library
    // included.
    EXPECT_EQ(manager_->BeginWatch(pairs), 1);
    EXPECT_EQ(logged("BeginWatch "), c.watches);
    EXPECT_EQ(logged("WatchFolderInit"), c.reports);
    EXPECT_EQ(logged("SetDirectoryWatchCallBack set"), c.reports);
    EXPECT_EQ(manager_->EndWatch(pairs), 0);

    ASSERT_EQ(manager_->StartScan(pairs), 1);
    manager_->WaitForScans();
    EXPECT_EQ(QueuedJobs().size(), 1u) << "full scans work the same";

    // Destroying the manager ends the watch and decides whether the library is freed.
    manager_.reset();
    EXPECT_EQ(logged("WatchFolderDestroy"), c.destroys);
    // With no library given, the check is that no KivWatchFolder.dll is loaded.
    EXPECT_EQ(GetModuleHandleW(c.library ? c.library : L"KivWatchFolder.dll") == nullptr, c.freed);
    host_.Clear();
  }
}

TEST_F(WatchFoldersTest, ScanWorksOnCopiesOfThePairs) {
  ConverterMasks("*.doc");
  Source(L"a.doc");
  Manager();
  // Allocated on the heap so it can be deleted while the scan runs.
  CDirTemplateItem* pair = new CDirTemplateItem(Pair());
  CPtrArray pairs;
  pairs.Add(pair);
  // The edit and delete below leave the queued source below the original Directory, so the scan
  // holds its own copy of the pair.
  ASSERT_EQ(manager_->StartScan(pairs), 1);
  // The page deletes its pair at once.
  wcscpy(pair->Directory, L"C:\\nowhere");
  delete pair;
  manager_->WaitForScans();
  ASSERT_EQ(QueuedJobs().size(), 1u);
  EXPECT_EQ(QueuedJobs()[0].source, source_ / L"a.doc");
}

TEST_F(WatchFoldersTest, AddedPathWaitsForThePairsLock) {
  ConverterMasks("*.doc");
  Watch();
  Manager().SetFileWaitSleep([](DWORD) {});
  Source(L"a.doc");
  // The test holds the pairs lock, so OnPathAdded on the other thread must wait for it.
  manager_->LockPairs();
  struct Args {
    CJobQueueManage* manager;
    std::wstring path;
  } args{manager_.get(), source_ / L"a.doc"};
  HANDLE thread = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        Args* a = static_cast<Args*>(p);
        return a->manager->OnPathAdded(a->path.c_str());
      },
      &args, 0, nullptr);
  // After 300 ms the thread is still blocked and nothing has been offered.
  EXPECT_EQ(WaitForSingleObject(thread, 300), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(host_.attempts.empty());
  manager_->UnlockPairs();
  // Once unlocked, the path is handled and queued.
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_EQ(QueuedJobs().size(), 1u);
}

TEST_F(WatchFoldersTest, APairClaimsOnlyPathsBelowItsDirectory) {
  ConverterMasks("*.doc");
  Watch();
  Manager().SetFileWaitSleep([](DWORD) {});
  // A sibling whose name begins with the Directory's name.
  const std::wstring sibling = in_ + L"put\\";
  CreateDirectoryW(sibling.c_str(), nullptr);
  WriteFileBytes(sibling + L"x.doc", "data");

  // Returns 1, yet no pair claims the path.
  EXPECT_EQ(manager_->OnPathAdded((sibling + L"x.doc").c_str()), 1);
  EXPECT_TRUE(host_.attempts.empty());
  CDirTemplateItem pair = Pair();
  CFolderScan scan(manager_.get(), pair, CNoConvertMasks());
  // Fed straight to a scan of the pair, neither the file nor the folder is offered.
  scan.AddFile(L"*.doc", (sibling + L"x.doc").c_str());
  scan.ScanAddedFolder(L"*.doc", sibling.c_str());
  EXPECT_TRUE(host_.attempts.empty());
  RemoveTree(sibling);
}

TEST_F(WatchFoldersTest, ScanThreadThatCannotStartClearsTheScanningFlag) {
  // The starter reports failure by returning null.
  Manager().SetThreadStarter([](LPTHREAD_START_ROUTINE, void*) -> HANDLE { return nullptr; });
  CDirTemplateItem pair = Pair();
  CPtrArray pairs;
  pairs.Add(&pair);
  manager_->SetScanning(true);
  // StartScan returns 0 and lowers the flag raised before it.
  EXPECT_EQ(manager_->StartScan(pairs), 0);
  EXPECT_FALSE(manager_->IsScanning());
}

TEST_F(WatchFoldersTest, StopInTheMiddleOfALargeScanEndsCleanly) {
  ConverterMasks("*.doc");
  const int files = 400;
  // 400 files in one folder, so the scan is still running when the stop comes.
  for (int i = 0; i < files; ++i) Source(L"many\\d" + std::to_wstring(i) + L".doc");
  CDirTemplateItem pair = Pair();
  CPtrArray pairs;
  pairs.Add(&pair);
  Manager().SetScanning(true);
  ASSERT_EQ(manager_->StartScan(pairs), 1);
  // Polls up to 1000 times, 5 ms apart, until at least five entries wait.
  for (int i = 0; i < 1000 && host_.Waiting() < 5; ++i) Sleep(5);
  manager_.reset();  // waits for the scan thread
  const int queued = host_.Waiting();
  EXPECT_GE(queued, 5);
  // Between 5 and 399 entries wait, so the stop cut the scan short.
  EXPECT_LT(queued, files);
  // A later pause shows the count no longer grows.
  Sleep(100);
  EXPECT_EQ(host_.Waiting(), queued) << "nothing is queued after the stop";
}

}  // namespace
