// Cost of the archive form of a full sounder echo line (33,346 samples, 18
// restore rows) against a plain memcpy of the same bytes, and proof that
// recycling a packet with room enough allocates nothing.
//
//   build/bench/protocol_bench
//
// "x_memcpy" is the time of one pass divided by the time of memcpy of the
// form's bytes; "allocs" counts heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/s_data_sounder.h"

using namespace s_core;
using namespace s_core::s_proto;

// Every heap allocation of the process is counted, the library's included.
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

namespace {

constexpr uint32_t echo_type = fourcc('S', 'C', '1', 1);
constexpr uint32_t samples = 33346;
constexpr uint8_t rows = 18;

s_data::s_sounder_struct echo_line() {
  s_data::s_sounder_struct p;
  p.source_id = L"sounder-1";
  p.samples.resize(samples, samples);
  for (uint32_t i = 0; i < samples; ++i)
    p.samples.data[i] = uint16_t((i * 7) & 0x3FF);
  p.restore.resize(rows);
  for (uint8_t i = 0; i < rows; ++i)
    p.restore.rows[i] = {i * 1000u, samples / rows, uint16_t(i + 1), 0};
  p.serial_number = 4242;
  return p;
}

struct fixture {
  i_packet* packet;
  std::vector<uint8_t> form;
  fixture() : packet(create_packet(echo_type, 0, nullptr, 0)) {
    const auto line = echo_line();
    reuse_packet(packet, 1, &line, sizeof line);
    s_archive m{nullptr, 0, 0, archive_measure};
    packet->serialize(&m, echo_type);
    form.resize(m.limit);
    s_archive w{form.data(), 0, m.limit, archive_write};
    packet->serialize(&w, echo_type);
  }
  ~fixture() { packet->release(); }
};

fixture& echo() {
  static fixture f;
  return f;
}

// Nanoseconds of one memcpy of `bytes`, the best of several rounds.
double memcpy_ns(size_t bytes) {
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
  return best;
}

// Runs `pass` once per iteration and reports its time against memcpy.
template <class Pass> void against_memcpy(benchmark::State& state, Pass pass) {
  static const double copy_ns = memcpy_ns(echo().form.size());
  const uint64_t allocs_before = allocations.load();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state)
    pass();
  const auto t1 = std::chrono::steady_clock::now();
  const double per_pass = std::chrono::duration<double, std::nano>(t1 - t0).count() / state.iterations();
  state.counters["x_memcpy"] = per_pass / copy_ns;
  state.counters["allocs"] = double(allocations.load() - allocs_before) / state.iterations();
  state.SetBytesProcessed(int64_t(state.iterations() * echo().form.size()));
}

void BM_memcpy_echo_line(benchmark::State& state) {
  std::vector<uint8_t> dst(echo().form.size());
  against_memcpy(state, [&] {
    std::memcpy(dst.data(), echo().form.data(), dst.size());
    benchmark::ClobberMemory();
  });
}

// Measure pass and write pass, as the recorder and the sharing server do.
void BM_write_echo_line(benchmark::State& state) {
  std::vector<uint8_t> out(echo().form.size());
  against_memcpy(state, [&] {
    s_archive m{nullptr, 0, 0, archive_measure};
    echo().packet->serialize(&m, echo_type);
    s_archive w{out.data(), 0, m.limit, archive_write};
    echo().packet->serialize(&w, echo_type);
    benchmark::DoNotOptimize(w.pos);
    benchmark::ClobberMemory();
  });
}

// Read pass into a packet that already has room, as a player reuses one.
void BM_read_echo_line(benchmark::State& state) {
  i_packet* target = echo().packet->clone();
  against_memcpy(state, [&] {
    s_archive r{echo().form.data(), 0, uint32_t(echo().form.size()), archive_read};
    target->serialize(&r, echo_type);
    benchmark::DoNotOptimize(r.pos);
    benchmark::ClobberMemory();
  });
  target->release();
}

// The store recycling a packet whose buffers are large enough.
void BM_reuse_packet(benchmark::State& state) {
  const auto line = echo_line();
  i_packet* target = echo().packet->clone();
  uint64_t stamp = 0;
  against_memcpy(state, [&] {
    benchmark::DoNotOptimize(reuse_packet(target, ++stamp, &line, sizeof line));
    benchmark::ClobberMemory();
  });
  target->release();
}

} // namespace

BENCHMARK(BM_memcpy_echo_line);
BENCHMARK(BM_write_echo_line);
BENCHMARK(BM_read_echo_line);
BENCHMARK(BM_reuse_packet);
BENCHMARK_MAIN();
