// The merge page's checks, attachments, job building, submission and
// filling from a parsed job, without the page's window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ConvertTestHost.h"
#include "DataFolders.h"
#include "JobChains.h"
#include "PathTests.h"
#include "MeldPageModel.h"

namespace {

using testsupport::Narrow;

// Type 3 has a template that no other type has.
class JobTemplates : public IMeldTemplates {
 public:
  // Returns a fixed list of template names for each output type and leaves the list untouched for
  // any other type. Only type 3 lists "Comic", so a job template spelled "comic" can select type 3
  // by a case-insensitive match while still failing an exact-name lookup.
  void ListTemplatesOfType(int type, CStringArray& names) override {
    switch (type) {
      case 1: names.Add(L"Standard template"); names.Add(L"Best quality"); break;
      case 2: names.Add(L"LUMX"); names.Add(L"LUMX compact"); break;
      case 3: names.Add(L"Comic"); break;
      case 4: names.Add(L"LUMX image"); break;
      default: break;
    }
  }
  void EditLumxTemplates(wchar_t*, int, int) override {}
};

// Each test gets a fresh model built over the host from ConvertTest, with this fixture's template
// list and probe, and with its saved application data loaded.
class MeldJobs : public ConvertTest {
 protected:
  // The base set-up runs first because the model is handed host_.get() and needs whatever the base
  // prepares.
  void SetUp() override {
    ConvertTest::SetUp();
    model_ = std::make_unique<CMeldPageModel>(host_.get(), &templates_, &probe_);
    model_->LoadAppData();
  }
  void TearDown() override {
    // The model holds the host pointer, so it is destroyed before the base tear-down releases the
    // host.
    model_.reset();
    ConvertTest::TearDown();
  }
  // A row as the page holds it.
  void AddRow(const std::wstring& path, const wchar_t* templateName, const wchar_t* first = L"1",
              const wchar_t* last = L"-1") {
    // Builds a row the way the page stores it: cell 0 holds only the file name split from the
    // path, cell 1 the template, and cells 2 and 3 the first and last page texts. The defaults "1"
    // and "-1" are what the cases below use for a whole-file row.
    MeldRow row;
    wchar_t name[MAX_PATH] = {};
    SplitPath(path.c_str(), name, nullptr);
    row.cells[0] = name;
    row.cells[1] = templateName;
    row.cells[2] = first;
    row.cells[3] = last;
    // The record's index is the row count before the push, so the third row added gets index 2. It
    // matches the row's position only while rows are appended and never reordered.
    row.record.reset(new MeldRowRecord(static_cast<int>(model_->rows.size()), path.c_str()));
    model_->rows.push_back(std::move(row));
  }
  // A page that passes every check: one source and a new output.
  void ValidPage(int type = 2) {
    // The type is set before RebuildTemplates so that the template list follows it. Type 1 gets
    // "Standard template" and a .lum output, and every other type gets "LUMX" and a .lumx output.
    model_->outputType = type;
    model_->RebuildTemplates();
    AddRow(MakeFile(L"book.txt"), type == 1 ? L"Standard template" : L"LUMX");
    model_->output = (files_ / (type == 1 ? L"out.lum" : L"out.lumx")).c_str();
  }
  // Builds the "<path> <resource string>" text that the checks put in their message boxes.
  std::wstring Message(const std::wstring& text, UINT id) const { return text + L" " + Str(id); }
  // Queues one IDOK for each box the code under test is expected to open, so that each box has an
  // answer waiting.
  void Answer(size_t boxes) {
    for (size_t i = 0; i < boxes; ++i) seams_.boxAnswers.push_back(IDOK);
  }
  // A file in a sub-folder of the fixture's folder.
  std::wstring MakeIn(const std::wstring& folder, const std::wstring& name) {
    // A folder that already exists makes CreateDirectoryW fail without harm, so two files can be
    // made in one folder.
    CreateDirectoryW((files_ / folder).c_str(), nullptr);
    return MakeFile(folder + L"\\" + name);
  }

