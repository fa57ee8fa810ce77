// CPlaceholderPage: a page of the main window whose own behaviour is not
// built yet. It is made from its page template with the page's controls,
// scales them like the real page would, and records what the main window
// asks of it (one text per call, in order).
#pragma once

#include <string>
#include <vector>

#include "Dialog.h"

// The layout values the main window computes once for every page.
struct CPageLayout {
  int dpi = 96;
  float factorX = 0.0f;
  float factorY = 0.0f;
};

class CPlaceholderPage : public CDialog {
 public:
  explicit CPlaceholderPage(UINT templateId) : templateId_(templateId) {}

  // A hidden child page of parent from its template.
  bool CreatePage(HWND parent, const CPageLayout& layout);
  // Shows (1) or hides (0) the page.
  void ShowPage(int show);
  UINT GetTemplateId() const { return templateId_; }

  const std::vector<std::wstring>& GetCalls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 protected:
  BOOL OnInitDialog() override;
  void Record(const std::wstring& call) { calls_.push_back(call); }

 private:
  UINT templateId_;
  CPageLayout layout_;
  std::vector<std::wstring> calls_;
};
