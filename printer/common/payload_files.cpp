/*
 * Writes and reads the files that carry payloads from one process to another. Plain byte files go
 * straight through WriteAll and ReadUpTo. Segment and clip chains are first checked with
 * ChainEnds, then flattened record by record into a CRecordWriter that batches the writes. On
 * reading, a CRecordReader hands complete records to a CChainBuilder, which allocates one zeroed
 * node per record. A CFileHandle owns every file handle, so each early return closes it, and the
 * returned lists free their whole chain through their deleters.
 */
#include "payload_files.h"

#include <cstring>
#include <new>

#include "HandleOwners.h"

namespace printer {
namespace {

HANDLE CreateForWriting(const wchar_t* path) {
  if (!path) return INVALID_HANDLE_VALUE;
  // CREATE_ALWAYS truncates an existing file, and share mode 0 keeps other openers out while it is
  // written.
  return CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenForReading(const wchar_t* path) {
  if (!path) return INVALID_HANDLE_VALUE;
  return CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE file, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // Chunks are capped so that each count fits the DWORD that WriteFile takes.
    DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // A success that writes zero bytes would loop forever, so it counts as failure.
    if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) return false;
    p += written;
    size -= written;
  }
  return true;
}

// Reads until `size` bytes or the end of the file; returns how many arrived.
size_t ReadUpTo(HANDLE file, void* buffer, size_t size) {
  char* p = static_cast<char*>(buffer);
  size_t total = 0;
  while (total < size) {
    size_t left = size - total;
    DWORD chunk = left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(left);
    DWORD got = 0;
    // Zero bytes means end of file; a failed read also stops, and the bytes already read are kept.
    if (!ReadFile(file, p + total, chunk, &got, nullptr) || got == 0) break;
    total += got;
  }
  return total;
}

// Collects fixed-size records and writes them in large blocks, so a long list
// costs few system calls.
class CRecordWriter {
 public:
  explicit CRecordWriter(HANDLE file) : file_(file) {}
  bool Add(const void* record, size_t size) {
    // A record that would overflow flushes the buffer first. The buffer holds 66560 bytes, which
    // is 1280 segment records or 2080 clip records, so a record never has to be split.
    if (used_ + size > sizeof buffer_ && !Flush()) return false;
    std::memcpy(buffer_ + used_, record, size);
    used_ += size;
    return true;
  }
  bool Flush() {
    bool ok = WriteAll(file_, buffer_, used_);
    // The buffer is emptied even when the write fails; callers give up at the first false.
    used_ = 0;
    return ok;
  }

 private:
  HANDLE file_;
  size_t used_ = 0;
  char buffer_[52 * 32 * 40];  // a whole number of both record sizes
};

// Hands out one complete record at a time; false at the end of the file or
// at an incomplete last record.
class CRecordReader {
 public:
  CRecordReader(HANDLE file, size_t recordSize) : file_(file), size_(recordSize) {}
  bool Next(void* record) {
    // With less than one record left, the remainder moves to the front and the buffer is refilled
    // behind it. For example, after 1280 segment records pos_ equals end_ and a fresh read
    // follows.
    if (end_ - pos_ < size_) {
      std::memmove(buffer_, buffer_ + pos_, end_ - pos_);
      end_ -= pos_;
      pos_ = 0;
      end_ += ReadUpTo(file_, buffer_ + end_, sizeof buffer_ - end_);
      // A tail shorter than one record is never handed out, so a torn file ends at its last whole
      // record.
      if (end_ < size_) return false;
    }
    std::memcpy(record, buffer_ + pos_, size_);
    pos_ += size_;
    return true;
  }

 private:
  HANDLE file_;
  size_t size_;
  size_t pos_ = 0;
  size_t end_ = 0;
  char buffer_[52 * 32 * 40];
};

// Appends nodes at the tail of a chain under construction.
template <class Node, class List>
class CChainBuilder {
 public:
  bool Append() {
    // Value-initialised, so pNext starts null and the chain always ends at its newest node.
    Node* node = new (std::nothrow) Node{};
    if (!node) return false;
    if (last_) {
      last_->pNext = node;
    } else {
      // The first node becomes the owned head; later nodes hang off the previous pNext and are
      // freed through the head's deleter.
      list_.reset(node);
    }
    last_ = node;
    return true;
  }
  Node* Last() { return last_; }
  List Take() { return std::move(list_); }

