// KivInkforgeBridge.dll: the 64-bit driver's way to the page-building engine.
//
// PrintToLUMXBridge returns an engine object; its document and page objects
// take the driver's records (64-bit layout, printer_common's NativeLayout in
// a 64-bit build). Every call is forwarded through COM to the print helper
// process ZelPrintServer: texts cross as BSTRs, byte payloads (message bytes,
// bitmaps, segment and clip lists, digests) as files in %TEMP%\Tavik\ that
// the bridge writes before the call and deletes when it returns.
//
// Calling order the server relies on: AddDoc, BeginDoc, SetConvertParams,
// then per page AddNewPage, BeginPage, the drawing calls, EndPage; EndDoc;
// Release.
//
// Threads: AddDoc initialises COM (single-threaded apartment) on its thread;
// Release ends it there as often as AddDoc started it, and belongs on that
// thread: a proxy released outside its apartment cannot tell the server,
// which then keeps running. Any other driver
// thread initialises COM itself before its first call, and keeps it until
// the engine is released: each thread reaches the server through its own
// proxy, taken on its first call and released with the object.
//
// Ownership: the engine owns its document object, which owns its pages.
// Release (or slot 0 of the engine) ends all of them; the driver frees
// nothing else. No exception leaves a slot.
//
// Text nodes: the record's last field points to an int32. What crosses to
// the engine is a copy of that int32, valid only during the AddTextNode call;
// the engine never sees the driver's memory.
#pragma once

#include <cstdint>

#include "drawing_records.h"
#include "job_records.h"

namespace bridge {

class IPrnLUMXPageBridge {
 public:
  virtual int32_t BeginPage() = 0;                                        // 0: 0
  virtual int32_t EndPage() = 0;                                          // 1: 0
  virtual int32_t AddTextFont(const printer::TextFontRecord* font) = 0;   // 2: the font id, 0 on failure
  virtual int32_t AddTextNode(const printer::TextNodeRecord* node) = 0;   // 3: 0
  virtual int32_t AddPathNode(const printer::PathNodeRecord* path) = 0;   // 4: 1
  virtual int32_t AddImageNode(const printer::ImageNodeRecord* image) = 0;  // 5: 1

 protected:
  ~IPrnLUMXPageBridge() = default;
};

class IPrnLUMXDocBridge {
 public:
  // 0: ends the object with its pages; bit 0 of flags also frees its memory.
  virtual IPrnLUMXDocBridge* Delete(unsigned flags) = 0;
  virtual int32_t BeginDoc() = 0;  // 1: 0
  virtual int32_t EndDoc() = 0;    // 2: 0
  // 3: rect holds left, top, right, bottom. Never null while memory lasts.
  virtual IPrnLUMXPageBridge* AddNewPage(const int32_t* rect) = 0;
  // 4: the MD5 of `length` bytes into digest (16 bytes; zeros when the
  // server gave none). Returns 1.
  virtual int32_t MD5Ex(const uint8_t* message, int32_t length, uint8_t* digest) = 0;
  virtual int32_t SetConvertParams(const printer::DocParams* params) = 0;  // 5: 1

 protected:
  ~IPrnLUMXDocBridge() = default;
};

class IKivPrintBridge {
 public:
  // 0: ends the object with its document; bit 0 of flags also frees its memory.
  virtual IKivPrintBridge* Delete(unsigned flags) = 0;
  virtual void Release() = 0;  // 1: ends the engine and all it made
  // 2: null when the server cannot be started or the engine cannot be loaded.
  virtual IPrnLUMXDocBridge* AddDoc(const printer::JobDescriptor* job) = 0;
  virtual int32_t GetCurLanguage() = 0;  // 3: 2 English, 1 otherwise
  virtual int32_t Slot4() = 0;           // 4: 254

 protected:
  ~IKivPrintBridge() = default;
};

}  // namespace bridge

// The export: a new engine object, or null when memory runs out.
extern "C" bridge::IKivPrintBridge* PrintToLUMXBridge();
using PrintToLUMXBridgeFunction = bridge::IKivPrintBridge* (*)();
