// The convert page's decisions without its window: the checks and their
// messages, attachments, filters, the "Convert" command line and filling
// from a parsed job.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CommonRes.h"
#include "ConvertTestHost.h"
#include "JobChains.h"
#include "TextConvert.h"

namespace {

using testsupport::ReadFileBytes;

// An IConvertView that overrides nothing, so the model runs against the interface's own behaviour
// with no page window behind it.
struct NoView : IConvertView {};

class ConvertModel : public ConvertTest {
 protected:
  // Builds a model over the fixture's host, probe_ and view_, which it is handed by address, so
  // the fixture must outlive it. Every model test starts from a model on which Initialise and then
  // FillTemplateList have run.
  std::unique_ptr<CConvertPageModel> NewModel() {
    auto model = std::make_unique<CConvertPageModel>(host_.get(), &probe_, &view_);
    model->Initialise();
    model->FillTemplateList();
    return model;
  }
  // Turns the packaged output off and the older one on. The tests use this state for ".lum"
  // outputs and for the narrower source filter checked below.
  static void UseOlderFormat(CConvertPageModel& model) {
    model.m_lumxOutput = 0;
    model.m_lumOutput = 1;
  }
  // Answers the next overwrite prompt: 1075 overwrite, 1077 rename, 0 Escape.
  void AnswerPrompt(int button, bool remember) {
    // The handler is registered now and runs when the model opens its modal prompt. [=] copies
    // button and remember but reaches prompts_ through the captured this, so each answered prompt
    // adds one to the fixture's count. Both clicks are posted, not sent, so they queue in order
    // and the dialog handles the same-for-all click before the answer.
    OnModal([=](CDialog* dialog) {
      HWND window = dialog->GetHwnd();
      ++prompts_;
      if (remember) {
        SendMessageW(GetDlgItem(window, IDC_PROMPT_SAME_FOR_ALL), BM_SETCHECK, BST_CHECKED, 0);
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_PROMPT_SAME_FOR_ALL, BN_CLICKED), 0);
      }
      // Zero stands for no button: an Escape key press is posted to the overwrite button instead,
      // dismissing the prompt as a user would.
      if (button)
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      else
        PostMessageW(GetDlgItem(window, IDC_PROMPT_OVERWRITE), WM_KEYDOWN, VK_ESCAPE, 1);
    });
  }
  // Builds one command-line entry: a space, the path's length in characters, a space, the path and
  // a separator. For example "C:\a.txt" gives " 8 C:\a.txt|". Passing L'\0' embeds a terminator,
  // so a later c_str() ends the line right after that path.
  static std::wstring Entry(const std::wstring& path, wchar_t separator = L'|') {
    return L" " + std::to_wstring(path.size()) + L" " + path + separator;
  }

  // The default probe and the empty view are handed to every model by address from NewModel.
  IFileProbe probe_;
  NoView view_;
  // Counts the prompts answered through AnswerPrompt; tests that read it reset it before each run.
  int prompts_ = 0;
};

