// COCFContainer: the archive of one book. Open walks the local file headers
// from the start of the file (the central directory is never read) and
// indexes the entries by name; OpenEntry hands out one entry's content as
// a stream, built on first use and shared until CloseEntry:
//
//   stored     read-only window over a clone of the archive stream
//   deflated   size limit -> raw inflate -> window -> clone
//
// Tolerances kept on purpose: an empty or non-archive file opens with an
// empty index; names are always taken as UTF-8; a repeated name keeps the
// last entry; CRCs are read and never checked; sizes are 32-bit.
//
// Results (0 success):
//   1     a name shorter than its length field or not convertible; the
//         archive ended while a data descriptor was searched; no clone
//   5     Open without a path; OpenEntry without an out pointer
//   8     no memory
//   7002  a local header with a name length of 0
//   7003  a read error while a data descriptor was searched
//   7005  OpenEntry of a name not in the index
//   7006  the stream factory delivered no entry stream
//   7007  the entry's data runs past the end of the archive
//   7008  OpenEntry of an entry neither stored nor deflated
//   7009  Open on a container created with a non-zero creation flag
// Codes of the stream factory and stream operations pass through.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "ocf_local_header.h"
#include "qor_stream.h"
#include "rw_lock.h"
#include "wide_string.h"

enum OCFResult : int {
  OCF_E_NO_HEADER = 7000,  // internal: no further local header
  OCF_E_EMPTY_NAME = 7002,
  OCF_E_DESCRIPTOR_READ = 7003,
  OCF_E_NO_ENTRY = 7005,
  OCF_E_NO_STREAM = 7006,
  OCF_E_BEYOND_END = 7007,
  OCF_E_METHOD = 7008,
  OCF_E_REFUSED = 7009,
};

struct OCFEntry {
  CWideString name;
  int64_t dataOffset = 0;
  uint16_t method = 0;
  uint32_t compressedSize = 0;
  uint32_t uncompressedSize = 0;
  IQorStream* stream = nullptr;  // owned; from the first OpenEntry to CloseEntry
};

class COCFContainer final {
 public:
  // An empty folder means the system temporary folder; the stored folder
  // always ends with a backslash. Throws std::bad_alloc without memory.
  COCFContainer(const wchar_t* tempFolder, uint32_t creationFlag);
  virtual void DeletingDestructor() { delete this; }  // 0

  int Open(const wchar_t* path);
  // *out receives the entry's stream, closed and still owned by the
  // container: open it with mode 1, read, close, then CloseEntry(name).
  int OpenEntry(const wchar_t* name, IQorStream** out);
  // Destroys the entry's stream; unknown names and idle entries are ignored.
  void CloseEntry(const wchar_t* name);
  // The index lookup, leading "/" skipped, case-sensitive. Takes no lock:
  // callers outside the container hold Lock() shared around it.
  OCFEntry* FindEntry(const wchar_t* name) const;
  // Drops every entry and the archive.
  void Reset();

  CRWLock* Lock() const { return lock_; }
  const CWideString& TempFolder() const { return tempFolder_; }
  const CWideString& ArchivePath() const { return archivePath_; }
  size_t EntryCount() const { return index_.size(); }

 private:
  ~COCFContainer();
  int BuildIndex(IQorStream* archive);
  int IndexEntries(IQorStream* archive);
  int MakeEntryStream(const OCFEntry& entry, IQorStream** out);

  uint32_t creationFlag_;
  CRWLock* lock_ = nullptr;
  IQorStream* archive_ = nullptr;
  int64_t archiveSize_ = 0;
  CWideString tempFolder_;
  CWideString archivePath_;
  std::map<CWideString, OCFEntry*, CWideStringLess> index_;
  std::unique_ptr<COCFDescriptorSearch> descriptorSearch_;
};

struct OCFContainerDeleter {
  void operator()(COCFContainer* c) const {
    if (c) c->DeletingDestructor();
  }
};
using OCFContainerPtr = std::unique_ptr<COCFContainer, OCFContainerDeleter>;
