/*
 * Times a plain memcpy of a given size for the benchmarks' x_memcpy ratio, caching each size's
 * best time so repeated calls of a benchmark measure it once.
 */
#include "bench/bench_support.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace s_core::s_bench {

double memcpy_ns(size_t bytes) {
  // Measured once per size: the benchmark library calls a benchmark several times.
  static std::map<size_t, double> measured;
  if (const auto known = measured.find(bytes); known != measured.end())
    return known->second;
  std::vector<uint8_t> src(bytes, 1), dst(bytes);
  double best = 1e30;
  for (int round = 0; round < 20; ++round) {
    constexpr int reps = 2000;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
      std::memcpy(dst.data(), src.data(), bytes);
      // Forces the copy into dst to count as used, so the compiler cannot drop or merge the
      // repeated copies.
      benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    // A round of 2000 copies of 4096 bytes taking 200,000 ns gives 100 ns; the least of 20 rounds
    // discounts rounds slowed by interruptions.
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / reps);
  }
  measured[bytes] = best;
  return best;
}

} // namespace s_core::s_bench
