// The host contract of the EPUB library: the records handed across the
// library boundary and the interfaces through which a host reads a book.
// Record layouts are fixed for the 32-bit library (checked below).
#pragma once

#include <cstddef>
#include <cstdint>

#include "style_record.h"  // __BLCOLOR, __BLSTYLE

struct ManifestItem;
struct BLFontFamily;

// The font files of a face (internal to the library; 24 bytes in the
// 32-bit library).
struct BLFaceSources {
  ManifestItem** items;
  int32_t count;
  int32_t capacity;
  int32_t reserved[3];
};

// Handed to the host (fixed 32-bit layout, 52 bytes).
struct __BLFONTFACE {
  int32_t id;
  const wchar_t* name;     // the family's normalised name
  int32_t genericFamily;   // 0 none, 1 serif, 2 sans-serif, 3 cursive, 4 fantasy, 5 monospace
  int32_t style;           // 1 normal, 2 italic, 3 oblique, 0 unset
  int32_t weight;          // 1..9, 0 unset
  uint8_t hasSources;
  uint8_t padding[3];
  BLFaceSources sources;
  BLFontFamily* family;
};

#if !defined(_WIN64)
static_assert(sizeof(BLFaceSources) == 24, "face sources are 24 bytes");
static_assert(sizeof(__BLFONTFACE) == 52, "__BLFONTFACE is 52 bytes");
static_assert(offsetof(__BLFONTFACE, name) == 4 && offsetof(__BLFONTFACE, genericFamily) == 8 &&
                  offsetof(__BLFONTFACE, style) == 12 && offsetof(__BLFONTFACE, weight) == 16 &&
                  offsetof(__BLFONTFACE, hasSources) == 20 && offsetof(__BLFONTFACE, sources) == 24 &&
                  offsetof(__BLFONTFACE, family) == 48,
              "__BLFONTFACE layout");
#endif

// The bytes of one archive entry; owned by whoever asked for it.
struct __BLRAWDATA {
  wchar_t extension[32];  // after the last "." of the entry path; at most 31 units
  int32_t size;
  uint8_t* data;  // size + 1 bytes
};

// Book metadata texts, in the order title, language, subject, creator,
// author, publisher, identifier, two empty fields, description, coverage,
// source, date, rights, contributor, type, format, relation, builder,
// builder version. The texts belong to the book.
struct __BLMETADATA {
  const wchar_t* fields[20];
};

// Target of an outline entry or a hyperlink.
struct __BLTARGET {
  int32_t page;              // spine position before pagination, page number after
  const wchar_t* fragment;   // borrowed; null when none
  double x;
  double y;
  uint8_t reserved[16];
};

struct __BLFONTNODE {
  int32_t id;
  const wchar_t* familyName;  // borrowed
  int32_t genericFamily;
  int32_t style;   // 1 normal, 2 italic, 3 oblique
  int32_t weight;  // 1..9
  uint8_t hasSources;
  uint8_t padding[3];
  int32_t fontDataId;
  wchar_t* filePath;  // owned
  wchar_t* faceName;  // owned
};

struct __BLFONTDATA {
  int32_t id;
  __BLRAWDATA* bytes;  // null when the entry could not be read
  wchar_t* filePath;   // owned temporary file; null until the first Find
};

struct __BLIMAGEDATA {
  int32_t id;
  int32_t width;
  int32_t height;
  __BLRAWDATA* bytes;
};

// One style-table entry; lengths in pixels.
struct __BLSTYLEEXT {
  int32_t id = 0;
  int32_t align = 0;
  double indent = 0;
  double lineHeight = 0;
  int32_t fontNodeId = 0;
  int32_t reserved1 = 0;
  double fontSize = 0;
  int32_t fontStyle = 1;
  int32_t fontWeight = 4;
  __BLCOLOR colour;  // 0, 255, 0, 0, 0
  int32_t reserved2 = 0;
  int32_t width = 0;
  int32_t height = 0;
  double margins[4] = {0, 0, 0, 0};   // top, bottom, left, right
  double paddings[4] = {0, 0, 0, 0};  // top, bottom, left, right
  const __BLSTYLE* style = nullptr;
  int32_t reserved3 = 0;
};

