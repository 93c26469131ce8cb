// Echo lines into a 1000-row echogram texture holder and the frames that
// show them, on the headless window (Mesa's software renderer), each against
// uploading one 1000-row column with glTexSubImage2D, the least any
// echogram can do per line, measured side by side:
//
//   build/bench/panelset_bench --benchmark_filter=echogram
//
// "x_column" is the time of one line or one frame divided by one column
// upload:
// - echogram_writer: what the thread that writes lines pays per line (put
//   the amplitudes, commit), the drawer taking the columns every 12 lines;
// - echogram_line: the same with a frame every 12 lines, per line (the
//   upload of its column and a twelfth of the draw);
// - echogram_frame: one new line, its upload and the 1024-column echogram
//   drawn through the palette, finished, 512 rows high (the software
//   renderer's fill dominates) or 32 (the texture work shows);
// - echogram_frame_scrolled: that frame kept the plain way, the whole image
//   moved one column and uploaded.
// "allocs" counts heap allocations per line or frame once warm, the GL
// driver's included.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "graphics/headless/s_headless_canvas.h"
#include "panelset/echogram/s_gui_fbo_draw_texture_data.h"
#include "panelset/echogram/s_gui_pallete_panel.h"
#include "panelset/echogram/s_gui_sw_draw_texture_data.h"
#include "tests/support/echo_synth.h"
#include "tests/support/scrolled_echogram.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace {

constexpr int rows = 1000;
constexpr int width = 1024;
constexpr int height = 512;

// The window, a palette bar for its table and palette, a column texture for
// the yardstick, and a few synthetic lines of 1000 rows.
struct gl_fixture {
  s_graph::s_headless_canvas canvas{width, height};
  std::unique_ptr<s_gui_pallete_panel> bar;
  s_graph::i_bitmap* column = nullptr;
  std::vector<std::vector<uint16_t>> lines;
  std::vector<uint8_t> indices = std::vector<uint8_t>(rows, 60);

  gl_fixture() {
    if (!canvas.surface())
      return;
    bar = std::make_unique<s_gui_pallete_panel>();
    bar->update_texture();
    column = s_graph::create_bitmap();
    column->create(true, width, rows, false, false, true);
    s_test::s_synth_line scene;
    scene.range_m = 50;
    scene.noise = 30;
    scene.schools = {{12, 4, 500}};
    std::vector<uint16_t> cm;
    for (uint32_t ping = 0; ping < 16; ++ping) {
      scene.bottom_m = 30 + ping % 5;
      s_test::s_echo_synth(1).line(scene, ping, cm);
      std::vector<uint16_t>& line = lines.emplace_back(rows);
      for (int r = 0; r < rows; ++r)
        line[r] = *std::max_element(cm.begin() + r * 5, cm.begin() + r * 5 + 5);
    }
  }
  ~gl_fixture() {
    s_core::safe_release(column);
    bar.reset();
  }

  // One column of the texture, as every echogram has to upload a line.
  void upload_column(int& x) {
    column->upload(x, 0, 1, rows, indices.data(), s_graph::pf_luminance);
    x = (x + 1) % width;
  }
};

gl_fixture& gl() {
  static gl_fixture f;
  return f;
}

i_gui_draw_texture_data* make_holder(bool fbo, int shown_height) {
  i_gui_draw_texture_data* holder =
      fbo ? static_cast<i_gui_draw_texture_data*>(new s_gui_fbo_draw_texture_data())
          : new s_gui_sw_draw_texture_data();
  holder->set_size(width, shown_height);
  holder->set_palette(gl().bar->color_table(), gl().bar->palette());
  holder->set_gain(gl().bar->gain_factor());
  return holder;
}

