// The three bridge objects behind KivInkforgeBridge.h.
#pragma once

#include <windows.h>

#include <vector>

#include "KivInkforgeBridge.h"
#include "KivPrintCom.h"
#include "ThreadInterfaces.h"

namespace bridge {

class CPrnLUMXPageBridge final : public IPrnLUMXPageBridge {
 public:
  // Creates the server's page proxy on the calling thread; without it the
  // page's calls do nothing.
  CPrnLUMXPageBridge();

  int32_t BeginPage() override;
  int32_t EndPage() override;
  int32_t AddTextFont(const printer::TextFontRecord* font) override;
  int32_t AddTextNode(const printer::TextNodeRecord* node) override;
  int32_t AddPathNode(const printer::PathNodeRecord* path) override;
  int32_t AddImageNode(const printer::ImageNodeRecord* image) override;

 private:
  IPrnPageProxy* Page() { return ThreadInterface<IPrnPageProxy>(threads_); }
  CThreadInterfaces threads_;
};

class CKivPrintBridge;

class CPrnLUMXDocBridge final : public IPrnLUMXDocBridge {
 public:
  ~CPrnLUMXDocBridge();

  IPrnLUMXDocBridge* Delete(unsigned flags) override;
  int32_t BeginDoc() override;
  int32_t EndDoc() override;
  IPrnLUMXPageBridge* AddNewPage(const int32_t* rect) override;
  int32_t MD5Ex(const uint8_t* message, int32_t length, uint8_t* digest) override;
  int32_t SetConvertParams(const printer::DocParams* params) override;

  // Takes over the document proxy created on the calling thread.
  void SetProxy(IPrnDocProxy* proxy) { threads_.SetCreated(proxy, IID_IPrnDocProxy); }

 private:
  void End();
  IPrnDocProxy* Document() { return ThreadInterface<IPrnDocProxy>(threads_); }

  CRITICAL_SECTION pagesLock_;
  bool pagesLockReady_ = false;
  std::vector<CPrnLUMXPageBridge*> pages_;  // in creation order
  CThreadInterfaces threads_;
  CKivPrintBridge* owner_ = nullptr;  // the engine that lists it, until either ends

  friend class CKivPrintBridge;
  CPrnLUMXDocBridge();
};

class CKivPrintBridge final : public IKivPrintBridge {
 public:
  ~CKivPrintBridge() { End(); }

  IKivPrintBridge* Delete(unsigned flags) override;
  void Release() override;
  IPrnLUMXDocBridge* AddDoc(const printer::JobDescriptor* job) override;
  int32_t GetCurLanguage() override;
  int32_t Slot4() override;

 private:
  void End();
  void Forget(CPrnLUMXDocBridge* document);

  // Every document AddDoc made, in creation order: the driver may still hold
  // an earlier one, so each lives until it is deleted or the engine ends.
  std::vector<CPrnLUMXDocBridge*> documents_;
  friend class CPrnLUMXDocBridge;
  IInkforgeExt* ext_ = nullptr;
  DWORD comThread_ = 0;   // the thread on which AddDoc started COM
  unsigned comStarts_ = 0;
};

// 2 when SysParam.ini of the 4.0 per-user data folder names "ENU", else 1.
int32_t ReadBridgeLanguage();

}  // namespace bridge