// One stretch of laid-out content of one structure item on one page.
struct __BLPIECE {
  int32_t id;
  int32_t styleId;
  int32_t flags;
  int32_t page;
  uint8_t newParagraph;
  uint8_t padding[3];
  int32_t* itemIds;  // owned
  int32_t itemIdCount;
  int32_t breakBefore;  // 0 none, 1 line break, 2 page break
};

enum BLPageItemKind : int32_t { BL_PAGEITEM_TEXT = 0, BL_PAGEITEM_IMAGE = 1, BL_PAGEITEM_PATH = 2 };

struct __BLPAGEITEM {
  int32_t kind;
  void* record;              // owned by the page
  __BLTARGET* target;        // borrowed from the structure document
  const wchar_t* linkPath;   // borrowed
  int32_t pieceId;
};

struct __BLGLYPH {
  double x;
  double y;
  uint16_t character;
  uint8_t reserved[6];
};

struct __BLTEXTITEM {
  int32_t id;
  int32_t fontNodeId;
  float size;
  int32_t charset;
  __BLCOLOR colour;
  __BLGLYPH* glyphs;  // owned
  int32_t glyphCount;
};

struct __BLIMAGEITEM {
  int32_t id;
  int32_t padding1;
  double x, y, width, height;
  int32_t imageId;
  int32_t padding2;
};

enum BLPathCommand : int32_t { BL_PATH_MOVE = 1, BL_PATH_LINE = 3, BL_PATH_CLOSE = 7 };

struct __BLPATHELEMENT {
  int32_t command;
  int32_t padding;
  double x;
  double y;
};

struct __BLPATHITEM {
  int32_t zero;
  uint8_t stroke;
  uint8_t padding1[3];
  __BLCOLOR strokeColour;
  uint8_t fill;
  uint8_t padding2[3];
  __BLCOLOR fillColour;
  int32_t one;
  __BLPATHELEMENT* elements;  // owned
  int32_t elementCount;
  int32_t dash;  // 0 none, 1 solid, 2 dotted, 3 dashed, 4 double
  int32_t padding3;
  double strokeWidth;
};

#if !defined(_WIN64)
static_assert(sizeof(__BLCOLOR) == 20, "__BLCOLOR");
static_assert(sizeof(__BLRAWDATA) == 72 && offsetof(__BLRAWDATA, size) == 64 && offsetof(__BLRAWDATA, data) == 68,
              "__BLRAWDATA");
static_assert(sizeof(__BLMETADATA) == 80, "__BLMETADATA");
static_assert(sizeof(__BLTARGET) == 40 && offsetof(__BLTARGET, fragment) == 4 && offsetof(__BLTARGET, x) == 8 &&
                  offsetof(__BLTARGET, y) == 16 && offsetof(__BLTARGET, reserved) == 24,
              "__BLTARGET");
static_assert(sizeof(__BLFONTNODE) == 36 && offsetof(__BLFONTNODE, hasSources) == 20 &&
                  offsetof(__BLFONTNODE, fontDataId) == 24 && offsetof(__BLFONTNODE, filePath) == 28 &&
                  offsetof(__BLFONTNODE, faceName) == 32,
              "__BLFONTNODE");
