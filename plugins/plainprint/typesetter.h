// The plain-text typesetter: one per plainprint handle. It runs on a worker
// thread of its own and writes PostScript into an output buffer of its own,
// from which the host's pulls are served; the worker is woken only when that
// buffer is empty, so small pulls do not each cost a thread switch. The
// host's thread and the worker take turns through two manual-reset events,
// so the host's callbacks run on the worker only while the host waits inside
// a pull or a close.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "input_plugin.h"

namespace plainprint {

constexpr int kChunkSize = 8192;  // bytes asked of the host per read
// Room for one chunk decoded into any ANSI code page, a carried partial
// character in front and the terminating zero of a conversion.
constexpr int kInputBufferSize = 3 * kChunkSize + 8;
constexpr int kLineBufferSize = 260;  // every emitted piece is at most 259 bytes
// The worker's output buffer, and how many pieces it holds at most (their
// ends are kept so that a pull never splits one).
constexpr int kOutputBufferSize = 1024 * 1024;
constexpr int kMaxBufferedPieces = kOutputBufferSize / 16;

// The font sizes and paper sides the typesetter accepts: within these every
// position it writes is a finite number that PostScript renders.
constexpr float kMinFontSize = 1, kMaxFontSize = 1000;     // points
constexpr float kMinPaperSide = 1, kMaxPaperSide = 10000;  // millimetres

struct CTypesetter;
typedef int (*ChunkReader)(CTypesetter* t, char* buffer, int* size);

struct CTypesetter {
  plugin::InputReadCallback readCallback = nullptr;
  void* readContext = nullptr;
  char* outputPos = nullptr;  // free part of the output buffer; null while the worker may not write
  char* outputEnd = nullptr;
  HANDLE producerEvent = nullptr;  // set when the worker may run
  HANDLE consumerEvent = nullptr;  // set when the host's thread may go on
  std::atomic<int32_t> state{0};   // 0 producing, -1 finished or stopped
  std::atomic<bool> failed{false};  // the worker ended on an error; the document is incomplete
  ChunkReader reader = nullptr;
  char widthLetter = 'w';
  const plugin::TextPlugInParameters* params = nullptr;
  float fontSize = 0;
  float narrowAdvance = 0;  // font size × 0.54, the advance of a printable ASCII character
  int32_t vertical = 0;
  int32_t filter = 0;
  int32_t tabSize = 0;
  const char* header = nullptr;
  char* input = nullptr;
  char* readPos = nullptr;
  char* dataEnd = nullptr;
  float leftMargin = 0, topMargin = 0;
  float rightEdge = 0, firstBaseline = 0;
  float pageLimit = 0;
  float linePitch = 0, tabAdvance = 0;
  int32_t pageNumber = 0;
  float x = 0, y = 0;
  char line[kLineBufferSize] = {};
  float paperWidth = 0, paperHeight = 0;
  int32_t markSeen = 0, utf8 = 0, utf16BigEndian = 0, utf16LittleEndian = 0, ansi = 0;
  plugin::IEstimate* estimate = nullptr;
  int32_t carriedCount = 0;
  unsigned char carried[4] = {};  // a split UTF-8 character, or an odd UTF-16 byte and a high surrogate
  bool crBeforeZero = false;      // a CR ended a decoded chunk; its LF may start the next one
  bool inputEnded = false;        // the reader has reported the end

  // The output buffer: the worker appends pieces, the host's pulls take
  // whole pieces from servedTo on. Touched by one thread at a time.
  char* output = nullptr;
  int32_t* pieceEnds = nullptr;  // offset after each buffered piece
  int pieceCount = 0;
  int piecesServed = 0;
  int servedTo = 0;  // offset of the first byte not yet pulled
  // A pull with room for a whole output buffer has the worker write straight
  // into the host's buffer instead, as no piece then needs to wait.
  bool direct = false;
  bool handedOver = false;  // the worker has handed over once (host's side)

  CRITICAL_SECTION handOff;  // orders a stop against a hand-over under way
  HANDLE thread = nullptr;
  std::vector<char> scratch;     // decoding buffers, reused from chunk to chunk
  std::vector<wchar_t> wide;
};

// Set-up from the paper size and the parameter record. Null when memory or
// the events cannot be had.
CTypesetter* CreateTypesetter(plugin::InputReadCallback read, void* readContext,
                              const plugin::TextPlugInParameters* params, plugin::IEstimate* estimate,
                              float widthMm, float heightMm);
// Starts TypesetDocument on a new worker thread; false when it cannot start.
bool StartTypesetter(CTypesetter* t);
// Stops the worker (if running) and waits until it has left for good, then
// frees everything.
void StopTypesetter(CTypesetter* t);
void DestroyTypesetter(CTypesetter* t);

// True for a font size and paper the typesetter can render.
bool IsUsableSetting(float fontSize, float widthMm, float heightMm);

// Fills buffer with whole pieces until the next one does not fit or the text
// ends, waking the worker whenever its output buffer runs dry; returns the
// position after the last byte written.
char* PullOutput(CTypesetter* t, char* buffer, int capacity);
// The worker has finished and every byte has been pulled.
bool IsFinished(const CTypesetter* t);
// One pull of GetOutputDataFromInputPlugIn: 0 with *size bytes, 1 with
// *size 0 after the end, kPullFailed (size 0) when the buffer is too small
// for one piece or the worker failed.
int PullData(CTypesetter* t, char* buffer, int* size);

// The worker thread's body.
void TypesetDocument(CTypesetter* t);

// --- used by the page layouts ---

// Places text in the host's buffer: true when placed, false once stopped. A
// piece is never split between two buffers.
bool EmitOutput(CTypesetter* t, const char* text, int length);
// The same hand-over, leaving the writing to the caller: the place for
// exactly length bytes in the host's buffer, or null once stopped.
char* ReserveOutput(CTypesetter* t, int length);
bool EmitLine(CTypesetter* t, const char* text);          // text + CR LF
bool EmitFormat(CTypesetter* t, const char* format, ...);  // formatted line + CR LF
// "%f %f <op>" and "%f <op>" lines, for the coordinates written with every line.
bool EmitPoint(CTypesetter* t, float a, float b, const char* op);
bool EmitValue(CTypesetter* t, float a, const char* op);
// Sets the font size and the advance of single-byte characters with it.
void SetFontSize(CTypesetter* t, float size);

inline float GlyphAdvance(const CTypesetter* t, unsigned code) {
  return code >= 32 && code <= 126 ? t->narrowAdvance : t->fontSize;
}

// Input. ReadChunk fetches and decodes the next chunk; false when the input
// is exhausted. ReadChunkAfterByte keeps the one unread byte in front of the
// new bytes so that a split two-byte character or CR LF is read whole.
bool ReadChunk(CTypesetter* t);
bool ReadChunkAfterByte(CTypesetter* t);
int IsUtf8Text(const char* data, int length);

// The horizontal page functions.
void BeginHorizontalPage(CTypesetter* t);
int LayoutHorizontalPage(CTypesetter* t);  // 1 page full, 0 text ended
void EndHorizontalPage(CTypesetter* t);
// Where a line (or column) breaks inside the run [start, at) when the byte
// at `at` overflows it: after the last byte that is not part of a word, else
// at `at` when the run fills the whole line, else at start (the run moves).
const char* FindWrapPoint(const CTypesetter* t, const char* start, const char* at, float used);

// The vertical page functions: columns from right to left.
void BeginVerticalPage(CTypesetter* t);
int LayoutVerticalPage(CTypesetter* t);  // 1 page full, 0 text ended
void EndVerticalPage(CTypesetter* t);

}  // namespace plainprint