  // These members are declared before model_, so they outlive it: members are destroyed in reverse
  // order, and the model keeps pointers to both.
  JobTemplates templates_;
  IFileProbe probe_;
  std::unique_ptr<CMeldPageModel> model_;
};

TEST_F(MeldJobs, PageRangesOfOneFile) {
  // Rows 0 and 2 name the same file, and row 1 names another. 1–5 followed by 6..-1 passes. 1–5
  // followed by 5–8 shares page 5 and gives 280. 1..-1 against 4–6 also gives 280, because -1
  // reaches past page 6. 6–9 followed by 1–5 passes, so an earlier range in a later row is not a
  // fault in itself. The upper-case path with another template gives 279 instead.
  struct Case {
    const wchar_t *first1, *last1, *template2, *first2, *last2;
    bool upperCase;
    UINT message;  // 0: passes
  } cases[] = {
      {L"1", L"5", L"LUMX", L"6", L"-1", false, 0},
      {L"1", L"5", L"LUMX", L"5", L"8", false, 280},
      {L"3", L"-1", L"LUMX", L"1", L"-1", false, 280},
      {L"1", L"-1", L"LUMX", L"4", L"6", false, 280},
      {L"6", L"9", L"LUMX", L"1", L"5", false, 0},
      {L"1", L"5", L"LUMX compact", L"6", L"-1", true, 279},
  };
  const std::wstring path = MakeFile(L"doc.txt");
  std::wstring upper = path;
  // The upper-case copy shows whether the check matches the two paths without regard to case.
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.first1) + L"-" + c.last1 + L" " + c.first2 + L"-" + c.last2));
    // The model lives for the whole test, so rows, boxes and output are reset for each case.
    model_->rows.clear();
    seams_.boxes.clear();
    model_->output = (files_ / L"out.lumx").c_str();
    AddRow(path, L"LUMX", c.first1, c.last1);
    AddRow(MakeFile(L"other.txt"), L"LUMX");
    AddRow(c.upperCase ? upper : path, c.template2, c.first2, c.last2);
    // Row 1 starts out selected so that the case can see the selection move to the faulty row.
    model_->rows[1].selected = true;
    Answer(c.message ? 1 : 0);
    // CheckInputs returns 1 when every check passes and 0 after it has shown a message.
    EXPECT_EQ(c.message ? 0 : 1, model_->CheckInputs(1));
    if (!c.message) {
      EXPECT_TRUE(seams_.boxes.empty());
      continue;
    }
    ASSERT_EQ(1u, seams_.boxes.size());
    EXPECT_EQ(Str(c.message), seams_.boxes[0].text);
    // The later row of the pair is selected and focused instead.
    EXPECT_FALSE(model_->rows[1].selected);
    EXPECT_TRUE(model_->rows[2].selected);
    EXPECT_TRUE(model_->rows[2].focused);
    // On a fault, the later row of the pair, row 2, is reported, not the first one.
    EXPECT_EQ(2, model_->RangeFaultRow());
  }
}

