// The merge page's rows without a window: page-range corrections, the
// "Meld" command line, adding, dropping, removing, moving, dragging and
// sorting rows with the availability of the list buttons, the output type.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ConvertTestHost.h"
#include "MeldPageModel.h"
#include "MeldTestTemplates.h"

namespace {

// Every path is a file except the named folders and missing paths.
class FakeProbe : public IFileProbe {
 public:
  // Only paths placed in neither set count as files, so a test marks folders and missing paths and
  // leaves every other path a plain file.
  bool FileExists(const wchar_t* path) override { return !missing.count(path) && !folders.count(path); }
  bool IsDirectory(const wchar_t* path) override { return folders.count(path) != 0; }
  std::set<std::wstring> folders, missing;
};

// Flags as "up add remove clear down submit".
std::string Flags(const MeldFlags& f) {
  std::string text;
  // Writes one digit per flag in the order up, add, remove, clear, down, submit; for example up=1,
  // add=1, remove=1, clear=1, down=1, submit=0 gives "111110". A flag above 9 would not come out
  // as a digit.
  for (int v : {f.up, f.add, f.remove, f.clear, f.down, f.submit}) text += static_cast<char>('0' + v);
  return text;
}

// Fixture whose models share the host and message-box seams from ConvertTest, the fixed templates
// and the fake probe.
class MeldModel : public ConvertTest {
 protected:
  // Builds a model on the fixture's host, templates and probe, loads its app data and adds `rows`
  // files named C:\d\r0.pdf, C:\d\r1.pdf and so on.
  std::unique_ptr<CMeldPageModel> NewModel(int rows = 0) {
    auto model = std::make_unique<CMeldPageModel>(host_.get(), &templates_, &probe_);
    model->LoadAppData();
    std::vector<CString> paths;
    for (int i = 0; i < rows; ++i) paths.push_back(CString(L"C:\\d\\r" + std::to_wstring(i) + L".pdf"));
    // AddSources runs only when there are rows to add.
    if (rows) model->AddSources(paths);
    // AddSources selects and focuses the last row it adds, so this clears both marks and each test
    // starts with no selected row.
    for (MeldRow& row : model->rows) row.selected = row.focused = false;
    return model;
  }
  // Cell 0 holds the file name without its folder, so C:\d\r0.pdf reads back as r0.pdf.
  static std::vector<std::wstring> Names(const CMeldPageModel& model) {
    std::vector<std::wstring> names;
    for (const MeldRow& row : model.rows) names.push_back(row.cells[0].Str());
    return names;
  }
  // Returns the selected row indices in ascending order.
  static std::vector<int> Selected(const CMeldPageModel& model) {
    std::vector<int> rows;
    for (size_t i = 0; i < model.rows.size(); ++i)
      if (model.rows[i].selected) rows.push_back(static_cast<int>(i));
    return rows;
  }

