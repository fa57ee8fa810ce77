/*
 * Implements the bridge objects a printer driver calls to forward a job to local COM servers. An
 * engine creates documents, each document creates pages, and pages pass text, font, path and image
 * records on. Bulky record parts travel as payload files, whose paths go over as BSTRs. The engine
 * lists every document it creates, a document unlists itself when destroyed, and a document
 * deletes its pages in End. Each slot that builds strings runs inside Guarded, so an exception
 * becomes that slot's failure value.
 */
#include "BridgeObjects.h"

#include <objbase.h>
#include <oleauto.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "BridgePayloads.h"
#include "payload_files.h"

namespace bridge {
namespace {

// A BSTR for the duration of one call; null text gives a null BSTR.
class CBstr {
 public:
  explicit CBstr(const wchar_t* text) : b_(text ? SysAllocString(text) : nullptr) {}
  // Copies exactly size characters, not stopping at the first null character.
  explicit CBstr(const std::wstring& text)
      : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~CBstr() { SysFreeString(b_); }
  CBstr(const CBstr&) = delete;
  CBstr& operator=(const CBstr&) = delete;
  // A CBstr built inside a call's argument list lives until the full expression ends, so the BSTR
  // stays valid for the whole call.
  operator BSTR() const { return b_; }

 private:
  BSTR b_;
};

// A fixed text array as a terminated text even when the driver filled it to the end.
template <size_t N>
std::wstring FixedText(const wchar_t (&text)[N]) {
  // Stops at N, so an array filled to the end is never read past its last element.
  size_t n = 0;
  while (n < N && text[n] != L'\0') ++n;
  return std::wstring(text, n);
}

// Runs one slot's work; an exception (memory running out inside a string)
// ends the slot with its usual failure value instead of reaching the driver.
template <class R, class F>
R Guarded(R failure, F&& work) {
  try {
    return work();
  } catch (...) {
    return failure;
  }
}

RECT ToRect(const printer::RecordRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
RECTL ToRectl(const printer::RecordRect& r) { return RECTL{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// ---- page ----

CPrnLUMXPageBridge::CPrnLUMXPageBridge() {
  IPrnPageProxy* proxy = nullptr;
  // When creation fails, nothing is stored in threads_.
  if (SUCCEEDED(CoCreateInstance(CLSID_PrnPageProxy, nullptr, CLSCTX_LOCAL_SERVER, IID_IPrnPageProxy,
                                 reinterpret_cast<void**>(&proxy))))
    threads_.SetCreated(proxy, IID_IPrnPageProxy);
}

int32_t CPrnLUMXPageBridge::BeginPage() {
  if (IPrnPageProxy* page = Page()) page->BeginPage();
  return 0;
}

int32_t CPrnLUMXPageBridge::EndPage() {
  if (IPrnPageProxy* page = Page()) page->EndPage();
  return 0;
}

int32_t CPrnLUMXPageBridge::AddTextFont(const printer::TextFontRecord* f) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    IPrnPageProxy* page = Page();
    if (!page || !f) return 0;
    LONG id = 0;
    // Returns the server's font id, or 0 for a missing page or record, a failed call or an
    // exception.
    HRESULT hr = page->AddTextFont(CBstr(FixedText(f->szFaceName)), f->dFontSize, f->bItalic, f->bBold, f->nFontID,
                                   f->nUsedInPage, f->nWinCharSet, f->nCount, f->bVertical, f->bDownLoad, &id);
    return FAILED(hr) ? 0 : id;
  });
}

int32_t CPrnLUMXPageBridge::AddTextNode(const printer::TextNodeRecord* n) {
  return Guarded<int32_t>(0, [&]() -> int32_t {
    IPrnPageProxy* page = Page();
    if (!page || !n) return 0;
    double ctm[6];
    std::memcpy(ctm, n->dCTM, sizeof ctm);
    // The address of the record's last field; the server sees a copy of the
    // int32 it points to.
    LONG** next = reinterpret_cast<LONG**>(const_cast<int32_t**>(&n->pNext));
    // The call's result is ignored, and the slot returns 0 in every case.
    page->AddTextNode(CBstr(FixedText(n->szText)), n->nFontID, n->bFill, n->bStroke, n->dFontSize, n->nReadDirection,
                      n->nCharDirection, n->iSolidColor, ToRect(n->rectBBox), ctm, n->bUserCTM, n->nGlyphs, n->dX,
                      n->dY, n->bUnderLine, n->bDeleteLine, n->dCharDistance, n->dCharSpace, n->dWordSpace,
                      n->bUnicode, next);
    return 0;
  });
}

int32_t CPrnLUMXPageBridge::AddPathNode(const printer::PathNodeRecord* r) {
  // Returns 1 in every case except a record whose path or clip chain does not end, which gives 0.
  return Guarded<int32_t>(1, [&]() -> int32_t {
    IPrnPageProxy* page = Page();
    if (!page || !r) return 1;
    // A list that runs back into itself would be written until the disk is full.
    if (!printer::ChainEnds(r->pPath) || !printer::ChainEnds(r->pClip)) return 0;
    CPayloadFiles files;
    PathPayloads p = WritePathPayloads(*r, files);
    double dash[3];
    // szDash is copied as three doubles into a local array for the call.
    std::memcpy(dash, r->szDash, sizeof dash);
    page->AddPathNode(r->dWidth, r->bNoneZero, r->dFillColor, r->dStrokeColor, r->dFillOpacity, r->dStrokeOpacity,
                      r->nLineJoin, r->nLineCap, r->endType, dash, ToRectl(r->rcBBox), CBstr(p.path), CBstr(p.clip),
                      r->bHasClip, ToRectl(r->rcPathBBox), r->tail.bBothInROP);
    return 1;
  });
}

int32_t CPrnLUMXPageBridge::AddImageNode(const printer::ImageNodeRecord* r) {
  return Guarded<int32_t>(1, [&]() -> int32_t {
    IPrnPageProxy* page = Page();
    if (!page || !r) return 1;
    if (!printer::ChainEnds(r->pClip)) return 0;
    CPayloadFiles files;
    // Payload files are written for the image's parts and the clip, and their paths are passed
    // below. Only the clip chain is checked for an end first.
    ImagePayloads p = WriteImagePayloads(*r, files);
    double ctm[6];
    std::memcpy(ctm, r->dCTM, sizeof ctm);
    page->AddImageNode(r->nImageType, r->rcImageBBoxLeft, r->rcImageBBoxRight, r->rcImageBBoxTop,
                       r->rcImageBBoxBottom, CBstr(p.info), r->nBmpInfoSize, CBstr(p.data), r->nBmpDataSize, ctm,
                       r->dOpacity, CBstr(p.clip), CBstr(FixedText(r->szTmpImgPath)), r->m_bRopImg, CBstr(p.digest),
                       r->bBothInROP, r->bTopDown);
    return 1;
  });
}

// ---- document ----

CPrnLUMXDocBridge::CPrnLUMXDocBridge() {
  // pagesLockReady_ lets the destructor delete the lock only after it was set up.
  InitializeCriticalSection(&pagesLock_);
  pagesLockReady_ = true;
}

CPrnLUMXDocBridge::~CPrnLUMXDocBridge() {
  // The engine's End sets owner_ to null before deleting a document, so this call back happens
  // only for documents deleted on their own.
  if (owner_) owner_->Forget(this);
  End();
  if (pagesLockReady_) DeleteCriticalSection(&pagesLock_);
}

void CPrnLUMXDocBridge::End() {
  EnterCriticalSection(&pagesLock_);
  // Pages are deleted under the lock, so every page pointer AddNewPage returned is no longer valid
  // afterwards.
  for (CPrnLUMXPageBridge* page : pages_) delete page;
  pages_.clear();
  LeaveCriticalSection(&pagesLock_);
  threads_.ReleaseAll();
}

IPrnLUMXDocBridge* CPrnLUMXDocBridge::Delete(unsigned flags) {
  if (flags & 1) {
    // With bit 0 set, the object is gone, and the returned pointer must not be used.
    delete this;
  } else {
    End();
  }
  return this;
}

int32_t CPrnLUMXDocBridge::BeginDoc() {
  if (IPrnDocProxy* document = Document()) document->BeginDoc();
  return 0;
}

int32_t CPrnLUMXDocBridge::EndDoc() {
  if (IPrnDocProxy* document = Document()) document->EndDoc();
  return 0;
}

IPrnLUMXPageBridge* CPrnLUMXDocBridge::AddNewPage(const int32_t* rect) {
  // A page is created and listed even when there is no document proxy or no rect.
  CPrnLUMXPageBridge* page = new (std::nothrow) CPrnLUMXPageBridge();
  if (!page) return nullptr;
  IPrnDocProxy* document = Document();
  // The interface takes left, right, top, bottom.
  if (document && rect) document->AddNewPage(rect[0], rect[2], rect[1], rect[3]);
  EnterCriticalSection(&pagesLock_);
  try {
    pages_.push_back(page);
  } catch (const std::bad_alloc&) {
    // The server may already have been told of the page. Only the local object is dropped, and the
    // caller gets null.
    delete page;
    page = nullptr;
  }
  LeaveCriticalSection(&pagesLock_);
  return page;
}

int32_t CPrnLUMXDocBridge::MD5Ex(const uint8_t* message, int32_t length, uint8_t* digest) {
  return Guarded<int32_t>(1, [&]() -> int32_t {
    IPrnDocProxy* document = Document();
    if (!document) return 1;
    CPayloadFiles files;
    // Two payload paths are taken. The message is written only when its path is non-empty, the
    // message is non-null and the length is positive.
    const std::wstring messageFile = files.Add(), digestFile = files.Add();
    if (!messageFile.empty() && message && length > 0)
      printer::WritePayloadBytes(messageFile.c_str(), message, static_cast<size_t>(length));
    HRESULT hr = document->MD5Ex(CBstr(messageFile), length, CBstr(digestFile));
    if (digest) {
      // Fewer than 16 bytes from the server (or none) leave zeros.
      uint8_t answer[printer::kDigestSize] = {};
      if (SUCCEEDED(hr)) printer::ReadPayloadBytes(digestFile.c_str(), answer, sizeof answer);
      std::memcpy(digest, answer, sizeof answer);
    }
    // Returns 1 in every case, even when the server call fails.
    return 1;
  });
}

int32_t CPrnLUMXDocBridge::SetConvertParams(const printer::DocParams* p) {
  return Guarded<int32_t>(1, [&]() -> int32_t {
    IPrnDocProxy* document = Document();
    if (!document || !p) return 1;
    document->SetConvertParams(CBstr(FixedText(p->szSrcFile)), CBstr(FixedText(p->szDstFile)),
                               CBstr(FixedText(p->szTPLName)), CBstr(FixedText(p->szCoverFile)),
                               CBstr(FixedText(p->szHongtouFile)), CBstr(FixedText(p->szWatermarkFile)),
                               CBstr(FixedText(p->szSecurityFile)), CBstr(FixedText(p->szWordInfoFile)),
                               p->nExternJobID, p->dPPTWidth, p->dPPTHeight, CBstr(p->pszTitle), CBstr(p->pszAuthor),
                               CBstr(p->pszSubject), CBstr(p->pszKeyWords));
    return 1;
  });
}

// ---- engine ----

void CKivPrintBridge::Forget(CPrnLUMXDocBridge* document) {
  // Removes every entry for this document.
  documents_.erase(std::remove(documents_.begin(), documents_.end(), document), documents_.end());
}

void CKivPrintBridge::End() {
  std::vector<CPrnLUMXDocBridge*> documents;
  // Swapping empties the list first, so no entry stays in documents_ while its document is
  // deleted.
  documents.swap(documents_);
  for (CPrnLUMXDocBridge* document : documents) {
    document->owner_ = nullptr;
    delete document;
  }
  if (ext_) {
    ext_->Release();
    ext_ = nullptr;
  }
  // COM ends only on the thread that started it, once for each start.
  if (comStarts_ > 0 && GetCurrentThreadId() == comThread_) {
    for (; comStarts_ > 0; --comStarts_) CoUninitialize();
  }
}

IKivPrintBridge* CKivPrintBridge::Delete(unsigned flags) {
  if (flags & 1) {
    delete this;
  } else {
    End();
  }
  return this;
}

// Release deletes the engine, ending all its documents through the destructor.
void CKivPrintBridge::Release() { Delete(1); }

IPrnLUMXDocBridge* CKivPrintBridge::AddDoc(const printer::JobDescriptor* job) {
  return Guarded<IPrnLUMXDocBridge*>(static_cast<IPrnLUMXDocBridge*>(nullptr), [&]() -> IPrnLUMXDocBridge* {
    if (!job) return nullptr;
    // The driver may still hold an earlier document: it stays alive (and
    // listed) until it is deleted or the engine ends.
    if (ext_) {
      ext_->Release();
      ext_ = nullptr;
    }
    CPrnLUMXDocBridge* document = new (std::nothrow) CPrnLUMXDocBridge();
    if (!document) return nullptr;
    try {
      // The document is listed before any server call, so every later failure return leaves it
      // owned by the engine until it is deleted or End runs.
      documents_.push_back(document);
    } catch (const std::bad_alloc&) {
      delete document;
      return nullptr;
    }
    document->owner_ = this;
    // Every successful start, an already-started apartment included, is counted. Example: two
    // AddDoc calls on one thread leave comStarts_ at 2, and End later ends COM twice.
    HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(started)) {
      // On a new thread the count starts over, because starts made on the earlier thread cannot be
      // ended from here.
      if (comStarts_ == 0 || comThread_ != GetCurrentThreadId()) {
        // Starts on another thread cannot be ended from here; only this thread's count is kept.
        comThread_ = GetCurrentThreadId();
        comStarts_ = 0;
      }
      ++comStarts_;
    }
    if (FAILED(CoCreateInstance(CLSID_InkforgeExt, nullptr, CLSCTX_LOCAL_SERVER, IID_IInkforgeExt,
                                reinterpret_cast<void**>(&ext_)))) {
      ext_ = nullptr;
      return nullptr;
    }
    // Any result other than S_OK gives null, while the document stays listed.
    if (ext_->LoadInkforge() != S_OK) return nullptr;
    IPrnDocProxy* proxy = nullptr;
    if (FAILED(CoCreateInstance(CLSID_PrnDocProxy, nullptr, CLSCTX_LOCAL_SERVER, IID_IPrnDocProxy,
                                reinterpret_cast<void**>(&proxy))))
      return document;
    document->SetProxy(proxy);
    HRESULT hr = ext_->AddDoc(CBstr(FixedText(job->szSrcFile)), CBstr(FixedText(job->szDestFile)),
                              CBstr(FixedText(job->szTPLName)), CBstr(FixedText(job->szCoverFile)), job->dwJobID);
    // A failed AddDoc gives null, though the document already holds its proxy and stays listed.
    return hr == S_OK ? document : nullptr;
  });
}

int32_t CKivPrintBridge::GetCurLanguage() { return ReadBridgeLanguage(); }

// Always returns 254.
int32_t CKivPrintBridge::Slot4() { return 254; }

int32_t ReadBridgeLanguage() {
  wchar_t appData[MAX_PATH] = {};
  // If the application data folder cannot be found, the result is 1.
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData))) return 1;
  const std::wstring ini = std::wstring(appData) + L"\\Orvent\\Zelvo Tavik\\4.0\\SysData\\SysParam.ini";
  wchar_t language[10] = {};
  GetPrivateProfileStringW(L"LanguageVersion", L"Language", L"CHS", language, 10, ini.c_str());
  // Only exactly "ENU" gives 2. Any other value, the default "CHS" included, gives 1.
  return wcscmp(language, L"ENU") == 0 ? 2 : 1;
}

}  // namespace bridge

// Returns null when memory is short. The engine is ended through Release or Delete with bit 0 set.
extern "C" bridge::IKivPrintBridge* PrintToLUMXBridge() { return new (std::nothrow) bridge::CKivPrintBridge(); }