// Each case starts from a page that passes, changes one thing, and lists the boxes it expects in
// order. The result is 1 only in the cases that open no box.
TEST_F(MeldJobs, CheckInputsMessages) {
  struct Case {
    const char* name;
    std::function<void(CMeldPageModel&)> setUp;
    std::function<std::vector<std::wstring>(CMeldPageModel&)> messages;
    int result;
  };
  // Stores the value "3" under the control key for comic.lumx in LUMXCore, which the
  // packaged-source case below depends on.
  Control(L"LUMXCore", "GetLUMXType.comic.lumx", "3");
  // Builds a 300-character output path by inserting x's just before ".lumx". If the path to
  // "x?.lumx" is 40 characters long, 260 x's are inserted. The '?' stays in the name, so both the
  // length message and the name message are expected.
  std::wstring longName = files_ / L"x?.lumx";
  longName.insert(longName.size() - 5, 300 - longName.size(), L'x');
  ASSERT_EQ(300u, longName.size());
  Case cases[] = {
      {"long output with a bad name: both messages",
       [&](CMeldPageModel& m) { m.output = longName.c_str(); },
       [&](CMeldPageModel&) {
         // Both output problems are reported, first 32823 and then 323, and the check does not
         // stop at the first one.
         return std::vector<std::wstring>{Message(longName, 32823), Message(longName, 323)};
       },
       0},
      {"bad source name stops at once",
       [&](CMeldPageModel& m) {
         // A bad source name ends the checks at once: the long output set next to it never gets
         // its own message.
         m.rows.clear();
         AddRow(files_ / L"a*b.txt", L"LUMX");
         m.output = longName.c_str();
       },
       [&](CMeldPageModel&) { return std::vector<std::wstring>{Message(files_ / L"a*b.txt", 323)}; }, 0},
      {"no rows", [](CMeldPageModel& m) { m.rows.clear(); },
       [](CMeldPageModel&) { return std::vector<std::wstring>{Str(281)}; }, 0},
      {"missing source",
       [&](CMeldPageModel& m) { AddRow(files_ / L"gone.txt", L"LUMX"); },
       [&](CMeldPageModel&) { return std::vector<std::wstring>{Message(files_ / L"gone.txt", 278)}; }, 0},
      {"packaged source of the wrong type",
       [&](CMeldPageModel& m) {
         // On a type-3 page, a source whose control value was set above is refused with 334.
         m.outputType = 3;
         AddRow(MakeFile(L"comic.lumx"), L"Comic");
       },
       [&](CMeldPageModel&) { return std::vector<std::wstring>{Message(files_ / L"comic.lumx", 334)}; }, 0},
      {"no output", [](CMeldPageModel& m) { m.output.Empty(); },
       [](CMeldPageModel&) { return std::vector<std::wstring>{Str(282)}; }, 0},
      {"missing output folder",
       [&](CMeldPageModel& m) { m.output = (files_ / L"none\\out.lumx").c_str(); },
       [&](CMeldPageModel&) { return std::vector<std::wstring>{files_ / L"none\\" + Str(283)}; }, 0},
      {"output that is a row's source",
       [&](CMeldPageModel& m) {
         // An output path equal to a row's source path is refused with 285.
         m.outputType = 2;
         m.rows.clear();
         AddRow(MakeFile(L"same.lumx"), L"LUMX");
         m.output = (files_ / L"same.lumx").c_str();
       },
       [&](CMeldPageModel&) { return std::vector<std::wstring>{Message(files_ / L"same.lumx", 285)}; }, 0},
      {"missing attachments in one message",
       [&](CMeldPageModel& m) {
         // Of three attachments, only the two that are missing are named, joined by spaces, in a
         // single 278 message. The one that exists in the middle is skipped.
         m.outputType = 1;
         m.output = (files_ / L"out.lum").c_str();
         m.attachments.Add((files_ / L"n1.txt").c_str());
         m.attachments.Add(MakeFile(L"here.txt").c_str());
         m.attachments.Add((files_ / L"n2.txt").c_str());
       },
       [&](CMeldPageModel&) {
         return std::vector<std::wstring>{files_ / L"n1.txt" + L" " + (files_ / L"n2.txt") + L" " + Str(278)};
       },
       0},
      {"bmp cover refused for the older format",
       [&](CMeldPageModel& m) {
         // A .bmp cover on a type-1 page gives a three-line message, with the cover path between
         // strings 249 and 250.
         m.outputType = 1;
         m.output = (files_ / L"out.lum").c_str();
         m.cover = MakeFile(L"c.bmp").c_str();
       },
       [&](CMeldPageModel&) {
         return std::vector<std::wstring>{Str(249) + L"\n" + (files_ / L"c.bmp") + L"\n" + Str(250)};
       },
       0},
      {"png cover accepted for packaged output",
       [&](CMeldPageModel& m) { m.cover = MakeFile(L"c.png").c_str(); },
       [](CMeldPageModel&) { return std::vector<std::wstring>{}; }, 1},
      {"merge document not tested after a LUM first row",
       [&](CMeldPageModel& m) {
         // When the first row is a .lum file on a type-1 page, the missing merge document goes
         // unchecked and the page passes.
         m.outputType = 1;
         m.rows.clear();
         AddRow(MakeFile(L"first.lum"), L"Standard template");
         m.output = (files_ / L"out.lum").c_str();
         m.mergeDocument = (files_ / L"gone.doc").c_str();
       },
       [](CMeldPageModel&) { return std::vector<std::wstring>{}; }, 1},
      {"missing merge document",
       [&](CMeldPageModel& m) { m.mergeDocument = (files_ / L"gone.doc").c_str(); },
       [&](CMeldPageModel&) { return std::vector<std::wstring>{Message(files_ / L"gone.doc", 278)}; }, 0},
      {"merge document equal to the output",
       [&](CMeldPageModel& m) {
         // The merge document and the output differ only in case and still count as the same file
         // (335).
         m.output = MakeFile(L"merged.lumx").c_str();
         m.mergeDocument = (files_ / L"MERGED.lumx").c_str();
       },
       [](CMeldPageModel&) { return std::vector<std::wstring>{Str(335)}; }, 0},
  };
  // State from the previous case is cleared before ValidPage, because ValidPage sets only the
  // type, the row and the output.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    model_->rows.clear();
    model_->attachments.RemoveAll();
    model_->cover.Empty();
    model_->mergeDocument.Empty();
    ValidPage();
    seams_.boxes.clear();
    c.setUp(*model_);
    // The expected texts are built after setUp, so they use the same paths the case has just
    // created.
    std::vector<std::wstring> expected = c.messages(*model_);
    Answer(expected.size());
    EXPECT_EQ(c.result, model_->CheckInputs(1));
    EXPECT_EQ(expected, Boxes());
  }
}

