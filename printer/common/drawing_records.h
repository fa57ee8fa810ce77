// The drawing records of printer road B: AddTextFont, AddTextNode,
// AddPathNode and AddImageNode, with the segment and clip nodes they chain.
//
// The system carries every field unchanged; what the segment data, the int32
// after it, the font count and the text node's last pointer mean is the
// page-building engine's business. Reserved fields are written as zero and
// read by nobody.
#pragma once

#include <cstdint>

#include "road_b_layout.h"

namespace printer {

template <class L>
struct TextFontRecordT {
  wchar_t szFaceName[128];
  double dFontSize;
  int32_t bItalic;
  int32_t bBold;
  int32_t nFontID;
  int32_t nUsedInPage;
  typename L::template Ptr<void> apNotCarried[4];  // always null
  uint8_t nWinCharSet;
  uint8_t abReserved[3];
  int32_t nCount;
  int32_t bVertical;
  int32_t bDownLoad;
};

template <class L>
struct TextNodeRecordT {
  wchar_t szText[260];
  int32_t nFontID;
  int32_t bFill;
  int32_t bStroke;
  int32_t nReserved1;
  double dFontSize;
  int32_t nReadDirection;
  int32_t nCharDirection;
  uint32_t iSolidColor;
  RecordRect rectBBox;
  int32_t nReserved2;
  double dCTM[6];
  int32_t bUserCTM;
  int32_t nGlyphs;
  double dX;
  double dY;
  int32_t bUnderLine;
  int32_t bDeleteLine;
  double dCharDistance;
  double dCharSpace;
  double dWordSpace;
  int32_t bUnicode;
  typename L::template Ptr<int32_t> pNext;  // last field; 64-bit: after 4 bytes of alignment
};

template <class L>
struct SegmentNodeT {
  uint8_t abData[48];
  int32_t nValue;
  typename L::template Ptr<SegmentNodeT> pNext;  // null at the end
};

// Packed to 4 so that the 32-bit record ends at 132 bytes although it holds
// doubles; every double still lies on an 8-byte offset.
#pragma pack(push, 4)
template <class L>
struct PathNodeRecordT {
  double dWidth;
  int32_t bNoneZero;
  uint32_t dFillColor;
  uint32_t dStrokeColor;
  int32_t nReserved1;
  double dFillOpacity;
  double dStrokeOpacity;
  int32_t nLineJoin;
  int32_t nLineCap;
  int32_t endType;
  int32_t nReserved2;
  double szDash[3];
  RecordRect rcBBox;
  typename L::template Ptr<SegmentNodeT<L>> pPath;
  typename L::template Ptr<SegmentNodeT<L>> pClip;
  int32_t bHasClip;
  RecordRect rcPathBBox;
  // Both-in-ROP directly follows the path bounding box in both layouts (124
  // and 132). The int32 that the server sets to 0 "after the path bounding
  // box" is the one at 128 that only the 32-bit layout has: reading it as the
  // field at 124 would push both-in-ROP to 128 and leave no room for it in
  // the 136 bytes of the 64-bit record.
  typename L::PathTail tail;
};
#pragma pack(pop)

template <class L>
struct ClipNodeT {
  double adValue[4];
  typename L::template Ptr<ClipNodeT> pNext;  // at 32; null at the end
};

template <class L>
struct ImageNodeRecordT {
  int32_t nImageType;
  int32_t nReserved1;
  double rcImageBBoxLeft;
  double rcImageBBoxTop;
  double rcImageBBoxRight;
  double rcImageBBoxBottom;
  uint8_t abReserved2[16];
  typename L::template Ptr<uint8_t> pBitmapInfo;
  int32_t nBmpInfoSize;
  typename L::template Ptr<uint8_t> pBitmapData;
  int32_t nBmpDataSize;
  double dCTM[6];
  double dOpacity;
  uint8_t abReserved3[L::kImageGap];
  typename L::template Ptr<ClipNodeT<L>> pClip;
  wchar_t szTmpImgPath[260];
  int32_t m_bRopImg;
  uint8_t abMD5[16];
  int32_t bBothInROP;
  int32_t bTopDown;
  uint8_t abReserved4[L::kImageTail];
};

using TextFontRecord = TextFontRecordT<NativeLayout>;
using TextNodeRecord = TextNodeRecordT<NativeLayout>;
using SegmentNode = SegmentNodeT<NativeLayout>;
using PathNodeRecord = PathNodeRecordT<NativeLayout>;
using ClipNode = ClipNodeT<NativeLayout>;
using ImageNodeRecord = ImageNodeRecordT<NativeLayout>;

}  // namespace printer
