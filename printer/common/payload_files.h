// The payload files of printer road B.
//
// Byte payloads cross from KivInkforgeBridge to ZelPrintServer as files named
// by path: the bridge writes them with the Write functions, the server reads
// them with the Read functions. All contents are raw little-endian bytes:
//
//  - plain byte files (MD5Ex message, bitmap information and data, digests):
//    exactly the bytes given;
//  - segment list files (path and clip of AddPathNode): per node, in list
//    order, its 48 data bytes then its int32 (52 bytes);
//  - image clip files (clip of AddImageNode): per node its four doubles in
//    the order first, third, second, fourth (32 bytes).
//
// Readers stop at the first incomplete record, so a torn file yields the
// complete records before the tear. A file that cannot be opened reads as
// empty. Values are copied bit for bit (NaN payloads and -0.0 included).
// Nothing here throws; allocation failure ends a list early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "drawing_records.h"

namespace printer {

constexpr size_t kDigestSize = 16;
constexpr size_t kSegmentFileRecord = 52;
constexpr size_t kClipFileRecord = 32;

// Creates or replaces the file with `size` bytes of `data` (an empty file when
// data is null or size is 0). False when the file cannot be written.
bool WritePayloadBytes(const wchar_t* path, const void* data, size_t size);

// Reads up to `size` bytes into `buffer` and returns how many it read; bytes
// beyond the end of the file are left as they were. 0 when it cannot open it.
size_t ReadPayloadBytes(const wchar_t* path, void* buffer, size_t size);

// Frees a whole chain of nodes created by a reader below.
struct SegmentListDeleter {
  void operator()(SegmentNode* first) const;
};
struct ClipListDeleter {
  void operator()(ClipNode* first) const;
};
using SegmentList = std::unique_ptr<SegmentNode, SegmentListDeleter>;
using ClipList = std::unique_ptr<ClipNode, ClipListDeleter>;

// True when the chain starting at `first` reaches its end; false for a chain
// that runs back into itself (a driver's damaged list), which no walk may
// follow. Constant memory, at most three steps per node.
template <typename Node>
bool ChainEnds(const Node* first) {
  const Node* slow = first;
  const Node* fast = first;
  while (fast && fast->pNext) {
    slow = slow->pNext;
    fast = fast->pNext->pNext;
    if (slow == fast) return false;
  }
  return true;
}

// Writes the chain starting at `first` (null: an empty file). False, with an
// empty file, for a chain that does not end.
bool WriteSegmentListFile(const wchar_t* path, const SegmentNode* first);
bool WriteImageClipFile(const wchar_t* path, const ClipNode* first);

// Builds a new chain from the file: null when it holds no complete record or
// cannot be opened. The nodes come back exactly as they were written.
SegmentList ReadSegmentListFile(const wchar_t* path);
ClipList ReadImageClipFile(const wchar_t* path);

}  // namespace printer
