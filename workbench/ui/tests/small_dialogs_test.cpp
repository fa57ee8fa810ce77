// The overwrite prompt, the font-folder dialog, the waiting-jobs question
// and the PNG resource bitmap, each scripted through the modal hook.
#include <gtest/gtest.h>

#include <string>

#include "GdiPlusBitmap.h"

#include "CommonRes.h"
#include "PlatformProbe.h"
#include "ResourceHandle.h"
#include "SmallDialogs.h"
#include "UiTestSupport.h"
#include "test_support.h"

namespace {

// The expected texts are read from the string table instead of being written out in the tests.
std::wstring Text(UINT id) {
  CString text;
  text.LoadString(id);
  return text.Str();
}

// Text longer than 1023 characters would be cut short here.
std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[1024] = {};
  GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

// The click is posted rather than sent, so the modal loop handles it after the hook returns.
// Several posted messages are handled in the order they were posted.
void Click(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void SetCheck(HWND dialog, int id, bool checked) {
  // The check state is posted to the button itself. It is queued in order with the clicks, so it
  // is already set when the following click is handled.
  PostMessageW(GetDlgItem(dialog, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void PressEscape(HWND dialog) {
  HWND focus = GetFocus();
  // The key goes to the focused child when it lies inside the dialog, so it passes through the
  // dialog's keyboard handling like a real press. Otherwise it goes to the dialog itself. An
  // lParam of 1 is a repeat count of one.
  PostMessageW(focus && IsChild(dialog, focus) ? focus : dialog, WM_KEYDOWN, VK_ESCAPE, 1);
}

using SmallDialogs = UiTest;

TEST_F(SmallDialogs, PromptChoices) {
  const wchar_t kTarget[] = L"C:\\out\\book.lum";
  enum Step { kEscape, kClose, kOverwrite, kSkip, kRenameOk, kRenameCancelThenOverwrite, kTickUntickOverwrite,
              kTickSkip };
  const struct {
    Step step;
    int overwrite, skip, rename, remember;
    const wchar_t* target;
  } cases[] = {
      {kEscape, 0, 0, 0, 0, kTarget},
      {kClose, 0, 0, 0, 0, kTarget},
      {kOverwrite, 1, 0, 0, 0, kTarget},
      {kSkip, 0, 1, 0, 0, kTarget},
      {kRenameOk, 0, 0, 1, 0, L"C:\\o\\n.lum"},
      // Cancelling the save dialog leaves the prompt open: the later click still counts.
      {kRenameCancelThenOverwrite, 1, 0, 0, 0, kTarget},
      {kTickUntickOverwrite, 1, 0, 0, 0, kTarget},
      {kTickSkip, 0, 1, 0, 1, kTarget},
  };
  // Every case expects DoModal to return IDCANCEL. The choice is therefore read from the
  // m_overwrite, m_skip, m_rename and m_remember members, not from the result.
  for (const auto& c : cases) {
    seams_.fileRequests.clear();
    // Save-dialog answers are queued only for the rename cases: a path to accept, or an empty text
    // for a cancel.
    if (c.step == kRenameOk) seams_.fileAnswers.push_back(L"C:\\o\\n.lum");
    if (c.step == kRenameCancelThenOverwrite) seams_.fileAnswers.push_back(L"");
    std::wstring shown;
    OnModal([&](CDialog* dialog) {
      HWND window = dialog->m_hWnd;
      // The prompt text is read before any step is posted, so shown holds the text as the dialog
      // first displayed it.
      shown = ItemText(window, IDC_PROMPT_TEXT);
      switch (c.step) {
        case kEscape:
          PressEscape(window);
          break;
        case kClose:
          PostMessageW(window, WM_CLOSE, 0, 0);
          break;
        case kOverwrite:
          Click(window, IDC_PROMPT_OVERWRITE);
          break;
        case kSkip:
          Click(window, IDC_PROMPT_SKIP);
          break;
        case kRenameOk:
          Click(window, IDC_PROMPT_RENAME);
          break;
        case kRenameCancelThenOverwrite:
          Click(window, IDC_PROMPT_RENAME);
          Click(window, IDC_PROMPT_OVERWRITE);
          break;
        case kTickUntickOverwrite:
          SetCheck(window, IDC_PROMPT_SAME_FOR_ALL, true);
          Click(window, IDC_PROMPT_SAME_FOR_ALL);
          // Ticking and then unticking before the click leaves m_remember at 0, as the expected
          // values show.
          SetCheck(window, IDC_PROMPT_SAME_FOR_ALL, false);
          Click(window, IDC_PROMPT_SAME_FOR_ALL);
          Click(window, IDC_PROMPT_OVERWRITE);
          break;
        case kTickSkip:
          SetCheck(window, IDC_PROMPT_SAME_FOR_ALL, true);
          Click(window, IDC_PROMPT_SAME_FOR_ALL);
          Click(window, IDC_PROMPT_SKIP);
          break;
      }
    });
    CPromptDialog prompt(kTarget);
    EXPECT_EQ(IDCANCEL, prompt.DoModal()) << c.step;
    EXPECT_EQ(c.overwrite, prompt.m_overwrite) << c.step;
    EXPECT_EQ(c.skip, prompt.m_skip) << c.step;
    EXPECT_EQ(c.rename, prompt.m_rename) << c.step;
    EXPECT_EQ(c.remember, prompt.m_remember) << c.step;
    EXPECT_EQ(std::wstring(c.target), prompt.m_target.Str()) << c.step;
    // The prompt reads the target in double quotes, followed directly by string 204.
    EXPECT_EQ(L"\"" + std::wstring(kTarget) + L"\"" + Text(204), shown) << c.step;
    if (c.step == kRenameOk || c.step == kRenameCancelThenOverwrite) {
      ASSERT_EQ(1u, seams_.fileRequests.size());
      // Choosing rename requests a save dialog with a *.lumx default extension, the LUMX filter,
      // the target as the initial name and OFN_HIDEREADONLY.
      EXPECT_EQ(L"*.lumx", seams_.fileRequests[0].defaultExtension);
      EXPECT_EQ(L"LUMX Files(*.lumx)|*.lumx|", seams_.fileRequests[0].filter);
      EXPECT_EQ(kTarget, seams_.fileRequests[0].initialName);
      EXPECT_TRUE(seams_.fileRequests[0].flags & OFN_HIDEREADONLY);
    }
  }
}

// Yes gives IDOK and No gives IDCANCEL. The remember flag follows the tick only for those two;
// Escape and Close leave it at 0 even when ticked.
TEST_F(SmallDialogs, SaveJobAnswers) {
  enum Step { kYes, kNo, kEscape, kClose };
  const struct {
    Step step;
    bool ticked;
    INT_PTR result;
    int remember;
  } cases[] = {
      {kYes, true, IDOK, 1},       {kYes, false, IDOK, 0},       {kNo, true, IDCANCEL, 1},
      {kNo, false, IDCANCEL, 0},   {kEscape, true, IDCANCEL, 0}, {kClose, true, IDCANCEL, 0},
  };
  for (const auto& c : cases) {
    OnModal([&](CDialog* dialog) {
      HWND window = dialog->m_hWnd;
      SetCheck(window, IDC_SAVE_JOB_REMEMBER, c.ticked);
      if (c.step == kYes) Click(window, IDYES);
      if (c.step == kNo) Click(window, IDNO);
      if (c.step == kEscape) PressEscape(window);
      if (c.step == kClose) PostMessageW(window, WM_CLOSE, 0, 0);
    });
    CKivSaveJobDlg question(nullptr, 0);
    EXPECT_EQ(c.result, question.DoModal()) << c.step << " " << c.ticked;
    EXPECT_EQ(c.remember, question.m_remember) << c.step << " " << c.ticked;
  }
}

TEST_F(SmallDialogs, SaveJobStartModeShowsItsOwnTexts) {
  for (int mode : {0, 1}) {
    std::wstring question, answers;
    OnModal([&](CDialog* dialog) {
      // The redraw makes the dialog paint at once, so the screenshot taken in mode 1 shows the
      // painted dialog.
      RedrawWindow(dialog->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      question = ItemText(dialog->m_hWnd, IDC_SAVE_JOB_QUESTION);
      answers = ItemText(dialog->m_hWnd, IDC_SAVE_JOB_ANSWERS);
      if (mode == 1) SaveScreenshot(dialog->m_hWnd, L"save-job-question");
      PostMessageW(dialog->m_hWnd, WM_CLOSE, 0, 0);
    });
    CKivSaveJobDlg dialog(nullptr, mode);
    dialog.DoModal();
    // Mode 1 shows strings 1024 and 1025. Mode 0 shows a non-empty question that differs from
    // both.
    if (mode == 1) {
      EXPECT_EQ(Text(1024), question);
      EXPECT_EQ(Text(1025), answers);
    } else {
      EXPECT_FALSE(question.empty());
      EXPECT_NE(Text(1024), question);
      EXPECT_NE(Text(1025), answers);
    }
  }
}

TEST_F(SmallDialogs, SaveJobWithoutThePictureStillPaintsAndAnswers) {
  // Template from the library, pictures looked up in a module without the PNG.
  TavikSetResourceHandle(TestModule());
  OnModal([](CDialog* dialog) {
    RedrawWindow(dialog->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Click(dialog->m_hWnd, IDYES);
  });
  CKivSaveJobDlg question(nullptr, 1);
  EXPECT_EQ(IDOK, question.DoModal(resources_, IDD_SAVE_JOB, nullptr, nullptr));
}

class ResetFont : public UiTest {
 protected:
  std::wstring ProgramFolder() {
    wchar_t folder[MAX_PATH] = {};
    FindProgramFolder(folder);
    return folder;
  }
  // Types text into the edit and accepts it.
  static void Accept(HWND dialog, const std::wstring& text) {
    SetDlgItemTextW(dialog, IDC_RESET_FONT_FOLDER, text.c_str());
    Click(dialog, IDC_RESET_FONT_OK);
  }
};

TEST_F(ResetFont, StartsWithTheProgramFontFolderAndRefusesAMissingPath) {
  testsupport::TempDir existing;
  const struct {
    std::wstring path;
    bool accepted;
  } cases[] = {{L"C:\\no\\such\\folder", false}, {L"C:\\", true}, {existing.Path(), true}};
  for (const auto& c : cases) {
    seams_.boxes.clear();
    // An IDOK is queued for the message box only in the refused case. In the accepted cases no box
    // may appear.
    if (!c.accepted) seams_.boxAnswers.push_back(IDOK);
    std::wstring initial;
    bool openAfterRefusal = false;
    seams_.afterBox = [&](HWND owner) {
      // Still open after the box: a valid folder then ends it.
      openAfterRefusal = IsWindow(owner) != FALSE;
      Accept(owner, L"C:\\");
    };
    OnModal([&](CDialog* dialog) {
      initial = ItemText(dialog->m_hWnd, IDC_RESET_FONT_FOLDER);
      Accept(dialog->m_hWnd, c.path);
    });
    CResetFontDialog dialog(nullptr);
    INT_PTR result = dialog.DoModal();
    // Every case starts with the program folder followed by "Font\\" in the edit.
    EXPECT_EQ(ProgramFolder() + L"Font\\", initial);
    EXPECT_EQ(IDOK, result) << testsupport::Narrow(c.path);
    if (c.accepted) {
      EXPECT_TRUE(seams_.boxes.empty()) << testsupport::Narrow(c.path);
      EXPECT_EQ(c.path, dialog.m_folder.Str());
    } else {
      EXPECT_EQ(L"C:\\", dialog.m_folder.Str());
      ASSERT_EQ(1u, seams_.boxes.size());
      // The refusal box shows string 291 with caption 261 and exactly MB_ICONEXCLAMATION.
      EXPECT_EQ(Text(291), seams_.boxes[0].text);
      EXPECT_EQ(Text(261), seams_.boxes[0].caption);
      EXPECT_EQ(static_cast<UINT>(MB_ICONEXCLAMATION), seams_.boxes[0].flags);
      EXPECT_TRUE(openAfterRefusal);
    }
  }
}

TEST_F(ResetFont, FolderTestTable) {
  testsupport::TempDir dir;
  std::wstring file = dir / L"plain.ttf";
  ASSERT_TRUE(testsupport::WriteFileBytes(file, "x"));
  EXPECT_TRUE(IsUsableFontFolder(dir.Path().c_str()));
  EXPECT_TRUE(IsUsableFontFolder(L"C:\\"));
  // Any path that opens counts as usable, a plain file included. A missing leaf, or a missing
  // parent folder, is refused.
  EXPECT_TRUE(IsUsableFontFolder(file.c_str()));  // any path that opens
  EXPECT_FALSE(IsUsableFontFolder((dir / L"missing").c_str()));
  EXPECT_FALSE(IsUsableFontFolder((dir / L"missing\\deeper").c_str()));
  // The file opened by the test is closed again: it can be deleted at once.
  EXPECT_TRUE(DeleteFileW(file.c_str()));
}

TEST_F(ResetFont, HelpFallsBackToContextOneAndBrowseUsesTheFolderDialog) {
  seams_.folderAnswers.push_back(L"C:\\fonts");
  LRESULT helpAnswer = -1;
  std::wstring afterBrowse;
  HWND owner = nullptr;
  OnModal([&](CDialog* dialog) {
    HWND window = dialog->m_hWnd;
    owner = window;
    // These are sent rather than posted, so each handler has finished before the next line reads
    // its results.
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_RESET_FONT_HELP, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_RESET_FONT_HELP)));
    // No help answer is queued before the button, so its first call, with context 12, fails and a
    // second call with context 1 follows. The window pushed here lets the WM_HELP call succeed at
    // 12 on the first try.
    seams_.helpResults.push_back(window);  // the next first call opens the help
    // Only cbSize is filled in; the other HELPINFO fields stay zero.
    HELPINFO info = {sizeof(info)};
    helpAnswer = SendMessageW(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_RESET_FONT_BROWSE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(window, IDC_RESET_FONT_BROWSE)));
    afterBrowse = ItemText(window, IDC_RESET_FONT_FOLDER);
    PostMessageW(window, WM_CLOSE, 0, 0);
  });
  CResetFontDialog dialog(nullptr);
  // The dialog is closed by WM_CLOSE, which gives IDCANCEL.
  EXPECT_EQ(IDCANCEL, dialog.DoModal());
  std::wstring help = ProgramFolder() + L"HELP\\ZelTavikHelp.chm";
  ASSERT_EQ(3u, seams_.helpCalls.size());
  EXPECT_EQ(help, seams_.helpCalls[0].file);
  EXPECT_EQ(12u, seams_.helpCalls[0].data);
  EXPECT_EQ(1u, seams_.helpCalls[1].data);  // 12 failed
  EXPECT_EQ(12u, seams_.helpCalls[2].data);  // WM_HELP, opened at once
  for (const auto& call : seams_.helpCalls) EXPECT_EQ(kHtmlHelpContext, call.command);
  EXPECT_EQ(TRUE, helpAnswer);
  ASSERT_EQ(1u, seams_.folderRequests.size());
  // Browse asks for a folder with title string 205, only BIF_NONEWFOLDERBUTTON set, the dialog as
  // owner, no root and a display-name buffer. The chosen folder then replaces the edit text.
  EXPECT_EQ(Text(205), seams_.folderTitles[0]);
  EXPECT_EQ(static_cast<UINT>(BIF_NONEWFOLDERBUTTON), seams_.folderRequests[0].ulFlags);
  EXPECT_EQ(owner, seams_.folderRequests[0].hwndOwner);
  EXPECT_EQ(nullptr, seams_.folderRequests[0].pidlRoot);
  EXPECT_NE(nullptr, seams_.folderRequests[0].pszDisplayName);
  EXPECT_EQ(L"C:\\fonts", afterBrowse);
}

TEST_F(SmallDialogs, PngResourceLoadsAndReleasesItsBlock) {
  HGLOBAL first = nullptr;
  {
    CGdiPlusBitmapResource picture;
    // A missing resource fails, and the object reports nothing loaded.
    EXPECT_FALSE(picture.Load(L"NO_SUCH_PICTURE", L"PNG"));
    EXPECT_FALSE(picture.IsLoaded());
    ASSERT_TRUE(picture.Load(L"IDR_PNG_GUESTION", L"PNG"));
    EXPECT_EQ(40u, picture.GetWidth());
    first = picture.GetBuffer();
    ASSERT_NE(nullptr, first);
    // After a successful load, the buffer is a global block locked exactly once.
    EXPECT_EQ(1u, GlobalFlags(first) & GMEM_LOCKCOUNT);
    // A failed reload releases what the first load held.
    EXPECT_FALSE(picture.Load(L"NO_SUCH_PICTURE", L"PNG"));
    EXPECT_EQ(nullptr, picture.GetBuffer());
    // GlobalSize reads 0 for the handle once the block is released.
    EXPECT_EQ(0u, GlobalSize(first));
    ASSERT_TRUE(picture.Load(L"IDR_PNG_GUESTION", L"PNG"));
    first = picture.GetBuffer();
  }
  // Destroying the object releases the block from the second load in the same way.
  EXPECT_EQ(0u, GlobalSize(first));  // released with the object
}

// Saves pictures of the prompt and the font-folder dialog. Each dialog is closed with WM_CLOSE
// once its picture is taken.
TEST_F(SmallDialogs, Screenshots) {
  OnModal([](CDialog* dialog) {
    EXPECT_TRUE(SaveScreenshot(dialog->m_hWnd, L"prompt-dialog"));
    PostMessageW(dialog->m_hWnd, WM_CLOSE, 0, 0);
  });
  CPromptDialog prompt(L"C:\\Books\\Annual report 2026.lumx");
  prompt.DoModal();
  OnModal([](CDialog* dialog) {
    EXPECT_TRUE(SaveScreenshot(dialog->m_hWnd, L"reset-font-dialog"));
    PostMessageW(dialog->m_hWnd, WM_CLOSE, 0, 0);
  });
  CResetFontDialog font(nullptr);
  font.DoModal();
}

}  // namespace