TEST_F(ConvertModel, CheckInputsMessages) {
  // quiet is handed to CheckInputs, and result is its expected return value.
  struct Case {
    const char* name;
    int quiet;
    std::function<void(CConvertPageModel&)> setUp;
    // Expected texts, built once the set-up made the paths.
    std::function<std::vector<std::wstring>(CConvertPageModel&)> messages;
    int result;
  };
  // Opened by the first case and closed after each check, so only that case's output is held while
  // CheckInputs runs.
  HANDLE held = INVALID_HANDLE_VALUE;
  // Filled by the extension-less case after its check and compared once the loop ends.
  std::wstring shownOutput;
  const std::wstring source = MakeFile(L"a.txt");
  const std::wstring folder = files_.Path();
  const Case cases[] = {
      {"existing output held without write sharing", 0,
       [&](CConvertPageModel& m) {
         m.m_source = source.c_str();
         m.m_output = MakeFile(L"held.lumx").c_str();
         // Sharing only reading means any other attempt to open the file for writing fails while
         // this handle is open.
         held = CreateFileW(m.m_output, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
       },
       [](CConvertPageModel& m) { return std::vector<std::wstring>{m.m_output.Str() + L" " + Str(284)}; }, 0},
      {"existing output, answered No", 0,
       [&](CConvertPageModel& m) {
         m.m_source = source.c_str();
         m.m_output = MakeFile(L"old.lumx").c_str();
         // Queued before the loop's three IDOK answers, so IDNO is the reply to the overwrite
         // question.
         seams_.boxAnswers.push_back(IDNO);
       },
       [](CConvertPageModel& m) { return std::vector<std::wstring>{m.m_output.Str() + L" " + Str(286)}; }, 0},
      {"existing output, quiet", 1,
       [&](CConvertPageModel& m) {
         m.m_source = source.c_str();
         m.m_output = MakeFile(L"old.lumx").c_str();
       },
       [](CConvertPageModel&) { return std::vector<std::wstring>{}; }, 1},
      {"three missing attachments", 0,
       [&](CConvertPageModel& m) {
         UseOlderFormat(m);
         m.m_source = MakeFile(L"s.pdf").c_str();
         // The output is named but never made; only the attachments below decide the message.
         m.m_output = (folder + L"s.lum").c_str();
         // None of the three attachments is created. The expected text names all of them in one
         // message, each followed by a space, before the shared message text.
         for (const wchar_t* name : {L"a", L"b", L"c"}) m.m_attachments.Add((folder + name).c_str());
       },
       [&](CConvertPageModel&) {
         return std::vector<std::wstring>{folder + L"a " + folder + L"b " + folder + L"c " + Str(278)};
       },
       0},
      {"png cover, older format", 0,
       [&](CConvertPageModel& m) {
         UseOlderFormat(m);
         m.m_source = MakeFile(L"s.pdf").c_str();
         m.m_output = (folder + L"s.lum").c_str();
         // A png cover with the older format gives a three-line message: a heading, the cover's
         // path and a closing text.
         m.m_cover = MakeFile(L"c.png").c_str();
       },
       [](CConvertPageModel& m) {
         return std::vector<std::wstring>{Str(249) + L"\n" + m.m_cover.Str() + L"\n" + Str(250)};
       },
       0},
      {"merge document is the output in another case", 1,
       [&](CConvertPageModel& m) {
         m.m_source = source.c_str();
         m.m_output = MakeFile(L"m.lumx").c_str();
         // The merge document differs from the output only in letter case. Even with quiet set,
         // one message box is shown and the check fails.
         m.m_mergeDocument = (folder + L"M.LUMX").c_str();
       },
       [](CConvertPageModel&) { return std::vector<std::wstring>{Str(335)}; }, 0},
      {"attachment is the output in another case", 1,
       [&](CConvertPageModel& m) {
         UseOlderFormat(m);
         m.m_source = MakeFile(L"s.pdf").c_str();
         m.m_output = MakeFile(L"o.lum").c_str();
         // An attachment that differs from the output only in case passes the quiet check with no
         // message at all.
         m.m_attachments.Add((folder + L"O.LUM").c_str());
       },
       [](CConvertPageModel&) { return std::vector<std::wstring>{}; }, 1},
      {"output without extension", 0,
       [&](CConvertPageModel& m) {
         m.m_source = source.c_str();
         // There is no file and no extension. The check passes, and the messages lambda reads the
         // output afterwards to see the name the model settled on.
         m.m_output = (folder + L"a").c_str();
       },
       [&](CConvertPageModel& m) {
         shownOutput = m.m_output.Str();
         return std::vector<std::wstring>{};
       },
       1},
      {"merge document of type 3, template of type 2", 0,
       [&](CConvertPageModel& m) {
         m.m_source = source.c_str();
         m.m_output = (folder + L"new.lumx").c_str();
         m.m_mergeDocument = MakeFile(L"d.lumx").c_str();
         m.m_templateName = L"Text book";
         // The host reports type 2 for the template, while the LUMXCore seam answers 3 for the
         // merge document, so the two types differ.
         host_->templateTypes[L"Text book"] = 2;
         Control(L"LUMXCore", "GetLUMXType.d.lumx", "3");
       },
       [](CConvertPageModel& m) { return std::vector<std::wstring>{m.m_mergeDocument.Str() + L" " + Str(334)}; },
       0},
      {"long source with '?' in its name", 0,
       [&](CConvertPageModel& m) {
         std::wstring path = folder + L"q?";
         // Pads with 'x' so the whole path is exactly 260 characters: folder plus "q?" plus the
         // padding comes to 256, and ".txt" adds 4. If folder plus "q?" were 50 characters, 206
         // x's would follow.
         path += std::wstring(260 - path.size() - 4, L'x') + L".txt";
         m.m_source = path.c_str();
         m.m_output = (folder + L"new.lumx").c_str();
       },
       [](CConvertPageModel& m) {
         // Two messages are expected for the one source, in this order.
         return std::vector<std::wstring>{m.m_source.Str() + L" " + Str(32823), m.m_source.Str() + L" " + Str(323)};
       },
       0},
      {"missing source", 0,
       [&](CConvertPageModel& m) {
         // Neither the source nor the output exists.
         m.m_source = (folder + L"gone.txt").c_str();
         m.m_output = (folder + L"gone.lumx").c_str();
       },
       [](CConvertPageModel& m) { return std::vector<std::wstring>{m.m_source.Str() + L" " + Str(278)}; }, 0},
      {"output folder missing", 0,
       [&](CConvertPageModel& m) {
         m.m_source = source.c_str();
         // The "no" folder is never created; the message names it with its trailing backslash.
         m.m_output = (folder + L"no\\a.lumx").c_str();
       },
       [&](CConvertPageModel&) { return std::vector<std::wstring>{folder + L"no\\ " + Str(283)}; }, 0},
  };
  // Each case gets a fresh model and an empty list of shown boxes. Three IDOK answers are queued
  // after the case's own set-up answers so that any box shown can be dismissed. The queue is
  // cleared afterwards so leftovers cannot answer the next case's boxes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seams_.boxes.clear();
    auto model = NewModel();
    c.setUp(*model);
    for (int i = 0; i < 3; ++i) seams_.boxAnswers.push_back(IDOK);
    EXPECT_EQ(c.result, model->CheckInputs(c.quiet));
    EXPECT_EQ(c.messages(*model), Boxes());
    seams_.boxAnswers.clear();
    // The handle is closed after the check, before the next case builds its files.
    if (held != INVALID_HANDLE_VALUE) {
      CloseHandle(held);
      held = INVALID_HANDLE_VALUE;
    }
  }
  // The extension-less output "a" was given ".lumx".
  EXPECT_EQ(folder + L"a.lumx", shownOutput);
}