// An output with no extension gets .lum for type 1 and .lumx for the other types. The completed
// name stays in the model even though the missing cover still fails the check.
TEST_F(MeldJobs, OutputExtensionIsCompletedAndKept) {
  for (int type : {1, 2, 4}) {
    SCOPED_TRACE(type);
    model_->rows.clear();
    ValidPage(type);
    model_->output = (files_ / L"result").c_str();
    model_->cover = (files_ / L"gone.jpg").c_str();
    seams_.boxes.clear();
    Answer(1);
    EXPECT_EQ(0, model_->CheckInputs(1));
    EXPECT_EQ(files_ / (type == 1 ? L"result.lum" : L"result.lumx"), model_->output.Str());
    EXPECT_EQ(std::vector<std::wstring>{Message(files_ / L"gone.jpg", 278)}, Boxes());
    model_->cover.Empty();
  }
}

// An output file that already exists raises a yes/no question with No as the default, but only
// when the argument is 0. Answering IDNO returns 0. With argument 1 there is no question, and the
// call passes.
TEST_F(MeldJobs, OverwriteQuestionOnlyWhenNotQuiet) {
  ValidPage();
  model_->output = MakeFile(L"old.lumx", "kept").c_str();
  seams_.boxAnswers.push_back(IDNO);
  EXPECT_EQ(0, model_->CheckInputs(0));
  ASSERT_EQ(1u, seams_.boxes.size());
  EXPECT_EQ(Message(files_ / L"old.lumx", 286), seams_.boxes[0].text);
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), seams_.boxes[0].flags);
  EXPECT_EQ(1, model_->CheckInputs(1));
  // The second call opened no box, so the count stays at one.
  EXPECT_EQ(1u, seams_.boxes.size());
}

// The typed text is split on '|', trimmed, and empty pieces are skipped. The upper-case path
// matches the listed entry without regard to case and keeps the typed form. A listed path missing
// from the text is dropped, and the new file is added after it. The missing gone.txt does not end
// up in the list.
TEST_F(MeldJobs, CollectAttachments) {
  const std::wstring listed = MakeIn(L"a", L"note.txt"), fresh = MakeFile(L"fresh.txt");
  const std::wstring sameName = MakeIn(L"b", L"note.txt");
  model_->attachments.Add(listed.c_str());
  model_->attachments.Add(sameName.c_str());
  std::wstring upper = listed;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
  // The leading spaces and the empty piece between two bars show that padding and blank entries
  // are ignored.
  model_->attachmentText = (L"  " + upper + L" | | " + fresh + L" | " + (files_ / L"gone.txt")).c_str();
  EXPECT_EQ(1, model_->CollectAttachments(1));
  ASSERT_EQ(2, model_->attachments.GetSize());
  EXPECT_EQ(upper, model_->attachments[0].Str());
  EXPECT_EQ(fresh, model_->attachments[1].Str());

  // Two listed paths with one file name: the second is left out.
  model_->attachments.RemoveAll();
  model_->attachments.Add(listed.c_str());
  model_->attachments.Add(sameName.c_str());
  model_->attachmentText = (listed + L" | " + sameName).c_str();
  // Two paths that share the file name note.txt make the call return 0 and keep only the first
  // one.
  EXPECT_EQ(0, model_->CollectAttachments(1));
  EXPECT_EQ(1, model_->attachments.GetSize());
  model_->attachments.Add(sameName.c_str());
  // With argument 0, the same pair passes and both entries stay, so the same-name check applies
  // only with argument 1.
  EXPECT_EQ(1, model_->CollectAttachments(0));
  EXPECT_EQ(2, model_->attachments.GetSize());
}

