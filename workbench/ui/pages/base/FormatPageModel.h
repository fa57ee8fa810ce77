// CFormatPageModel: what the convert and split pages' models share: the
// host's settings read at start, the output format switch with its template
// option, and the message boxes that refuse an input.
#pragma once

#include <windows.h>

#include "BatchSettings.h"
#include "PageHost.h"
#include "TavikContainers.h"
#include "TavikString.h"
#include "ZelvoTavikOptions.h"

class CFormatPageModel {
 public:
  int m_lumOutput = 0;   // older format
  int m_lumxOutput = 1;  // packaged format
  CStringArray m_templateNames;

  bool IsPackaged() const { return m_lumxOutput != 0; }
  bool FormatPinned() const { return formatPinned_; }

  IPageHost* Host() const { return host_; }
  CZelvoTavikOptions* Options() const { return options_; }
  const CString& Title() const { return title_; }
  const CString& ProgramFolder() const { return programFolder_; }

  // Message box: text + blank + string id (id 0: the text alone).
  void Refuse(const wchar_t* text, UINT id) const;
  void RefuseText(const wchar_t* text) const;

 protected:
  CFormatPageModel(IPageHost* host, IFileProbe* probe) : host_(host), probe_(probe) {}
  ~CFormatPageModel() = default;

  // The owner of the page's message boxes.
  virtual HWND Owner() const = 0;

  // Reads the host's settings and format lists; the input masks lose
  // notInput. The format is packaged where it is pinned (English or 64-bit
  // system), else as the options say.
  void ReadHost(const wchar_t* notInput);
  void ChooseFormat(int packaged);
  // The template option of the format chosen.
  void SetTemplateOption(const wchar_t* name);
  // After a submitted job (batch settings present): the batch settings keep
  // templateName; the options take their folders and template.
  void KeepInSettings(const CString& templateName);
  // The first listed template of name, ignoring case; -1 for none.
  int FindTemplate(const CString& name) const;
  // Refuses path when tooLong and when its file name holds characters no
  // file name may; false when refused (both are said where both apply).
  bool PathPasses(const CString& path, bool tooLong) const;

  IPageHost* host_;
  IFileProbe* probe_;
  CZelvoTavikOptions* options_ = nullptr;
  CBatchSettings* batchSettings_ = nullptr;
  CString title_, programFolder_;
  CString printedMasks_, inputMasks_;
  CStringList printedExtensions_, openFilters_, groupFilters_;
  bool formatPinned_ = false;
};