TEST_F(ConvertModel, OverwriteQuestionAndCommandLineRunLeaveTheFileAlone) {
  const std::wstring source = MakeFile(L"a.txt");
  const std::wstring output = MakeFile(L"a.lumx", "the e-book");
  auto model = NewModel();
  model->m_source = source.c_str();
  model->m_output = output.c_str();
  // Answers Yes to the overwrite question.
  seams_.boxAnswers.push_back(IDYES);
  EXPECT_EQ(1, model->CheckInputs(0));
  ASSERT_EQ(1u, seams_.boxes.size());
  // The question is asked with Yes and No buttons, a question icon and No as the default button.
  EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), seams_.boxes[0].flags);
  // A command-line run was already asked by the prompt: no question, and the
  // existing e-book is not touched by the check.
  model->m_commandLineRun = 1;
  EXPECT_EQ(1, model->CheckInputs(0));
  // Only the single box from the first check has been shown.
  EXPECT_EQ(1u, seams_.boxes.size());
  // Neither check altered the existing output's bytes.
  EXPECT_EQ("the e-book", ReadFileBytes(output));
}

TEST_F(ConvertModel, CollectAttachments) {
  const std::wstring a = MakeFile(L"a.txt");
  // The folder d holds a second file with the same name as a, used for the repeated-name refusal.
  CreateDirectoryW((files_ / L"d").c_str(), nullptr);
  const std::wstring b = MakeFile(L"d\\a.txt");
  auto model = NewModel();
  // An empty list takes only the tokens that name files.
  model->m_attachmentText = (L" " + a + L" |  | " + files_.Path() + L"gone.txt | " + files_.Path() + L"d").c_str();
  // Tokens are separated by '|', with the spaces around them ignored. Here they are a, an empty
  // token, a missing file and a folder.
  EXPECT_EQ(1, model->CollectAttachments(1));
  ASSERT_EQ(1, model->m_attachments.GetSize());
  EXPECT_EQ(a, model->m_attachments[0].Str());
  // A list already held takes every token; a repeated file name is refused.
  model->m_attachmentText = (a + L" | " + b + L" | " + files_.Path() + L"gone.txt").c_str();
  // The refusal makes the call return 0. The list still ends with two entries, the second being
  // the missing file, so one of the two same-named files was left out.
  EXPECT_EQ(0, model->CollectAttachments(1));
  ASSERT_EQ(2, model->m_attachments.GetSize());
  EXPECT_EQ(files_.Path() + L"gone.txt", model->m_attachments[1].Str());
  // With 0 the same text succeeds and keeps all three tokens, so the repeated-name refusal comes
  // with the argument 1.
  EXPECT_EQ(1, model->CollectAttachments(0));
  EXPECT_EQ(3, model->m_attachments.GetSize());
}

