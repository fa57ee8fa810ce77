// LythProcessor: the outside block layout library. It breaks the text runs
// and inline objects of one block into lines inside a box; Bookloom links it
// by import ("LythProcessor.dll" beside the library).
//
// Order of use:
//   LP_Initialize (library folder) once; CreateHTMLBlockProcessor per
//   structure document; per block SetLayoutBox, LayoutBlock (the library
//   pulls the runs through the callback on the calling thread, inside the
//   call, until it answers false), GetLayoutResult, then the walk of the
//   result; DestroyHTMLBlockProcessor; LP_Destroy (harmless twice).
//
// Every export uses LYTH_CALL (__cdecl) and an undecorated name; object
// methods use the default member convention of both compilers.
//
// Ownership: the processor belongs to whoever created it and goes back
// through DestroyHTMLBlockProcessor. The result object belongs to its
// processor and is valid until the next LayoutBlock or the processor's end.
// Run texts and font paths handed through the callback need to stay valid
// only until the callback is called again or LayoutBlock returns.
//
// The records below have the 32-bit layout given with their offsets; the
// 64-bit build keeps the same fields in the same order.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define LYTH_CALL __cdecl
#else
#define LYTH_CALL
#endif

#if defined(LYTHPROCESSOR_BUILDING)
#define LYTH_API extern "C"
#else
#define LYTH_API extern "C" __declspec(dllimport)
#endif

// Item kinds of BlockItemRecord.
enum BlockItemKind : int32_t {
  kBlockItemCharacter = 0,
  kBlockItemPlacedObject = 3,  // placed like an inline object
  kBlockItemObject = 4,
};

// Run kinds, alignments and object types of BlockRunRecord.
enum BlockRunKind : int32_t { kBlockRunText = 0, kBlockRunObject = 4 };
enum BlockAlignment : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignJustify = 3 };
enum BlockObjectType : int32_t { kObjectFloatPlaceholder = 0, kObjectImage = 2 };

// Results of LayoutBlock: 1 and 2 are success.
enum BlockLayoutStatus : int32_t {
  kLayoutFailed = 0,    // a run's font file is not a readable font, or refused
  kLayoutDone = 1,
  kLayoutOverflow = 2,  // done; some item is wider than its line
};

// One laid-out character or object; doubles in pixels of the block, origin
// at the block's top-left, y growing downward.
struct BlockItemRecord {
  int32_t id;         // 0: the run's first id plus the character's index; an object's run id
  int32_t kind;       // 4: BlockItemKind
  uint16_t flags;     // 8: kItemHangs
  uint16_t character; // 10: the UTF-16 code unit (0 for objects)
  int32_t line;       // 12: 0-based line index
  double x;           // 16: pen position
  double baseline;    // 24: baseline y (moved for sub- and superscripts)
  double advance;     // 32: 0 for spaces and breaks at a line end
  double size;        // 40: font size the item was measured with
  double left;        // 48: box: the glyph cell, or the object without its margins
  double top;         // 56
  double right;       // 64
  double bottom;      // 72
  int32_t run;        // 80: 0-based index of the run the item came from
  int32_t reserved;   // 84
};
// The item takes no width: a space or the CR LF at the end of its line.
const uint16_t kItemHangs = 1;

#pragma pack(push, 4)
struct BlockLineRecord {
  int32_t index;      // 0
  int32_t firstItem;  // 4
  int32_t itemCount;  // 8
  int32_t flags;      // 12: kLineEndsWithBreak, kLineLast
  double baseline;    // 16
  double top;         // 24
  double bottom;      // 32
  int32_t alignment;  // 40: BlockAlignment applied
};
#pragma pack(pop)
const int32_t kLineEndsWithBreak = 1;  // ended by CR LF
const int32_t kLineLast = 2;

