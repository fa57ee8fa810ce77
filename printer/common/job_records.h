// The job and document records of printer road B.
//
// JobDescriptor is the argument of AddDoc (the same 1820 bytes in both
// processes); DocParams the argument of SetConvertParams (4720 bytes in the
// 32-bit layout, 4736 in the 64-bit one). Texts are zero-terminated UTF-16
// arrays; a filler writes every byte, reserved ones as zero.
#pragma once

#include <cstdint>

#include "road_b_layout.h"

namespace printer {

struct JobDescriptor {
  wchar_t szSrcFile[260];
  wchar_t szDestFile[260];
  uint32_t dwJobID;
  wchar_t szTPLName[128];
  wchar_t szCoverFile[260];
};

template <class L>
struct DocParamsT {
  wchar_t szSrcFile[260];
  wchar_t szDstFile[260];
  wchar_t szTPLName[260];
  wchar_t szCoverFile[260];
  wchar_t szHongtouFile[260];
  wchar_t szWatermarkFile[260];
  wchar_t szSecurityFile[260];
  wchar_t szWordInfoFile[260];
  wchar_t szUnused[260];  // always left empty
  int32_t nExternJobID;
  int32_t nReserved;
  double dPPTWidth;
  double dPPTHeight;
  // Description texts; null when empty.
  typename L::template Ptr<wchar_t> pszTitle;
  typename L::template Ptr<wchar_t> pszAuthor;
  typename L::template Ptr<wchar_t> pszSubject;
  typename L::template Ptr<wchar_t> pszKeyWords;
};

using DocParams = DocParamsT<NativeLayout>;
using DocParams32 = DocParamsT<Layout32>;
using DocParams64 = DocParamsT<Layout64>;

}  // namespace printer