TEST_F(ConvertModel, SourceFiltersWithTwoPlugIns) {
  auto model = NewModel();
  // With two plug-ins and the packaged format, the filter lists every supported type and ends with
  // a doubled '|'.
  EXPECT_EQ(
      L"All supported files|*.lum;*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp;*.txt;*.epub;*.zip;*.rar;*.doc;*.docx;"
      L"*.ppt;*.pptx;*.xls;*.xlsx;*.wps;*.dps;*.et;*.eio;*.rtf;*.djvu|"
      L"LUM Files(*.lum)|*.lum|PDF Files(*.pdf)|*.pdf|"
      L"Image files(*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp)|*.tif;*.tiff;*.jpg;*.jpeg;*.png;*.bmp|"
      L"Archives(*.zip;*.rar)|*.zip;*.rar|Text Files(*.txt)|*.txt|EPUB Files(*.epub)|*.epub|"
      L"MS Office Documents(*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx)|*.doc;*.docx;*.ppt;*.pptx;*.xls;*.xlsx|"
      L"Kingsoft Office Documents(*.wps;*.dps;*.et)|*.wps;*.dps;*.et|EIO Documents(*.eio)|*.eio|"
      L"RTF Files(*.rtf)|*.rtf|DjVu Files(*.djvu)|*.djvu|All files(*.*)|*.*||",
      model->SourceFilter().Str());
  UseOlderFormat(*model);
  // With the older format the combined entry shrinks to doc, docx and txt, and pdf is listed on
  // its own.
  EXPECT_EQ(
      L"All supported files|*.doc;*.docx;*.txt|PDF Files(*.pdf)|*.pdf|"
      L"MS Office Documents(*.doc;*.docx)|*.doc;*.docx|Text Files(*.txt)|*.txt|All files(*.*)|*.*||",
      model->SourceFilter().Str());
  // The older format's sources are pdf and what the plug-ins print.
  EXPECT_TRUE(model->IsAcceptedSource(L"C:\\a.docx"));
  EXPECT_FALSE(model->IsAcceptedSource(L"C:\\a.png"));
  // The merge document filter offers only the Word types.
  EXPECT_EQ(L"Merge documents|*.doc;*.docx|MS Office Documents(*.doc;*.docx)|*.doc;*.docx|All files(*.*)|*.*||",
            model->MergeDocumentFilter().Str());
  EXPECT_EQ(L"Cover JPG or TIFF file", model->CoverTitle().Str());
}

