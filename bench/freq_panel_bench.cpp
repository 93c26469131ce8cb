// A sounder frequency panel's two costs, measured side by side with their
// yardsticks:
//
//   build/bench/panelset_bench --benchmark_filter=freq_panel
//
// - freq_panel_line: one echo line from on_packet to the columns its views
//   hand to the UI thread, for a main view over the whole line (60, 400 and
//   1000 m; arguments: range index, bottom search on, extended view shown):
//   the line restored to one value per centimetre for the bottom search and
//   its copy handed to the search's thread, each shown view's window taken
//   from it (restored by itself with the search off) and resampled to 1000
//   rows, the columns queued, the history pushed. "x_plain" is its time divided by one plain pass over the
//   line's centimetre values (summing them); "allocs" counts heap allocations per line once warm. The
//   textures are CPU stand-ins: no GL call is made on the dispatcher's side. The search's worker searches
//   each line meanwhile on a core of its own.
// - freq_panel_frame: one new line and a frame of the panel with both views
//   (main and extended, 1000 x 600) through the real surface on the headless
//   window (Mesa's software renderer), finished. "x_view" is its time
//   divided by the same for a lone channel view of the main view's size.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <numeric>
#include <vector>

#include "bench/bench_support.h"
#include "bench/cpu_textures.h"
#include "devices/pingnode/echo_restore_table.h"
#include "graphics/headless/s_headless_canvas.h"
#include "panelset/echogram/freq_panel_scales.h"
#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "shared/packet_types.h"
#include "tests/support/echo_synth.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_core::s_bench::cpu_textures;

namespace {

// A line of `range_m` metres with a bottom and a school, as the transceiver
// sends it, and its centimetre values.
struct s_line {
  std::vector<uint16_t> cm;
  s_proto::i_packet* packet = nullptr;

  explicit s_line(uint32_t range_m) {
    s_test::s_synth_line scene;
    scene.range_m = range_m;
    scene.bottom_m = range_m * 0.7;
    scene.noise = 20;
    scene.schools = {{range_m * 0.3, range_m * 0.05, 400}};
    cm = s_test::s_echo_synth(1).line(scene, 0);
    s_sounder::s_table_restore_echodata table;
    table.assign(s_devices::s_ktrb_network::echo_restore_rows, s_devices::s_ktrb_network::echo_restore_table);
    s_data::s_sounder_struct payload;
    s_test::fill_echo_payload(cm, table, payload);
    payload.source_id = L"TRX1";
    packet = s_proto::create_packet(s_proto::packet_type::sc1(0).code, 1, &payload, sizeof payload);
  }
  ~s_line() { safe_release(packet); }
};

void BM_freq_panel_line(benchmark::State& state) {
  const auto index = uint8_t(state.range(0));
  const s_id_trn_channel id(L"TRX1", 0);
  s_storage_draw_texture_data pool(cpu_textures());
  s_gui_sounder_freq_panel panel(&pool, &id, cpu_textures());
  panel.set_size(1000, 600);
  s_gui_sounder_delegates snd;
  panel.connect_delegates(&snd, nullptr);
  snd.s_enable_search_ground_dlgt.invoke(&id, state.range(1) != 0);
  snd.s_activate_ext_view_dlgt.invoke(&id, state.range(2) ? 1 : 0);
  panel.main_view()->grid()->set_range_index(index);
  panel.extended_view()->grid()->set_range_index(std::min<uint8_t>(index, 7));
  const s_line line{uint32_t(depth_ranges[index])};
  for (int warm = 0; warm < 50; ++warm)
    panel.on_packet(line.packet);
  s_bench::against_baseline(
      state, "x_plain",
      [&] { benchmark::DoNotOptimize(std::accumulate(line.cm.begin(), line.cm.end(), uint64_t(0))); },
      [&] { panel.on_packet(line.packet); });
  state.counters["samples"] = double(line.cm.size());
  state.SetItemsProcessed(int64_t(state.iterations()));
  panel.disconnect_delegates(&snd, nullptr);
}

void BM_freq_panel_frame(benchmark::State& state) {
  static s_graph::s_headless_canvas canvas(1000, 600);
  s_graph::i_double_buffer* surface = canvas.surface();
  if (!surface) {
    state.SkipWithError("no headless GL surface");
    return;
  }
  const s_id_trn_channel id(L"TRX1", 0);
  s_storage_draw_texture_data pool;
  s_gui_sounder_freq_panel* panel = new s_gui_sounder_freq_panel(&pool, &id);
  panel->set_size(1000, 600);
  s_gui_sounder_delegates snd;
  panel->connect_delegates(&snd, nullptr);
  snd.s_activate_ext_view_dlgt.invoke(&id, 1); // the extended view below the main view
  panel->main_view()->grid()->set_range_index(6);
  s_gui_snd_ch* lone = new s_gui_snd_ch(&pool, 5);
  lone->add_depth_scale(depth_scale_config(nullptr), 0);
  lone->grid()->set_range_index(6);
  lone->set_size(panel->main_view()->get_width(), panel->main_view()->get_height());

  const s_line line(60);
  for (int warm = 0; warm < 1100; ++warm) { // the rings filled
    panel->on_packet(line.packet);
    lone->put_line(unsigned(line.cm.size()), line.cm.data());
    lone->commit_line();
    if (warm % 12 == 0) {
      panel->paint(surface);
      lone->paint(surface);
    }
  }
  s_bench::against_baseline(
      state, "x_view",
      [&] {
        lone->put_line(unsigned(line.cm.size()), line.cm.data());
        lone->commit_line();
        lone->paint(surface);
        glFinish();
      },
      [&] {
        panel->on_packet(line.packet);
        panel->paint(surface);
        glFinish();
      });
  state.SetItemsProcessed(int64_t(state.iterations()));
  safe_release(lone);
  panel->disconnect_delegates(&snd, nullptr);
  safe_release(panel);
}

} // namespace

// 60, 400 and 1000 m: a main view of 6000, 40000 and 100000 centimetres,
// the bottom search on and the extended view hidden; then at 60 and 1000 m
// with the search off, and with the extended view shown.
BENCHMARK(BM_freq_panel_line)
    ->Args({6, 1, 0})
    ->Args({12, 1, 0})
    ->Args({15, 1, 0})
    ->Args({6, 0, 0})
    ->Args({15, 0, 0})
    ->Args({6, 1, 1})
    ->Args({15, 1, 1});
// GL work finishes on the renderer's threads: wall time is what counts.
BENCHMARK(BM_freq_panel_frame)->UseRealTime();
