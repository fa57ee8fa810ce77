// Helpers of the front end's tests: hex texts, owned results, and buffers
// that end at an inaccessible page so that a read past them faults.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using Bytes = std::string;

inline Bytes Hex(const char* hex) {
  Bytes out;
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (const char* p = hex; *p; p += 2) {
    while (*p == ' ') ++p;
    if (!*p) break;
    out.push_back(static_cast<char>(nibble(p[0]) << 4 | nibble(p[1])));
  }
  return out;
}

inline std::string ToHex(const Bytes& b) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (unsigned char c : b) {
    s.push_back(digits[c >> 4]);
    s.push_back(digits[c & 15]);
  }
  return s;
}

inline const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }
inline int32_t L(const Bytes& b) { return static_cast<int32_t>(b.size()); }

// Takes over a malloc'ed result and turns it into bytes.
inline Bytes Take(void* p, int32_t n) {
  Bytes b;
  if (p) b.assign(static_cast<const char*>(p), static_cast<size_t>(n));
  free(p);
  return b;
}

// A copy of `bytes` placed right before a no-access page.
class CGuardedBuffer {
 public:
  explicit CGuardedBuffer(const Bytes& bytes) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    size_t page = info.dwPageSize;
    size_t body = (bytes.size() + page - 1) / page * page + page;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, body + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(base_ + body, page, PAGE_NOACCESS, &old);
    data_ = base_ + body - bytes.size();
    if (!bytes.empty()) memcpy(data_, bytes.data(), bytes.size());
  }
  ~CGuardedBuffer() { VirtualFree(base_, 0, MEM_RELEASE); }
  CGuardedBuffer(const CGuardedBuffer&) = delete;
  CGuardedBuffer& operator=(const CGuardedBuffer&) = delete;
  const uint8_t* data() const { return data_; }

 private:
  uint8_t* base_;
  uint8_t* data_;
};