// An entry after the first must start with a space; "|5" has none, so reading stops after a.tx. An
// entry may end at the end of the text, as in the second case. A non-number, a zero length, a
// length of 260, or a length longer than what remains (9 against the five characters of "b.txt")
// ends the list. A length counts spaces, so "a b " is read whole. Only the exact-case "Convert"
// keyword returns true, even with no entries.
TEST(ConvertCommandLine, ReadsEntriesUpToTheFirstMalformedOne) {
  // convert is the expected return value; paths holds the entries read before parsing stopped.
  const struct {
    const wchar_t* text;
    bool convert;
    std::vector<std::wstring> paths;
  } cases[] = {
      {L"Convert 4 a.tx|5 b.txt", true, {L"a.tx"}},
      {L"Convert 4 a.tx| 5 b.txt", true, {L"a.tx", L"b.txt"}},
      {L"Convert 4 a.tx| x b.txt|", true, {L"a.tx"}},
      {L"Convert 4 a.tx| 0 |", true, {L"a.tx"}},
      {L"Convert 4 a.tx| 260 b|", true, {L"a.tx"}},
      {L"Convert 4 a.tx| 9 b.txt", true, {L"a.tx"}},
      {L"Convert 4 a b |", true, {L"a b "}},
      {L"Convert", true, {}},
      {L"Convert ", true, {}},
      {L"convert 4 a.tx|", false, {}},
      {L"Meld 4 a.tx ", false, {}},
      {L"", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<CString> paths;
    // The raw text is printed with any failure so the failing case can be found.
    EXPECT_EQ(c.convert, ParseConvertCommandLine(c.text, paths)) << testsupport::Narrow(c.text);
    std::vector<std::wstring> read;
    for (const CString& path : paths) read.push_back(path.Str());
    EXPECT_EQ(c.paths, read) << testsupport::Narrow(c.text);
  }
}

TEST_F(ConvertModel, CommandLinePromptsAndRememberedAnswers) {
  const std::wstring a = MakeFile(L"a.txt"), b = MakeFile(L"b.txt");
  // Both default outputs already exist, so each entry reaches the overwrite prompt; other.lumx is
  // the target of the rename cases.
  MakeFile(L"a.lumx");
  MakeFile(L"b.lumx");
  MakeFile(L"other.lumx", "another e-book");
  // The second entry ends in an embedded NUL, so c_str() ends the line there and the end of the
  // text terminates that entry.
  const std::wstring line = L"Convert" + Entry(a) + Entry(b, L'\0');
  // answer queues the dialog replies before the run; prompts and outputs are what the run must
  // produce.
  struct Case {
    const char* name;
    std::function<void()> answer;
    int prompts;
    std::vector<std::wstring> outputs;
  } cases[] = {
      {"remember overwrite", [&] { AnswerPrompt(IDC_PROMPT_OVERWRITE, true); }, 1,
       {files_ / L"a.lumx", files_ / L"b.lumx"}},
      {"remember rename still prompts",
       [&] {
         // Each rename opens a file dialog, which takes its answer from this queue in order.
         seams_.fileAnswers = {files_ / L"n1.lumx", files_ / L"n2.lumx"};
         // Remembering rename does not spare the second entry its prompt: two entries give two
         // prompts.
         AnswerPrompt(IDC_PROMPT_RENAME, true);
         AnswerPrompt(IDC_PROMPT_RENAME, true);
       },
       2, {files_ / L"n1.lumx", files_ / L"n2.lumx"}},
      // The new name becomes other.lumx, which exists: asked again.
      {"rename onto another e-book asks again, then a free name",
       [&] {
         // The first new name turns into other.lumx, an existing file, so the overwrite prompt
         // comes back; the second becomes n1.lumx. The third answer goes to the prompt for b.
         seams_.fileAnswers = {files_ / L"other.lum", files_ / L"n1.lum"};
         AnswerPrompt(IDC_PROMPT_RENAME, false);
         AnswerPrompt(IDC_PROMPT_RENAME, false);
         AnswerPrompt(IDC_PROMPT_OVERWRITE, false);
       },
       3, {files_ / L"n1.lumx", files_ / L"b.lumx"}},
      {"rename onto another e-book asks again, then skip",
       [&] {
         // After the rename lands on other.lumx, the second prompt skips entry a, so only b is
         // submitted.
         seams_.fileAnswers = {files_ / L"other.lum"};
         AnswerPrompt(IDC_PROMPT_RENAME, false);
         AnswerPrompt(IDC_PROMPT_SKIP, false);
         AnswerPrompt(IDC_PROMPT_OVERWRITE, false);
       },
       3, {files_ / L"b.lumx"}},
      {"Escape skips that entry",
       [&] {
         // Escape answers a's prompt, so a is not submitted; b's prompt is then answered with
         // overwrite.
         AnswerPrompt(0, false);
         AnswerPrompt(IDC_PROMPT_OVERWRITE, false);
       },
       2, {files_ / L"b.lumx"}},
  };
  // Submissions and the prompt count are reset and a fresh model is built, so each case counts
  // only its own run.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_->submissions.clear();
    prompts_ = 0;
    auto model = NewModel();
    c.answer();
    EXPECT_EQ(1, model->ApplyCommandLine(line.c_str()));
    EXPECT_EQ(c.prompts, prompts_);
    std::vector<std::wstring> outputs;
    for (const Submitted& s : host_->submissions) {
      outputs.push_back(s.output);
      // Every command-line submission has kind 1.
      EXPECT_EQ(1, s.kind);
    }
    EXPECT_EQ(c.outputs, outputs);
    // After the run the command-line flag is back to 0 and the source is empty.
    EXPECT_EQ(0, model->m_commandLineRun);
    EXPECT_TRUE(model->m_source.IsEmpty());
  }
}