static_assert(sizeof(__BLFONTDATA) == 12 && offsetof(__BLFONTDATA, filePath) == 8, "__BLFONTDATA");
static_assert(sizeof(__BLIMAGEDATA) == 16 && offsetof(__BLIMAGEDATA, bytes) == 12, "__BLIMAGEDATA");
static_assert(sizeof(__BLSTYLEEXT) == 152 && offsetof(__BLSTYLEEXT, indent) == 8 &&
                  offsetof(__BLSTYLEEXT, lineHeight) == 16 && offsetof(__BLSTYLEEXT, fontNodeId) == 24 &&
                  offsetof(__BLSTYLEEXT, fontSize) == 32 && offsetof(__BLSTYLEEXT, fontStyle) == 40 &&
                  offsetof(__BLSTYLEEXT, fontWeight) == 44 && offsetof(__BLSTYLEEXT, colour) == 48 &&
                  offsetof(__BLSTYLEEXT, width) == 72 && offsetof(__BLSTYLEEXT, height) == 76 &&
                  offsetof(__BLSTYLEEXT, margins) == 80 && offsetof(__BLSTYLEEXT, paddings) == 112 &&
                  offsetof(__BLSTYLEEXT, style) == 144,
              "__BLSTYLEEXT");
static_assert(sizeof(__BLPIECE) == 32 && offsetof(__BLPIECE, newParagraph) == 16 &&
                  offsetof(__BLPIECE, itemIds) == 20 && offsetof(__BLPIECE, itemIdCount) == 24 &&
                  offsetof(__BLPIECE, breakBefore) == 28,
              "__BLPIECE");
static_assert(sizeof(__BLPAGEITEM) == 20 && offsetof(__BLPAGEITEM, pieceId) == 16, "__BLPAGEITEM");
static_assert(sizeof(__BLTEXTITEM) == 44 && offsetof(__BLTEXTITEM, colour) == 16 &&
                  offsetof(__BLTEXTITEM, glyphs) == 36 && offsetof(__BLTEXTITEM, glyphCount) == 40,
              "__BLTEXTITEM");
static_assert(sizeof(__BLGLYPH) == 24 && offsetof(__BLGLYPH, character) == 16, "__BLGLYPH");
static_assert(sizeof(__BLIMAGEITEM) == 48 && offsetof(__BLIMAGEITEM, x) == 8 && offsetof(__BLIMAGEITEM, height) == 32 &&
                  offsetof(__BLIMAGEITEM, imageId) == 40,
              "__BLIMAGEITEM");
static_assert(sizeof(__BLPATHELEMENT) == 24 && offsetof(__BLPATHELEMENT, x) == 8, "path element");
static_assert(sizeof(__BLPATHITEM) == 80 && offsetof(__BLPATHITEM, strokeColour) == 8 &&
                  offsetof(__BLPATHITEM, fill) == 28 && offsetof(__BLPATHITEM, fillColour) == 32 &&
                  offsetof(__BLPATHITEM, one) == 52 && offsetof(__BLPATHITEM, elements) == 56 &&
                  offsetof(__BLPATHITEM, elementCount) == 60 && offsetof(__BLPATHITEM, dash) == 64 &&
                  offsetof(__BLPATHITEM, strokeWidth) == 72,
              "__BLPATHITEM");
#endif

// Book results: 0 success; 1 Paginate without a layout processor; 8 no
// memory; 7200 library tables not built; 7201 no container; 7202 package
// already failed; 7203 no rootfile path; 7205 spine record without a
// manifest item; 7601 no EPUB path; 7602 step called in the wrong state;
// 7603 after a failed Open; 7604 after a failed Prepare; 7605 after a
// failed Paginate. Codes of the container and readers pass through.
enum BLBookResult : int32_t {
  BL_E_NO_PROCESSOR = 1,
  BL_E_NO_MEMORY = 8,
  // A book that would pass kBLMaxPages answers as memory running out.
  BL_E_PAGE_LIMIT = BL_E_NO_MEMORY,
  BL_E_NO_TABLES = 7200,
  BL_E_NO_CONTAINER = 7201,
  BL_E_PACKAGE_FAILED = 7202,
  BL_E_NO_ROOTFILE = 7203,
  BL_E_NO_MANIFEST_ITEM = 7205,
  BL_E_NO_PATH = 7601,
  BL_E_STATE = 7602,
  BL_E_OPEN_FAILED = 7603,
  BL_E_PREPARE_FAILED = 7604,
  BL_E_PAGINATE_FAILED = 7605,
};

