#include "runtime/text/edit_distance.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime/text/string_value.h"

namespace {
// Follows the diagonal k over equal bytes from row y; returns the row reached.
// `shorter` indexes x = y - k, `longer` indexes y.
int64_t snake(const char* shorter, int64_t m, const char* longer, int64_t n, int64_t k, int64_t y) {
  int64_t x = y - k;
  while (x < m && y < n && shorter[x] == longer[y]) {
    ++x;
    ++y;
  }
  return y;
}
}  // namespace

// The O(NP) method of Wu, Manber, Myers and Miller: furthest-reaching rows on
// the diagonals, widened by one per round p until diagonal delta reaches the
// end. Then the deletions number p and N - LCS = delta + p.
uint32_t edit_distance(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
  const char* shorter = a;
  const char* longer = b;
  int64_t m = a_length;
  int64_t n = b_length;
  if (m > n) {
    std::swap(shorter, longer);
    std::swap(m, n);
  }
  const int64_t delta = n - m;
  const int64_t offset = m + 1;
  // Names are short; longer texts pay for a heap table.
  int64_t local[128];
  std::vector<int64_t> heap;
  const std::size_t size = static_cast<std::size_t>(m + n + 3);
  int64_t* fp = local;
  if (size > std::size(local)) {
    heap.resize(size);
    fp = heap.data();
  }
  std::fill(fp, fp + size, int64_t{-1});
  auto extend = [&](int64_t k) {
    int64_t from_below = fp[offset + k - 1] + 1;
    int64_t from_above = fp[offset + k + 1];
    fp[offset + k] = snake(shorter, m, longer, n, k, std::max(from_below, from_above));
  };
  int64_t p = -1;
  do {
    ++p;
    for (int64_t k = -p; k <= delta - 1; ++k) extend(k);
    for (int64_t k = delta + p; k >= delta + 1; --k) extend(k);
    extend(delta);
  } while (fp[offset + delta] != n);
  return static_cast<uint32_t>(delta + p);
}

uint32_t edit_distance_values(const ScriptValue& a, const ScriptValue& b) {
  StringBytes left(a);
  StringBytes right(b);
  return edit_distance(left.data(), left.size(), right.data(), right.size());
}