TEST_F(ConvertModel, CommandLineWithoutPromptsQueuesEachEntry) {
  const std::wstring a = MakeFile(L"a.txt"), b = MakeFile(L"b.txt");
  auto model = NewModel();
  UseOlderFormat(*model);
  // Entries before a malformed one stand; the format becomes the packaged one.
  std::wstring line = L"Convert" + Entry(a) + Entry(b) + L" 12x " + a;
  model->ApplyCommandLine(line.c_str());
  ASSERT_EQ(2u, host_->submissions.size());
  EXPECT_EQ(files_ / L"b.lumx", host_->submissions[1].output);
  // The run switched the model from the older format to the packaged one and stored 1 in the
  // host's option.
  EXPECT_TRUE(model->IsPackaged());
  EXPECT_EQ(1, host_->options.ConvertToLumx);
  host_->submissions.clear();
  // A bare keyword and a different keyword queue nothing and show no message.
  model->ApplyCommandLine(L"Convert");
  model->ApplyCommandLine(L"Meld 3 a.t ");
  EXPECT_TRUE(host_->submissions.empty());
  EXPECT_TRUE(seams_.boxes.empty());
}

TEST_F(ConvertModel, RefusedSubmissionKeepsThePageAndTheExistingOutput) {
  const std::wstring a = MakeFile(L"a.txt");
  const std::wstring output = MakeFile(L"a.lumx", "kept bytes");
  // Makes the host refuse every submission.
  host_->submitResult = 0;
  auto model = NewModel();
  AnswerPrompt(IDC_PROMPT_OVERWRITE, false);
  // Dismisses the message box that reports the refusal.
  seams_.boxAnswers.push_back(IDOK);
  model->ApplyCommandLine((L"Convert" + Entry(a)).c_str());
  ASSERT_EQ(1u, host_->submissions.size());
  ASSERT_EQ(1u, seams_.boxes.size());
  // The text with the last error's number: everything before the number is fixed.
  std::wstring format = Str(160);
  // Everything from "%d" on is cut off and the "%s" slot is filled with Str(284), so only the
  // fixed start of the message is compared.
  std::wstring prefix = format.substr(0, format.find(L"%d"));
  prefix.replace(prefix.find(L"%s"), 2, Str(284));
  // The shown message must begin with that prefix.
  EXPECT_EQ(0u, seams_.boxes[0].text.find(prefix)) << testsupport::Narrow(seams_.boxes[0].text);
  EXPECT_EQ(Str(255), seams_.boxes[0].caption);
  // The refused run left the existing output's bytes alone and never showed the monitor.
  EXPECT_EQ("kept bytes", ReadFileBytes(output));
  EXPECT_EQ(0, host_->monitorShown);

  // From the page: the paths stay for another try.
  seams_.boxAnswers.push_back(IDOK);
  // A second refusal is dismissed by the IDOK queued just above. b.lumx does not exist, so no
  // overwrite prompt comes first.
  model->m_source = a.c_str();
  model->m_output = (files_ / L"b.lumx").c_str();
  model->OnConvert();
  EXPECT_EQ(a, model->m_source.Str());
  EXPECT_EQ(files_ / L"b.lumx", model->m_output.Str());
}

