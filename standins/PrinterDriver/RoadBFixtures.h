// The small records the driver stand-in prints on road B, shared with the
// tests that check what arrives at the engine. Each builder fills every
// field from the page number and a variant, with NaN payloads and -0.0 in
// the matrices so that bit-exact transport shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "drawing_records.h"
#include "job_records.h"

namespace roadb {

// Reinterprets the 64 bits through memcpy rather than converting a value, so bit patterns such as
// a NaN payload or the sign of zero come out exactly as written.
inline double FromBits(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
// A NaN with a payload, built from bits so that a bit-exact copy can be told apart from any other
// NaN.
inline const double kNaN = FromBits(0x7ff800000000beefull);
// Negative zero compares equal to 0.0 with ==, so only a bitwise comparison shows whether its sign
// survived.
inline const double kNegZero = FromBits(0x8000000000000000ull);

// Each builder zeroes the whole record first, so unused characters and padding are fixed bytes and
// a byte-for-byte comparison at the engine is meaningful.
inline void FillJob(printer::JobDescriptor& j) {
  std::memset(&j, 0, sizeof j);
  wcscpy(j.szSrcFile, L"C:\\docs\\report.doc");
  wcscpy(j.szDestFile, L"C:\\out\\report.lumx");
  j.dwJobID = 31337;
  wcscpy(j.szTPLName, L"Default");
  wcscpy(j.szCoverFile, L"C:\\docs\\cover.png");
}

inline void FillParams(printer::DocParams& p) {
  std::memset(&p, 0, sizeof p);
  wcscpy(p.szSrcFile, L"C:\\docs\\report.doc");
  wcscpy(p.szDstFile, L"C:\\out\\report.lumx");
  wcscpy(p.szTPLName, L"Default");
  wcscpy(p.szWatermarkFile, L"wm.png");
  p.nExternJobID = 31337;
  p.dPPTWidth = 595.25;
  p.dPPTHeight = kNegZero;
  static const wchar_t title[] = L"Quarterly report";
  static const wchar_t keys[] = L"money";
  p.pszTitle = const_cast<wchar_t*>(title);
  p.pszKeyWords = const_cast<wchar_t*>(keys);
}

// The font ID follows 100 + page*10 + variant, the same rule FillText uses, so a text node names
// the font of its own page and variant; page 2, variant 1 gives 121.
inline void FillFont(printer::TextFontRecord& f, int page, int variant) {
  std::memset(&f, 0, sizeof f);
  swprintf(f.szFaceName, 128, L"Song %d.%d", page, variant);
  f.dFontSize = 10.5 + page;
  f.bItalic = variant;
  f.bBold = 1;
  f.nFontID = 100 + page * 10 + variant;
  f.nUsedInPage = page;
  f.nWinCharSet = 134;
  f.nCount = 7 + variant;
  f.bVertical = 0;
  f.bDownLoad = 1;
}

// `next` null gives a record without the trailing pointer.
inline void FillText(printer::TextNodeRecord& n, int page, int variant, int32_t* next) {
  std::memset(&n, 0, sizeof n);
  // The two escaped characters lie outside ASCII, so the wide-character text is tested beyond
  // plain ASCII.
  swprintf(n.szText, 260, L"Text %d.%d \x6587\x5b57", page, variant);
  n.nFontID = 100 + page * 10 + variant;
  n.bFill = 1;
  n.bStroke = variant;
  // The node's font size is NaN, while the matching font record carries a real size.
  n.dFontSize = kNaN;
  n.nReadDirection = 1;
  n.nCharDirection = 2;
  // The colour changes with the page: page 2 gives 0x00FF8002.
  n.iSolidColor = 0x00FF8000u + page;
  n.rectBBox = {10 + page, 20, 30, 40 + variant};
  // The matrix mixes ordinary values with -0.0 and NaN, so that any change to a single element
  // shows up.
  const double ctm[6] = {1.0, kNegZero, kNaN, -1.0, 72.5 + page, 144.25};
  std::memcpy(n.dCTM, ctm, sizeof ctm);
  n.bUserCTM = 1;
  n.nGlyphs = 9;
  n.dX = 12.5;
  n.dY = kNegZero;
  n.bUnderLine = 1;
  n.bDeleteLine = 0;
  n.dCharDistance = 0.5;
  n.dCharSpace = 0.25;
  n.dWordSpace = 1.75;
  n.bUnicode = 1;
  // Stores the caller's pointer as it is. The int it points at must stay alive until the record
  // has been passed on.
  n.pNext = next;
}

// A path with two segments and a one-segment clip, from nodes the caller keeps.
inline void FillPath(printer::PathNodeRecord& r, printer::SegmentNode (&segments)[3], int page) {
  std::memset(&r, 0, sizeof r);
  std::memset(segments, 0, sizeof segments);
  for (int s = 0; s < 3; ++s) {
    // Each byte is page*64 + s*48 + b cut to 8 bits. For page 2, segment 2, byte 47 that is 128 +
    // 96 + 47 = 271, which stores as 15.
    for (int b = 0; b < 48; ++b) segments[s].abData[b] = static_cast<uint8_t>(page * 64 + s * 48 + b);
    segments[s].nValue = -(s + 1);
  }
  // Only segment 0 links onward, so segments 0 and 1 form the path. Segment 2 stands alone as the
  // clip, because its pNext stays null from the memset.
  segments[0].pNext = &segments[1];
  r.dWidth = 0.75;
  r.bNoneZero = 1;
  r.dFillColor = 0x112233;
  r.dStrokeColor = 0x445566;
  r.dFillOpacity = 0.5;
  r.dStrokeOpacity = kNegZero;
  r.nLineJoin = 1;
  r.nLineCap = 2;
  r.endType = 3;
  r.szDash[0] = kNaN;
  r.szDash[1] = 2.0;
  r.szDash[2] = kNegZero;
  r.rcBBox = {1, 2, 3, 4 + page};
  r.pPath = &segments[0];
  r.pClip = &segments[2];
  r.bHasClip = 1;
  r.rcPathBBox = {5, 6, 7, 8};
  r.tail.bBothInROP = 1;
}

// An image with bitmap bytes and two clip nodes (1,2,3,4) and (5,6,7,8).
inline void FillImage(printer::ImageNodeRecord& r, printer::ClipNode (&clips)[2], uint8_t (&info)[40],
                      uint8_t (&data)[64], int page) {
  std::memset(&r, 0, sizeof r);
  for (int i = 0; i < 40; ++i) info[i] = static_cast<uint8_t>(i + page);
  // The data bytes count down from 255 - page: for page 1, data[0] is 254 and data[63] is 191.
  for (int i = 0; i < 64; ++i) data[i] = static_cast<uint8_t>(255 - i - page);
  // The second clip ends the chain with nullptr.
  clips[0] = {{1, 2, 3, 4}, &clips[1]};
  clips[1] = {{5, 6, 7, 8}, nullptr};
  r.nImageType = 2;
  r.rcImageBBoxLeft = 10.5;
  r.rcImageBBoxTop = kNegZero;
  r.rcImageBBoxRight = 200.25;
  r.rcImageBBoxBottom = 300.0 + page;
  r.pBitmapInfo = info;
  r.nBmpInfoSize = 40;
  r.pBitmapData = data;
  r.nBmpDataSize = 64;
  const double ctm[6] = {kNaN, 0.0, kNegZero, 1.0, 5.0, 6.0};
  std::memcpy(r.dCTM, ctm, sizeof ctm);
  r.dOpacity = 0.875;
  r.pClip = &clips[0];
  wcscpy(r.szTmpImgPath, L"C:\\tmp\\img.bmp");
  r.m_bRopImg = 1;
  // The digest bytes are sixteen fixed ascending values that do not depend on the page.
  for (int i = 0; i < 16; ++i) r.abMD5[i] = static_cast<uint8_t>(0xA0 + i);
  r.bBothInROP = 0;
  r.bTopDown = 1;
}

}  // namespace roadb