// A font file chosen by the host; the texts are the host's and are copied.
struct FontChoice {
  const wchar_t* path = nullptr;
  int32_t fontNodeId = 0;  // 0, or the id of one of the book's font nodes
  const wchar_t* faceName = nullptr;
};

// Passed in by the host, borrowed; every call comes from pagination.
class IBLFontProvider {
 public:
  virtual void Reserved0() = 0;                                                   // 0: never called
  virtual void Reserved1() = 0;                                                   // 1: never called
  virtual void OnNewPage(int32_t page) = 0;                                       // 2
  virtual const wchar_t* GetFontPath(const wchar_t* face, int32_t charset) = 0;  // 3
  virtual void ChooseFont(FontChoice* answer, __BLFONTFACE** faces, int32_t count, int32_t charset) = 0;  // 4
  virtual void GetImageSize(__BLRAWDATA* image, int32_t* width, int32_t* height) = 0;                     // 5

 protected:
  ~IBLFontProvider() = default;
};

// Passed in by the host, borrowed; the library calls only SetPhase, Begin
// and SetProgress, all from Paginate.
class IBLProgressSink {
 public:
  virtual void Reserved0() = 0;                                 // 0: never called
  virtual void SetPhase(int32_t phase, int32_t step) = 0;       // 1: (1, 0) when Paginate starts
  virtual void Reserved2() = 0;                                 // 2: never called
  virtual void Begin() = 0;                                     // 3: right after SetPhase
  virtual void SetProgress(float fraction) = 0;                 // 4: after each laid-out spine document

 protected:
  ~IBLProgressSink() = default;
};

class IBLPage;
class IBLOutline;
class IBLResource;
class IBLStructureDoc;

// One book. Steps in order: Open, Prepare, Paginate; each runs only in the
// state the previous one left (results 7602 to 7605 otherwise). Every
// object it hands out belongs to the book, except the __BLRAWDATA records
// of GetCoverImage and ReadResource, which the caller frees with
// FreeCoverImage. Destroy it with BL_DeleteFile.
class IBLBook {
 public:
  virtual int32_t Open(IBLProgressSink* sink, IBLFontProvider* provider) = 0;       // 0
  virtual int32_t Prepare(int32_t dpi, int32_t spare) = 0;                          // 1
  virtual int32_t Paginate() = 0;                                                   // 2
  virtual int32_t GetPageCount() = 0;                                               // 3
  virtual IBLPage* GetPage(int32_t number) = 0;                                     // 4: 1-based
  virtual IBLStructureDoc* GetStructureDoc() = 0;                                   // 5
  virtual IBLResource* GetResource() = 0;                                           // 6
  virtual IBLOutline* GetOutline() = 0;                                             // 7
  virtual void GetCoverImage(__BLRAWDATA** image, int32_t* page) = 0;               // 8
  virtual void FreeCoverImage(__BLRAWDATA** image) = 0;                             // 9
  virtual int32_t GetFirstPage(int32_t spinePosition) = 0;                          // 10
  virtual __BLMETADATA* GetMetadata() = 0;                                          // 11
  virtual __BLRAWDATA* ReadResource(const wchar_t* path) = 0;                       // 12
  virtual void SetPageMargins(const double* topBottomLeftRight) = 0;                // 13
  virtual void SetPageRect(const double* x0y0x1y1) = 0;                             // 14
  virtual void SetSpareRatio(double value) = 0;                                     // 15
  virtual void SetSpareFraction(double value) = 0;                                  // 16
  virtual void SetDefaultFontSize(double pixels) = 0;                               // 17
  virtual void SetRunConstant(int32_t value) = 0;                                   // 18
  virtual void SetSpareInteger(int32_t value) = 0;                                  // 19
  virtual void DeletingDestructor() = 0;                                            // 20

 protected:
  ~IBLBook() = default;
};

// Interfaces: slots in declaration order, the last the deleting destructor.
class IBLPage {
 public:
  virtual void Reset() = 0;                               // 0
  virtual bool MoveNext() = 0;                            // 1
  virtual __BLPAGEITEM* GetCurrent() = 0;                 // 2
  virtual __BLPAGEITEM* FindItemById(int32_t id) = 0;     // 3
  virtual void DeletingDestructor() = 0;                  // 4

