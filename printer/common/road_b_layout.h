// Layout selectors for the records of printer road B.
//
// The same records exist in a 32-bit layout (ZelPrintServer and the engine it
// loads) and a 64-bit one (the driver and KivInkforgeBridge). Each record is
// written once as a template over a layout; the only differences are the
// width of the pointer fields and a few reserved stretches whose length
// depends on it. Layout32 and Layout64 hold pointers as plain integers so
// that either build can instantiate and check both layouts; NativeLayout
// holds real pointers and is the one code works with.
#pragma once

#include <cstdint>

namespace printer {

struct Layout32 {
  template <class T>
  using Ptr = uint32_t;
  static constexpr unsigned kImageGap = 52;   // image record, after the opacity
  static constexpr unsigned kImageTail = 12;  // image record, after top-down
  // The 32-bit path record ends with an extra int32 that the server sets to 0.
  struct PathTail {
    int32_t bBothInROP;
    int32_t nZero;
  };
};

struct Layout64 {
  template <class T>
  using Ptr = uint64_t;
  static constexpr unsigned kImageGap = 64;
  static constexpr unsigned kImageTail = 4;
  struct PathTail {
    int32_t bBothInROP;
  };
};

#if defined(_WIN64)
struct NativeLayout : Layout64 {
#else
struct NativeLayout : Layout32 {
#endif
  template <class T>
  using Ptr = T*;
};

// Four int32 edges, as the records and the COM contract carry rectangles.
struct RecordRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

}  // namespace printer
