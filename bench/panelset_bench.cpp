// The per-line work of a frequency panel without drawing, on a synthetic
// 1000 m line (100,000 positions: surface band, schools, a bottom at 600 m,
// noise) as the transceiver thins it out:
//
//   build/bench/panelset_bench
//
// "x_plain" is the time of one line divided by one plain pass over the same
// samples, measured side by side: for the restore, writing every sample
// `step` times with no weights; for the bottom search, summing the 100,000
// restored values. "allocs" counts heap allocations per line once warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "devices/pingnode/echo_restore_table.h"
#include "panelset/echogram/restore_echo_line.h"
#include "panelset/echogram/s_ground_search.h"
#include "tests/support/echo_synth.h"

using namespace s_core;

namespace {

constexpr int positions = 100000;

struct line_fixture {
  s_data::s_sounder_struct payload;
  std::vector<uint16_t> restored = std::vector<uint16_t>(positions + 32);

  line_fixture() {
    namespace ktrb = s_devices::s_ktrb_network;
    s_sounder::s_table_restore_echodata table;
    table.assign(ktrb::echo_restore_rows, ktrb::echo_restore_table);
    s_test::s_synth_line scene;
    scene.range_m = positions / 100;
    scene.bottom_m = 600;
    scene.hardness = 0.9;
    scene.noise = 20;
    scene.schools = {{80, 1, 300}, {310, 1.5, 250}};
    s_test::fill_echo_payload(s_test::s_echo_synth(1).line(scene, 0), table, payload);
    restore();
  }

  size_t restore() {
    return s_gui::restore_echo_line(payload.restore, 0, positions, restored.data(), restored.size(),
                                    positions, payload.samples.data, payload.samples.count);
  }

  // The plainest restore: every sample written `step` times.
  void expand() {
    uint16_t* out = restored.data();
    const uint16_t* sample = payload.samples.data;
    const uint16_t* samples_end = sample + payload.samples.count;
    for (uint32_t r = 0; r < payload.restore.count && sample < samples_end; ++r) {
      const auto& row = payload.restore.rows[r];
      for (uint32_t k = 0; k < row.count && sample < samples_end; ++k, ++sample) {
        if (out + row.step > restored.data() + positions)
          return;
        out = std::fill_n(out, row.step, *sample);
      }
    }
  }

  int64_t sum() const {
    int64_t total = 0;
    for (int i = 0; i < positions; ++i)
      total += restored[i];
    return total;
  }
};

line_fixture& line() {
  static line_fixture f;
  return f;
}

void BM_restore_line(benchmark::State& state) {
  size_t written = 0;
  s_bench::against_baseline(
      state, "x_plain", [] { line().expand(); }, [&] { written = line().restore(); });
  state.counters["positions"] = double(written);
}

// Searching: the whole line from the surface down, as after every restart.
void BM_ground_searching(benchmark::State& state) {
  s_sounder::s_ground_search search;
  s_sounder::s_ground_requests requests;
  const uint16_t* samples = line().restored.data();
  s_bench::against_baseline(
      state, "x_plain", [] { benchmark::DoNotOptimize(line().sum()); },
      [&] {
        requests.set_search_type(0, 0); // keeps it searching, line after line
        search.process(requests.take(), samples, positions, nullptr);
      });
  state.counters["depth_m"] = search.depth();
}

// Tracking: a window around the last bottom.
void BM_ground_tracking(benchmark::State& state) {
  s_sounder::s_ground_search search;
  s_sounder::s_ground_requests requests;
  requests.set_search_type(0, 0);
  const uint16_t* samples = line().restored.data();
  for (int i = 0; i < 6; ++i)
    search.process(requests.take(), samples, positions, nullptr);
  const s_sounder::s_ground_request none;
  s_bench::against_baseline(
      state, "x_plain", [] { benchmark::DoNotOptimize(line().sum()); },
      [&] { search.process(none, samples, positions, nullptr); });
  state.counters["depth_m"] = search.depth();
  state.counters["tracking"] = search.state() == s_sounder::s_ground_search::tracking;
}

} // namespace

BENCHMARK(BM_restore_line);
BENCHMARK(BM_ground_searching);
BENCHMARK(BM_ground_tracking);
BENCHMARK_MAIN();