 protected:
  ~IBLPage() = default;
};

class IBLOutlineElem {
 public:
  virtual const wchar_t* GetTitle() = 0;                              // 0
  virtual bool GetMark() = 0;                                         // 1
  virtual __BLTARGET* GetTarget() = 0;                                // 2
  virtual IBLOutlineElem* FirstChild() = 0;                           // 3
  virtual IBLOutlineElem* NextChild(IBLOutlineElem* entry) = 0;       // 4
  virtual void DeletingDestructor() = 0;                              // 5

 protected:
  ~IBLOutlineElem() = default;
};

class IBLOutline {
 public:
  virtual IBLOutlineElem* First() = 0;                        // 0
  virtual IBLOutlineElem* Next(IBLOutlineElem* entry) = 0;    // 1
  virtual void DeletingDestructor() = 0;                      // 2

 protected:
  ~IBLOutline() = default;
};

class IBLRawPageProvider {
 public:
  virtual void SetBook(IBLBook* book) = 0;             // 0
  virtual int32_t GetCount() = 0;                      // 1
  virtual __BLRAWDATA* GetRawPage(int32_t n) = 0;      // 2
  virtual void FreeRawPage(__BLRAWDATA* page) = 0;     // 3
  virtual void DeletingDestructor() = 0;               // 4

 protected:
  ~IBLRawPageProvider() = default;
};

// Kinds: 0 images, 1 font nodes, 2 font data.
enum BLResourceKind : int32_t { BL_RESOURCE_IMAGE = 0, BL_RESOURCE_FONT_NODE = 1, BL_RESOURCE_FONT_DATA = 2 };

class IBLResource {
 public:
  virtual void Reset(int32_t kind) = 0;                       // 0
  virtual bool MoveNext(int32_t kind) = 0;                    // 1
  virtual void* GetCurrent(int32_t kind) = 0;                 // 2
  virtual void* Find(int32_t id, const int32_t* kind) = 0;    // 3
  virtual void DeletingDestructor() = 0;                      // 4

 protected:
  ~IBLResource() = default;
};

class IBLStyleTable {
 public:
  virtual void Reset() = 0;                                   // 0
  virtual bool MoveNext() = 0;                                // 1
  virtual const __BLSTYLEEXT* GetCurrent() = 0;               // 2
  virtual const __BLSTYLEEXT* FindById(int32_t id) = 0;       // 3
  virtual void DeletingDestructor() = 0;                      // 4

 protected:
  ~IBLStyleTable() = default;
};

class IBLStructureDoc {
 public:
  virtual void Reset() = 0;                             // 0
  virtual bool MoveNext() = 0;                          // 1
  virtual __BLPIECE* GetCurrent() = 0;                  // 2
  virtual __BLPIECE* FindById(int32_t id) = 0;          // 3
  virtual int32_t GetCount() = 0;                       // 4
  virtual void SetValue(int32_t value) = 0;             // 5
  virtual IBLStyleTable* GetStyleTable() = 0;           // 6
  virtual void DeletingDestructor() = 0;                // 7

 protected:
  ~IBLStructureDoc() = default;
};

// The library's exports, looked up by these plain names (C calling
// convention). BL_Initialize (folder or null: the library's own folder)
// and BL_Destroy are counted: the first start and the last stop do the
// work. BL_CreateFile copies both paths; BL_DeleteFile destroys the book.
extern "C" {
typedef bool (*BL_InitializeFn)(const wchar_t* folder);
typedef IBLBook* (*BL_CreateFileFn)(const wchar_t* epubPath, const wchar_t* tempFolder);
typedef bool (*BL_DeleteFileFn)(IBLBook* book);
typedef bool (*BL_DestroyFn)();
typedef IBLRawPageProvider* (*BL_CreateRawPageProviderFn)(IBLBook* book);
}