// One run pulled from the feeder; defaults in brackets, doubles in pixels.
struct BlockRunRecord {
  int32_t id;                 // 0: id of the first character, or of the object [1]
  int32_t kind;               // 4: BlockRunKind [0]
  int32_t alignment;          // 8: BlockAlignment [0]
  int32_t padding12;          // 12
  const wchar_t* text;        // 16: zero-terminated run text [null]
#if !defined(_WIN64)
  int32_t padding20;          // 20
#endif
  int32_t fed;                // 24: always 1 for fed runs [0]
  const wchar_t* fontPath;    // 28: font file path [null]
  double fontSize;            // 32 [0]
  int32_t italic;             // 40: 2 italic or oblique, else 1 [1]
  int32_t bold;               // 44: 2 for a weight above 400, else 1 [1]
  uint8_t subscript;          // 48 [0]
  uint8_t superscript;        // 49 [0]
  double scriptSize;          // 56: size of a sub- or superscript [0]
  double indent;              // 64: first-line indent in units of the font size [0]
  double runConstant;         // 72 [0]
  int32_t isText;             // 80: 1 for text runs [0]
  double lineHeight;          // 88: line height in pixels [1.0]
  double reserved96;          // 96 [0]
  int32_t alignmentCopy;      // 104 [0]
  double indentCopy;          // 112 [0]
  int32_t isTextCopy;         // 120 [0]
  double lineHeightCopy;      // 128 [1.0]
  double reserved96Copy;      // 136 [0]
  double objectX0;            // 144: object box [0]
  double objectY0;            // 152
  double objectX1;            // 160
  double objectY1;            // 168
  int32_t objectType;         // 176: BlockObjectType [1]
  double marginLeft;          // 184 [0]
  double marginRight;         // 192
  double marginTop;           // 200
  double marginBottom;        // 208
  int32_t isObject;           // 216: 1 for object runs [0]
  int32_t value220;           // 220 [1000]
  uint8_t flag224;            // 224 [1]
  int32_t value228;           // 228 [0]
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(BlockItemRecord) == 88, "BlockItemRecord");
static_assert(offsetof(BlockItemRecord, character) == 10, "BlockItemRecord.character");
static_assert(offsetof(BlockItemRecord, x) == 16 && offsetof(BlockItemRecord, baseline) == 24, "BlockItemRecord.x");
static_assert(offsetof(BlockItemRecord, left) == 48 && offsetof(BlockItemRecord, bottom) == 72, "BlockItemRecord box");
static_assert(sizeof(BlockLineRecord) == 44, "BlockLineRecord");
static_assert(offsetof(BlockLineRecord, top) == 24 && offsetof(BlockLineRecord, bottom) == 32, "BlockLineRecord");
static_assert(sizeof(BlockRunRecord) == 232, "BlockRunRecord");
static_assert(offsetof(BlockRunRecord, text) == 16 && offsetof(BlockRunRecord, fed) == 24, "BlockRunRecord.text");
static_assert(offsetof(BlockRunRecord, fontPath) == 28 && offsetof(BlockRunRecord, fontSize) == 32, "BlockRunRecord.font");
static_assert(offsetof(BlockRunRecord, subscript) == 48 && offsetof(BlockRunRecord, scriptSize) == 56, "BlockRunRecord.script");
static_assert(offsetof(BlockRunRecord, isText) == 80 && offsetof(BlockRunRecord, lineHeight) == 88, "BlockRunRecord.line");
static_assert(offsetof(BlockRunRecord, alignmentCopy) == 104 && offsetof(BlockRunRecord, reserved96Copy) == 136,
              "BlockRunRecord copies");
static_assert(offsetof(BlockRunRecord, objectX0) == 144 && offsetof(BlockRunRecord, objectType) == 176,
              "BlockRunRecord.object");
static_assert(offsetof(BlockRunRecord, marginLeft) == 184 && offsetof(BlockRunRecord, isObject) == 216,
              "BlockRunRecord.margins");
