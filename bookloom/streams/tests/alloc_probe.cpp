#include "alloc_probe.h"

#include <cstdlib>
#include <new>

namespace {

bool g_active = false;
long g_failAt = -1;
bool g_refused = false;
allocprobe::Counts g_counts;

void* Allocate(size_t size) {
  if (g_active) {
    long index = static_cast<long>(g_counts.calls);
    ++g_counts.calls;
    g_counts.bytes += size;
    if (size > g_counts.largest) g_counts.largest = size;
    if (g_failAt >= 0 && index >= g_failAt) {
      g_refused = true;
      return nullptr;
    }
  }
  return std::malloc(size ? size : 1);
}

}  // namespace

namespace allocprobe {

Scope::Scope(long failAt) {
  g_counts = Counts{};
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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
