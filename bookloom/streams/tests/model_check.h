// Random writes, seeks and reads on a stream, checked step by step against a
// string holding what the stream must hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "qor_stream.h"

// Runs `steps` random operations on an open, writable stream; *model ends as
// the expected content. With edge > 0 half the seeks land next to multiples of
// edge (window or chunk boundaries). Reports failures through GoogleTest.
inline void RunAgainstModel(IQorStream& s, unsigned seed, int steps, size_t maxWrite, size_t maxRead, int64_t edge,
                            std::string* model) {
  std::mt19937 rng(seed);
  int64_t pos = 0;
  for (int step = 0; step < steps; ++step) {
    int op = rng() % 3;
    if (op == 0) {
      size_t n = rng() % maxWrite;
      std::string piece(n, '\0');
      for (char& c : piece) c = static_cast<char>(rng());
      ASSERT_EQ(s.Write(piece.data(), static_cast<int64_t>(n)), 0);
      if (model->size() < pos + n) model->resize(static_cast<size_t>(pos + n));
      model->replace(static_cast<size_t>(pos), n, piece);
      pos += n;
    } else if (op == 1) {
      int64_t target = model->empty() ? 0 : rng() % (model->size() + 1);
      if (edge > 0 && rng() % 2) {
        target = std::min<int64_t>((target / edge) * edge + (rng() % 3) - 1, model->size());
        if (target < 0) target = 0;
      }
      ASSERT_EQ(s.Seek(target, 0), 0);
      pos = target;
    } else {
      int64_t n = rng() % maxRead;
      std::string got(static_cast<size_t>(n) + 1, '\0');
      int64_t count = 0;
      ASSERT_EQ(s.Read(&got[0], n, &count), 0);
      int64_t expect = std::min<int64_t>(n, static_cast<int64_t>(model->size()) - pos);
      ASSERT_EQ(count, expect);
      ASSERT_TRUE(got.compare(0, static_cast<size_t>(count), *model, static_cast<size_t>(pos),
                              static_cast<size_t>(count)) == 0);
      pos += count;
    }
    ASSERT_EQ(s.Tell(), pos);
    ASSERT_EQ(s.GetSize(), static_cast<int64_t>(model->size()));
    ASSERT_EQ(s.IsEof(), pos >= static_cast<int64_t>(model->size()));
  }
}
