/*
 * Indexes a ZIP-style archive by walking its local headers in order, and serves each entry as a
 * stream over a window of the archive. Open creates a read stream on the file, and BuildIndex
 * fills index_ with one OCFEntry per name. OpenEntry builds an entry's stream on first use from a
 * clone of the archive, adding inflation and a size wrapper for method 8. Open, OpenEntry and
 * CloseEntry hold lock_ for their whole run. Reset frees entry streams, entries and the archive
 * together, and runs before each new index.
 */
#include "ocf_container.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <vector>

#include "ocf_entry_limit_stream.h"
#include "stream_factory.h"
#include "text_convert.h"

COCFContainer::COCFContainer(const wchar_t* tempFolder, uint32_t creationFlag)
    : creationFlag_(creationFlag) {
  // A null or empty folder falls back to the system temp path. If that call fails or the path is
  // longer than MAX_PATH, the folder stays empty and the check below leaves just a backslash.
  if (tempFolder && *tempFolder) {
    tempFolder_ = tempFolder;
  } else {
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, path);
    if (n > 0 && n <= MAX_PATH) tempFolder_ = path;
  }
  // IsEmpty is tested first, so the last-character read never indexes before the text.
  if (tempFolder_.IsEmpty() || tempFolder_.GetText()[tempFolder_.GetLength() - 1] != L'\\')
    tempFolder_.Append(L"\\");
  CreateRWLock(&lock_);
}

COCFContainer::~COCFContainer() {
  Reset();
  DestroyRWLock(lock_);
}

void COCFContainer::Reset() {
  for (auto& entry : index_) {
    // Each entry's stream is destroyed before its entry.
    if (entry.second->stream) entry.second->stream->DeletingDestructor();
    delete entry.second;
  }
  index_.clear();
  if (archive_) {
    // Closed and destroyed, never discarded: discarding a file stream
    // deletes its file.
    archive_->Close();
    archive_->DeletingDestructor();
    archive_ = nullptr;
  }
  archiveSize_ = 0;
  archivePath_.Empty();
  descriptorSearch_.reset();
}

int COCFContainer::Open(const wchar_t* path) {
  CRWLockHolder hold(lock_);
  AcquireRWLock(1, &hold);
  // A container made with a nonzero creation flag refuses every Open.
  if (creationFlag_ != 0) return OCF_E_REFUSED;
  if (!path || !*path) return QOR_E_BADARG;
  QorFileParams params{path, 0};
  IQorStream* stream = nullptr;
  int r = CreateStream(&params, &stream, QOR_TYPE_FILE, QOR_MODE_READ);
  if (r != QOR_OK) return r;
  r = BuildIndex(stream);
  // BuildIndex has already reset the container, so the new stream is destroyed here and archive_
  // stays null.
  if (r != QOR_OK) {
    stream->DeletingDestructor();
    return r;
  }
  archive_ = stream;
  // The size bounds every entry window in MakeEntryStream.
  archiveSize_ = stream->GetSize();
  archivePath_ = path;
  return QOR_OK;
}

int COCFContainer::BuildIndex(IQorStream* archive) {
  // The previous archive and index go first, so Open on a used container replaces them, and a
  // failed Open leaves the container empty.
  Reset();
  int r = archive->Open(QOR_MODE_READ);
  if (r == QOR_OK) r = IndexEntries(archive);
  if (r != QOR_OK) Reset();
  return r;
}

int COCFContainer::IndexEntries(IQorStream* archive) {
  OCFLocalHeader header;
  // An archive whose first header cannot be read opens with an empty index.
  if (ReadOCFLocalHeader(archive, &header) != QOR_OK) return QOR_OK;  // nothing to index
  for (;;) {
    // One entry without a name fails the whole index.
    if (header.nameLength == 0) return OCF_E_EMPTY_NAME;
    std::vector<char> raw;
    try {
      // The extra zero byte ends the name for strlen below, so a name with an embedded zero byte
      // is cut there.
      raw.assign(static_cast<size_t>(header.nameLength) + 1, '\0');
    } catch (const std::bad_alloc&) {
      return QOR_E_NOMEMORY;
    }
    int64_t got = 0;
    int r = archive->Read(raw.data(), header.nameLength, &got);
    if (r != QOR_OK) return r;
    if (got < header.nameLength) return QOR_E_FAIL;
    wchar_t* wide = nullptr;
    int units = Utf8ToWide(raw.data(), static_cast<int>(std::strlen(raw.data())), &wide);
    if (units <= 0) {
      delete[] wide;
      return QOR_E_FAIL;
    }
    CWideString name(wide);
    delete[] wide;

    OCFEntry* entry;
    auto found = index_.find(name);
    // A name seen again reuses its entry, so the later header's offsets and sizes replace the
    // earlier ones.
    if (found != index_.end()) {
      entry = found->second;  // the last occurrence in the archive wins
    } else {
      entry = new (std::nothrow) OCFEntry;
      if (!entry) return QOR_E_NOMEMORY;
      entry->name = name;
      try {
        index_.emplace(entry->name, entry);
      } catch (const std::bad_alloc&) {
        delete entry;
        return QOR_E_NOMEMORY;
      }
    }
    int64_t afterName = archive->Tell();
    // Data starts after the name and the extra field: with Tell at 100 and an extra length of 4,
    // dataOffset is 104.
    entry->dataOffset = afterName + header.extraLength;
    entry->method = header.method;
    // With the descriptor flag set, the sizes come from a descriptor searched for from the data
    // offset. The searcher is made once and kept for later entries.
    if (header.flags & kOCFFlagDescriptor) {
      if (!descriptorSearch_) {
        descriptorSearch_.reset(new (std::nothrow) COCFDescriptorSearch);
        if (!descriptorSearch_) return QOR_E_NOMEMORY;
      }
      OCFDataDescriptor d;
      r = descriptorSearch_->Search(archive, entry->dataOffset, &d);
      if (r != QOR_OK) return r;
      entry->compressedSize = d.compressedSize;
      entry->uncompressedSize = d.uncompressedSize;
    } else {
      entry->compressedSize = header.compressedSize;
      entry->uncompressedSize = header.uncompressedSize;
      // Skipping the extra field and the data lands on the next header: an extra length of 4 and a
      // compressed size of 1000 move 1004 bytes on.
      uint32_t skip = static_cast<uint32_t>(header.extraLength) + header.compressedSize;
      // Data running past the end leaves no room for another header.
      if (archive->Seek(skip, QOR_SEEK_CURRENT) != QOR_OK) return QOR_OK;
    }
    // The walk ends, with success, at the first place where no local header can be read.
    if (ReadOCFLocalHeader(archive, &header) != QOR_OK) return QOR_OK;
  }
}