static_assert(offsetof(BlockRunRecord, flag224) == 224 && offsetof(BlockRunRecord, value228) == 228,
              "BlockRunRecord tail");
#endif

// Fills a run record with its defaults (the bracketed values above).
inline void ResetBlockRunRecord(BlockRunRecord* run) {
  *run = BlockRunRecord();
  run->id = 1;
  run->italic = 1;
  run->bold = 1;
  run->lineHeight = 1.0;
  run->lineHeightCopy = 1.0;
  run->objectType = 1;
  run->value220 = 1000;
  run->flag224 = 1;
}

// Fills *run and returns true, or returns false when no run is left. The
// context is the one given to CreateHTMLBlockProcessor.
typedef bool(LYTH_CALL* PullTextRunCallback)(void* context, BlockRunRecord* run);

// The laid-out items of the last block, walked with a cursor. The slot order
// is fixed; every slot is declared in order. No destructor slot: the result
// belongs to its processor.
class ILythLayoutResult {
 public:
  // Slot 0: the cursor goes before the first item.
  virtual void Rewind() = 0;
  // Slot 1: the walk is over; the cursor goes before the first item.
  virtual void Close() = 0;
  // Slots 2 and 3: unused by Bookloom; they answer 0.
  virtual int32_t Slot2() = 0;
  virtual int32_t Slot3() = 0;
  // Slot 4: advances the cursor; true while an item is current.
  virtual bool MoveNext() = 0;
  // Slot 5: fills the current item; false (record untouched) when none.
  virtual bool GetItem(BlockItemRecord* item) = 0;
  // Slot 6: number of items; 0 means nothing to place.
  virtual int32_t GetItemCount() = 0;
  // Slot 7: unused by Bookloom; answers 0.
  virtual int32_t Slot7() = 0;
  // Slot 8: fills the current item's line; false (record untouched) when none.
  virtual bool GetItemLine(BlockLineRecord* line) = 0;
  // Slot 9: laid-out height: the last line's bottom, 0 without lines.
  virtual double GetHeight() = 0;

 protected:
  ~ILythLayoutResult() = default;
};

// One block layout processor. Same slot rules as above; released through
// DestroyHTMLBlockProcessor.
class ILythBlockProcessor {
 public:
  // Slot 0: box = four doubles x0, y0, x1, y1; the block is |x1 - x0| wide.
  virtual int32_t SetLayoutBox(const double* box) = 0;
  // Slot 1: result of the last successful LayoutBlock, or null.
  virtual ILythLayoutResult* GetLayoutResult() = 0;
  // Slots 2 to 6: unused by Bookloom; they answer 0.
  virtual int32_t Slot2() = 0;
  virtual int32_t Slot3() = 0;
  virtual int32_t Slot4() = 0;
  virtual int32_t Slot5() = 0;
  virtual int32_t Slot6() = 0;
  // Slot 7: pulls every run and lays the block out; a BlockLayoutStatus.
  virtual int32_t LayoutBlock() = 0;

 protected:
  ~ILythBlockProcessor() = default;
};

// Any folder, also a missing one or null; the result is 1.
LYTH_API int32_t LYTH_CALL LP_Initialize(const wchar_t* folder);
// Ends the library; harmless when repeated. The result is 1.
LYTH_API int32_t LYTH_CALL LP_Destroy();
// box: four doubles 0, 0, page width, page height (the default layout box).
// The reserved arguments are 0. The context comes back unchanged as the
// callback's first argument. Null when no processor could be made.
LYTH_API ILythBlockProcessor* LYTH_CALL CreateHTMLBlockProcessor(const double* box, int32_t reserved1,
                                                                 int32_t reserved2, void* context,
                                                                 PullTextRunCallback callback, int32_t reserved3);
// Destroys a processor and its result; null is ignored.
LYTH_API void LYTH_CALL DestroyHTMLBlockProcessor(ILythBlockProcessor* processor);
