// What the window tests share: the English resource library as the
// resource handle, seams that answer every box and common dialog from a
// script (an unanswered box fails the test), a modal hook that runs a test's
// lambda, and PNG screenshots under the build's artifacts folder.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dialog.h"
#include "UiSeams.h"

class ScriptedSeams : public IUiSeams {
 public:
  struct Box {
    std::wstring text, caption;
    UINT flags;
    HWND owner;
  };
  struct FileRequest {
    std::wstring defaultExtension, filter, initialName;
    DWORD flags;
    std::wstring title, initialFolder;
  };
  struct HelpCall {
    std::wstring file;
    UINT command;
    DWORD_PTR data;
  };

  std::deque<int> boxAnswers;
  std::vector<Box> boxes;
  // Runs after each answered box, with the box's owner.
  std::function<void(HWND owner)> afterBox;
  // Save and open dialogs: each answer is a path, or empty for Cancel.
  std::deque<std::wstring> fileAnswers;
  std::vector<FileRequest> fileRequests;
  // Folder dialog: each answer a path, or empty for Cancel.
  std::deque<std::wstring> folderAnswers;
  std::vector<BROWSEINFOW> folderRequests;
  std::vector<std::wstring> folderTitles;
  std::vector<HelpCall> helpCalls;
  // Menus tracked: each item's command id with its enabled and checked
  // state (submenus' items included, in order), the top level's entries
  // (command ids, kMenuSeparator, kMenuPopup) and the point; each answer is
  // the command chosen (0: none).
  struct MenuItem {
    UINT id;
    bool enabled, checked;
  };
  struct MenuCall {
    std::vector<MenuItem> items;
    std::vector<UINT> entries;
    POINT point;
  };
  static constexpr UINT kMenuSeparator = 0, kMenuPopup = 0xFFFFFFFF;
  std::vector<MenuCall> menuCalls;
  std::deque<UINT> menuAnswers;
  // What the help calls return, in order; null once used up.
  std::deque<HWND> helpResults;

  int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) override;
  BOOL OpenFileDialog(OPENFILENAMEW* request) override { return FileDialog(request); }
  BOOL SaveFileDialog(OPENFILENAMEW* request) override { return FileDialog(request); }
  bool BrowseForFolder(BROWSEINFOW* request, wchar_t* path) override;
  HWND OpenHelp(HWND caller, const wchar_t* file, UINT command, DWORD_PTR data) override;
  UINT TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner) override;

 private:
  BOOL FileDialog(OPENFILENAMEW* request);
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs body once the next modal dialog is up.
  void OnModal(std::function<void(CDialog*)> body);
  static HINSTANCE TestModule() { return GetModuleHandleW(nullptr); }

  ScriptedSeams seams_;
  HMODULE resources_ = nullptr;
};

// Sends every message waiting for this thread.
void PumpMessages();
// Saves window (with its frame) as build\<preset>\artifacts\<name>.png.
bool SaveScreenshot(HWND window, const wchar_t* name);
