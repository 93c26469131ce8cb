#include "bench/bench_support.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

// Every heap allocation of the process is counted, the libraries' included.
// Not under a sanitizer, which brings its own allocator.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVR_COUNT_ALLOCS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KVR_COUNT_ALLOCS 0
#endif
#endif
#ifndef KVR_COUNT_ALLOCS
#define KVR_COUNT_ALLOCS 1
#endif

namespace {
std::atomic<uint64_t> allocations{0};
}

#if KVR_COUNT_ALLOCS
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
}
#endif

namespace s_core::s_bench {

uint64_t heap_allocations() {
  return allocations.load(std::memory_order_relaxed);
}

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
      benchmark::ClobberMemory();
    }
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / reps);
  }
  measured[bytes] = best;
  return best;
}

} // namespace s_core::s_bench