 private:
  List list_;
  Node* last_ = nullptr;
};

// Copies four doubles as first, third, second, fourth. Byte copies keep
// every bit: x87 loads would quieten signalling NaNs in the 32-bit build.
void SwapMiddleValues(void* to, const void* from) {
  char* t = static_cast<char*>(to);
  const char* f = static_cast<const char*>(from);
  std::memcpy(t, f, 8);
  std::memcpy(t + 8, f + 16, 8);
  std::memcpy(t + 16, f + 8, 8);
  std::memcpy(t + 24, f + 24, 8);
}

template <class Node>
void FreeChain(Node* node) {
  // Iterative: a path may hold very many segments.
  while (node) {
    // pNext must be read before delete, because the node is gone afterwards.
    Node* next = node->pNext;
    delete node;
    node = next;
  }
}

}  // namespace

void SegmentListDeleter::operator()(SegmentNode* first) const { FreeChain(first); }
void ClipListDeleter::operator()(ClipNode* first) const { FreeChain(first); }

bool WritePayloadBytes(const wchar_t* path, const void* data, size_t size) {
  CFileHandle file(CreateForWriting(path));
  if (!file.IsValid()) return false;
  // Null data leaves the freshly created empty file and still returns true.
  return data == nullptr || WriteAll(file.Get(), data, size);
}

size_t ReadPayloadBytes(const wchar_t* path, void* buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  CFileHandle file(OpenForReading(path));
  if (!file.IsValid()) return 0;
  return ReadUpTo(file.Get(), buffer, size);
}

bool WriteSegmentListFile(const wchar_t* path, const SegmentNode* first) {
  CFileHandle file(CreateForWriting(path));
  // The file is created before the cycle check, so a chain that does not end leaves an empty file
  // behind.
  if (!file.IsValid() || !ChainEnds(first)) return false;
  // The writer embeds a 66560-byte buffer, so it lives on the heap; a failed allocation returns
  // false.
  std::unique_ptr<CRecordWriter> writer(new (std::nothrow) CRecordWriter(file.Get()));
  if (!writer) return false;
  for (const SegmentNode* node = first; node; node = node->pNext) {
    char record[kSegmentFileRecord];
    // The record is the 48 data bytes followed by the int32, with no padding and no pointer: 48 +
    // 4 = 52.
    std::memcpy(record, node->abData, sizeof node->abData);
    std::memcpy(record + sizeof node->abData, &node->nValue, sizeof node->nValue);
    if (!writer->Add(record, sizeof record)) return false;
  }
  return writer->Flush();
}

bool WriteImageClipFile(const wchar_t* path, const ClipNode* first) {
  CFileHandle file(CreateForWriting(path));
  if (!file.IsValid() || !ChainEnds(first)) return false;
  std::unique_ptr<CRecordWriter> writer(new (std::nothrow) CRecordWriter(file.Get()));
  if (!writer) return false;
  for (const ClipNode* node = first; node; node = node->pNext) {
    char record[kClipFileRecord];
    SwapMiddleValues(record, node->adValue);
    if (!writer->Add(record, sizeof record)) return false;
  }
  return writer->Flush();
}

SegmentList ReadSegmentListFile(const wchar_t* path) {
  CFileHandle file(OpenForReading(path));
  if (!file.IsValid()) return nullptr;
  auto reader = std::unique_ptr<CRecordReader>(new (std::nothrow) CRecordReader(file.Get(), kSegmentFileRecord));
  if (!reader) return nullptr;
  CChainBuilder<SegmentNode, SegmentList> chain;
  char record[kSegmentFileRecord];
  // A node is allocated only after a full record arrives; if allocation fails, the loop stops and
  // the nodes built so far are returned.
  while (reader->Next(record) && chain.Append()) {
    SegmentNode* node = chain.Last();
    std::memcpy(node->abData, record, sizeof node->abData);
    std::memcpy(&node->nValue, record + sizeof node->abData, sizeof node->nValue);
  }
  // A file with no complete record leaves the head null, so the caller gets null.
  return chain.Take();
}

ClipList ReadImageClipFile(const wchar_t* path) {
  CFileHandle file(OpenForReading(path));
  if (!file.IsValid()) return nullptr;
  auto reader = std::unique_ptr<CRecordReader>(new (std::nothrow) CRecordReader(file.Get(), kClipFileRecord));
  if (!reader) return nullptr;
  CChainBuilder<ClipNode, ClipList> chain;
  char record[kClipFileRecord];
  while (reader->Next(record) && chain.Append()) {
    // Stored back as first, third, second, fourth, which undoes the writer's order.
    SwapMiddleValues(chain.Last()->adValue, record);
  }
  return chain.Take();
}

}  // namespace printer
