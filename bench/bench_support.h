#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "tests/support/heap_count.h"

// What every benchmark reports: its time against a plain memcpy of the bytes
// it handles, or against another plain pass over the same data, and the heap
// allocations it makes.
namespace s_core::s_bench {

using s_test::heap_allocations;

// Nanoseconds of one memcpy of `bytes`, the best of several rounds.
double memcpy_ns(size_t bytes);

// Runs `pass` once per iteration and reports "x_memcpy" (its time divided by
// the time of memcpy of `bytes`) and "allocs" (allocations per pass).
template <class Pass> void against_memcpy(benchmark::State& state, size_t bytes, Pass pass) {
  const double copy_ns = memcpy_ns(bytes);
  const uint64_t allocs_before = heap_allocations();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state)
    pass();
  const auto t1 = std::chrono::steady_clock::now();
  const double per_pass =
      std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
  state.counters["x_memcpy"] = per_pass / copy_ns;
  state.counters["allocs"] = double(heap_allocations() - allocs_before) / double(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

// Nanoseconds of one call of `pass`, the best of several rounds.
template <class Pass> double best_ns(Pass pass) {
  double best = 1e30;
  for (int round = 0; round < 20; ++round) {
    constexpr int reps = 50;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) {
      pass();
      benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / reps);
  }
  return best;
}

// Runs `pass` once per iteration and reports `counter` (its time divided by
// the best time of `baseline`, measured just before in the same run) and
// "allocs" (allocations per pass).
template <class Baseline, class Pass>
void against_baseline(benchmark::State& state, const char* counter, Baseline baseline, Pass pass) {
  const double base_ns = best_ns(baseline);
  const uint64_t allocs_before = heap_allocations();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    pass();
    benchmark::ClobberMemory();
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double per_pass =
      std::chrono::duration<double, std::nano>(t1 - t0).count() / double(state.iterations());
  state.counters[counter] = per_pass / base_ns;
  state.counters["allocs"] = double(heap_allocations() - allocs_before) / double(state.iterations());
}

} // namespace s_core::s_bench