  // The model keeps pointers to these two members, so they must outlive every model the fixture
  // makes.
  FixedTemplates templates_;
  FakeProbe probe_;
};

// Column 2 takes values in 1..1000000, and anything non-numeric or below 1 becomes 1. It is capped
// at the other value unless that is -1, so 8 against 5 gives 5. Column 3 keeps -1 and raises
// anything lower than the other value to it, so 3 against 4 gives 4. Text that is not a number
// also becomes the other value. Values past int range, like 99999999999, still end at 1000000.
TEST(MeldPageRange, TypedValuesAreCorrected) {
  struct Case {
    int column;
    const wchar_t* typed;
    const wchar_t* other;
    const wchar_t* expected;
  } cases[] = {
      {2, L"0", L"-1", L"1"},         {2, L"-5", L"-1", L"1"},       {2, L"abc", L"-1", L"1"},
      {2, L"2000000", L"-1", L"1000000"}, {2, L"8", L"5", L"5"},      {2, L"1", L"-1", L"1"},
      {2, L"1000000", L"-1", L"1000000"}, {2, L"999", L"-1", L"999"}, {2, L"99999999999", L"-1", L"1000000"},
      {3, L"0", L"4", L"4"},          {3, L"-5", L"4", L"4"},        {3, L"3", L"4", L"4"},
      {3, L"-1", L"4", L"-1"},        {3, L"xyz", L"7", L"7"},       {3, L"2000000", L"1", L"1000000"},
      {3, L"12", L"4", L"12"},
  };
  // On failure the column and both strings are printed, so the failing case can be found.
  for (const Case& c : cases)
    EXPECT_EQ(std::wstring(c.expected), CorrectPageRange(c.column, c.typed, c.other).Str())
        << c.column << " " << testsupport::Narrow(c.typed) << " / " << testsupport::Narrow(c.other);
}

// Each entry is a character count, a space and that many characters, so a path such as "C:\a
// b.pdf" (10 characters) may hold spaces. An entry must be followed by a space or the end of the
// text. Parsing stops at the first entry whose count is not a number, is 0 or 260, or runs past
// the text. "a.pdfX5" gives nothing because no space follows the path. The result is true when the
// text is the word Meld followed by a space or the end.
TEST(MeldCommandLine, EntriesUpToTheFirstMalformedOne) {
  struct Case {
    const wchar_t* text;
    bool meld;
    std::vector<std::wstring> paths;
  } cases[] = {
      {L"Meld 10 C:\\a b.pdf 6 b.lumx ", true, {L"C:\\a b.pdf", L"b.lumx"}},
      {L"Meld 10 C:\\a b.pdf 6 b.lumx", true, {L"C:\\a b.pdf", L"b.lumx"}},
      {L"Meld 5 a.pdf x 5 b.pdf ", true, {L"a.pdf"}},
      {L"Meld 5 a.pdf 0 5 b.pdf ", true, {L"a.pdf"}},
      {L"Meld 5 a.pdf 260 b.pdf", true, {L"a.pdf"}},
      {L"Meld 5 a.pdf 9 b.pdf", true, {L"a.pdf"}},
      {L"Meld 5 a.pdfX5 b.pdf", true, {}},
      {L"Meld 5 a.pdf 5 b.pdf", true, {L"a.pdf", L"b.pdf"}},
      {L"Meld", true, {}},
      {L"Meld5 a.pdf", false, {}},
      {L"Convert 5 a.pdf", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<CString> paths;
    EXPECT_EQ(c.meld, ParseMeldCommandLine(c.text, paths)) << testsupport::Narrow(c.text);
    std::vector<std::wstring> got;
    for (const CString& p : paths) got.push_back(p.Str());
    EXPECT_EQ(c.paths, got) << testsupport::Narrow(c.text);
  }
  // 259 is the longest count still accepted, while 260 was refused above.
  std::wstring longest = L"Meld 259 " + std::wstring(259, L'x');
  std::vector<CString> paths;
  ParseMeldCommandLine(longest.c_str(), paths);
  EXPECT_EQ(1u, paths.size());
}

TEST_F(MeldModel, AddInsertsAfterTheSelectedRowAndSelectsTheLastAdded) {
  auto model = NewModel(5);
  model->Select(1);
  // With row 1 selected the three paths go in at rows 2..4. The doubled backslash in the first
  // path is stored as a single one.
  EXPECT_TRUE(model->AddSources({L"C:\\\\a.pdf", L"C:\\e\\b.pdf", L"C:\\f\\c.pdf"}));
  EXPECT_EQ((std::vector<std::wstring>{L"r0.pdf", L"r1.pdf", L"a.pdf", L"b.pdf", L"c.pdf", L"r2.pdf", L"r3.pdf",
                                       L"r4.pdf"}),
            Names(*model));
  // The last added row, c.pdf at index 4, becomes the only selected row and also takes the focus.
  EXPECT_EQ(std::vector<int>{4}, Selected(*model));
  EXPECT_TRUE(model->rows[4].focused);
  EXPECT_EQ(std::wstring(L"C:\\a.pdf"), model->rows[2].record->path);
  // A record's position equals its row index after the insert.
  EXPECT_EQ(2, model->rows[2].record->position);
  // The host remembers the folder of the last added path, with its trailing backslash, and its
  // full path.
  EXPECT_EQ(std::wstring(L"C:\\f\\"), host_->options.Directory);
  EXPECT_EQ(std::wstring(L"C:\\f\\c.pdf"), host_->options.FileName);
  // Row 4 has rows on both sides, so Up and Down are on, while Merge is off with no output set.
  EXPECT_EQ("111110", Flags(model->flags));
  const MeldRow& row = model->rows[3];
  // New rows take the fixed template name and the page range 1 to -1.
  EXPECT_EQ(std::wstring(L"LUMX"), row.cells[1].Str());
  EXPECT_EQ(std::wstring(L"1"), row.cells[2].Str());
  EXPECT_EQ(std::wstring(L"-1"), row.cells[3].Str());

  // Added at the end: Down goes off.
  for (MeldRow& r : model->rows) r.selected = false;
  // With no row selected the path is appended. The new last row is selected, so Down is off.
  model->AddSources({L"C:\\z.pdf"});
  EXPECT_EQ("111100", Flags(model->flags));
}

TEST_F(MeldModel, AddStopsAtAPathItCannotTake) {
  // 3 + 253 + 4 characters make 260, one more than the longest path the model takes.
  std::wstring tooLong = L"C:\\" + std::wstring(253, L'x') + L".pdf";
  ASSERT_EQ(260u, tooLong.size());
  struct Case {
    std::vector<CString> paths;
    std::vector<std::wstring> names;
    std::wstring box;
  } cases[] = {
      {{L"C:\\a.pdf", tooLong.c_str(), L"C:\\b.pdf"}, {L"a.pdf"}, Str(251)},
      {{L"C:\\a.pdf", L"C:\\b.zip", L"C:\\c.pdf"}, {L"a.pdf"}, L"C:\\b.zip " + Str(250)},
      {{L"C:\\a.xyz"}, {}, L"C:\\a.xyz " + Str(250)},
  };
  for (const Case& c : cases) {
    auto model = NewModel();
    // Queues the answer for the message box that the refused path raises, so the test needs no
    // window.
    seams_.boxAnswers.push_back(IDOK);
    // AddSources returns false and keeps the paths added before the refused one, and nothing after
    // it is added. A too-long path shows message 251, while an unsupported extension shows the
    // path followed by message 250.
    EXPECT_FALSE(model->AddSources(c.paths));
    EXPECT_EQ(c.names, Names(*model));
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(c.box, Boxes().back());
  }
}

TEST_F(MeldModel, DropStopsAtAFolderAndSkipsWhatIsNotAFile) {
  probe_.folders.insert(L"C:\\dir");
  probe_.missing.insert(L"C:\\gone.pdf");
  auto model = NewModel(2);
  model->output = L"C:\\out.lumx";
  // A missing path is skipped without stopping, but a folder ends the drop, so c.pdf after C:\dir
  // is never added.
  EXPECT_FALSE(model->DropSources({L"C:\\a.pdf", L"C:\\gone.pdf", L"C:\\b.pdf", L"C:\\dir", L"C:\\c.pdf"}));
  EXPECT_EQ((std::vector<std::wstring>{L"r0.pdf", L"r1.pdf", L"a.pdf", L"b.pdf"}), Names(*model));
  // The host's file name is the last path actually added, b.pdf, not the last one dropped.
  EXPECT_EQ(std::wstring(L"C:\\b.pdf"), host_->options.FileName);
  EXPECT_EQ(1, model->flags.clear);
  // With rows and an output set, Clear and Merge are both on.
  EXPECT_TRUE(model->flags.SubmitEnabled());
}

TEST_F(MeldModel, RemoveSelectsTheRowNowInPlace) {
  struct Case {
    std::vector<int> selected;
    std::vector<std::wstring> names;
    int nowSelected;
    std::string flags;
  } cases[] = {
      {{2, 3}, {L"r0.pdf", L"r1.pdf", L"r4.pdf"}, 2, "100000"},
      {{4}, {L"r0.pdf", L"r1.pdf", L"r2.pdf", L"r3.pdf"}, 3, "100000"},
      {{0}, {L"r1.pdf", L"r2.pdf", L"r3.pdf", L"r4.pdf"}, 0, "000010"},
      {{0, 1, 2, 3, 4}, {}, -1, "010000"},
      {{}, {L"r0.pdf", L"r1.pdf", L"r2.pdf", L"r3.pdf", L"r4.pdf"}, -1, "000000"},
  };
  for (const Case& c : cases) {
    // Alive counts the live row records, so the check below proves each removed row's record was
    // freed.
    int before = MeldRowRecord::Alive();
    auto model = NewModel(5);
    // Zeroing the flags shows which ones RemoveSelected itself sets.
    model->flags = MeldFlags{0, 0, 0, 0, 0, 0};
    for (int row : c.selected) model->rows[static_cast<size_t>(row)].selected = true;
    model->RemoveSelected();
    EXPECT_EQ(c.names, Names(*model));
    EXPECT_EQ(c.nowSelected, model->FirstSelected());
    EXPECT_EQ(c.flags, Flags(model->flags)) << c.selected.size();
    EXPECT_EQ(before + static_cast<int>(c.names.size()), MeldRowRecord::Alive());
  }
}

TEST_F(MeldModel, MoveSwapsRowsAndRecords) {
  auto model = NewModel(3);
  model->Select(1);
  // Moving row 1 up swaps it with row 0, and its record and selection go with it.
  EXPECT_TRUE(model->MoveSelected(-1));
  EXPECT_EQ((std::vector<std::wstring>{L"r1.pdf", L"r0.pdf", L"r2.pdf"}), Names(*model));
  EXPECT_EQ(std::wstring(L"C:\\d\\r1.pdf"), model->rows[0].record->path);
  EXPECT_EQ(std::vector<int>{0}, Selected(*model));
  EXPECT_EQ(0, model->flags.up);
  EXPECT_EQ(1, model->flags.down);
  // Returns false when the selected row is already first, and the same happens for the last row
  // moved down.
  EXPECT_FALSE(model->MoveSelected(-1));
  model->SelectOnly(2);
  EXPECT_FALSE(model->MoveSelected(1));
}

TEST_F(MeldModel, DragKeepsEachRowsRecordAndClearingFreesEveryRecordOnce) {
  int before = MeldRowRecord::Alive();
  {
    auto model = NewModel(3);
    EXPECT_EQ(before + 3, MeldRowRecord::Alive());
    // A target of -1 moves row 0 to the end. The moved row ends up selected last, so Down is off.
    model->DragRow(0, -1);
    EXPECT_EQ((std::vector<std::wstring>{L"r1.pdf", L"r2.pdf", L"r0.pdf"}), Names(*model));
    // Each row still carries the record of its own file, since the record's path equals the folder
    // plus the shown name.
    for (const MeldRow& row : model->rows)
      EXPECT_EQ(L"C:\\d\\" + row.cells[0].Str(), std::wstring(row.record->path));
    EXPECT_EQ("111100", Flags(model->flags));
    // Moves row 2 to index 1, a middle row, so Down comes back on.
    model->DragRow(2, 1);
    EXPECT_EQ((std::vector<std::wstring>{L"r1.pdf", L"r0.pdf", L"r2.pdf"}), Names(*model));
    EXPECT_EQ("111110", Flags(model->flags));
    EXPECT_EQ(before + 3, MeldRowRecord::Alive());
    // Clear frees all three records and leaves only Add on.
    model->Clear();
    EXPECT_EQ(before, MeldRowRecord::Alive());
    EXPECT_EQ("010000", Flags(model->flags));
  }
  // Destroying the cleared model frees nothing more, so no record is freed twice.
  EXPECT_EQ(before, MeldRowRecord::Alive());
}

TEST_F(MeldModel, HeaderClicksSortTheFileNames) {
  auto model = NewModel();
  model->AddSources({L"C:\\10.pdf", L"C:\\a.pdf", L"C:\\9.pdf", L"C:\\B.pdf"});
  model->SelectOnly(0);
  // The first click sorts descending.
  model->HeaderClick(0);
  EXPECT_EQ(0, model->ascending);
  EXPECT_EQ((std::vector<std::wstring>{L"a.pdf", L"B.pdf", L"10.pdf", L"9.pdf"}), Names(*model));
  // A second click on the same column reverses the order.
  model->HeaderClick(0);
  EXPECT_EQ((std::vector<std::wstring>{L"9.pdf", L"10.pdf", L"B.pdf", L"a.pdf"}), Names(*model));
  // Sorting renumbers every record's position to its new row index.
  for (size_t i = 0; i < model->rows.size(); ++i) EXPECT_EQ(static_cast<int>(i), model->rows[i].record->position);
  // Up and Down follow the first selected row (10.pdf, now row 1).
  EXPECT_EQ(1, model->flags.up);
  EXPECT_EQ(1, model->flags.down);
  // Clicking column 2 sets ascending to 1 but leaves the names in the same order.
  model->HeaderClick(2);
  EXPECT_EQ(1, model->ascending);
  EXPECT_EQ((std::vector<std::wstring>{L"9.pdf", L"10.pdf", L"B.pdf", L"a.pdf"}), Names(*model));
}

TEST_F(MeldModel, ClicksSetTheFlagsFromTheSelection) {
  struct Case {
    std::vector<int> selected;
    bool right;
    const wchar_t* output;
    std::string flags;
  } cases[] = {
      {{1}, false, L"C:\\o.lumx", "111111"}, {{0}, false, L"", "011110"}, {{2}, true, L"", "111100"},
      {{0, 2}, false, L"", "011100"},        {{}, false, L"C:\\o.lumx", "010101"}, {{}, true, L"", "010100"},
  };
  for (const Case& c : cases) {
    auto model = NewModel(3);
    // Starts from mostly-on flags so each case shows what ListClick turns off.
    model->flags = MeldFlags{1, 1, 1, 1, 1, 0};
    model->output = c.output;
    for (int row : c.selected) model->rows[static_cast<size_t>(row)].selected = true;
    // Rebuilds every flag from the current selection and output, as the cases show.
    model->ListClick(c.right);
    EXPECT_EQ(c.flags, Flags(model->flags)) << c.selected.size() << c.right;
  }
  auto model = NewModel();
  model->output = L"C:\\o.lumx";
  // Here the list is empty, yet Merge follows the output text alone.
  model->OutputEdited();
  EXPECT_EQ(1, model->flags.submit);
  model->output.Empty();
  model->OutputEdited();
  EXPECT_EQ(0, model->flags.submit);
}

TEST_F(MeldModel, CommandLineAddsRowsAtTheTop) {
  auto model = NewModel();
  // Type 1 is the starting type, which the .lumx entry below changes.
  model->outputType = 1;
  lstrcpynW(host_->options.LUMXTpl, L"LUMX compact", 128);
  EXPECT_TRUE(model->ApplyCommandLine(L"Meld 10 C:\\a b.pdf 6 b.lumx "));
  EXPECT_EQ((std::vector<std::wstring>{L"a b.pdf", L"b.lumx"}), Names(*model));
  // The last entry, b.lumx, becomes the output as well as a row, and the type switches to 2 with
  // the host converting to LUMX.
  EXPECT_EQ(std::wstring(L"b.lumx"), model->output.Str());
  EXPECT_EQ(2, model->outputType);
  EXPECT_EQ(1, host_->options.ConvertToLumx);
  // Each row's template cell takes the host's LUMX template name.
  EXPECT_EQ(std::wstring(L"LUMX compact"), model->rows[0].cells[1].Str());
  // With no row selected after the command line, Up, Remove and Down are off.
  EXPECT_EQ("010101", Flags(model->flags));
  EXPECT_TRUE(model->flags.SubmitEnabled());

  // Later lines go in front of the rows already there.
  model->SelectOnly(1);
  // The entry with count 0 ends the parse, so e.pdf is not added. The two new rows go before the
  // existing ones.
  model->ApplyCommandLine(L"Meld 5 c.pdf 5 d.pdf 0 5 e.pdf");
  EXPECT_EQ((std::vector<std::wstring>{L"c.pdf", L"d.pdf", L"a b.pdf", L"b.lumx"}), Names(*model));
  EXPECT_EQ(1, model->flags.remove);
  // Text not starting with Meld returns false and adds no row.
  EXPECT_FALSE(model->ApplyCommandLine(L"Convert 5 f.pdf"));
  EXPECT_EQ(4u, model->rows.size());
}

// A line that adds no source (one with other separators, or the word
// alone) leaves Clear and Merge as the list has them.
TEST_F(MeldModel, ACommandLineThatAddsNothingLeavesTheButtonsToTheList) {
  struct Case {
    int rows;
    const wchar_t* text;
    size_t after;
    int clear;
  } cases[] = {
      {0, L"Meld 8 C:\\a.pdf|", 0, 0},
      {0, L"Meld", 0, 0},
      {0, L"Meld 8 C:\\a.pdf ", 1, 1},
      {1, L"Meld 8 C:\\a.pdf|", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testsupport::Narrow(c.text) + " on " + std::to_string(c.rows) + " rows");
    auto model = NewModel(c.rows);
    // The line still counts as a Meld line even when "|" after the path stops the parse and
    // nothing is added.
    EXPECT_TRUE(model->ApplyCommandLine(c.text));
    EXPECT_EQ(c.after, model->rows.size());
    EXPECT_EQ(c.clear, model->flags.clear);
    // In each case Merge availability matches Clear, both depending on whether the list holds
    // rows.
    EXPECT_EQ(c.clear == 1, model->flags.SubmitEnabled());
  }
}

TEST_F(MeldModel, OutputTypeBoxAndItsChange) {
  struct Case {
    bool english, native64;
    std::vector<std::wstring> items;
    int lastType;
  } cases[] = {
      {true, false, {Str(326), Str(333)}, 4},
      {false, true, {Str(326), Str(333)}, 4},
      {false, false, {L"LUM", Str(326), Str(333)}, 4},
  };
  // In English, or on a native 64-bit host, the type box shows two items; otherwise LUM is shown
  // first as type 1. The last item is always type 4, and the current item is the first one of type
  // 1, if any.
  for (const Case& c : cases) {
    host_->english = c.english;
    host_->native64 = c.native64;
    auto model = NewModel();
    std::vector<std::wstring> items;
    for (const CString& item : model->TypeItems()) items.push_back(item.Str());
    EXPECT_EQ(c.items, items);
    EXPECT_EQ(c.lastType, model->TypeOfItem(static_cast<int>(items.size()) - 1));
    EXPECT_EQ(items.size() == 3 ? 1 : 0, model->TypeItem());
    if (items.size() == 3) EXPECT_EQ(1, model->TypeOfItem(0));
  }

  host_->english = true;
  auto model = NewModel(2);
  model->output = L"C:\\out.lumx";
  // In English item 1 is type 4. An output already ending in .lumx is left as typed.
  model->OutputTypeChosen(1);
  EXPECT_EQ(4, model->outputType);
  EXPECT_EQ(std::wstring(L"C:\\out.lumx"), model->output.Str());
  EXPECT_EQ(std::wstring(L"LUMX image"), model->rows[1].cells[1].Str());
  EXPECT_EQ(1, host_->options.ConvertToLumx);

  host_->english = false;
  host_->native64 = false;
  model = NewModel(2);
  model->output = L"C:\\out";
  // Item 0 of the three-item box is type 1, which adds .lum to an output with no extension and
  // turns off the host's LUMX conversion.
  model->OutputTypeChosen(0);
  EXPECT_EQ(1, model->outputType);
  EXPECT_EQ(std::wstring(L"C:\\out.lum"), model->output.Str());
  EXPECT_EQ(0, host_->options.ConvertToLumx);
  lstrcpynW(host_->options.ParamTpl, L"Best quality", 128);
  // For type 1 the template cells take the host's ParamTpl name.
  model->RefreshTemplates();
  EXPECT_EQ(std::wstring(L"Best quality"), model->rows[0].cells[1].Str());
  // A type without templates leaves the cells empty.
  model->outputType = 3;
  model->RefreshTemplates();
  EXPECT_EQ(std::wstring(), model->rows[0].cells[1].Str());
}

TEST_F(MeldModel, AddFiltersAndTitles) {
  auto model = NewModel();
  model->outputType = 2;
  // For type 2 the add filter lists every supported kind, as '|'-separated name and pattern pairs
  // ending in "||".
  EXPECT_EQ(
      L"All supported files|*.lumx;*.lum;*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.txt;*.epub;;*.doc;*.docx;*.ppt;"
      L"*.pptx;*.xls;*.xlsx;*.wps;*.dps;*.et;*.eio;*.rtf;*.djvu|LUMX Files(*.lumx)|*.lumx|LUM Files(*.lum)|*.lum|"
      L"PDF Files(*.pdf)|*.pdf|Image files(*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp)|*.tif;*.tiff;*.jpg;*.jpeg;*.png;"
      L"*.bmp|Text Files(*.txt)|*.txt|MS Office Documents(*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx)|*.doc;*.docx;"
      L"*.ppt;*.pptx;*.xls;*.xlsx|Kingsoft Office Documents(*.wps;*.dps;*.et)|*.wps;*.dps;*.et|EIO Documents(*.eio)|"
      L"*.eio|RTF Files(*.rtf)|*.rtf|DjVu Files(*.djvu)|*.djvu|All files(*.*)|*.*||",
      model->AddFilter().Str());
  EXPECT_EQ(L"Add source documents to the LUMX e-book", model->AddTitle().Str());
  EXPECT_EQ(L"Save the merged LUMX e-book", model->OutputTitle().Str());
  // Type 1 narrows the filter to printable files and changes the add title to message 262, and it
  // also has its own cover-image title.
  model->outputType = 1;
  EXPECT_EQ(
      L"All printable files|*.doc;*.docx;*.txt|LUM Files(*.lum)|*.lum|PDF Files(*.pdf)|*.pdf|MS Office Documents"
      L"(*.doc;*.docx)|*.doc;*.docx|Text Files(*.txt)|*.txt|Files(*.*)|*.*||",
      model->AddFilter().Str());
  EXPECT_EQ(Str(262), model->AddTitle().Str());
  EXPECT_EQ(L"Choose the JPG or TIFF file for the cover of the LUM e-book", model->CoverTitle().Str());
}

}  // namespace
