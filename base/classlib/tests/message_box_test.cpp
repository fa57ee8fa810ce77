/*
 * Checks that TavikMessageBox goes through whatever seam TavikSetUiSeams installed, and that the
 * real seam appends one line per box to the file named by the log variable and takes its answer
 * from the answer variable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageBoxHelper.h"
#include "UiSeams.h"
#include "test_support.h"

namespace {

struct Box {
  std::wstring text;
  std::wstring caption;
  UINT flags;
};

class RecordingSeams : public IUiSeams {
 public:
  // Records each box, with null texts stored as empty, and answers IDRETRY so the caller's result
  // can be traced to this seam.
  int ShowMessageBox(HWND, const wchar_t* text, const wchar_t* caption, UINT flags) override {
    boxes.push_back({text ? text : L"", caption ? caption : L"", flags});
    return IDRETRY;
  }
  std::vector<Box> boxes;
};

class MessageBoxTest : public ::testing::Test {
 protected:
  // Restores the real seam and clears both variables so no later test inherits them.
  void TearDown() override {
    TavikSetUiSeams(nullptr);
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", nullptr);
    SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_ANSWER", nullptr);
  }
  testsupport::TempDir dir_;
};

TEST_F(MessageBoxTest, TavikMessageBoxGoesThroughTheInstalledSeams) {
  RecordingSeams seams;
  TavikSetUiSeams(&seams);
  // The environment road belongs to the real seam only.
  SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", (dir_ / L"boxes.txt").c_str());
  EXPECT_EQ(IDRETRY, TavikMessageBox(nullptr, L"text", L"caption", MB_RETRYCANCEL));
  ASSERT_EQ(1u, seams.boxes.size());
  EXPECT_EQ(L"text", seams.boxes[0].text);
  EXPECT_EQ(L"caption", seams.boxes[0].caption);
  EXPECT_EQ(static_cast<UINT>(MB_RETRYCANCEL), seams.boxes[0].flags);
  // With a recording seam installed, the log variable is ignored.
  EXPECT_FALSE(testsupport::FileExists(dir_ / L"boxes.txt"));
}

// Both entry points reach the real seam, which in test builds writes each box
// to the named file and answers it from the environment.
TEST_F(MessageBoxTest, RealSeamRecordsAndAnswersFromTheEnvironment) {
  std::wstring log = dir_ / L"boxes.txt";
  SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_LOG", log.c_str());
  // Without an answer variable the result is IDOK; with 7 it is IDNO. Each log line has hex flags
  // (0x30 warning, 0x24 yes-no with a question icon), an empty caption for null and UTF-8 text.
  EXPECT_EQ(IDOK, TavikMessageBox(nullptr, L"第一 one", L"Caption", MB_ICONWARNING));
  SetEnvironmentVariableW(L"TAVIK_MESSAGEBOX_ANSWER", L"7");
  EXPECT_EQ(IDNO, UiSeams()->ShowMessageBox(nullptr, L"two", nullptr, MB_YESNO | MB_ICONQUESTION));
  EXPECT_EQ(testsupport::ReadFileBytes(log),
            "flags=0x30 caption=Caption text=\xE7\xAC\xAC\xE4\xB8\x80 one\n"
            "flags=0x24 caption= text=two\n");
}

}  // namespace