// Three rows over one document give one job with three items in row order, a single psJob for the
// one distinct source and template, one source item for each row, and no merge chain. The first
// row's path and template are copied into the host's options.
TEST_F(MeldJobs, BuilderRecords) {
  const std::wstring doc = MakeFile(L"doc.txt");
  model_->outputType = 2;
  model_->output = (files_ / L"out.lumx").c_str();
  AddRow(doc, L"LUMX", L"1", L"5");
  AddRow(doc, L"LUMX", L"6", L"9");
  AddRow(doc, L"LUMX", L"10", L"-1");
  CLumJob* jobs = nullptr;
  CPsJob* psJobs = nullptr;
  CPageMerge* merges = nullptr;
  CAttachmentFile* attachments = nullptr;
  CJobSourceItem* sources = nullptr;
  // The last argument is 1 here, and the page is type 2. Every chain it produces belongs to the
  // caller, who frees it below.
  model_->BuildJobDescription(&jobs, &psJobs, &merges, &attachments, &sources, 1);
  ASSERT_TRUE(jobs && psJobs && attachments && sources);
  EXPECT_EQ(files_ / L"out.lumx", jobs->outputPath.wide);
  EXPECT_EQ(1, jobs->packagedOutput);
  EXPECT_EQ(nullptr, jobs->next);
  // The page ranges of the three rows, in the order their items are expected.
  const int pages[][2] = {{1, 5}, {6, 9}, {10, -1}};
  int n = 0;
  for (CPsFileItem* item = jobs->items; item; item = item->next, ++n) {
    ASSERT_LT(n, 3);
    EXPECT_EQ(doc, item->path.wide);
    EXPECT_EQ(pages[n][0], item->firstPage);
    EXPECT_EQ(pages[n][1], item->lastPage);
    EXPECT_EQ(0, item->coverFlag);
  }
  EXPECT_EQ(3, n);
  n = 0;
  for (CJobSourceItem* item = sources; item; item = item->next, ++n) {
    ASSERT_LT(n, 3);
    EXPECT_EQ(doc, item->sourcePath);
    EXPECT_EQ(std::wstring(L"LUMX"), item->templateText);
    EXPECT_EQ(pages[n][0], item->firstPage);
    EXPECT_EQ(pages[n][1], item->lastPage);
  }
  EXPECT_EQ(3, n);
  EXPECT_EQ(doc, psJobs->sourcePath.wide);
  EXPECT_EQ(std::wstring(L"LUMX"), psJobs->templateName.wide);
  EXPECT_EQ(nullptr, psJobs->next);
  EXPECT_EQ(nullptr, merges);
  // Even with no attachments, the chain holds one node whose path is null.
  EXPECT_EQ(nullptr, attachments->path.wide);
  EXPECT_EQ(nullptr, attachments->next);
  EXPECT_EQ(doc, host_->options.FileName);
  EXPECT_EQ(std::wstring(L"LUMX"), host_->options.LUMXTpl);
  FreeLumJobChain(jobs);
  FreePsJobChain(psJobs);
  FreeAttachmentFileChain(attachments);
  FreeJobSourceItemChain(sources);
}