TEST_F(ConvertModel, FillFromJob) {
  // Builds the four chains that FillFromJob reads: a job whose items are a flagged cover and then
  // the document, two template entries, one merge item, and two attachments with the same file
  // name in different folders.
  auto job = new CLumJob;
  SetRecordTextAnsi(job->outputPath, "C:\\d\\b.lum");
  job->items = new CPsFileItem;
  SetRecordTextAnsi(job->items->path, "C:\\d\\cover.jpg");
  job->items->coverFlag = 1;
  job->items->next = new CPsFileItem;
  SetRecordTextAnsi(job->items->next->path, "C:\\d\\b.doc");
  auto ps = new CPsJob;
  SetRecordTextAnsi(ps->templateName, "lumx COMPACT");
  ps->next = new CPsJob;
  SetRecordTextAnsi(ps->next->templateName, "Gone");
  auto merge = new CPageMerge;
  merge->items = new CPageMergePsItem;
  SetRecordTextAnsi(merge->items->path, "C:\\d\\m.pdf");
  auto attachment = new CAttachmentFile;
  SetRecordTextAnsi(attachment->path, "C:\\d\\x.txt");
  attachment->next = new CAttachmentFile;
  SetRecordTextAnsi(attachment->next->path, "C:\\e\\x.txt");

  // This host state leaves the older format chosen on the page: not English, not native 64-bit,
  // and the option at 0. The fill still ends in the packaged format.
  host_->english = false;
  host_->native64 = true;
  host_->options.ConvertToLumx = 0;
  auto model = NewModel();
  // Answers the one message the fill shows.
  seams_.boxAnswers.push_back(IDOK);
  model->FillFromJob(job, ps, merge, attachment);
  // The job's ".lum" output is given ".lumx" to match the packaged format.
  EXPECT_EQ(L"C:\\d\\b.lumx", model->m_output.Str());
  EXPECT_TRUE(model->IsPackaged());
  EXPECT_EQ(1, host_->options.ConvertToLumx);
  // The item with the cover flag becomes the cover, and the other item becomes the source.
  EXPECT_EQ(L"C:\\d\\b.doc", model->m_source.Str());
  EXPECT_EQ(L"C:\\d\\cover.jpg", model->m_cover.Str());
  EXPECT_EQ(L"C:\\d\\m.pdf", model->m_mergeDocument.Str());
  // Only the first template name is used; the second, "Gone", is reported in the one message box.
  EXPECT_EQ(L"lumx COMPACT", model->m_templateName.Str());
  EXPECT_EQ(std::vector<std::wstring>{L"Gone" + Str(287)}, Boxes());
  // A second attachment of the same file name is dropped.
  EXPECT_EQ(L"C:\\d\\x.txt | ", model->m_attachmentText.Str());

  // The chains are freed through their own Free functions once the model is done with them.
  FreeLumJobChain(job);
  FreePsJobChain(ps);
  FreePageMergeChain(merge);
  FreeAttachmentFileChain(attachment);
}

}  // namespace
