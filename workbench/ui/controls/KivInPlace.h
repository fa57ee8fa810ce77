// The cell editors that the lists open over one cell: CKivInPlaceEdit (text)
// and CKivInPlaceList (a choice from a drop-down list). Each is created with
// new as a child of the list, takes the focus, and when it loses the focus
// reports to the list's parent with LVN_ENDLABELEDIT (sender: the list's
// window; sender id: the editor's own id; item: row, column and the text, or
// a null text when Escape cancelled it); the list receives it reflected.
// Then the editor's window goes and the object deletes itself.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"

// Sends the end of a cell edit to the parent of list.
void SendEndLabelEdit(HWND list, int editorId, int row, int column, const wchar_t* text);

class CKivInPlaceEdit : public CEdit {
 public:
  CKivInPlaceEdit(int row, int column, const wchar_t* text) : row_(row), column_(column), initial_(text) {}
  bool PreTranslateMessage(MSG* message) override;

 protected:
  int OnCreate(CREATESTRUCTW* create) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnKillFocus(HWND next) override;
  void PostNcDestroy() override { delete this; }

 private:
  void GrowToText();

  int row_;
  int column_;
  CString initial_;
  int cancelled_ = 0;
};

class CKivInPlaceList : public CComboBox {
 public:
  CKivInPlaceList(int row, int column, std::vector<CString> choices, int selected)
      : row_(row), column_(column), choices_(std::move(choices)), selected_(selected) {}
  bool PreTranslateMessage(MSG* message) override;
  int GetSelected() const { return selected_; }

 protected:
  int OnCreate(CREATESTRUCTW* create) override;
  void OnChar(UINT ch, UINT repeat, UINT flags) override;
  void OnKillFocus(HWND next) override;
  bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void PostNcDestroy() override { delete this; }

 private:
  int row_;
  int column_;
  std::vector<CString> choices_;
  int selected_;
  int cancelled_ = 0;
};