OCFEntry* COCFContainer::FindEntry(const wchar_t* name) const {
  if (!name) return nullptr;
  while (*name == L'/') ++name;
  auto it = index_.find(CWideString(name));
  return it == index_.end() ? nullptr : it->second;
}

int COCFContainer::MakeEntryStream(const OCFEntry& entry, IQorStream** out) {
  int64_t windowLength;
  // Method 0 (stored) spans its uncompressed size and method 8 (deflate) its compressed size; any
  // other method is refused.
  switch (entry.method) {
    case 0: windowLength = entry.uncompressedSize; break;
    case 8: windowLength = entry.compressedSize; break;
    default: return OCF_E_METHOD;
  }
  // A header may declare any size; the window must stay inside the archive.
  if (entry.dataOffset < 0 || entry.dataOffset + windowLength > archiveSize_) return OCF_E_BEYOND_END;
  IQorStream* clone = archive_ ? archive_->Clone() : nullptr;
  if (!clone) return QOR_E_FAIL;
  QorSubStreamParams window{clone, entry.dataOffset, windowLength};
  IQorStream* top = nullptr;
  // The window takes the clone with QOR_MODE_CLOSE.
  int r = CreateStream(&window, &top, QOR_TYPE_SUBSTREAM, QOR_MODE_CLOSE);
  if (r != QOR_OK) {
    // Only on QOR_E_FAIL is the clone destroyed here.
    if (r == QOR_E_FAIL) clone->DeletingDestructor();
    return r;
  }
  if (entry.method == 8) {
    QorDeflateParams inflate{top, 1};
    IQorStream* inflater = nullptr;
    r = CreateStream(&inflate, &inflater, QOR_TYPE_DEFLATE, QOR_MODE_CLOSE);
    if (r != QOR_OK) {
      if (r == QOR_E_FAIL) top->DeletingDestructor();
      return r;
    }
    if (!inflater) return OCF_E_NO_STREAM;
    // The inflater is wrapped together with the declared uncompressed size.
    top = new (std::nothrow) COCFEntryLimitStream(inflater, entry.uncompressedSize);
    if (!top) {
      inflater->DeletingDestructor();
      return QOR_E_FAIL;
    }
  }
  if (!top) return OCF_E_NO_STREAM;
  *out = top;
  return QOR_OK;
}

int COCFContainer::OpenEntry(const wchar_t* name, IQorStream** out) {
  CRWLockHolder hold(lock_);
  AcquireRWLock(1, &hold);
  if (!out) return QOR_E_BADARG;
  OCFEntry* entry = FindEntry(name);
  if (!entry) return OCF_E_NO_ENTRY;
  // The stream is made once and kept in the entry, so later opens return the same stream.
  if (!entry->stream) {
    IQorStream* stream = nullptr;
    int r = MakeEntryStream(*entry, &stream);
    if (r != QOR_OK) return r;
    entry->stream = stream;
  }
  *out = entry->stream;
  // The stream is handed out closed, whatever an earlier caller left. It stays owned by the entry,
  // which CloseEntry or Reset destroys.
  if (entry->stream->IsOpen()) entry->stream->Close();
  return QOR_OK;
}

void COCFContainer::CloseEntry(const wchar_t* name) {
  CRWLockHolder hold(lock_);
  AcquireRWLock(1, &hold);
  OCFEntry* entry = FindEntry(name);
  if (!entry || !entry->stream) return;
  // The stream is destroyed and forgotten, so the next OpenEntry builds a fresh one, and any
  // pointer handed out before is no longer valid.
  entry->stream->Close();
  entry->stream->DeletingDestructor();
  entry->stream = nullptr;
}
