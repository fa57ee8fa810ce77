// Measures, in one run and on the same 100 MB:
//  1. reading a stored cipher form through file stream -> cipher stream in
//     4 KB reads, against libcrypto's AES-128-CTR over the bytes in memory;
//  2. writing through cipher stream -> file stream in 4 KB pieces, against
//     the same baseline.
// Each timing is the best of several rounds; the ratios are printed last.
#include <windows.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bookloom_streams.h"

namespace {

const uint8_t kKey[16] = {'b', 'e', 'n', 'c', 'h', ' ', 'c', 'i', 'p', 'h', 'e', 'r', ' ', 'k', 'e', 'y'};
constexpr size_t kSize = 100u << 20;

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

template <typename F>
double Time(F run) {
  double begin = Now();
  run();
  return Now() - begin;
}

// The data's checksum after AES-128-CTR under `counter`, in 64 KB updates.
uint64_t EvpInMemory(const std::string& data, const uint8_t* counter, std::string* keep = nullptr) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, kKey, counter);
  static unsigned char out[65536];
  uint64_t sum = 0;
  for (size_t at = 0; at < data.size(); at += sizeof out) {
    int n = static_cast<int>(std::min(sizeof out, data.size() - at));
    int produced = 0;
    EVP_EncryptUpdate(ctx, out, &produced, reinterpret_cast<const uint8_t*>(data.data()) + at, n);
    for (int i = 0; i < produced; i += 512) sum += out[i];
    if (keep) keep->append(reinterpret_cast<char*>(out), static_cast<size_t>(produced));
  }
  EVP_CIPHER_CTX_free(ctx);
  return sum;
}

IQorStream* OpenCipher(const std::wstring& path, int mode) {
  QorFileParams file{path.c_str(), 0};
  IQorStream* inner = nullptr;
  if (CreateStream(&file, &inner, QOR_TYPE_FILE, 0) != 0) return nullptr;
  QorWRPParams wrp{inner, kKey, 16, L"AES-128-CTR", 1};
  IQorStream* s = nullptr;
  return CreateStream(&wrp, &s, QOR_TYPE_WRP, mode) == 0 ? s : nullptr;
}

// Reads the whole stored form in 4 KB reads; the plaintext's checksum.
uint64_t ReadThroughStream(const std::wstring& path, uint64_t* total) {
  QorStreamPtr s(OpenCipher(path, QOR_MODE_READ));
  *total = 0;
  if (!s) return 0;
  static unsigned char piece[4096];
  uint64_t sum = 0;
  int64_t n = 0;
  while (s->Read(piece, sizeof piece, &n) == 0 && n > 0) {
    *total += static_cast<uint64_t>(n);
    for (int64_t i = 0; i < n; i += 512) sum += piece[i];
  }
  return sum;
}

// The stored form read through the file stream alone, 4 KB reads: the
// floor under the cipher reader.
uint64_t ReadFileOnly(const std::wstring& path) {
  CQorFileStream s(path.c_str(), false);
  if (s.Open(QOR_MODE_READ) != 0) return 0;
  static unsigned char piece[4096];
  uint64_t total = 0;
  int64_t n = 0;
  while (s.Read(piece, sizeof piece, &n) == 0 && n > 0) total += static_cast<uint64_t>(n);
  return total;
}

bool WriteThroughStream(const std::wstring& path, const std::string& data) {
  QorStreamPtr s(OpenCipher(path, QOR_MODE_WRITE));
  if (!s) return false;
  for (size_t at = 0; at < data.size(); at += 4096)
    if (s->Write(data.data() + at, static_cast<int64_t>(std::min<size_t>(4096, data.size() - at))) != 0)
      return false;
  return s->Close() == 0;
}

std::string ReadHead(const std::wstring& path) {
  std::string head(16, '\0');
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return "";
  size_t n = fread(&head[0], 1, 16, f);
  fclose(f);
  return n == 16 ? head : "";
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  std::string data(kSize, '\0');
  std::mt19937 rng(1);
  for (size_t i = 0; i < data.size(); i += 4) {
    uint32_t v = rng();
    memcpy(&data[i], &v, 4);
  }
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  std::wstring path = std::wstring(dir) + L"bench_cipher.bin";

  double evpTime = 1e30, readTime = 1e30, writeTime = 1e30, fileTime = 1e30;
  uint64_t evpSum = 0, readSum = 0, total = 0;
  bool wrote = true;
  std::string counter;
  for (int i = 0; i < rounds; ++i) {
    writeTime = std::min(writeTime, Time([&] { wrote = WriteThroughStream(path, data) && wrote; }));
    counter = ReadHead(path);
    if (counter.empty()) break;
    const uint8_t* c = reinterpret_cast<const uint8_t*>(counter.data());
    evpTime = std::min(evpTime, Time([&] { evpSum = EvpInMemory(data, c); }));
    readTime = std::min(readTime, Time([&] { readSum = ReadThroughStream(path, &total); }));
    fileTime = std::min(fileTime, Time([&] { ReadFileOnly(path); }));
  }
  // The stored form must be the baseline's output, and read back whole.
  bool same = !counter.empty() && wrote && total == kSize;
  if (same) {
    std::string expected;
    EvpInMemory(data, reinterpret_cast<const uint8_t*>(counter.data()), &expected);
    FILE* f = _wfopen(path.c_str(), L"rb");
    std::string stored(kSize + 16, '\0');
    same = f && fread(&stored[0], 1, stored.size(), f) == stored.size();
    if (f) fclose(f);
    same = same && stored.compare(16, std::string::npos, expected) == 0;
    uint64_t plainSum = 0;
    for (size_t i = 0; i < data.size(); i += 4096)
      for (size_t j = i; j < i + 4096 && j < data.size(); j += 512) plainSum += static_cast<unsigned char>(data[j]);
    same = same && readSum == plainSum;
  }
  DeleteFileW(path.c_str());
  (void)evpSum;
  printf("EVP aes-128-ctr in memory: %.3f s\n", evpTime);
  printf("read  file -> cipher (4 KB): %.3f s  ratio %.2f (goal <= 1.2)\n", readTime, readTime / evpTime);
  printf("read  file stream alone (4 KB): %.3f s  ratio %.2f\n", fileTime, fileTime / evpTime);
  printf("write cipher -> file (4 KB): %.3f s  ratio %.2f\n", writeTime, writeTime / evpTime);
  if (!same) {
    fprintf(stderr, "a path delivered different bytes from the baseline\n");
    return 1;
  }
  return 0;
}