// A cover becomes the first item, covering page 1 to 1 with coverFlag set, and the rows follow it.
// With the last argument set to 1, a cover bitmap is made in the work temp folder and there is no
// merge chain. With 0, a merge chain holds the merge document and the output path.
TEST_F(MeldJobs, BuilderCoverAndMergeDocument) {
  const std::wstring first = MakeFile(L"first.lum"), second = MakeFile(L"second.txt");
  const std::wstring cover = MakeFile(L"front.jpg"), merge = MakeFile(L"extra.doc");
  // The converter library is loaded so that its log shows the MakeCoverBitmap call that the type-1
  // case counts.
  ASSERT_TRUE(host_->converter.Load((testsupport::ProgramDir() + L"Ferrywell.dll").c_str()));
  for (int type : {1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    model_->rows.clear();
    model_->outputType = type;
    model_->output = (files_ / L"out.lumx").c_str();
    model_->cover = cover.c_str();
    model_->mergeDocument = merge.c_str();
    AddRow(first, L"T1");
    AddRow(second, L"T2", L"2", L"3");
    CLumJob* jobs = nullptr;
    CPsJob* psJobs = nullptr;
    CPageMerge* merges = nullptr;
    CAttachmentFile* attachments = nullptr;
    CJobSourceItem* sources = nullptr;
    // The last argument is 1 only for type 1, which is the only case where the bitmap is expected.
    model_->BuildJobDescription(&jobs, &psJobs, &merges, &attachments, &sources, type == 1 ? 1 : 0);
    ASSERT_TRUE(jobs && jobs->items);
    CPsFileItem* item = jobs->items;
    EXPECT_EQ(cover, item->path.wide);
    EXPECT_EQ(1, item->firstPage);
    EXPECT_EQ(1, item->lastPage);
    EXPECT_EQ(1, item->coverFlag);
    ASSERT_TRUE(item->next && item->next->next);
    EXPECT_EQ(first, item->next->path.wide);
    // Two rows give two items after the cover, so the chain ends with three items.
    EXPECT_EQ(nullptr, item->next->next->next);
    ASSERT_TRUE(psJobs && psJobs->next);
    EXPECT_EQ(std::wstring(L"T2"), psJobs->next->templateName.wide);
    if (type == 1) {
      // The bitmap is made only with make-cover.
      CString folder;
      GetWorkTempFolder(folder);
      // The bitmap name is the cover's stem followed by "-cover.bmp", as in front.jpg to
      // front-cover.bmp.
      const std::wstring bitmap = folder.Str() + L"front-cover.bmp";
      EXPECT_EQ(bitmap, jobs->coverBitmapPath.wide);
      std::vector<std::string> log = Log(L"Ferrywell");
      // The bitmap is made exactly once for each build.
      EXPECT_EQ(1, std::count(log.begin(), log.end(), "MakeCoverBitmap " + Narrow(cover) + " " + Narrow(bitmap)));
      EXPECT_EQ(nullptr, merges);
      EXPECT_EQ(std::wstring(L"T1"), host_->options.ParamTpl);
    } else {
      EXPECT_EQ(nullptr, jobs->coverBitmapPath.wide);
      ASSERT_NE(nullptr, merges);
      EXPECT_EQ(1, merges->mergeValue);
      ASSERT_NE(nullptr, merges->items);
      EXPECT_EQ(merge, merges->items->path.wide);
      EXPECT_EQ(1, merges->items->itemValue);
      EXPECT_EQ(files_ / L"out.lumx", merges->outputPath.wide);
    }
    FreeLumJobChain(jobs);
    FreePsJobChain(psJobs);
    FreePageMergeChain(merges);
    FreeAttachmentFileChain(attachments);
    FreeJobSourceItemChain(sources);
  }
}

// A successful Submit sends one job: the output completed to merged.lum, four items (the cover and
// three rows), and psJobs with one entry per distinct source and template in first-seen order. It
// then shows the monitor, saves history and empties the page. After that no row records remain and
// only the add flag is set.
TEST_F(MeldJobs, SubmitQueuesTheJobAndEmptiesThePage) {
  const std::wstring a = MakeIn(L"in", L"a.txt"), b = MakeFile(L"b.txt");
  model_->outputType = 1;
  model_->output = (files_ / L"merged").c_str();
  model_->cover = MakeFile(L"front.jpg").c_str();
  AddRow(a, L"Best quality", L"1", L"4");
  AddRow(b, L"Standard template");
  AddRow(a, L"Best quality", L"5", L"-1");
  // These flags are set beforehand so that the test can see Submit reset them.
  model_->flags.clear = model_->flags.submit = model_->flags.up = model_->flags.remove = 1;
  // The batch's font folder is preset so that its copy into the options can be checked.
  lstrcpyW(host_->batch.ResetFontDir, L"C:\\fonts\\reset");
  EXPECT_EQ(1, model_->Submit());
  ASSERT_EQ(1u, host_->submissions.size());
  const Submitted& s = host_->submissions[0];
  EXPECT_EQ(files_ / L"merged.lum", s.output);
  EXPECT_EQ(4u, s.items.size());
  EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{a, L"Best quality"}, {b, L"Standard template"}}),
            s.psJobs);
  ASSERT_EQ(3u, s.sourceItems.size());
  EXPECT_EQ(5, s.sourceItems[2].first);
  EXPECT_EQ(files_ / L"merged.lum", s.targetItem);
  EXPECT_EQ(std::vector<std::wstring>{L""}, s.attachments);
  EXPECT_EQ(0, s.extra);
  EXPECT_EQ(2, s.kind);
  EXPECT_EQ(1, host_->monitorShown);
  EXPECT_EQ(1, host_->historySaved);
  EXPECT_TRUE(model_->rows.empty());
  EXPECT_TRUE(model_->output.IsEmpty() && model_->cover.IsEmpty() && model_->mergeDocument.IsEmpty());
  EXPECT_EQ(0, MeldRowRecord::Alive());
  EXPECT_EQ(1, model_->flags.add);
  EXPECT_EQ(0, model_->flags.clear + model_->flags.up + model_->flags.remove + model_->flags.down);
  // The batch and the options take the first row's file, its folder and its template.
  EXPECT_EQ(a, host_->batch.FileName);
  EXPECT_EQ(files_ / L"in", host_->batch.Directory);
  EXPECT_EQ(std::wstring(L"Best quality"), host_->batch.ParamTpl);
  EXPECT_EQ(a, host_->options.FileName);
  EXPECT_EQ(files_ / L"in", host_->options.Directory);
  EXPECT_EQ(std::wstring(L"C:\\fonts\\reset"), host_->options.ResetFontDir);
  EXPECT_EQ(std::wstring(L"Best quality"), host_->options.ParamTpl);
  // The real queue took it: one waiting job.
  EXPECT_EQ(1, host_->GetPendingJobs()->GetSize());
}

