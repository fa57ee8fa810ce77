// The four classes of KivPrintComLib as ZelPrintServer implements them.
//
// Every method answers S_OK, also when it did nothing (no engine, no bound
// document or page); only IInkforgeExt::LoadInkforge and AddDoc report
// failure, with the result 1 (S_FALSE).
#pragma once

#include <windows.h>

#include "ComObject.h"
#include "InkforgeEngine.h"
#include "KivPrintCom.h"
#include "PrintSession.h"

namespace printserver {

// The object behind CLSID_InkforgeExt; as a CDispatchObject it takes one CComModule lock in its
// constructor and gives it back in its destructor, so the server does not start its shutdown wait
// while a client holds one.
class CInkforgeExt : public comserver::CDispatchObject<IInkforgeExt, &IID_IInkforgeExt> {
 public:
  // Runs from Release when the last reference goes; the base destructor, which drops the module
  // lock, runs after it.
  ~CInkforgeExt() override;

  // Callable through the vtable or by name through IDispatch, whose Invoke reaches this override
  // via DispInvoke and the type information of IInkforgeExt.
  HRESULT STDMETHODCALLTYPE LoadInkforge() override;
  HRESULT STDMETHODCALLTYPE AddDoc(BSTR szSrcFileName, BSTR szDestFileName, BSTR szTPLName, BSTR szCoverFileName,
                                   ULONG dwJobID) override;
  HRESULT STDMETHODCALLTYPE GetCurLanguage(LONG* lLanguage) override;

 private:
  HRESULT Load();

  // Both start null, so a newly created object has no engine.
  HMODULE module_ = nullptr;
  IInkforgeEngine* engine_ = nullptr;
};

// Created with new through CClassFactory in RunServer, so it must be a concrete class:
// ILUMXBuilderProxy adds no method that needs a body here, and the object answers only the
// IUnknown and IDispatch calls its base implements.
class CLUMXBuilderProxy : public comserver::CDispatchObject<ILUMXBuilderProxy, &IID_ILUMXBuilderProxy> {};

// Each CreateInstance builds a new object, so every client activation gets its own document_;
// nothing here is shared between proxies.
class CPrnDocProxy : public comserver::CDispatchObject<IPrnDocProxy, &IID_IPrnDocProxy> {
 public:
  HRESULT STDMETHODCALLTYPE BeginDoc() override;
  HRESULT STDMETHODCALLTYPE EndDoc() override;
  HRESULT STDMETHODCALLTYPE AddNewPage(LONG lLeft, LONG lRight, LONG lTop, LONG lBottom) override;
  HRESULT STDMETHODCALLTYPE MD5Ex(BSTR pMsg, LONG lMsgLen, BSTR pDigest) override;
  HRESULT STDMETHODCALLTYPE SetConvertParams(BSTR szSrcFile, BSTR szDstFile, BSTR szTPLName, BSTR szCoverFile,
                                             BSTR szHongtouFile, BSTR szWatermarkFile, BSTR szSecurityFile,
                                             BSTR szWordInfoFile, LONG nExternJobID, DOUBLE dPPTWidth,
                                             DOUBLE dPPTHeight, BSTR pszTitle, BSTR pszAuthor, BSTR pszSubject,
                                             BSTR pszKerWords) override;

 private:
  CBinding<IInkforgeDocument> document_;
};

class CPrnPageProxy : public comserver::CDispatchObject<IPrnPageProxy, &IID_IPrnPageProxy> {
 public:
  HRESULT STDMETHODCALLTYPE BeginPage() override;
  HRESULT STDMETHODCALLTYPE EndPage() override;
  HRESULT STDMETHODCALLTYPE AddTextFont(BSTR szFaceName, DOUBLE dFontSize, LONG bItalic, LONG bBold, LONG nFontID,
                                        LONG nUsedInPage, BYTE nWinCharSet, INT nCount, LONG bVertical,
                                        LONG bDownLoad, LONG* lFontID) override;
  // The language turns dCTM into a DOUBLE pointer, so the six elements come from the interface's
  // declaration and are not checked; rectBBox arrives by value.
  HRESULT STDMETHODCALLTYPE AddTextNode(BSTR szText, LONG nFontID, LONG bFill, LONG bStroke, DOUBLE dFontSize,
                                        LONG nReadDirection, LONG nCharDirection, ULONG iSolidColor,
                                        struct tagRECT rectBBox, DOUBLE dCTM[6], LONG bUserCTM, LONG nGlyphs,
                                        DOUBLE dX, DOUBLE dY, LONG bUnderLine, LONG bDeleteLine,
                                        DOUBLE dCharDistance, DOUBLE dCharSpace, DOUBLE dWordSpace, LONG bUnicode,
                                        LONG** pNext) override;
  // szDash likewise arrives as a pointer; the two RECTL boxes come by value.
  HRESULT STDMETHODCALLTYPE AddPathNode(DOUBLE dWidth, LONG bNoneZero, ULONG dFillColor, ULONG dStrokeColor,
                                        DOUBLE dFillOpacity, DOUBLE dStrokeOpacity, INT nLineJoin, INT nLineCap,
                                        INT endType, DOUBLE szDash[3], struct _RECTL rcBBox, BSTR pPathContent,
                                        BSTR pClip, LONG bHasClip, struct _RECTL rcPathBBox,
                                        LONG bBothInROP) override;
  HRESULT STDMETHODCALLTYPE AddImageNode(LONG nImageType, DOUBLE rcImageBBoxLeft, DOUBLE rcImageBBoxRight,
                                         DOUBLE rcImageBBoxTop, DOUBLE rcImageBBoxBottom, BSTR pBitmapInfo,
                                         LONG nBmpInfoSize, BSTR pBitmapData, LONG nBmpDataSize, DOUBLE dCTM[6],
                                         DOUBLE dOpacity, BSTR pClip, BSTR szTmpImgPath, LONG m_bRopImg, BSTR szMD5,
                                         LONG bBothInROP, LONG bTopDown) override;

 private:
  CBinding<IInkforgePage> page_;
};

}  // namespace printserver
