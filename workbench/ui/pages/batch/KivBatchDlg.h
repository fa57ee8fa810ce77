// CKivBatchDlg: the batch and watch-folder page (page 1 of the main window,
// template 223). It keeps the folder pairs (source folder, output folder,
// template, packaged switch) shown in its CMapAutoConvertListCtrl and a
// copy of each in the batch settings' folder mappings, both kept equal by
// every add, remove and template change (edits of the mappings hold the
// queue manager's pairs lock). Starting the batch hands the pairs to the
// queue manager's folder scan and shows the job monitor; the watch box has
// the watch library watch them.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <vector>

#include "BatchPageModel.h"
#include "PageHost.h"
#include "Dialog.h"
#include "KivDynamicButton.h"
#include "MapAutoConvertListCtrl.h"
#include "KivPageDlg.h"

class CAppPageHost;

class CKivBatchDlg : public CKivPageDlg {
 public:
  // host and probe (not owned) may be null: the application object and the
  // real folder tests then serve.
  explicit CKivBatchDlg(IPageHost* host = nullptr, IBatchFolderProbe* probe = nullptr);
  ~CKivBatchDlg() override;

  virtual void ShowPage(int show);
  void FillTemplateList();
  int IsWatchChecked() const;
  bool IsPageEnabled() const { return m_hWnd && ::IsWindowEnabled(m_hWnd); }
  // The packaged-e-book switch.
  int IsLumxOutput() const { return m_lumxOutput; }

  void OnStartBatch();
  void OnBrowseSource() { BrowseFolder(true); }
  void OnBrowseOutput() { BrowseFolder(false); }
  void OnRemovePairs();
  void OnAddPair();
  void OnRemoveAllPairs();
  void OnManageTemplates();
  void OnFolderChanged();
  void OnDropFiles(HDROP drop) override;
  void OnLumOutput() { OnOutputFormat(0); }
  void OnLumxOutput() { OnOutputFormat(1); }
  void OnWatchToggle();

  const std::vector<std::unique_ptr<CDirTemplateItem>>& Pairs() const { return pairs_; }
  const CStringArray& TemplateNames() const { return templateNames_; }
  CMapAutoConvertListCtrl& List() { return list_; }

  // Data bound to the controls.
  CString m_source, m_output, m_templateName;
  int m_lumOutput = 0, m_lumxOutput = 1;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* exchange) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  CString HelpFolder() override { return host_->GetProgramFolder(); }

 private:
  void InitList();
  void UpdateButtons();
  void RefreshControls();
  void TakeControls();
  void BrowseFolder(bool source);
  void OnOutputFormat(int packaged);
  void EnableAddButton();
  void RemoveStalePairs();
  void TemplateChosen(int row);
  void SelectRow(int row);
  void Box(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
  CJobQueueManage* Queue() const { return host_->GetJobQueueManage(); }
  CString Title() const { return host_->GetAppTitle(); }

  std::unique_ptr<CAppPageHost> appHost_;
  IPageHost* host_;
  IBatchFolderProbe defaultProbe_;
  IBatchFolderProbe* probe_;
  CZelvoTavikOptions* options_ = nullptr;
  CBatchSettings* batchSettings_ = nullptr;
  std::vector<std::unique_ptr<CDirTemplateItem>> pairs_;
  CStringArray templateNames_;
  CMapAutoConvertListCtrl list_;
  CKivDynamicButton source_, output_, templates_, add_, start_, removeAll_, remove_;
};
