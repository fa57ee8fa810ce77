// The outside page-building engine Inkforge as ZelPrintServer calls it:
// objects with virtual functions, each slot declared in order. Only the
// slots named here are ever called; the others are placeholders that keep
// the numbering. The engine's objects have no destructor slot: the engine
// is ended through its release slot.
#pragma once

#include <cstdint>

#include "drawing_records.h"
#include "job_records.h"

namespace printserver {

class IInkforgePage {
 public:
  virtual void Slot0() = 0;
  virtual void Slot1() = 0;
  virtual void BeginPage() = 0;                                          // 2
  virtual void EndPage() = 0;                                            // 3
  virtual void Slot4() = 0;
  virtual void AddTextNode(printer::TextNodeRecord* node) = 0;           // 5
  virtual int32_t AddTextFont(printer::TextFontRecord* font) = 0;        // 6
  virtual void Slot7() = 0;
  virtual void AddImageNode(printer::ImageNodeRecord* image) = 0;        // 8
  virtual void Slot9() = 0;
  virtual void AddPathNode(printer::PathNodeRecord* path) = 0;           // 10
};

class IInkforgeDocument {
 public:
  virtual void Slot0() = 0;
  virtual void BeginDoc() = 0;                                           // 1
  virtual void EndDoc() = 0;                                             // 2
  virtual void Slot3() = 0;
  virtual void Slot4() = 0;
  virtual void Slot5() = 0;
  virtual void Slot6() = 0;
  virtual void SetConvertParams(printer::DocParams* params) = 0;         // 7
  virtual void Slot8() = 0;
  virtual IInkforgePage* AddNewPage(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;  // 9
  virtual void MD5Ex(const uint8_t* message, int32_t length, uint8_t* digest) = 0;                  // 10
};

class IInkforgeEngine {
 public:
  virtual IInkforgeDocument* AddDoc(printer::JobDescriptor* job) = 0;    // 0
  virtual void Slot1() = 0;
  virtual void Slot2() = 0;
  virtual void Release() = 0;                                            // 3
};

// The engine's language value: the int32 at byte offset 20 of its object.
constexpr unsigned kEngineLanguageOffset = 20;

// The engine factory exported by Inkforge.dll.
using PrintToLUMXFunction = IInkforgeEngine* (*)();

}  // namespace printserver
