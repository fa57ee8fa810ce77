/*
 * Checks that plainprint::FormatFixed writes, for a float, the same text as snprintf "%f" writes
 * for that float widened to double. It covers fixed cases (signed zeros, exact ties, tiny values,
 * huge magnitudes) and 400000 random values from a seeded generator.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "fixed_format.h"

namespace {

std::string Fast(float v) {
  char out[64];
  return std::string(out, static_cast<size_t>(plainprint::FormatFixed(out, v)));
}

std::string Library(float v) {
  char out[128];
  snprintf(out, sizeof out, "%f", static_cast<double>(v));
  return out;
}

}  // namespace

TEST(FixedFormat, MatchesTheLibrary) {
  // Exact ties at the seventh decimal (0.0078125 = 2^-7) round to even.
  const float fixed[] = {0.0f, -0.0f, 1.0f, -3.0f, 0.0078125f, 0.0234375f, 1e-7f, -1e-7f, 5e-7f,
                         774.196838f, 42.519684f, 23.76f, 999999.9f, 1e11f, 3e12f, 1e30f};
  for (float v : fixed) EXPECT_EQ(Fast(v), Library(v)) << v;
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> page(-2000.0f, 2000.0f);
  std::uniform_int_distribution<int> exponent(-30, 38);
  for (int i = 0; i < 200000; ++i) {
    float v = page(random);
    ASSERT_EQ(Fast(v), Library(v)) << v;
    // A fraction in [-1, 1) scaled by 2^e for e from -30 to 38; for example, 0.5 with e = 10 gives
    // 512.
    float w = std::ldexp(page(random) / 2000.0f, exponent(random));
    ASSERT_EQ(Fast(w), Library(w)) << w;
  }
}
