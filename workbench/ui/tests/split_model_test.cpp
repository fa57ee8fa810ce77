// The split page's decisions without its window: range corrections, adding
// results with their names and ranges, the checks and their messages, the
// job records of a submission, filling from a parsed job and the format
// switch.
#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <set>
#include <string>
#include <vector>

#include "ConvertTestHost.h"
#include "DataFolders.h"
#include "JobChains.h"
#include "QueuedJob.h"
#include "SplitPageModel.h"
#include "UnbindRanges.h"

namespace {

// NoView is instantiated as a member, so ISplitView can have no pure methods; the model's view
// calls fall through to the base.
struct NoView : ISplitView {};

// What one split submission held, job by job.
struct SplitSubmission {
  // Holds one converted result: its output path, the cover bitmap path and the input items in
  // chain order.
  struct Job {
    std::wstring output, bitmap;
    std::vector<Submitted::Item> items;
  };
  std::vector<Job> jobs;
  // Holds one entry per target item: the output path, the first page and the last page.
  std::vector<std::tuple<std::wstring, int, int>> targets;
  std::vector<std::wstring> psCovers;
  std::vector<int> psCoverOptions;
  std::wstring sourceItem, sourceTemplate;
  bool hasMerge = false, hasAttachments = false;
  // -1 marks values not yet seen; SubmitJob overwrites them with each submission's values.
  int extra = -1, kind = -1;
};

// A record whose wide text is null reads as empty, so an absent cover bitmap compares equal to
// L"".
std::wstring WideText(const CRecordText& text) { return text.wide ? text.wide : L""; }

class SplitHost : public ConvertTestHost {
 public:
  using ConvertTestHost::ConvertTestHost;
  // Walks each linked chain of the description through its next pointers into plain copies. It
  // keeps only the first source item and notes merges and attachments just by their presence. It
  // then hands the description to the base host, so that the base's own result and bookkeeping
  // still apply.
  int SubmitJob(const CJobDescription& d) override {
    SplitSubmission seen;
    for (CLumJob* job = d.lumJobs; job; job = job->next) {
      SplitSubmission::Job j{WideText(job->outputPath), WideText(job->coverBitmapPath), {}};
      for (CPsFileItem* item = job->items; item; item = item->next)
        j.items.push_back({WideText(item->path), item->firstPage, item->lastPage, item->coverFlag});
      seen.jobs.push_back(j);
    }
    for (CJobTargetItem* t = d.targetItems; t; t = t->next) seen.targets.emplace_back(t->outputPath, t->firstPage, t->lastPage);
    for (CPsJob* ps = d.psJobs; ps; ps = ps->next) {
      seen.psCovers.push_back(WideText(ps->coverPath));
      seen.psCoverOptions.push_back(ps->coverOption);
    }
    if (d.sourceItems) {
      seen.sourceItem = d.sourceItems->sourcePath;
      seen.sourceTemplate = d.sourceItems->templateText;
    }
    seen.hasMerge = d.pageMerges != nullptr;
    seen.hasAttachments = d.attachments != nullptr;
    seen.extra = d.extra;
    seen.kind = d.kind;
    // The submission is recorded before the base decides, so a refused submission still appears in
    // split.
    split.push_back(seen);
    return ConvertTestHost::SubmitJob(d);
  }
  std::vector<SplitSubmission> split;
};

class SplitModel : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    // Replaces the base fixture's host: host_ owns the new one, while split_ keeps the typed
    // pointer for reading what was submitted.
    host_.reset(split_ = new SplitHost(program_.Path()));
  }
  // Each model is built on the fixture's host, probe and view. It is initialised and given the
  // template list before a test touches it.
  std::unique_ptr<CSplitPageModel> NewModel() {
    auto model = std::make_unique<CSplitPageModel>(host_.get(), &probe_, &view_);
    model->Initialise();
    model->RefreshTemplateList();
    return model;
  }
  // Joins each row's three cells into "name first last", for example "Report-1.lumx 1 -1".
  static std::vector<std::wstring> Rows(const CSplitPageModel& model) {
    std::vector<std::wstring> rows;
    for (const SplitRow& row : model.rows)
      rows.push_back(row.cells[0].Str() + L" " + row.cells[1].Str() + L" " + row.cells[2].Str());
    return rows;
  }
  // Adds a row through the save dialog's answer.
  void Add(CSplitPageModel& model, const std::wstring& path) {
    // The answer is queued before AddResult because AddResult asks the save dialog for a path; an
    // empty answer, as used below, adds no row.
    seams_.fileAnswers.push_back(path);
    model.AddResult();
  }

  IFileProbe probe_;
  NoView view_;
  SplitHost* split_ = nullptr;
};

