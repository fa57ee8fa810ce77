// Measures, in one run and on the same bytes:
//  1. inflating a ~50 MB raw-deflated payload through file stream -> read-only
//     window -> raw deflate stream in 4 KB reads, against zlib's inflate over
//     the compressed bytes held in memory;
//  2. reading a 100 MB file through the file stream with ReadByte and with
//     64 KB reads, against fread.
// Each timing is the best of several rounds; the ratios are printed last.
#include <windows.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bookloom_streams.h"

namespace {

// Converts the performance counter to seconds. The static lambda queries the counter frequency
// once, on the first call, so later calls only read the counter.
double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / frequency.QuadPart;
}

// Runs `run` `rounds` times and returns the shortest elapsed time. The 1e30 start means the first
// round always replaces it, and zero or fewer rounds return 1e30. main calls it with one round at
// a time and keeps its own minimum, so the two contenders alternate round by round.
template <typename F>
double Best(int rounds, F run) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    double begin = Now();
    run();
    best = std::min(best, Now() - begin);
  }
  return best;
}

// The directory from GetTempPathW ends with a backslash, so `name` is appended as it stands.
std::wstring TempPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + name;
}

// Word-like text: compresses roughly as book content does.
std::string MakeText(size_t size, unsigned seed) {
  static const char* const words[] = {"the", "stream", "of", "pages", "and", "chapter", "a",
                                      "book", "reader", "layout", "with", "style", "in",
                                      "paragraph", "line", "to", "font", "image", "table"};
  // A fixed seed yields the same text every run, so the payload and its plain size repeat exactly
  // across runs.
  std::mt19937 rng(seed);
  std::string s;
  s.reserve(size + 16);
  // Each pass adds at most 16 characters: "paragraph" (9), ".\n" (2) and up to five digits. The
  // reserve of size + 16 therefore covers the largest overshoot, and resize then cuts the text to
  // exactly `size`.
  while (s.size() < size) {
    s += words[rng() % (sizeof words / sizeof *words)];
    s += (rng() % 11 == 0) ? ".\n" : " ";
    // About one word in seven is followed by a number below 100000, placed after its separator.
    if (rng() % 7 == 0) s += std::to_string(rng() % 100000);
  }
  s.resize(size);
  return s;
}

