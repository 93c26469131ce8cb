// Cost of the archive form of a full sounder echo line (33,346 samples, 18
// restore rows) against a plain memcpy of the same bytes, and proof that
// recycling a packet with room enough allocates nothing.
//
//   build/bench/protocol_bench
//
// "x_memcpy" is the time of one pass divided by the time of memcpy of the
// form's bytes; "allocs" counts heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/s_data_sounder.h"

using namespace s_core;
using namespace s_core::s_proto;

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

// Runs `pass` once per iteration against memcpy of the echo line's form.
template <class Pass> void against_memcpy(benchmark::State& state, Pass pass) {
  s_bench::against_memcpy(state, echo().form.size(), pass);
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