// Each pair gives one row's first-page and last-page text.
std::vector<PageCells> Cells(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> rows) {
  std::vector<PageCells> cells;
  for (const auto& row : rows) cells.push_back({row.first, row.second});
  return cells;
}

// Writes "first-last " for each row, so an open last page of -1 shows as "5--1 ".
std::wstring Show(const std::vector<PageCells>& rows) {
  std::wstring text;
  for (const PageCells& row : rows) text += row.first.Str() + L"-" + row.last.Str() + L" ";
  return text;
}

TEST(SplitRanges, TypedPagesAreCorrected) {
  // Column 1 edits the first page and column 2 the last page of the given row. A first page of 0
  // or non-numeric text becomes 1. Too large values, even past int range, become 1000000, or the
  // row's last page when one is set. A first page not above the previous row's last page is raised
  // to one past it, so 5 after 8 becomes 9. This also lifts the row's own last page if it is
  // smaller, and later rows move up in turn.
  struct Case {
    int column, row;
    const wchar_t* typed;
    std::vector<PageCells> rows;
    const wchar_t* expected;
  } cases[] = {
      {1, 0, L"0", Cells({{L"3", L"-1"}}), L"1--1 "},
      {1, 0, L"abc", Cells({{L"3", L"9"}}), L"1-9 "},
      {1, 0, L"2000000", Cells({{L"1", L"-1"}}), L"1000000--1 "},
      {1, 0, L"2000000", Cells({{L"1", L"40"}}), L"40-40 "},
      {1, 0, L"99999999999", Cells({{L"1", L"-1"}}), L"1000000--1 "},
      // Raised past the previous row and past its own last page: one page,
      // and the rows after it follow.
      {1, 1, L"5", Cells({{L"1", L"8"}, {L"5", L"6"}}), L"1-8 9-9 "},
      {1, 1, L"5", Cells({{L"1", L"8"}, {L"5", L"6"}, {L"7", L"-1"}}), L"1-8 9-9 10--1 "},
      {1, 1, L"3", Cells({{L"1", L"8"}, {L"5", L"-1"}}), L"1-8 9--1 "},
      {2, 0, L"10", Cells({{L"1", L"4"}, {L"5", L"8"}}), L"1-10 11-11 "},
      {2, 0, L"10", Cells({{L"1", L"4"}, {L"5", L"20"}, {L"21", L"-1"}}), L"1-10 11-20 21--1 "},
      {2, 1, L"-1", Cells({{L"1", L"4"}, {L"5", L"8"}}), L"1-4 5--1 "},
      {2, 1, L"-7", Cells({{L"1", L"4"}, {L"5", L"8"}}), L"1-4 5--1 "},
      {2, 0, L"-1", Cells({{L"3", L"4"}, {L"5", L"8"}}), L"3-3 5-8 "},
      {2, 0, L"2", Cells({{L"3", L"4"}}), L"3-3 "},
      {2, 0, L"3000000", Cells({{L"3", L"4"}, {L"5", L"-1"}}), L"3-1000000 1000001--1 "},
  };
  // For a last page, reaching into the next row pushes that row's first page on, so 10 turns 5-8
  // into 11-11. Any negative value on the final row means open to the end. Elsewhere, a negative
  // value or one below the first page shrinks the row to one page. Rows are copied so that c.rows
  // stays intact for the failure message.
  for (Case& c : cases) {
    std::vector<PageCells> rows = c.rows;
    if (c.column == 1)
      CorrectFirstPageEdit(rows, c.row, c.typed);
    else
      CorrectLastPageEdit(rows, c.row, c.typed);
    EXPECT_EQ(std::wstring(c.expected), Show(rows))
        << c.column << " row " << c.row << " typed " << testsupport::Narrow(c.typed) << " in "
        << testsupport::Narrow(Show(c.rows));
  }
}

