// An archive written to a temporary folder and opened in a container.
#pragma once

#include <string>
#include <vector>

#include "ocf_container.h"
#include "stream_utils.h"
#include "test_support.h"
#include "zip_writer.h"

namespace ziptest {

class ArchiveFixture {
 public:
  ArchiveFixture() : container_(new COCFContainer(nullptr, 0)) {}

  // Writes the bytes as `file` in the temporary folder and opens them.
  int OpenBytes(const std::string& bytes, const wchar_t* file = L"book.epub") {
    std::wstring path = dir_ / file;
    testsupport::WriteFileBytes(path, bytes);
    return container_->Open(path.c_str());
  }
  int Open(const std::vector<ZipEntry>& entries, const wchar_t* file = L"book.epub") {
    return OpenBytes(BuildZip(entries), file);
  }

  // The whole content of an entry, following the readers' order: open the
  // entry, open its stream for reading, read, close, close the entry.
  std::string Read(const wchar_t* name, int* result = nullptr) {
    IQorStream* stream = nullptr;
    int r = container_->OpenEntry(name, &stream);
    std::string out;
    if (r == QOR_OK) r = stream->Open(QOR_MODE_READ);
    if (r == QOR_OK) {
      uint8_t* bytes = nullptr;
      int64_t size = 0;
      r = ReadStreamToBuffer(stream, &bytes, &size);
      if (bytes) out.assign(reinterpret_cast<char*>(bytes), static_cast<size_t>(size));
      delete[] bytes;
      stream->Close();
    }
    if (stream) container_->CloseEntry(name);
    if (result) *result = r;
    return out;
  }

  COCFContainer* Container() { return container_.get(); }
  const testsupport::TempDir& Dir() const { return dir_; }

 private:
  testsupport::TempDir dir_;
  OCFContainerPtr container_;
};

}  // namespace ziptest
