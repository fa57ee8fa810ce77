// Filling the engine's records from the parameters of the COM methods.
//
// Written over the layout templates of printer_common so that one build can
// fill both layouts: the server fills its native one, and a test fills the
// other and checks every field at its offset. Every filler first zeroes the
// whole record, so bytes no field covers reach the engine as zero. Texts are
// cut at the record's room (one code unit is kept for the terminator); a null
// or empty text leaves its field zero. Doubles are copied as bytes, which
// keeps NaN payloads and -0.0 in the 32-bit build too.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "drawing_records.h"
#include "job_records.h"

namespace printserver {

template <size_t N>
void CopyText(wchar_t (&to)[N], const wchar_t* from) {
  if (!from) return;
  size_t n = 0;
  while (n + 1 < N && from[n] != L'\0') ++n;
  std::memcpy(to, from, n * sizeof(wchar_t));
  to[n] = L'\0';
}

template <size_t N>
void CopyDoubles(double (&to)[N], const double* from) {
  if (from) std::memcpy(to, from, sizeof to);
}

inline void CopyDouble(double& to, const double& from) { std::memcpy(&to, &from, sizeof to); }

// Stores a pointer into a record's pointer field: a real pointer in the
// native layout, its integer value in the mirrored one that tests fill.
template <class Field, class T>
void StorePointer(Field& field, T* pointer) {
  if constexpr (std::is_pointer_v<Field>) {
    field = reinterpret_cast<Field>(const_cast<std::remove_const_t<T>*>(pointer));
  } else {
    field = static_cast<Field>(reinterpret_cast<uintptr_t>(pointer));
  }
}

inline printer::RecordRect ToRecordRect(LONG left, LONG top, LONG right, LONG bottom) {
  return printer::RecordRect{left, top, right, bottom};
}

inline void FillJobDescriptor(printer::JobDescriptor& job, const wchar_t* source, const wchar_t* destination,
                              const wchar_t* templateName, const wchar_t* cover, ULONG jobId) {
  std::memset(&job, 0, sizeof job);
  CopyText(job.szSrcFile, source);
  CopyText(job.szDestFile, destination);
  CopyText(job.szTPLName, templateName);
  CopyText(job.szCoverFile, cover);
  job.dwJobID = jobId;
}

// The texts of SetConvertParams in the record's order.
struct ConvertParamTexts {
  const wchar_t* texts[8];         // source, destination, template, cover, letterhead, watermark, security, info
  const wchar_t* descriptions[4];  // title, author, subject, keywords
};

template <class L>
void FillDocParams(printer::DocParamsT<L>& p, const ConvertParamTexts& t, LONG jobId, double width, double height) {
  std::memset(&p, 0, sizeof p);
  wchar_t(*fields[8])[260] = {&p.szSrcFile,     &p.szDstFile,       &p.szTPLName,      &p.szCoverFile,
                              &p.szHongtouFile, &p.szWatermarkFile, &p.szSecurityFile, &p.szWordInfoFile};
  for (int i = 0; i < 8; ++i) CopyText(*fields[i], t.texts[i]);
  p.nExternJobID = jobId;
  CopyDouble(p.dPPTWidth, width);
  CopyDouble(p.dPPTHeight, height);
  auto describe = [](auto& field, const wchar_t* text) {
    if (text && text[0] != L'\0') StorePointer(field, text);
  };
  describe(p.pszTitle, t.descriptions[0]);
  describe(p.pszAuthor, t.descriptions[1]);
  describe(p.pszSubject, t.descriptions[2]);
  describe(p.pszKeyWords, t.descriptions[3]);
}

template <class L>
void FillTextFont(printer::TextFontRecordT<L>& f, const wchar_t* faceName, double fontSize, LONG italic, LONG bold,
                  LONG fontId, LONG usedInPage, BYTE charSet, INT count, LONG vertical, LONG download) {
  std::memset(&f, 0, sizeof f);
  CopyText(f.szFaceName, faceName);
  CopyDouble(f.dFontSize, fontSize);
  f.bItalic = italic;
  f.bBold = bold;
  f.nFontID = fontId;
  f.nUsedInPage = usedInPage;
  f.nWinCharSet = charSet;
  f.nCount = count;
  f.bVertical = vertical;
  f.bDownLoad = download;
}

// The text node's parameters, in the interface's order.
struct TextNodeArgs {
  const wchar_t* text;
  LONG fontId, fill, stroke;
  double fontSize;
  LONG readDirection, charDirection;
  ULONG solidColor;
  RECT box;
  const double* ctm;  // six values
  LONG useCtm, glyphs;
  double x, y;
  LONG underline, strikeThrough;
  double charDistance, charSpace, wordSpace;
  LONG unicode;
  LONG* next;  // the value pNext points to: valid during the call only
};

template <class L>
void FillTextNode(printer::TextNodeRecordT<L>& n, const TextNodeArgs& a) {
  std::memset(&n, 0, sizeof n);
  CopyText(n.szText, a.text);
  n.nFontID = a.fontId;
  n.bFill = a.fill;
  n.bStroke = a.stroke;
  CopyDouble(n.dFontSize, a.fontSize);
  n.nReadDirection = a.readDirection;
  n.nCharDirection = a.charDirection;
  n.iSolidColor = a.solidColor;
  n.rectBBox = ToRecordRect(a.box.left, a.box.top, a.box.right, a.box.bottom);
  CopyDoubles(n.dCTM, a.ctm);
  n.bUserCTM = a.useCtm;
  n.nGlyphs = a.glyphs;
  CopyDouble(n.dX, a.x);
  CopyDouble(n.dY, a.y);
  n.bUnderLine = a.underline;
  n.bDeleteLine = a.strikeThrough;
  CopyDouble(n.dCharDistance, a.charDistance);
  CopyDouble(n.dCharSpace, a.charSpace);
  CopyDouble(n.dWordSpace, a.wordSpace);
  n.bUnicode = a.unicode;
  StorePointer(n.pNext, reinterpret_cast<int32_t*>(a.next));
}

struct PathNodeArgs {
  double width;
  LONG nonZero;
  ULONG fillColor, strokeColor;
  double fillOpacity, strokeOpacity;
  INT lineJoin, lineCap, endType;
  const double* dash;  // three values
  RECTL box;
  LONG hasClip;
  RECTL pathBox;
  LONG bothInRop;
};

template <class L, class Segment>
void FillPathNode(printer::PathNodeRecordT<L>& r, const PathNodeArgs& a, Segment* path, Segment* clip) {
  std::memset(&r, 0, sizeof r);
  CopyDouble(r.dWidth, a.width);
  r.bNoneZero = a.nonZero;
  r.dFillColor = a.fillColor;
  r.dStrokeColor = a.strokeColor;
  CopyDouble(r.dFillOpacity, a.fillOpacity);
  CopyDouble(r.dStrokeOpacity, a.strokeOpacity);
  r.nLineJoin = a.lineJoin;
  r.nLineCap = a.lineCap;
  r.endType = a.endType;
  CopyDoubles(r.szDash, a.dash);
  r.rcBBox = ToRecordRect(a.box.left, a.box.top, a.box.right, a.box.bottom);
  StorePointer(r.pPath, path);
  StorePointer(r.pClip, clip);
  r.bHasClip = a.hasClip;
  r.rcPathBBox = ToRecordRect(a.pathBox.left, a.pathBox.top, a.pathBox.right, a.pathBox.bottom);
  r.tail.bBothInROP = a.bothInRop;
}

struct ImageNodeArgs {
  LONG imageType;
  double left, right, top, bottom;
  const uint8_t* info;  // null when empty
  LONG infoSize;
  const uint8_t* data;
  LONG dataSize;
  const double* ctm;  // six values
  double opacity;
  LONG ropImage;
  const uint8_t* digest;  // 16 bytes
  LONG bothInRop, topDown;
};

template <class L, class Clip>
void FillImageNode(printer::ImageNodeRecordT<L>& r, const ImageNodeArgs& a, Clip* clip) {
  std::memset(&r, 0, sizeof r);
  r.nImageType = a.imageType;
  CopyDouble(r.rcImageBBoxLeft, a.left);
  CopyDouble(r.rcImageBBoxTop, a.top);
  CopyDouble(r.rcImageBBoxRight, a.right);
  CopyDouble(r.rcImageBBoxBottom, a.bottom);
  StorePointer(r.pBitmapInfo, a.info);
  r.nBmpInfoSize = a.infoSize;
  StorePointer(r.pBitmapData, a.data);
  r.nBmpDataSize = a.dataSize;
  CopyDoubles(r.dCTM, a.ctm);
  CopyDouble(r.dOpacity, a.opacity);
  StorePointer(r.pClip, clip);
  r.m_bRopImg = a.ropImage;
  if (a.digest) std::memcpy(r.abMD5, a.digest, sizeof r.abMD5);
  r.bBothInROP = a.bothInRop;
  r.bTopDown = a.topDown;
}

}  // namespace printserver
