// Replaces the global allocation functions of a test program so that a test
// can measure what an operation allocates (and the most it holds at once;
// zlib's own state, taken with malloc, is not seen), or make its N-th allocation fail
// (std::bad_alloc from a throwing new, null from a nothrow one). Link
// alloc_probe.cpp into a test program of its own: it changes every
// allocation of that program.
#pragma once

#include <cstddef>

namespace allocprobe {

struct Counts {
  size_t calls = 0;
  size_t bytes = 0;    // the sum of all sizes asked for
  size_t largest = 0;  // the largest single size asked for
  size_t peak = 0;     // the most bytes held at once beyond what was held at the start
};

// Counts the allocations made while it lives; with failAt >= 0 the
// allocation of that index (0 the first) and every later one fail.
class Scope {
 public:
  explicit Scope(long failAt = -1);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  Counts Get() const;
  // True when an allocation was refused.
  bool Refused() const;
};

}  // namespace allocprobe
