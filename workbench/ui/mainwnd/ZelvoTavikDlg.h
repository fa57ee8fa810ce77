// CZelvoTavikDlg: the workbench's main window (template 102 of the resource
// library, window class "Zelvo Tavik"). It draws its own frame: background
// picture IDB_BACKGROUND, five picture buttons (1001 minimise, 1002 close, 1003-1005
// menus) and five tab labels down the left side, and hosts the five pages of
// which one is visible: 0 convert, 1 batch and watch folders, 2 merge,
// 3 split, 4 job monitor. Its initialisation builds the application's
// working environment, queues the jobs kept from the last run and reads the
// command line; closing it decides what happens to waiting jobs and ends the
// program. WM_COPYDATA from other processes goes to CCopyDataHandler.
#pragma once

#include <windows.h>

#include <functional>

#include "AppWindows.h"
#include "CopyDataHandler.h"
#include "Dialog.h"
#include "KivBatchDlg.h"
#include "KivConvertDlg.h"
#include "KivDynamicButton.h"
#include "KivMeldDlg.h"
#include "KivStatic.h"
#include "KivUnBindDlg.h"
#include "KivResultDlg.h"
#include "MonitorPageHost.h"
#include "SplashWnd.h"

enum MainPage { kPageConvert = 0, kPageBatch = 1, kPageMerge = 2, kPageSplit = 3, kPageMonitor = 4, kPageCount = 5 };

// The layout factors from the window's size as created (w, h) and the
// background picture's (bw, bh): fx = (w - bw) * 0.75 / w,
// fy = (h - bh) * 0.55 / h; 0 for an empty window.
void ComputeLayoutFactors(int w, int h, int bw, int bh, float* fx, float* fy);

class CZelvoTavikDlg : public CDialog,
                       public IMainWindow,
                       public IPageSwitcher,
                       public IMonitorPageHost,
                       private ICopyDataSinks {
 public:
  // Takes the splash window object (may be null) and deletes it once it
  // has served.
  explicit CZelvoTavikDlg(CSplashWnd* splash);
  ~CZelvoTavikDlg() override;

  // IMainWindow
  HWND GetHwnd() override { return CDialog::GetHwnd(); }
  ISplashWindow* GetSplashWnd() override { return splash_; }
  HWND GetResultDlg() override { return result_.GetHwnd(); }
  // From any thread: another thread's request runs on the window's thread.
  void ShowResultPage() override;
  void SetShowMessages(int show) override { progress_.SetShowMessages(show); }
  bool PreTranslateMessage(MSG* message) override;
  IJobMonitor* GetJobMonitor() override { return result_.GetHwnd() ? result_.GetJobMonitor() : nullptr; }
  IJobRunMonitor* GetJobRunMonitor() override { return result_.GetHwnd() ? result_.GetJobRunMonitor() : nullptr; }

  // IMonitorPageHost
  bool IsClosing() override { return closing_ != 0; }
  HBITMAP GetBackgroundBitmap() override { return background_.GetSafeHandle(); }
  int GetDpi() override { return layout_.dpi; }
  float GetLayoutFactorX() override { return layout_.factorX; }
  float GetLayoutFactorY() override { return layout_.factorY; }

  // The job runner's view of the print-progress state (execution thread).
  void ResetRunnerResult() override { progress_.ResetRunnerResult(); }
  bool HasRunnerResult() override { return progress_.HasRunnerResult(); }
  int GetRunnerResult() override { return progress_.GetRunnerResult(); }
  void ResetPageCounter() override { progress_.ResetPageCounter(); }
  CPrintProgress& GetPrintProgress() { return progress_; }

  // IPageSwitcher: show a page (nothing when it already is the current one).
  void ShowConvertPage() override { ShowPage(kPageConvert); }
  void ShowBatchPage() override { ShowPage(kPageBatch); }
  void ShowMergePage() override { ShowPage(kPageMerge); }
  void ShowSplitPage() override { ShowPage(kPageSplit); }

  void SelectPage(int page);
  int GetCurrentPage() const { return currentPage_; }
  int IsLumxOutput();

  CKivConvertDlg& GetConvertPage() { return convert_; }
  CKivBatchDlg& GetBatchPage() { return batch_; }
  CKivMeldDlg& GetMeldPage() { return meld_; }
  // The background picture (null without one); the pages draw their part of it.
  HBITMAP GetBackgroundBitmap() const { return background_.GetSafeHandle(); }
  CKivUnBindDlg& GetSplitPage() { return split_; }
  CKivResultDlg& GetResultPage() { return result_; }
  CKivStatic& GetTab(int index) { return tabs_[index]; }
  const CPageLayout& GetLayout() const { return layout_; }

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override { CloseCommand(); }
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(HDC dc, HWND child, UINT kind) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Tab labels and pages.
  virtual void InitLayout();
  // Commands of the button menus and of the keyboard (1003-1005, 32778...);
  // MainWndCommands.cpp.
  virtual void OnMenuCommand(UINT id);
  // The folder of the running program, with a trailing '\': TavikUI and the
  // add-in registration tool are taken from there only.
  virtual CString GetOwnFolder();

 private:
  void ShowPage(int page);
  void ForgetSplash();
  void ForgetMainWindow();
  void FitToBackground();
  void LoadButtonImages();
  void EraseBackground(HDC dc);
  void OnMouseMoveForTabs(WPARAM flags, LPARAM point);
  void CloseCommand();
  void RestoreJobHistory();
  void ProcessCommandLine();
  // Runs a command line's handling, which may ask the overwrite prompt; a
  // close asked for meanwhile follows it.
  void RunCommandLine(const std::function<void()>& apply);

  // Menu commands (MainWndCommands.cpp).
  void ShowButtonMenu(UINT button);
  CString MessageTitle();
  void OpenJobCommand();
  void OpenJobFile(const wchar_t* path);
  void SaveJobCommand();
  void TemplatesCommand();
  void OutputFlagCommand();
  void BatchSettingsCommand();
  void ResetFontCommand();
  void WebPageCommand();
  void AboutCommand();
  void SupportMailCommand();
  void OfficeAddinCommand();
  void LanguageCommand(bool english);

  // ICopyDataSinks
  void InfoMessage(const char* text, int type) override;
  void Progress(JobProgressRecord* record) override;
  CKivEstimateEngine* GetEstimator() override;
  int GetCurrentJobId() override;
  bool GetWorkFolder(CString& folder) override;
  CString GetRunnerErrorFormat() override;
  void ApplyConvertCommandLine(const wchar_t* commandLine) override;
  void ApplyMeldCommandLine(const wchar_t* commandLine) override;

  CGdiBitmap background_;
  HICON icon_ = nullptr;
  CKivDynamicButton buttons_[5];
  CKivUnBindDlg split_;
  CKivConvertDlg convert_;
  CKivBatchDlg batch_;
  CKivMeldDlg meld_;
  CKivResultDlg result_{this};
  CKivStatic tabs_[kPageCount];
  int currentPage_ = kPageConvert;
  CString programFolder_;
  CString title_;
  CSplashWnd* splash_;
  HBRUSH backgroundBrush_;
  CPageLayout layout_;
  CPrintProgress progress_;
  CCopyDataHandler copyData_;
  int closing_ = 0;
  // The close was asked for (the queue is held from then on), and command
  // lines in hand, whose prompts the close waits for.
  bool closeAsked_ = false;
  int commandLineRuns_ = 0;
};

// Runs the main window modally (a MainWindowRunner): creates the start-up
// splash window object, hands it to the application and the main window.
void RunMainWindow(ISplashWindow* splash);
