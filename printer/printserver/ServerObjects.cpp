/*
 * CInkforgeExt loads Inkforge.dll from the installed bin folder, makes the engine through its
 * PrintToLUMX export and starts documents. Each document made becomes the session's current
 * document, which a CPrnDocProxy binds in BeginDoc. Its AddNewPage sets the session's current
 * page, which a CPrnPageProxy binds in BeginPage. Calls should therefore follow LoadInkforge,
 * AddDoc, BeginDoc, AddNewPage, BeginPage, then the node calls. Proxy methods turn their COM
 * arguments into the engine's records through RecordFill, reading byte payloads from the files
 * their BSTRs name. When nothing is bound they return S_OK without doing anything.
 */
#include "ServerObjects.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "MessageBoxHelper.h"
#include "RecordFill.h"
#include "install_folder.h"
#include "payload_files.h"

namespace printserver {
namespace {

// Caption of the message boxes that report a failed load.
const wchar_t kCaption[] = L"Orvent LUMX Converter";

// The bytes of a payload file, at most `requested` of them: a negative
// request counts as 0 and one beyond the file's end is cut to what the file
// holds, so the engine never sees a byte the client did not send.
std::vector<uint8_t> ReadPayload(const wchar_t* path, LONG requested) {
  std::vector<uint8_t> bytes;
  WIN32_FILE_ATTRIBUTE_DATA info;
  // A request of 0 or less, a null path or a file whose attributes cannot be read all give an
  // empty payload.
  if (requested <= 0 || !path || !GetFileAttributesExW(path, GetFileExInfoStandard, &info)) return bytes;
  ULONGLONG size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // Takes the smaller of file size and request: a 40-byte file with a request of 100 gives 40
  // bytes.
  size_t want = size < static_cast<ULONGLONG>(requested) ? static_cast<size_t>(size) : static_cast<size_t>(requested);
  try {
    bytes.resize(want);
  } catch (const std::bad_alloc&) {
    // A request too large to allocate becomes an empty payload rather than an exception out of the
    // COM method.
    return std::vector<uint8_t>();
  }
  // Cut to the count ReadPayloadBytes reports, so a shorter read leaves no unread zero bytes at
  // the end.
  bytes.resize(printer::ReadPayloadBytes(path, bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

// The release call runs code from the loaded module, so it comes before FreeLibrary. EngineEnded
// makes every proxy binding to this engine's objects go stale.
CInkforgeExt::~CInkforgeExt() {
  if (engine_) {
    engine_->Release();
    CPrintSession::Instance().EngineEnded();
  }
  if (module_) FreeLibrary(module_);
}

HRESULT CInkforgeExt::LoadInkforge() {
  // No exception may leave a COM method: the texts below allocate.
  try {
    return Load();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CInkforgeExt::Load() {
  // Later calls keep the first engine.
  if (engine_) return S_OK;
  // Without a known install folder nothing is loaded: a bare relative name
  // would load whatever lies in the current directory.
  std::wstring folder;
  // The error reported when no install folder is found.
  DWORD error = ERROR_PATH_NOT_FOUND;
  if (printer::FindInstallFolder(printer::kProductKey32, 0, 520, &folder)) {
    std::wstring bin = folder + L"bin\\";
    // LOAD_WITH_ALTERED_SEARCH_PATH with a full path makes the DLL's own dependencies resolve from
    // bin first.
    SetCurrentDirectoryW(bin.c_str());
    module_ = LoadLibraryExW((bin + L"Inkforge.dll").c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module_) error = GetLastError();
  }
  if (!module_) {
    std::wstring text = L"Load LoadInkforge 失败, 错误ID: " + std::to_wstring(error);
    TavikMessageBox(nullptr, text.c_str(), kCaption, MB_OK);
    // A failed load reports S_FALSE and leaves engine_ null, so a later AddDoc returns S_FALSE.
    return S_FALSE;
  }
  auto factory = reinterpret_cast<PrintToLUMXFunction>(GetProcAddress(module_, "PrintToLUMX"));
  if (!factory) {
    TavikMessageBox(nullptr, L"Drivepane 缺少必要函数！", kCaption, MB_OK);
    // Freed and cleared so that a later LoadInkforge tries again from the start.
    FreeLibrary(module_);
    module_ = nullptr;
    return S_FALSE;
  }
  engine_ = factory();
  return S_OK;
}

HRESULT CInkforgeExt::AddDoc(BSTR szSrcFileName, BSTR szDestFileName, BSTR szTPLName, BSTR szCoverFileName,
                             ULONG dwJobID) {
  if (!engine_) return S_FALSE;
  printer::JobDescriptor job;
  FillJobDescriptor(job, szSrcFileName, szDestFileName, szTPLName, szCoverFileName, dwJobID);
  // Replaces the current document; the next CPrnDocProxy::BeginDoc binds this one.
  CPrintSession::Instance().SetCurrentDocument(engine_->AddDoc(&job));
  return S_OK;
}

HRESULT CInkforgeExt::GetCurLanguage(LONG* lLanguage) {
  if (engine_ && lLanguage) {
    int32_t value;
    // Copied as bytes from offset 20 of the engine object; with no engine or a null out-pointer,
    // *lLanguage is left as it was.
    std::memcpy(&value, reinterpret_cast<const char*>(engine_) + kEngineLanguageOffset, sizeof value);
    *lLanguage = value;
  }
  return S_OK;
}

HRESULT CPrnDocProxy::BeginDoc() {
  // Binding happens here only. If an engine ends after this point, Get returns null, and the later
  // calls of this proxy do nothing.
  document_.Bind(CPrintSession::Instance().CurrentDocument());
  if (IInkforgeDocument* document = document_.Get()) document->BeginDoc();
  return S_OK;
}

HRESULT CPrnDocProxy::EndDoc() {
  if (IInkforgeDocument* document = document_.Get()) document->EndDoc();
  return S_OK;
}

// The COM order is left, right, top, bottom, while the engine slot takes left, top, right, bottom,
// so the arguments are reordered below.
HRESULT CPrnDocProxy::AddNewPage(LONG lLeft, LONG lRight, LONG lTop, LONG lBottom) {
  if (IInkforgeDocument* document = document_.Get())
    CPrintSession::Instance().SetCurrentPage(document->AddNewPage(lLeft, lTop, lRight, lBottom));
  return S_OK;
}

HRESULT CPrnDocProxy::MD5Ex(BSTR pMsg, LONG lMsgLen, BSTR pDigest) {
  IInkforgeDocument* document = document_.Get();
  if (!document) return S_OK;
  // pMsg names a payload file; at most lMsgLen bytes of it are hashed, and the 16-byte digest goes
  // into the file pDigest names.
  std::vector<uint8_t> message = ReadPayload(pMsg, lMsgLen);
  uint8_t digest[printer::kDigestSize] = {};
  document->MD5Ex(message.empty() ? nullptr : message.data(), static_cast<int32_t>(message.size()), digest);
  printer::WritePayloadBytes(pDigest, digest, sizeof digest);
  return S_OK;
}

HRESULT CPrnDocProxy::SetConvertParams(BSTR szSrcFile, BSTR szDstFile, BSTR szTPLName, BSTR szCoverFile,
                                       BSTR szHongtouFile, BSTR szWatermarkFile, BSTR szSecurityFile,
                                       BSTR szWordInfoFile, LONG nExternJobID, DOUBLE dPPTWidth, DOUBLE dPPTHeight,
                                       BSTR pszTitle, BSTR pszAuthor, BSTR pszSubject, BSTR pszKerWords) {
  IInkforgeDocument* document = document_.Get();
  if (!document) return S_OK;
  ConvertParamTexts texts = {{szSrcFile, szDstFile, szTPLName, szCoverFile, szHongtouFile, szWatermarkFile,
                              szSecurityFile, szWordInfoFile},
                             {pszTitle, pszAuthor, pszSubject, pszKerWords}};
  // The title, author, subject and keywords fields point into the caller's BSTRs, so the record is
  // valid only during this call.
  printer::DocParams params;
  FillDocParams(params, texts, nExternJobID, dPPTWidth, dPPTHeight);
  document->SetConvertParams(&params);
  return S_OK;
}

HRESULT CPrnPageProxy::BeginPage() {
  // Binds the page made by the latest AddNewPage; a page from an ended engine reads back as null.
  page_.Bind(CPrintSession::Instance().CurrentPage());
  if (IInkforgePage* page = page_.Get()) page->BeginPage();
  return S_OK;
}

HRESULT CPrnPageProxy::EndPage() {
  if (IInkforgePage* page = page_.Get()) page->EndPage();
  return S_OK;
}

HRESULT CPrnPageProxy::AddTextFont(BSTR szFaceName, DOUBLE dFontSize, LONG bItalic, LONG bBold, LONG nFontID,
                                   LONG nUsedInPage, BYTE nWinCharSet, INT nCount, LONG bVertical, LONG bDownLoad,
                                   LONG* lFontID) {
  IInkforgePage* page = page_.Get();
  if (!page) return S_OK;
  printer::TextFontRecord font;
  FillTextFont(font, szFaceName, dFontSize, bItalic, bBold, nFontID, nUsedInPage, nWinCharSet, nCount, bVertical,
               bDownLoad);
  int32_t id = page->AddTextFont(&font);
  // The engine's font id is stored only when the caller gives an out-pointer.
  if (lFontID) *lFontID = id;
  return S_OK;
}

HRESULT CPrnPageProxy::AddTextNode(BSTR szText, LONG nFontID, LONG bFill, LONG bStroke, DOUBLE dFontSize,
                                   LONG nReadDirection, LONG nCharDirection, ULONG iSolidColor,
                                   struct tagRECT rectBBox, DOUBLE dCTM[6], LONG bUserCTM, LONG nGlyphs, DOUBLE dX,
                                   DOUBLE dY, LONG bUnderLine, LONG bDeleteLine, DOUBLE dCharDistance,
                                   DOUBLE dCharSpace, DOUBLE dWordSpace, LONG bUnicode, LONG** pNext) {
  IInkforgePage* page = page_.Get();
  if (!page) return S_OK;
  TextNodeArgs a = {};
  a.text = szText;
  a.fontId = nFontID;
  a.fill = bFill;
  a.stroke = bStroke;
  CopyDouble(a.fontSize, dFontSize);
  a.readDirection = nReadDirection;
  a.charDirection = nCharDirection;
  a.solidColor = iSolidColor;
  a.box = rectBBox;
  a.ctm = dCTM;
  a.useCtm = bUserCTM;
  a.glyphs = nGlyphs;
  CopyDouble(a.x, dX);
  CopyDouble(a.y, dY);
  a.underline = bUnderLine;
  a.strikeThrough = bDeleteLine;
  CopyDouble(a.charDistance, dCharDistance);
  CopyDouble(a.charSpace, dCharSpace);
  CopyDouble(a.wordSpace, dWordSpace);
  a.unicode = bUnicode;
  // Only the LONG pointer pNext points to is passed; a null pNext gives a null field.
  a.next = pNext ? *pNext : nullptr;
  printer::TextNodeRecord node;
  FillTextNode(node, a);
  page->AddTextNode(&node);
  return S_OK;
}

HRESULT CPrnPageProxy::AddPathNode(DOUBLE dWidth, LONG bNoneZero, ULONG dFillColor, ULONG dStrokeColor,
                                   DOUBLE dFillOpacity, DOUBLE dStrokeOpacity, INT nLineJoin, INT nLineCap,
                                   INT endType, DOUBLE szDash[3], struct _RECTL rcBBox, BSTR pPathContent, BSTR pClip,
                                   LONG bHasClip, struct _RECTL rcPathBBox, LONG bBothInROP) {
  IInkforgePage* page = page_.Get();
  if (!page) return S_OK;
  PathNodeArgs a = {};
  CopyDouble(a.width, dWidth);
  a.nonZero = bNoneZero;
  a.fillColor = dFillColor;
  a.strokeColor = dStrokeColor;
  CopyDouble(a.fillOpacity, dFillOpacity);
  CopyDouble(a.strokeOpacity, dStrokeOpacity);
  a.lineJoin = nLineJoin;
  a.lineCap = nLineCap;
  a.endType = endType;
  a.dash = szDash;
  a.box = rcBBox;
  a.hasClip = bHasClip;
  a.pathBox = rcPathBBox;
  a.bothInRop = bBothInROP;
  // The segment lists own the path and clip read from their files and live until the method
  // returns, after AddPathNode has used them.
  printer::SegmentList path = printer::ReadSegmentListFile(pPathContent);
  printer::SegmentList clip = printer::ReadSegmentListFile(pClip);
  printer::PathNodeRecord record;
  FillPathNode(record, a, path.get(), clip.get());
  page->AddPathNode(&record);
  return S_OK;
}

HRESULT CPrnPageProxy::AddImageNode(LONG nImageType, DOUBLE rcImageBBoxLeft, DOUBLE rcImageBBoxRight,
                                    DOUBLE rcImageBBoxTop, DOUBLE rcImageBBoxBottom, BSTR pBitmapInfo,
                                    LONG nBmpInfoSize, BSTR pBitmapData, LONG nBmpDataSize, DOUBLE dCTM[6],
                                    DOUBLE dOpacity, BSTR pClip, BSTR szTmpImgPath, LONG m_bRopImg, BSTR szMD5,
                                    LONG bBothInROP, LONG bTopDown) {
  IInkforgePage* page = page_.Get();
  if (!page) return S_OK;
  std::vector<uint8_t> info = ReadPayload(pBitmapInfo, nBmpInfoSize);
  std::vector<uint8_t> data = ReadPayload(pBitmapData, nBmpDataSize);
  uint8_t digest[printer::kDigestSize] = {};
  // Digest bytes the file does not supply stay zero.
  printer::ReadPayloadBytes(szMD5, digest, sizeof digest);
  printer::ClipList clip = printer::ReadImageClipFile(pClip);
  ImageNodeArgs a = {};
  a.imageType = nImageType;
  CopyDouble(a.left, rcImageBBoxLeft);
  CopyDouble(a.right, rcImageBBoxRight);
  CopyDouble(a.top, rcImageBBoxTop);
  CopyDouble(a.bottom, rcImageBBoxBottom);
  // An empty payload reaches the engine as a null pointer with size 0.
  a.info = info.empty() ? nullptr : info.data();
  a.infoSize = static_cast<LONG>(info.size());
  a.data = data.empty() ? nullptr : data.data();
  a.dataSize = static_cast<LONG>(data.size());
  a.ctm = dCTM;
  CopyDouble(a.opacity, dOpacity);
  a.ropImage = m_bRopImg;
  a.digest = digest;
  a.bothInRop = bBothInROP;
  a.topDown = bTopDown;
  printer::ImageNodeRecord record;
  FillImageNode(record, a, clip.get());
  page->AddImageNode(&record);
  return S_OK;
}

}  // namespace printserver
