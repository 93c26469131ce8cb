#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

#include "tests/support/heap_count.h"

// What every benchmark reports: its time against a plain memcpy of the bytes
// it handles, and the heap allocations it makes.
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

} // namespace s_core::s_bench