// Raw-deflates text until the compressed form reaches `target` bytes.
std::string MakeDeflated(size_t target, uint64_t* plainSize) {
  // Zero-initialising the z_stream leaves zalloc, zfree and opaque null, so zlib uses its default
  // allocators.
  z_stream z{};
  // A negative window-bits value gives raw deflate with no zlib header or trailer. This matches
  // inflateInit2(-MAX_WBITS) in InflateInMemory.
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out;
  std::vector<unsigned char> buffer(1 << 20);
  *plainSize = 0;
  unsigned seed = 1;
  bool done = false;
  while (!done) {
    std::string piece = MakeText(4 << 20, seed++);
    // The target is tested before a piece is fed. Once the output has reached `target`, that pass
    // feeds nothing and only finishes the stream. The result therefore ends up somewhat past
    // `target`, and plainSize counts only the 4 MB pieces actually fed.
    done = out.size() >= target;
    z.next_in = reinterpret_cast<Bytef*>(&piece[0]);
    // On the finishing pass the freshly made piece is left unread, since avail_in is 0.
    z.avail_in = done ? 0 : static_cast<uInt>(piece.size());
    if (!done) *plainSize += piece.size();
    // A completely filled 1 MB buffer may mean deflate has more output pending, so the loop
    // repeats. A partly filled buffer means the input is used up, or with Z_FINISH that the stream
    // is complete.
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      deflate(&z, done ? Z_FINISH : Z_NO_FLUSH);
      out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// The whole compressed input is handed over at once, and output is overwritten in a 64 KB buffer.
// Only the byte count is kept.
uint64_t InflateInMemory(const std::string& compressed) {
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  static unsigned char out[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  z.avail_in = static_cast<uInt>(compressed.size());
  uint64_t total = 0;
  uint32_t check = 0;
  int r;
  do {
    z.next_out = out;
    z.avail_out = sizeof out;
    r = inflate(&z, Z_NO_FLUSH);
    total += sizeof out - z.avail_out;
    // Adding the first output byte, then folding `check & 0` into the result, keeps the output
    // read without changing the total.
    check += out[0];
  } while (r == Z_OK);
  inflateEnd(&z);
  // Any end other than Z_STREAM_END returns 0, including a data error or a stall. main then
  // reports it as a mismatch.
  return r == Z_STREAM_END ? total + (check & 0) : 0;
}

// Builds a file stream, then a window of `length` bytes from `start` over it, then a raw deflate
// reader over the window. It reads 4 KB at a time until Read fails or yields no bytes. A reported
// input error makes the result 0.
uint64_t InflateThroughChain(const std::wstring& path, int64_t start, int64_t length) {
  QorFileParams file{path.c_str(), 0};
  IQorStream* archive = nullptr;
  if (CreateStream(&file, &archive, QOR_TYPE_FILE, 0) != 0) return 0;
  QorSubStreamParams window{archive, start, length};
  IQorStream* entry = nullptr;
  if (CreateStream(&window, &entry, QOR_TYPE_SUBSTREAM, 0) != 0) return 0;
  QorDeflateParams raw{entry, 1};
  IQorStream* s = nullptr;
  if (CreateStream(&raw, &s, QOR_TYPE_DEFLATE, QOR_MODE_READ) != 0) return 0;
  QorStreamPtr stream(s);
  static unsigned char piece[4096];
  uint64_t total = 0;
  int64_t n = 0;
  while (stream->Read(piece, sizeof piece, &n) == 0 && n > 0) total += n;
  return QorStreamInputError(stream.get()) ? 0 : total;
}

// main uses this with 64 KB pieces and with 1-byte pieces. The sum of first bytes is folded in as
// zero, as in InflateInMemory.
uint64_t FreadPieces(const std::wstring& path, size_t piece) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return 0;
  std::vector<unsigned char> buffer(piece);
  uint64_t total = 0, sum = 0;
  size_t n;
  while ((n = fread(buffer.data(), 1, piece, f)) > 0) {
    total += n;
    sum += buffer[0];
  }
  fclose(f);
  return total + (sum & 0);
}

uint64_t StreamReadBytes(const std::wstring& path) {
  CQorFileStream s(path.c_str(), false);
  if (s.Open(QOR_MODE_READ) != 0) return 0;
  uint64_t total = 0, sum = 0;
  int v = 0;
  // Reading stops on a non-zero return or a negative value, which this loop treats as the end of
  // the data.
  while (s.ReadByte(&v) == 0 && v >= 0) {
    ++total;
    sum += v;
  }
  return total + (sum & 0);
}

uint64_t StreamReadPieces(const std::wstring& path) {
  CQorFileStream s(path.c_str(), false);
  if (s.Open(QOR_MODE_READ) != 0) return 0;
  std::vector<unsigned char> buffer(65536);
  uint64_t total = 0, sum = 0;
  int64_t n = 0;
  // This gives the same 64 KB granularity as the fread baseline, so streamBig / freadBig compares
  // like with like.
  while (s.Read(buffer.data(), 65536, &n) == 0 && n > 0) {
    total += n;
    sum += buffer[0];
  }
  return total + (sum & 0);
}

}  // namespace

int main(int argc, char** argv) {
  // atoi returns 0 for a non-numeric argument, and max clamps that to one round.
  int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;

  // 1. Inflate chain against zlib in memory.
  uint64_t plain = 0;
  // The target is 50 << 20 = 52,428,800 compressed bytes.
  std::string compressed = MakeDeflated(50u << 20, &plain);
  std::string head(12345, 'H');
  std::wstring archivePath = TempPath(L"bench_streams_entry.bin");
  // 12345 bytes of 'H' come before the payload and 100 bytes of 'T' after it. The window must
  // therefore start at offset 12345 and stop before the trailer.
  if (!WriteWhole(archivePath, head + compressed + std::string(100, 'T'))) {
    fprintf(stderr, "cannot write %ls\n", archivePath.c_str());
    return 1;
  }
  uint64_t a = 0, b = 0;
  double zlibTime = 1e30, chainTime = 1e30;
  const int64_t start = static_cast<int64_t>(head.size());
  const int64_t length = static_cast<int64_t>(compressed.size());
  for (int i = 0; i < rounds; ++i) {
    zlibTime = std::min(zlibTime, Best(1, [&] { a = InflateInMemory(compressed); }));
    chainTime = std::min(chainTime, Best(1, [&] { b = InflateThroughChain(archivePath, start, length); }));
  }
  DeleteFileW(archivePath.c_str());
  // Both totals must equal the number of plain bytes fed to deflate. Any failure returns 0 and
  // lands here.
  if (a != plain || b != plain) {
    fprintf(stderr, "inflate mismatch: zlib %llu chain %llu expected %llu\n",
            (unsigned long long)a, (unsigned long long)b, (unsigned long long)plain);
    return 1;
  }

  // 2. File reading against fread.
  std::wstring filePath = TempPath(L"bench_streams_file.bin");
  {
    // The 100 MB text lives inside this block, so it is freed before the timed reads.
    std::string data = MakeText(100u << 20, 99);
    if (!WriteWhole(filePath, data)) return 1;
  }
  uint64_t c = 0, d = 0, e = 0, f = 0;
  double freadBig = 1e30, freadByte = 1e30, streamByte = 1e30, streamBig = 1e30;
  for (int i = 0; i < rounds; ++i) {
    freadBig = std::min(freadBig, Best(1, [&] { c = FreadPieces(filePath, 65536); }));
    streamBig = std::min(streamBig, Best(1, [&] { d = StreamReadPieces(filePath); }));
    streamByte = std::min(streamByte, Best(1, [&] { e = StreamReadBytes(filePath); }));
    freadByte = std::min(freadByte, Best(1, [&] { f = FreadPieces(filePath, 1); }));
  }
  DeleteFileW(filePath.c_str());
  // The four readers must agree on the byte count, whether reading in 64 KB pieces or single
  // bytes.
  if (c != d || c != e || c != f) {
    fprintf(stderr, "read mismatch\n");
    return 1;
  }

  printf("inflate: %.1f MB deflated -> %.1f MB\n", compressed.size() / 1048576.0, plain / 1048576.0);
  printf("  zlib inflate in memory       %8.3f s\n", zlibTime);
  // The 1.15 goal is only printed; nothing here checks it.
  printf("  file -> window -> deflate    %8.3f s   ratio %.3f (goal <= 1.15)\n", chainTime,
         chainTime / zlibTime);
  printf("file read: %.1f MB\n", c / 1048576.0);
  printf("  fread 64 KB                  %8.3f s\n", freadBig);
  printf("  fread 1 byte                 %8.3f s\n", freadByte);
  printf("  stream Read 64 KB            %8.3f s   ratio %.3f vs fread 64 KB\n", streamBig,
         streamBig / freadBig);
  printf("  stream ReadByte              %8.3f s   ratio %.3f vs fread 1 byte, %.3f vs fread 64 KB\n",
         streamByte, streamByte / freadByte, streamByte / freadBig);
  return 0;
}
