/*
 * Replaces every global operator new and delete so that each block comes from malloc with a
 * 16-byte header holding its requested size. While a Scope lives, Allocate counts calls, bytes,
 * the largest request and the peak of live bytes above the level at which the Scope started, and
 * it refuses allocations from index failAt on. Release reads the header back to lower the live
 * total. That total is also kept for blocks made outside a Scope, so the peak stays right when
 * they are freed inside one.
 */
#include "alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool g_active = false;
long g_failAt = -1;
bool g_refused = false;
allocprobe::Counts g_counts;
// Bytes held by the program's operator new right now, and where a scope
// started from. Every block carries its size in a header so that its
// release can be counted.
std::atomic<long long> g_live{0};
long long g_liveAtStart = 0;
constexpr size_t kHeader = 16;

void* Allocate(size_t size) {
  if (g_active) {
    // The index is read before the increment, so the first allocation in a scope is index 0.
    long index = static_cast<long>(g_counts.calls);
    ++g_counts.calls;
    g_counts.bytes += size;
    if (size > g_counts.largest) g_counts.largest = size;
    // Refused requests never reach malloc, so g_live and the peak stay as they were.
    if (g_failAt >= 0 && index >= g_failAt) {
      g_refused = true;
      return nullptr;
    }
  }
  // Keeps size + kHeader from wrapping round to a tiny block.
  if (size > static_cast<size_t>(-1) - kHeader) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!block) return nullptr;
  std::memcpy(block, &size, sizeof size);
  long long live = g_live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
  if (g_active && live - g_liveAtStart > static_cast<long long>(g_counts.peak))
    g_counts.peak = static_cast<size_t>(live - g_liveAtStart);
  return block + kHeader;
}

void Release(void* p) {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  g_live.fetch_sub(static_cast<long long>(size));
  std::free(block);
}

}  // namespace

namespace allocprobe {

Scope::Scope(long failAt) {
  g_counts = Counts{};
  g_liveAtStart = g_live.load();
  g_failAt = failAt;
  g_refused = false;
  g_active = true;
}
Scope::~Scope() {
  g_active = false;
  g_failAt = -1;
}
Counts Scope::Get() const { return g_counts; }
bool Scope::Refused() const { return g_refused; }

}  // namespace allocprobe

void* operator new(size_t size) {
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) {
  void* p = Allocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
// The sized forms ignore the size passed in and trust the header.
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
