// One echo line into a channel view, for the windows of the range table from
// 5 m (500 centimetre values) to 1000 m (100,000): what the dispatcher thread
// does for a view per line in white-line mode (the line resampled to the
// view's 1000 rows, written with the band under the bottom, the bottom line,
// the a-scope's bars, the column committed to the holder's queue), against
// one plain pass over the same samples (summing them), measured side by side:
//
//   build/bench/panelset_bench --benchmark_filter=channel_view
//
// "x_plain" is the time of one line divided by that pass; "allocs" counts
// heap allocations per line once warm. The textures are CPU stand-ins: no
// GL call is made on the writer's side.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "bench/bench_support.h"
#include "bench/cpu_textures.h"
#include "panelset/echogram/s_gui_snd_ch.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "tests/support/echo_synth.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_core::s_bench::cpu_textures;

namespace {

constexpr double depth_table[] = {5, 10, 15, 20, 30, 40, 60, 80, 100, 150, 200, 300, 400, 600, 800, 1000};

void BM_channel_view_line(benchmark::State& state) {
  const int index = int(state.range(0));
  const double range_m = depth_table[index];
  s_storage_draw_texture_data pool(cpu_textures());
  s_gui_snd_ch view(&pool, 5, cpu_textures());
  s_scale_config depth;
  std::copy(std::begin(depth_table), std::end(depth_table), depth.ranges);
  depth.range_count = 16;
  depth.max_shift = 1000;
  depth.key = 1;
  view.add_depth_scale(depth, 0);
  view.grid()->set_range_index(uint8_t(index));
  view.show_ascope(true);
  view.set_size(1000, 600);

  s_test::s_synth_line scene;
  scene.range_m = uint32_t(range_m);
  scene.bottom_m = range_m * 0.7;
  scene.noise = 20;
  scene.schools = {{range_m * 0.3, range_m * 0.05, 400}};
  const std::vector<uint16_t> line = s_test::s_echo_synth(1).line(scene, 0);
  const unsigned count = unsigned(line.size());
  const double bottom = scene.bottom_m;
  s_bench::against_baseline(
      state, "x_plain",
      [&] { benchmark::DoNotOptimize(std::accumulate(line.begin(), line.end(), uint64_t(0))); },
      [&] {
        view.put_line_white(bottom, count, line.data());
        view.mark_bottom(2, bottom);
        view.commit_line();
      });
  state.counters["samples"] = count;
  state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

// 5, 15, 100 and 1000 m: upsampled, 3:2, groups of 10 and of 100.
BENCHMARK(BM_channel_view_line)->Arg(0)->Arg(2)->Arg(8)->Arg(15);