// The first add proposes the source's name with -1 in the result folder and gives the row pages 1
// to -1. The second add cuts that row to 1-1, starts the new row at 2 with an open end and makes
// it the only selected row.
TEST_F(SplitModel, AddResultNamesAndRanges) {
  const std::wstring source = MakeFile(L"Report.pdf");
  const std::wstring out = files_.Path() + L"out\\";
  auto model = NewModel();
  model->m_source = source.c_str();
  model->OnSourceChanged();
  wcscpy(host_->options.UnbindResultDirectory, out.c_str());

  Add(*model, out + L"Report-1.lumx");
  EXPECT_EQ(out + L"Report-1.lumx", seams_.fileRequests.back().initialName);
  EXPECT_EQ((std::vector<std::wstring>{L"Report-1.lumx 1 -1"}), Rows(*model));
  Add(*model, out + L"Report-3.lumx");
  EXPECT_EQ((std::vector<std::wstring>{L"Report-1.lumx 1 1", L"Report-3.lumx 2 -1"}), Rows(*model));
  EXPECT_TRUE(model->rows[1].selected);
  EXPECT_FALSE(model->rows[0].selected);
  EXPECT_TRUE(model->SubmitEnabled());

  // The next number follows the highest; without a result folder the
  // source's folder is proposed.
  host_->options.UnbindResultDirectory[0] = 0;
  // The empty answer cancels, so the list stays at two rows; the dialog was offered *.lumx as its
  // default extension.
  seams_.fileAnswers.push_back(L"");
  model->AddResult();
  EXPECT_EQ(files_.Path() + L"Report-4.lumx", seams_.fileRequests.back().initialName);
  EXPECT_EQ(L"*.lumx", seams_.fileRequests.back().defaultExtension);
  EXPECT_EQ(2u, model->rows.size());

  // A path already in the list, matched without regard to case, is refused with message 187, and
  // the source itself is refused with 188. Each box takes one queued IDOK, and no row is added.
  seams_.boxAnswers = {IDOK, IDOK};
  Add(*model, out + L"REPORT-1.LUMX");
  Add(*model, source);
  EXPECT_EQ((std::vector<std::wstring>{out + L"REPORT-1.LUMX " + Str(187), source + L" " + Str(188)}), Boxes());
  EXPECT_EQ(2u, model->rows.size());

  // RemoveSelected drops the selected first row and selects the one that remains. RemoveAll then
  // leaves nothing to submit or clear, while adding stays possible.
  model->rows[0].selected = true;
  model->rows[1].selected = false;
  model->RemoveSelected();
  ASSERT_EQ((std::vector<std::wstring>{L"Report-3.lumx 2 -1"}), Rows(*model));
  EXPECT_TRUE(model->rows[0].selected);
  model->RemoveAll();
  EXPECT_FALSE(model->SubmitEnabled());
  EXPECT_FALSE(model->MenuClearEnabled());
  EXPECT_TRUE(model->MenuAddEnabled());
}

