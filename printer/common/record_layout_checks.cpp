// Compile-time proof that the road-B records keep their binary layouts. Both
// layouts are instantiated in every build, and the native records must match
// the layout of the build they are compiled for.
#include <cstddef>

#include "drawing_records.h"
#include "job_records.h"

namespace printer {
namespace {

#if defined(_WIN64)
using NativeMirror = Layout64;
#else
using NativeMirror = Layout32;
#endif

// Instantiates one record template R with four layouts. R32 and R64 hold pointers as integers, so
// any build can check both widths. RN holds real pointers, and RM is the integer layout of the
// build's own width. Matching RN against RM proves that real pointers take exactly the slots the
// integer mirror gives them.
template <template <class> class R>
struct Check {
  using R32 = R<Layout32>;
  using R64 = R<Layout64>;
  using RN = R<NativeLayout>;
  using RM = R<NativeMirror>;
};

// Pins the size in both integer layouts and requires the native record to be as large as its
// mirror. DocParamsT, for example, is 4720 or 4736 bytes. The 16 bytes between them are its four
// trailing pointers, each growing by 4.
#define CHECK_SIZE(R, s32, s64)                                     \
  static_assert(sizeof(Check<R>::R32) == (s32), #R " 32-bit size"); \
  static_assert(sizeof(Check<R>::R64) == (s64), #R " 64-bit size"); \
  static_assert(sizeof(Check<R>::RN) == sizeof(Check<R>::RM), #R " native size")

// Same scheme as CHECK_SIZE, for one field's offset. The field may be a nested member such as
// tail.bBothInROP.
#define CHECK_AT(R, field, o32, o64)                                          \
  static_assert(offsetof(Check<R>::R32, field) == (o32), #R "." #field " 32"); \
  static_assert(offsetof(Check<R>::R64, field) == (o64), #R "." #field " 64"); \
  static_assert(offsetof(Check<R>::RN, field) == offsetof(Check<R>::RM, field), #R "." #field " native")

// JobDescriptor is a plain struct, not a template, so one set of numbers holds for every build.
// The fields add up with no padding: 520 + 520 + 4 + 256 + 520 = 1820.
static_assert(sizeof(JobDescriptor) == 1820, "JobDescriptor size");
static_assert(offsetof(JobDescriptor, szSrcFile) == 0, "source");
static_assert(offsetof(JobDescriptor, szDestFile) == 520, "destination");
static_assert(offsetof(JobDescriptor, dwJobID) == 1040, "job id");
static_assert(offsetof(JobDescriptor, szTPLName) == 1044, "template");
static_assert(offsetof(JobDescriptor, szCoverFile) == 1300, "cover");

// Nine 520-byte strings fill bytes 0 to 4680. Only the four trailing pointers move:
// 4704/4708/4712/4716 in the 32-bit layout against 4704/4712/4720/4728 in the 64-bit one.
CHECK_SIZE(DocParamsT, 4720, 4736);
CHECK_AT(DocParamsT, szSrcFile, 0, 0);
CHECK_AT(DocParamsT, szDstFile, 520, 520);
CHECK_AT(DocParamsT, szTPLName, 1040, 1040);
CHECK_AT(DocParamsT, szCoverFile, 1560, 1560);
CHECK_AT(DocParamsT, szHongtouFile, 2080, 2080);
CHECK_AT(DocParamsT, szWatermarkFile, 2600, 2600);
CHECK_AT(DocParamsT, szSecurityFile, 3120, 3120);
CHECK_AT(DocParamsT, szWordInfoFile, 3640, 3640);
CHECK_AT(DocParamsT, szUnused, 4160, 4160);
CHECK_AT(DocParamsT, nExternJobID, 4680, 4680);
CHECK_AT(DocParamsT, dPPTWidth, 4688, 4688);
CHECK_AT(DocParamsT, dPPTHeight, 4696, 4696);
CHECK_AT(DocParamsT, pszTitle, 4704, 4704);
CHECK_AT(DocParamsT, pszAuthor, 4708, 4712);
CHECK_AT(DocParamsT, pszSubject, 4712, 4720);
CHECK_AT(DocParamsT, pszKeyWords, 4716, 4728);

// Both sizes are multiples of 8 (312 and 328). The 16-byte difference comes from apNotCarried,
// which spans 16 bytes in the 32-bit layout and 32 bytes in the 64-bit one.
CHECK_SIZE(TextFontRecordT, 312, 328);
CHECK_AT(TextFontRecordT, szFaceName, 0, 0);
CHECK_AT(TextFontRecordT, dFontSize, 256, 256);
CHECK_AT(TextFontRecordT, bItalic, 264, 264);
CHECK_AT(TextFontRecordT, bBold, 268, 268);
CHECK_AT(TextFontRecordT, nFontID, 272, 272);
CHECK_AT(TextFontRecordT, nUsedInPage, 276, 276);
CHECK_AT(TextFontRecordT, apNotCarried, 280, 280);
CHECK_AT(TextFontRecordT, nWinCharSet, 296, 312);
CHECK_AT(TextFontRecordT, nCount, 300, 316);
CHECK_AT(TextFontRecordT, bVertical, 304, 320);
CHECK_AT(TextFontRecordT, bDownLoad, 308, 324);

// bStroke ends at 532, so dFontSize starts at 536 in both layouts. At the end, pNext sits at 684
// in 32-bit, but in 64-bit it is pushed to 688 to be 8-aligned, which gives 688 + 8 = 696.
CHECK_SIZE(TextNodeRecordT, 688, 696);
CHECK_AT(TextNodeRecordT, szText, 0, 0);
CHECK_AT(TextNodeRecordT, nFontID, 520, 520);
CHECK_AT(TextNodeRecordT, bFill, 524, 524);
CHECK_AT(TextNodeRecordT, bStroke, 528, 528);
CHECK_AT(TextNodeRecordT, dFontSize, 536, 536);
CHECK_AT(TextNodeRecordT, nReadDirection, 544, 544);
CHECK_AT(TextNodeRecordT, nCharDirection, 548, 548);
CHECK_AT(TextNodeRecordT, iSolidColor, 552, 552);
CHECK_AT(TextNodeRecordT, rectBBox, 556, 556);
CHECK_AT(TextNodeRecordT, dCTM, 576, 576);
CHECK_AT(TextNodeRecordT, bUserCTM, 624, 624);
CHECK_AT(TextNodeRecordT, nGlyphs, 628, 628);
CHECK_AT(TextNodeRecordT, dX, 632, 632);
CHECK_AT(TextNodeRecordT, dY, 640, 640);
CHECK_AT(TextNodeRecordT, bUnderLine, 648, 648);
CHECK_AT(TextNodeRecordT, bDeleteLine, 652, 652);
CHECK_AT(TextNodeRecordT, dCharDistance, 656, 656);
CHECK_AT(TextNodeRecordT, dCharSpace, 664, 664);
CHECK_AT(TextNodeRecordT, dWordSpace, 672, 672);
CHECK_AT(TextNodeRecordT, bUnicode, 680, 680);
CHECK_AT(TextNodeRecordT, pNext, 684, 688);

// The pointer follows 52 bytes of data, at 52 or 56. That data is also the 52-byte record of the
// segment list file.
CHECK_SIZE(SegmentNodeT, 56, 64);
CHECK_AT(SegmentNodeT, abData, 0, 0);
CHECK_AT(SegmentNodeT, nValue, 48, 48);
CHECK_AT(SegmentNodeT, pNext, 52, 56);

// From pPath on, every field after a pointer shifts: first by 4 bytes, then by 8. The records end
// 4 bytes apart (132 against 136) because the 32-bit tail carries an extra int32.
CHECK_SIZE(PathNodeRecordT, 132, 136);
CHECK_AT(PathNodeRecordT, dWidth, 0, 0);
CHECK_AT(PathNodeRecordT, bNoneZero, 8, 8);
CHECK_AT(PathNodeRecordT, dFillColor, 12, 12);
CHECK_AT(PathNodeRecordT, dStrokeColor, 16, 16);
CHECK_AT(PathNodeRecordT, dFillOpacity, 24, 24);
CHECK_AT(PathNodeRecordT, dStrokeOpacity, 32, 32);
CHECK_AT(PathNodeRecordT, nLineJoin, 40, 40);
CHECK_AT(PathNodeRecordT, nLineCap, 44, 44);
CHECK_AT(PathNodeRecordT, endType, 48, 48);
CHECK_AT(PathNodeRecordT, szDash, 56, 56);
CHECK_AT(PathNodeRecordT, rcBBox, 80, 80);
CHECK_AT(PathNodeRecordT, pPath, 96, 96);
CHECK_AT(PathNodeRecordT, pClip, 100, 104);
CHECK_AT(PathNodeRecordT, bHasClip, 104, 112);
CHECK_AT(PathNodeRecordT, rcPathBBox, 108, 116);
CHECK_AT(PathNodeRecordT, tail.bBothInROP, 124, 132);
// nZero exists only in Layout32's PathTail, so it is checked against R32 alone.
static_assert(offsetof(Check<PathNodeRecordT>::R32, tail.nZero) == 128, "path zero int32");

// This is the one templated record whose size is the same, 40 bytes, in both layouts.
CHECK_SIZE(ClipNodeT, 40, 40);
CHECK_AT(ClipNodeT, adValue, 0, 0);
CHECK_AT(ClipNodeT, pNext, 32, 32);

// The 32-bit and 64-bit offsets diverge at pointers and at the reserved gap. Trace: dOpacity ends
// at 128 or 144, and adding kImageGap (52 or 64) puts pClip at 180 or 208.
CHECK_SIZE(ImageNodeRecordT, 744, 768);
CHECK_AT(ImageNodeRecordT, nImageType, 0, 0);
CHECK_AT(ImageNodeRecordT, rcImageBBoxLeft, 8, 8);
CHECK_AT(ImageNodeRecordT, rcImageBBoxTop, 16, 16);
CHECK_AT(ImageNodeRecordT, rcImageBBoxRight, 24, 24);
CHECK_AT(ImageNodeRecordT, rcImageBBoxBottom, 32, 32);
CHECK_AT(ImageNodeRecordT, pBitmapInfo, 56, 56);
CHECK_AT(ImageNodeRecordT, nBmpInfoSize, 60, 64);
CHECK_AT(ImageNodeRecordT, pBitmapData, 64, 72);
CHECK_AT(ImageNodeRecordT, nBmpDataSize, 68, 80);
CHECK_AT(ImageNodeRecordT, dCTM, 72, 88);
CHECK_AT(ImageNodeRecordT, dOpacity, 120, 136);
CHECK_AT(ImageNodeRecordT, pClip, 180, 208);
CHECK_AT(ImageNodeRecordT, szTmpImgPath, 184, 216);
CHECK_AT(ImageNodeRecordT, m_bRopImg, 704, 736);
CHECK_AT(ImageNodeRecordT, abMD5, 708, 740);
CHECK_AT(ImageNodeRecordT, bBothInROP, 724, 756);
// bTopDown ends at 732 or 764. Adding kImageTail (12 or 4) gives the sizes 744 and 768.
CHECK_AT(ImageNodeRecordT, bTopDown, 728, 760);

#undef CHECK_AT
#undef CHECK_SIZE

}  // namespace
}  // namespace printer
