/*
 * Replaces malloc, calloc and realloc with wrappers that count each call and track the largest
 * request, then forward to the C library's own __libc_ functions. Under a sanitizer nothing is
 * replaced, and heap_counted reports false.
 */
#include "tests/support/heap_count.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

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
std::atomic<uint64_t> largest{0};

[[maybe_unused]] void count(size_t bytes) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  uint64_t seen = largest.load(std::memory_order_relaxed);
  // Raises largest only upward: a failed exchange reloads seen, so the loop ends once the stored
  // value is at least bytes, whichever thread stored it.
  while (bytes > seen && !largest.compare_exchange_weak(seen, bytes, std::memory_order_relaxed)) {
  }
}
} // namespace

#if KVR_COUNT_ALLOCS
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
  count(n);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
  // An overflowing product counts as SIZE_MAX rather than as a wrapped small size.
  count(size && n > SIZE_MAX / size ? SIZE_MAX : n * size);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
  count(n);
  return __libc_realloc(p, n);
}
}
#endif

namespace s_core::s_test {

bool heap_counted() {
  return KVR_COUNT_ALLOCS;
}

uint64_t heap_allocations() {
  return allocations.load(std::memory_order_relaxed);
}

uint64_t heap_largest_request() {
  return largest.load(std::memory_order_relaxed);
}

void heap_reset_largest_request() {
  largest.store(0, std::memory_order_relaxed);
}

} // namespace s_core::s_test