void run(benchmark::State& state, bool fbo, bool per_frame, int shown_height) {
  if (!gl().canvas.surface()) {
    state.SkipWithError("no headless GL surface");
    return;
  }
  i_gui_draw_texture_data* holder = make_holder(fbo, shown_height);
  s_graph::i_double_buffer* surface = gl().canvas.surface();
  size_t k = 0;
  const auto line = [&] {
    const std::vector<uint16_t>& values = gl().lines[k++ % gl().lines.size()];
    holder->put_line(values.data(), rows);
    holder->commit_line();
  };
  const auto frame = [&] {
    holder->draw(surface);
    glFinish();
  };
  for (int warm = 1; warm <= 2400; ++warm) { // past the ring's end twice
    line();
    if (warm % 12 == 0)
      frame();
  }
  int x = 0;
  const int lines = per_frame ? 1 : 12;
  s_bench::against_baseline(
      state, "x_column", [&] { gl().upload_column(x); },
      [&] {
        for (int n = 0; n < lines; ++n)
          line();
        frame();
      });
  // Per line: the time and allocations of one pass shared by its lines.
  state.counters["x_column"] /= lines;
  state.counters["allocs"] /= lines;
  state.SetItemsProcessed(int64_t(state.iterations()) * lines);
  safe_release(holder);
}

// The writer's side alone: a holder's line operations are those of its
// column queue; the drawer's take is a copy of the columns, no GL.
void BM_echogram_writer(benchmark::State& state) {
  if (!gl().canvas.surface()) {
    state.SkipWithError("no headless GL surface");
    return;
  }
  // Both kinds of holder keep a 1024-slot queue that overwrites its oldest.
  s_echo_column_queue queue(e_full_queue::overwrite_oldest);
  queue.reshape(1024, rows);
  s_echo_index_table index;
  index.build(gl().bar->color_table(), gl().bar->palette());
  queue.set_index_table(index);
  std::vector<uint8_t> taken;
  size_t k = 0;
  int x = 0;
  s_bench::against_baseline(
      state, "x_column", [&] { gl().upload_column(x); },
      [&] {
        const std::vector<uint16_t>& values = gl().lines[k++ % gl().lines.size()];
        queue.put_line(values.data(), rows);
        queue.commit_line();
        if (k % 12 == 0)
          queue.take(taken);
      });
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_echogram_line(benchmark::State& state) {
  run(state, state.range(0) != 0, false, height);
}

void BM_echogram_frame(benchmark::State& state) {
  run(state, state.range(0) != 0, true, int(state.range(1)));
}

// The same frame with the image moved and uploaded whole.
void BM_echogram_frame_scrolled(benchmark::State& state) {
  if (!gl().canvas.surface()) {
    state.SkipWithError("no headless GL surface");
    return;
  }
  s_test::s_scrolled_echogram image(width, rows);
  s_graph::i_double_buffer* surface = gl().canvas.surface();
  s_echo_index_table index;
  index.build(gl().bar->color_table(), gl().bar->palette());
  std::vector<uint8_t> column(rows);
  int x = 0;
  size_t k = 0;
  s_bench::against_baseline(
      state, "x_column", [&] { gl().upload_column(x); },
      [&] {
        const std::vector<uint16_t>& values = gl().lines[k++ % gl().lines.size()];
        for (int r = 0; r < rows; ++r)
          column[r] = index.index(values[r]);
        image.push(column.data());
        image.draw(surface, gl().bar->palette(), gl().bar->gain_factor(), width, int(state.range(0)));
        glFinish();
      });
  state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(BM_echogram_writer);
// GL work finishes on the renderer's threads: wall time is what counts.
BENCHMARK(BM_echogram_line)->ArgName("fbo")->Arg(1)->Arg(0)->UseRealTime();
BENCHMARK(BM_echogram_frame)->ArgNames({"fbo", "rows"})->ArgsProduct({{1, 0}, {height, 32}})->UseRealTime();
BENCHMARK(BM_echogram_frame_scrolled)->ArgName("rows")->Arg(height)->Arg(32)->UseRealTime();