// Each case sets up a fresh model and runs CheckInput(0). It compares the result, 1 for passed and
// 0 for refused, and every message box text, given by string resource numbers.
TEST_F(SplitModel, CheckInputMessages) {
  struct Case {
    const char* name;
    std::function<void(CSplitPageModel&)> setUp;
    std::function<std::vector<std::wstring>(CSplitPageModel&)> messages;
    int result;
  };
  const std::wstring folder = files_.Path();
  const std::wstring pdf = MakeFile(L"a.pdf");
  // Adds a row named "name" for pages 4 to 9 with the given result path.
  auto row = [&](CSplitPageModel& m, const std::wstring& path) {
    SplitRow r;
    r.cells[0] = L"name";
    r.cells[1] = L"4";
    r.cells[2] = L"9";
    r.SetPath(path.c_str());
    m.rows.push_back(std::move(r));
  };
  const Case cases[] = {
      {"two rows with one path in different case",
       [&](CSplitPageModel& m) {
         // The second path differs from the first only in case, so it is reported as a duplicate
         // with 187.
         m.m_source = pdf.c_str();
         row(m, folder + L"x.lumx");
         row(m, folder + L"X.LUMX");
       },
       [&](CSplitPageModel&) { return std::vector<std::wstring>{folder + L"X.LUMX " + Str(187)}; }, 0},
      {"an existing row that is the lumx source",
       [&](CSplitPageModel& m) {
         // A result path that is the existing lumx source itself is refused with 285.
         m.m_source = MakeFile(L"book.lumx").c_str();
         row(m, m.m_source.Str());
       },
       [&](CSplitPageModel& m) { return std::vector<std::wstring>{m.m_source.Str() + L" " + Str(285)}; }, 0},
      {"png cover with the older format",
       [&](CSplitPageModel& m) {
         // With the older .lum format chosen, a png cover is refused by a three-line message: 249,
         // the image path, then 250. The packaged format in the next case accepts the same cover.
         m.m_lumxOutput = 0;
         m.m_lumOutput = 1;
         m.m_source = pdf.c_str();
         m.m_image = MakeFile(L"c.png").c_str();
         row(m, folder + L"r.lum");
       },
       [&](CSplitPageModel& m) {
         return std::vector<std::wstring>{Str(249) + L"\n" + m.m_image.Str() + L"\n" + Str(250)};
       },
       0},
      {"png cover with the packaged format",
       [&](CSplitPageModel& m) {
         m.m_source = pdf.c_str();
         m.m_image = MakeFile(L"c.png").c_str();
         row(m, folder + L"r.lumx");
       },
       [](CSplitPageModel&) { return std::vector<std::wstring>{}; }, 1},
      {"no rows", [&](CSplitPageModel& m) { m.m_source = pdf.c_str(); },
       [](CSplitPageModel&) { return std::vector<std::wstring>{Str(282)}; }, 0},
      {"a lumx source of type 3 with a template of type 2",
       [&](CSplitPageModel& m) {
         m.m_source = MakeFile(L"t3.lumx").c_str();
         m.m_templateName = L"Text book";
         host_->templateTypes[L"Text book"] = 2;
         // The fake LUMXCore answers type 3 for this file while the chosen template has type 2, so
         // the source is refused with 334.
         Control(L"LUMXCore", "GetLUMXType.t3.lumx", "3");
         row(m, folder + L"r.lumx");
       },
       [](CSplitPageModel& m) { return std::vector<std::wstring>{m.m_source.Str() + L" " + Str(334)}; }, 0},
      {"a missing result folder",
       [&](CSplitPageModel& m) {
         // The missing folder is reported with its trailing backslash, followed by 283.
         m.m_source = pdf.c_str();
         row(m, folder + L"none\\r.lumx");
       },
       [&](CSplitPageModel&) { return std::vector<std::wstring>{folder + L"none\\ " + Str(283)}; }, 0},
      {"empty and missing sources", [&](CSplitPageModel& m) { row(m, folder + L"r.lumx"); },
       [](CSplitPageModel&) { return std::vector<std::wstring>{Str(281)}; }, 0},
      {"an existing result, answered No",
       [&](CSplitPageModel& m) {
         // The existing result is reported with 286, and answering No makes the check fail.
         m.m_source = pdf.c_str();
         row(m, MakeFile(L"old.lumx"));
         seams_.boxAnswers.push_back(IDNO);
       },
       [&](CSplitPageModel&) { return std::vector<std::wstring>{folder + L"old.lumx " + Str(286)}; }, 0},
      {"a source with a '?' in its name",
       [&](CSplitPageModel& m) {
         // This source path is never created, yet the message is 323, not the 281 given for an
         // empty or missing source.
         m.m_source = (folder + L"q?.pdf").c_str();
       },
       [&](CSplitPageModel& m) { return std::vector<std::wstring>{m.m_source.Str() + L" " + Str(323)}; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seams_.boxes.clear();
    auto model = NewModel();
    c.setUp(*model);
    // Tops the queued answers up to three with IDOK, keeping any answer a case queued first, such
    // as IDNO above.
    for (size_t i = seams_.boxAnswers.size(); i < 3; ++i) seams_.boxAnswers.push_back(IDOK);
    EXPECT_EQ(c.result, model->CheckInput(0));
    EXPECT_EQ(c.messages(*model), Boxes());
    // Clears the answers so that any left over from one case never reach the next.
    seams_.boxAnswers.clear();
  }
}

// With argument 1 the check completes a row whose path lacks the format's extension, renaming both
// path and name to part.lumx. Afterwards the only row's pages read 1 to -1 instead of 5 to 9.
TEST_F(SplitModel, RowsWithoutTheFormatsExtensionAreCompleted) {
  const std::wstring pdf = MakeFile(L"a.pdf");
  auto model = NewModel();
  model->m_source = pdf.c_str();
  SplitRow r;
  r.cells[0] = L"part";
  r.cells[1] = L"5";
  r.cells[2] = L"9";
  r.SetPath((files_.Path() + L"part").c_str());
  model->rows.push_back(std::move(r));
  EXPECT_EQ(1, model->CheckInput(1));
  EXPECT_EQ((std::vector<std::wstring>{L"part.lumx 1 -1"}), Rows(*model));
  EXPECT_EQ(files_.Path() + L"part.lumx", model->rows[0].Path().Str());
}

// Loads the converter library from the program folder. Its log later shows the cover bitmap being
// made as Front-cover.bmp in the work temp folder.
TEST_F(SplitModel, SubmitBuildsOneJobPerRow) {
  ASSERT_TRUE(host_->converter.Load((testsupport::ProgramDir() + L"Ferrywell.dll").c_str()));
  CString work;
  ASSERT_TRUE(GetWorkTempFolder(work));
  const std::wstring source = MakeFile(L"Report.pdf");
  const std::wstring image = MakeFile(L"Front.jpg");
  const std::wstring bitmap = work.Str() + L"Front-cover.bmp";
  for (int coverFlag : {0, 1}) {
    SCOPED_TRACE(coverFlag);
    auto model = NewModel();
    model->m_source = source.c_str();
    model->OnSourceChanged();
    Add(*model, files_.Path() + L"Report-1.lumx");
    Add(*model, files_.Path() + L"Report-2.lumx");
    // Sets pages straight in the cells, bypassing the corrections: row 1 covers 1 to 4 and row 2
    // runs from 5 to the end.
    model->rows[0].cells[2] = L"4";
    model->rows[1].cells[1] = L"5";
    model->m_image = image.c_str();
    model->m_coverFlag = coverFlag;
    model->m_templateName = L"LUMX compact";
    split_->split.clear();
    model->Submit();

    // One submission holds one job per row. The first job always starts with the image as a cover
    // item, page 1 to 1 with cover 1, and names the bitmap; later jobs get the cover only when
    // m_coverFlag is 1. The last item is always the source with the row's pages.
    ASSERT_EQ(1u, split_->split.size());
    const SplitSubmission& s = split_->split[0];
    ASSERT_EQ(2u, s.jobs.size());
    for (size_t i = 0; i < 2; ++i) {
      const auto& job = s.jobs[i];
      bool withCover = coverFlag || i == 0;
      ASSERT_EQ(withCover ? 2u : 1u, job.items.size());
      if (withCover) {
        EXPECT_EQ(image, job.items[0].path);
        EXPECT_EQ(1, job.items[0].first);
        EXPECT_EQ(1, job.items[0].last);
        EXPECT_EQ(1, job.items[0].cover);
      }
      EXPECT_EQ(withCover ? bitmap : L"", job.bitmap);
      const auto& item = job.items.back();
      EXPECT_EQ(source, item.path);
      EXPECT_EQ(i == 0 ? 1 : 5, item.first);
      EXPECT_EQ(i == 0 ? 4 : -1, item.last);
      EXPECT_EQ(0, item.cover);
    }
    // targets repeat each row's path and pages. The single ps job carries the image and
    // m_coverFlag, extra equals m_coverFlag, and kind is 3.
    EXPECT_EQ((std::vector<std::tuple<std::wstring, int, int>>{{files_.Path() + L"Report-1.lumx", 1, 4},
                                                                {files_.Path() + L"Report-2.lumx", 5, -1}}),
              s.targets);
    EXPECT_EQ(std::vector<std::wstring>{image}, s.psCovers);
    EXPECT_EQ(std::vector<int>{coverFlag}, s.psCoverOptions);
    EXPECT_EQ(source, s.sourceItem);
    EXPECT_EQ(L"LUMX compact", s.sourceTemplate);
    EXPECT_FALSE(s.hasMerge);
    EXPECT_FALSE(s.hasAttachments);
    EXPECT_EQ(coverFlag, s.extra);
    EXPECT_EQ(3, s.kind);
    // A successful submission empties the rows, the source and the image.
    EXPECT_TRUE(model->rows.empty());
    EXPECT_TRUE(model->m_source.IsEmpty());
    EXPECT_TRUE(model->m_image.IsEmpty());
    EXPECT_FALSE(model->SubmitEnabled());
  }
  // Across both rounds, the monitor was shown and a pending job kept once per submission, and the
  // converter made the cover bitmap once each time.
  EXPECT_EQ(2, host_->monitorShown);
  EXPECT_EQ(2, host_->GetPendingJobs()->GetSize());
  int coversMade = 0;
  for (const std::string& line : Log(L"Ferrywell"))
    if (line == "MakeCoverBitmap " + testsupport::Narrow(image) + " " + testsupport::Narrow(bitmap)) ++coversMade;
  EXPECT_EQ(2, coversMade);
}

TEST_F(SplitModel, RefusedSubmissionKeepsTheRows) {
  const std::wstring source = MakeFile(L"Report.pdf");
  // With the host refusing the submission, one box reports the failure and everything entered is
  // kept.
  host_->submitResult = 0;
  auto model = NewModel();
  model->m_source = source.c_str();
  Add(*model, files_.Path() + L"Report-1.lumx");
  seams_.boxAnswers.push_back(IDOK);
  model->Submit();
  ASSERT_EQ(1u, seams_.boxes.size());
  std::wstring format = Str(160);
  // Only the text before %s is compared, so the check holds whatever is put into the format;
  // reason 284 must appear somewhere in the box.
  std::wstring prefix = format.substr(0, format.find(L"%s"));
  EXPECT_EQ(0u, seams_.boxes[0].text.find(prefix));
  EXPECT_NE(std::wstring::npos, seams_.boxes[0].text.find(Str(284)));
  EXPECT_EQ(1u, model->rows.size());
  EXPECT_EQ(source, model->m_source.Str());
  EXPECT_EQ(0, host_->monitorShown);
  EXPECT_EQ(0, host_->GetPendingJobs()->GetSize());
}

TEST_F(SplitModel, FillFromJob) {
  // Builds two .lum jobs: the first has a cover item before pages 1 to 7, and the second covers
  // pages 8 to the end. A ps job names the template Gone and the cover with option 1.
  auto* job = new CLumJob;
  SetRecordTextAnsi(job->outputPath, "C:\\d\\b-1.lum");
  job->items = new CPsFileItem;
  SetRecordTextAnsi(job->items->path, "C:\\d\\cover.jpg");
  job->items->coverFlag = 1;
  job->items->next = new CPsFileItem;
  SetRecordTextAnsi(job->items->next->path, "C:\\d\\b.pdf");
  job->items->next->firstPage = 1;
  job->items->next->lastPage = 7;
  job->next = new CLumJob;
  SetRecordTextAnsi(job->next->outputPath, "C:\\d\\b-2.lum");
  job->next->items = new CPsFileItem;
  SetRecordTextAnsi(job->next->items->path, "C:\\d\\b.pdf");
  job->next->items->firstPage = 8;
  job->next->items->lastPage = -1;
  auto* ps = new CPsJob;
  SetRecordTextAnsi(ps->sourcePath, "C:\\d\\b.pdf");
  SetRecordTextAnsi(ps->templateName, "Gone");
  SetRecordTextAnsi(ps->coverPath, "C:\\d\\cover.jpg");
  ps->coverOption = 1;

  // Under these host settings the filled model is pinned to the packaged format and sets
  // m_appendX, so the .lum names come back as .lumx.
  host_->english = true;
  host_->native64 = false;
  auto model = NewModel();
  seams_.boxAnswers.push_back(IDOK);
  model->FillFromJob(job, ps, nullptr);
  EXPECT_TRUE(model->FormatPinned());
  EXPECT_TRUE(model->IsPackaged());
  EXPECT_EQ(1, model->m_appendX);
  EXPECT_EQ((std::vector<std::wstring>{L"b-1.lumx 1 7", L"b-2.lumx 8 -1"}), Rows(*model));
  EXPECT_EQ(L"C:\\d\\b-2.lumx", model->rows[1].Path().Str());
  EXPECT_TRUE(model->rows[1].selected);
  EXPECT_EQ(L"C:\\d\\b.pdf", model->m_source.Str());
  EXPECT_EQ(L"C:\\d\\cover.jpg", model->m_image.Str());
  EXPECT_EQ(1, model->m_coverFlag);
  // The template name Gone is reported once, with 287 after it.
  EXPECT_EQ(std::vector<std::wstring>{L"Gone" + Str(287)}, Boxes());
  EXPECT_TRUE(model->SubmitEnabled());

  // Frees the chains here with their free functions once the model has read them.
  FreeLumJobChain(job);
  FreePsJobChain(ps);
}

// SwitchFormat renames each row's name and path to the other extension, writes ConvertToLumx and
// sets the page text: 330 for format 0 and 331 for format 1. With this host the format starts out
// not pinned.
TEST_F(SplitModel, FormatSwitchOnAChineseThirtyTwoBitSystem) {
  host_->english = false;
  host_->native64 = false;
  host_->options.ConvertToLumx = 1;
  const std::wstring source = MakeFile(L"Report.pdf");
  auto model = NewModel();
  EXPECT_FALSE(model->FormatPinned());
  model->m_source = source.c_str();
  Add(*model, files_.Path() + L"Report-1.lumx");
  Add(*model, files_.Path() + L"Report-2.lumx");
  model->SwitchFormat(0);
  EXPECT_EQ((std::vector<std::wstring>{L"Report-1.lum 1 1", L"Report-2.lum 2 -1"}), Rows(*model));
  EXPECT_EQ(files_.Path() + L"Report-2.lum", model->rows[1].Path().Str());
  EXPECT_EQ(0, host_->options.ConvertToLumx);
  EXPECT_EQ(330u, model->PageTextId());
  // After the switch to .lum, the first template name is "Standard template".
  EXPECT_EQ(L"Standard template", model->m_templateNames[0].Str());
  model->SwitchFormat(1);
  EXPECT_EQ(L"Report-1.lumx 1 1", Rows(*model)[0]);
  EXPECT_EQ(331u, model->PageTextId());
  // Without an existing source the rows keep their names.
  model->m_source = (files_.Path() + L"gone.pdf").c_str();
  model->SwitchFormat(0);
  EXPECT_EQ(L"Report-1.lumx 1 1", Rows(*model)[0]);
}

}  // namespace