// When the host refuses the job, Submit returns 0, shows a box whose text includes 284, and leaves
// the rows, the output and the monitor as they were.
TEST_F(MeldJobs, RefusedSubmissionKeepsThePage) {
  ValidPage();
  host_->submitResult = 0;
  seams_.boxAnswers.push_back(IDOK);
  // The last error is set to zero before the call, because the box is only checked to contain 284
  // and may carry more text.
  SetLastError(0);
  EXPECT_EQ(0, model_->Submit());
  ASSERT_EQ(1u, seams_.boxes.size());
  EXPECT_NE(std::wstring::npos, seams_.boxes[0].text.find(Str(284)));
  EXPECT_EQ(1u, model_->rows.size());
  EXPECT_EQ(files_ / L"out.lumx", model_->output.Str());
  EXPECT_EQ(0, host_->monitorShown);
}

// On a type-1 page, two attachments with the same file name stop Submit with message 321 before
// anything is sent.
TEST_F(MeldJobs, DuplicateAttachmentNameStopsATypeOneSubmit) {
  ValidPage(1);
  const std::wstring x = MakeIn(L"x", L"n.txt"), y = MakeIn(L"y", L"n.txt");
  model_->attachments.Add(x.c_str());
  model_->attachments.Add(y.c_str());
  model_->attachmentText = (x + L" | " + y).c_str();
  Answer(1);
  EXPECT_EQ(0, model_->Submit());
  EXPECT_EQ(std::vector<std::wstring>{Str(321)}, Boxes());
  EXPECT_TRUE(host_->submissions.empty());
}

// ANSI chains as the converter's parse gives them.
struct ParsedJob {
  // These chains use ANSI text, the form the converter's parse gives them. The destructor frees
  // all four chains, so each test case's job is released at the end of its scope.
  CLumJob* jobs = nullptr;
  CPsJob* psJobs = nullptr;
  CPageMerge* merges = nullptr;
  CAttachmentFile* attachments = nullptr;
  ~ParsedJob() {
    FreeLumJobChain(jobs);
    FreePsJobChain(psJobs);
    FreePageMergeChain(merges);
    FreeAttachmentFileChain(attachments);
  }
  // Output has to come before Item, because Item walks jobs->items. It allocates the job without
  // freeing an earlier one, so it is called once per ParsedJob.
  void Output(const std::string& path) {
    jobs = new CLumJob;
    SetRecordTextAnsi(jobs->outputPath, path.c_str());
  }
  // Each adder walks to the end of its chain before adding, so nodes keep the order of the calls.
  // The cover argument sets the item's coverFlag.
  void Item(const std::string& path, int first, int last, int cover = 0) {
    CPsFileItem** tail = &jobs->items;
    while (*tail) tail = &(*tail)->next;
    *tail = new CPsFileItem;
    SetRecordTextAnsi((*tail)->path, path.c_str());
    (*tail)->firstPage = first;
    (*tail)->lastPage = last;
    (*tail)->coverFlag = cover;
  }
  void PsJob(const std::string& source, const std::string& name) {
    CPsJob** tail = &psJobs;
    while (*tail) tail = &(*tail)->next;
    *tail = new CPsJob;
    SetRecordTextAnsi((*tail)->sourcePath, source.c_str());
    SetRecordTextAnsi((*tail)->templateName, name.c_str());
  }
  void Attachment(const std::string& path) {
    CAttachmentFile** tail = &attachments;
    while (*tail) tail = &(*tail)->next;
    *tail = new CAttachmentFile;
    SetRecordTextAnsi((*tail)->path, path.c_str());
  }
};

