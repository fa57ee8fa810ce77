// A small archive writer for test fixtures: each entry states exactly how
// it is stored, so a fixture shows the case it tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ziptest {

struct ZipEntry {
  std::string name;           // UTF-8, written as given (may be empty)
  std::string data;           // the entry's content
  uint16_t method = 0;        // 0 stored, 8 deflated, others: data written as given
  bool descriptor = false;    // flag bit 3, sizes 0 in the header, descriptor after the data
  bool signedDescriptor = true;
  std::string extra;          // extra field bytes
  int64_t headerCompressed = -1;    // override of the header's size fields
  int64_t headerUncompressed = -1;
  int64_t descriptorCompressed = -1;  // override of the descriptor's size fields
  int64_t descriptorUncompressed = -1;
  uint32_t crc = 0;           // written as given; never checked by the reader
  std::string payload;        // when not empty: the bytes written as the entry's data
};

// Bare deflate data of `data`.
std::string Deflate(const std::string& data);

// The archive bytes: local headers with data, then a central directory.
std::string BuildZip(const std::vector<ZipEntry>& entries);

// Entries for every file under `folder` (names relative, with "/"),
// "mimetype" first and stored, the rest deflated.
std::vector<ZipEntry> EntriesOfFolder(const std::wstring& folder);

}  // namespace ziptest
