/*
 * Builds ZIP archive bytes in memory for test fixtures, and turns a folder on disk into the entry
 * list to feed it. BuildZip makes one pass over the entries, appending each local header, name,
 * extra field, data and optional descriptor to the output. In the same pass it appends the
 * matching central directory record to a second buffer. It then appends that buffer and the end
 * record, which point back at where the central directory starts. Put16 and Put32 write every
 * field little-endian.
 */
#include "zip_writer.h"

#include <windows.h>
#include <zlib.h>

#include <algorithm>

#include "../../streams/tests/deflate_sample.h"
#include "test_support.h"

namespace ziptest {
namespace {

void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void CollectFiles(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>* files) {
  WIN32_FIND_DATAW data;
  // The search pattern is the folder path plus "*", so every name directly inside `relative` is
  // listed.
  HANDLE find = FindFirstFileW((root + relative + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = data.cFileName;
    // Skipping these entries keeps the recursion from looping on the folder itself or its parent.
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // The relative path keeps a trailing backslash, so names below it are joined without a
      // separator of their own.
      CollectFiles(root, relative + name + L"\\", files);
    } else {
      files->push_back(relative + name);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

}  // namespace

std::string Deflate(const std::string& data) { return Deflated(data, true); }

std::string BuildZip(const std::vector<ZipEntry>& entries) {
  std::string out;
  std::string central;
  for (const ZipEntry& e : entries) {
    // A non-empty payload wins over everything, even for method 8. Otherwise method 8 deflates the
    // data and any other method writes the data unchanged.
    std::string stored = !e.payload.empty() ? e.payload : (e.method == 8 ? Deflate(e.data) : e.data);
    uint32_t compressed = static_cast<uint32_t>(stored.size());
    // The uncompressed size always comes from `data`, even when a payload replaces the stored
    // bytes.
    uint32_t uncompressed = static_cast<uint32_t>(e.data.size());
    // With a descriptor the header sizes are zero unless an override below sets them.
    uint32_t headerC = e.descriptor ? 0 : compressed;
    uint32_t headerU = e.descriptor ? 0 : uncompressed;
    if (e.headerCompressed >= 0) headerC = static_cast<uint32_t>(e.headerCompressed);
    if (e.headerUncompressed >= 0) headerU = static_cast<uint32_t>(e.headerUncompressed);
    // The offset is taken before the header is written, so the central record points at the
    // header's signature.
    uint32_t offset = static_cast<uint32_t>(out.size());
    uint16_t flags = e.descriptor ? 0x0008 : 0;
    Put32(&out, 0x04034B50);
    Put16(&out, 20);
    Put16(&out, flags);
    Put16(&out, e.method);
    Put16(&out, 0);
    Put16(&out, 0x21);
    Put32(&out, e.crc);
    Put32(&out, headerC);
    Put32(&out, headerU);
    Put16(&out, static_cast<uint32_t>(e.name.size()));
    Put16(&out, static_cast<uint32_t>(e.extra.size()));
    out += e.name;
    out += e.extra;
    out += stored;
    if (e.descriptor) {
      // Without the signature the descriptor is just three 32-bit words: CRC and the two sizes.
      if (e.signedDescriptor) Put32(&out, 0x08074B50);
      Put32(&out, e.crc);
      Put32(&out, e.descriptorCompressed >= 0 ? static_cast<uint32_t>(e.descriptorCompressed) : compressed);
      Put32(&out, e.descriptorUncompressed >= 0 ? static_cast<uint32_t>(e.descriptorUncompressed) : uncompressed);
    }
    Put32(&central, 0x02014B50);
    Put16(&central, 20);
    Put16(&central, 20);
    Put16(&central, flags);
    Put16(&central, e.method);
    Put16(&central, 0);
    Put16(&central, 0x21);
    Put32(&central, e.crc);
    // The central record always carries the real sizes; header and descriptor overrides do not
    // reach it.
    Put32(&central, compressed);
    Put32(&central, uncompressed);
    Put16(&central, static_cast<uint32_t>(e.name.size()));
    // The central record's extra-field length is zero even when the local header has extra bytes.
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    Put32(&central, 0);
    Put32(&central, offset);
    central += e.name;
  }
  uint32_t centralAt = static_cast<uint32_t>(out.size());
  out += central;
  Put32(&out, 0x06054B50);
  Put16(&out, 0);
  Put16(&out, 0);
  // The same count is written for this disk and for the whole archive.
  Put16(&out, static_cast<uint32_t>(entries.size()));
  Put16(&out, static_cast<uint32_t>(entries.size()));
  Put32(&out, static_cast<uint32_t>(central.size()));
  Put32(&out, centralAt);
  Put16(&out, 0);
  return out;
}

std::vector<ZipEntry> EntriesOfFolder(const std::wstring& folder) {
  std::wstring root = folder;
  // The trailing backslash lets `root + f` form a full path.
  if (!root.empty() && root.back() != L'\\') root += L'\\';
  std::vector<std::wstring> files;
  CollectFiles(root, L"", &files);
  // Sorting by code unit gives a fixed entry order independent of the directory listing.
  std::sort(files.begin(), files.end());
  std::vector<ZipEntry> entries;
  for (const std::wstring& f : files) {
    ZipEntry e;
    std::wstring name = f;
    std::replace(name.begin(), name.end(), L'\\', L'/');
    e.name = testsupport::Narrow(name);
    e.data = testsupport::ReadFileBytes(root + f);
    // Only a top-level "mimetype" matches, since `name` is the whole relative path; it is stored
    // and moved to the front.
    e.method = name == L"mimetype" ? 0 : 8;
    if (name == L"mimetype")
      entries.insert(entries.begin(), e);
    else
      entries.push_back(e);
  }
  return entries;
}

}  // namespace ziptest