// The output's type comes from the first psJob's template, matched against each type's list
// without regard to case. ConvertToLumx is 0 only for type 1, and every type other than 1 shows a
// .lumx output. Rows take the file name, the last page text and the full path from the items.
TEST_F(MeldJobs, FillFromJobChoosesTheTypeAndTemplates) {
  struct Case {
    const char* output;
    bool english, native64;
    const char* firstTemplate;
    int type;
    const wchar_t* shownOutput;
  } cases[] = {
      {"C:\\o\\book.lum", true, true, "LUMX compact", 2, L"C:\\o\\book.lumx"},
      {"C:\\o\\book.lum", false, false, "Best quality", 1, L"C:\\o\\book.lum"},
      {"C:\\o\\book.lum", false, true, "LUMX", 2, L"C:\\o\\book.lumx"},
      {"C:\\o\\book.lumx", true, true, "comic", 3, L"C:\\o\\book.lumx"},
      {"C:\\o\\book.lumx", true, true, "LUMX image", 4, L"C:\\o\\book.lumx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " " + c.firstTemplate);
    host_->english = c.english;
    host_->native64 = c.native64;
    ParsedJob job;
    job.Output(c.output);
    job.Item("C:\\in\\a.pdf", 1, 3);
    job.Item("C:\\in\\b.pdf", 2, -1);
    job.PsJob("C:\\in\\a.pdf", c.firstTemplate);
    // Only "comic" lacks an exact match in the lists, so it is the only case that gets a box.
    Answer(std::string(c.firstTemplate) == "comic" ? 1 : 0);
    model_->FillFromJob(job.jobs, job.psJobs, nullptr, nullptr);
    EXPECT_EQ(c.type, model_->outputType);
    EXPECT_EQ(c.type == 1 ? 0 : 1, host_->options.ConvertToLumx);
    EXPECT_EQ(std::wstring(c.shownOutput), model_->output.Str());
    ASSERT_EQ(2u, model_->rows.size());
    EXPECT_EQ(std::wstring(L"a.pdf"), model_->rows[0].cells[0].Str());
    EXPECT_EQ(std::wstring(L"3"), model_->rows[0].cells[3].Str());
    EXPECT_EQ(std::wstring(L"-1"), model_->rows[1].cells[3].Str());
    // The record keeps the full path, while cell 0 shows only the file name.
    EXPECT_EQ(std::wstring(L"C:\\in\\b.pdf"), model_->rows[1].record->path);
  }
  // The case-insensitive match chose the type; only an exact name is used
  // in the rows.
  EXPECT_EQ(std::vector<std::wstring>{L"comic  " + Str(287)}, Boxes());
}

// The flagged item becomes the page's cover instead of a row. Template names that match nothing
// fall back to the host's LUMXTpl for every row. Attachments with a file name already taken are
// dropped, and the text lists the ones kept, each followed by " | ".
TEST_F(MeldJobs, FillFromJobFallbackCoverAndAttachments) {
  lstrcpyW(host_->options.LUMXTpl, L"LUMX compact");
  ParsedJob job;
  job.Output("C:\\o\\book.lumx");
  job.Item("C:\\in\\front.jpg", 1, 1, 1);
  job.Item("C:\\in\\a.pdf", 1, 3);
  job.Item("C:\\in\\b.pdf", 4, 9);
  job.Item("C:\\IN\\A.pdf", 4, -1);
  job.PsJob("C:\\in\\a.pdf", "A");
  job.PsJob("C:\\in\\b.pdf", "B");
  job.PsJob("C:\\in\\c.pdf", "a");
  job.Attachment("C:\\x\\note.txt");
  job.Attachment("C:\\y\\note.txt");
  job.Attachment("C:\\x\\more.txt");
  Answer(1);
  model_->FillFromJob(job.jobs, job.psJobs, nullptr, job.attachments);
  EXPECT_EQ(std::wstring(L"C:\\in\\front.jpg"), model_->cover.Str());
  ASSERT_EQ(3u, model_->rows.size());
  for (const MeldRow& row : model_->rows) EXPECT_EQ(std::wstring(L"LUMX compact"), row.cells[1].Str());
  // The unknown names A and B appear once each, joined by 、, in a single box. The name given for
  // c.pdf does not appear in it.
  EXPECT_EQ(std::vector<std::wstring>{L"A、B  " + Str(287)}, Boxes());
  ASSERT_EQ(2, model_->attachments.GetSize());
  EXPECT_EQ(std::wstring(L"C:\\x\\more.txt"), model_->attachments[1].Str());
  EXPECT_EQ(std::wstring(L"C:\\x\\note.txt | C:\\x\\more.txt | "), model_->attachmentText.Str());
  EXPECT_EQ(1, model_->flags.clear);
  EXPECT_EQ(1, model_->flags.submit);
  EXPECT_EQ(1, model_->flags.up);

  // Without a listed option the type's own default name serves.
  host_->options.LUMXTpl[0] = 0;
  Answer(1);
  model_->FillFromJob(job.jobs, job.psJobs, nullptr, nullptr);
  EXPECT_EQ(Str(326), model_->rows[0].cells[1].Str());
}

}  // namespace
