// What the a-scope costs a frame against the echogram beside it, pixel for
// pixel: a channel view as four transceivers give it on the wheelhouse
// screen (a narrow echogram, the a-scope at its right, the scale, caption
// and depth digits over them) painted in partial frames through the real
// surface on the headless window (Mesa's software renderer), as the display
// program paints them:
//
//   build/bench/panelset_bench --benchmark_filter=ascope_frame
//
// Each iteration paints two frames in turn: one where a new line reached the
// a-scope alone, one where the same line reached the echogram, each finished
// (glFinish). Measured is the process's processor time (the renderer's
// threads fill the pixels). "x_echogram" is the a-scope's frame time a pixel
// divided by the echogram's; "ascope_ns_px" and "echogram_ns_px" are the
// two times a pixel.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <time.h>

#include <memory>
#include <vector>

#include "graphics/headless/s_headless_canvas.h"
#include "panelset/controls/s_frame_painter.h"
#include "panelset/controls/s_gui_container.h"
#include "platform/utf16.h"
#include "tests/support/channel_scene.h"
#include "tests/support/echo_synth.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace {

// A view of a six-view row at 1280 x 1024: its palette bar, about 115
// echogram columns and the a-scope, most of the screen's height.
constexpr int view_width = 185, view_height = 700;

int64_t process_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void BM_ascope_frame(benchmark::State& state) {
  static s_graph::s_headless_canvas canvas(view_width, view_height);
  s_graph::i_double_buffer* surface = canvas.surface();
  if (!surface) {
    state.SkipWithError("no headless GL surface");
    return;
  }
  s_test::s_fake_theme_mgr theme;
  std::wstring error;
  if (!s_test::fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                      s_test::s_channel_scene::theme_names(), error)) {
    state.SkipWithError("no theme module");
    return;
  }
  auto scene = std::make_unique<s_test::s_channel_scene>(theme, surface);
  s_gui_snd_ch* view = scene->view();
  s_gui_container<i_gui_ctrl> root;
  root.set_size(view_width, view_height);
  root.add_ctrl(view);
  view->set_pos(0, 0);
  view->set_size(view_width, view_height);
  s_frame_painter painter;
  painter.paint(surface, &root, nullptr, true, [] {});
  painter.paint(surface, &root, nullptr, false, [] {});

  const s_test::s_echo_synth synth(11);
  std::vector<uint16_t> cm;
  int ping = 0;
  const auto line = [&] {
    const s_test::s_synth_line scene_line = s_test::picture_scene(ping, 720, 60);
    synth.line(scene_line, uint32_t(ping++), cm);
  };
  i_gui_ctrl* ascope = view->ascope();
  i_gui_ctrl* echogram = view->texture_data();
  const double ascope_px = double(ascope->get_width()) * ascope->get_height();
  const double echogram_px = double(echogram->get_width()) * echogram->get_height();

  int64_t ascope_ns = 0, echogram_ns = 0;
  for (auto _ : state) {
    line();
    view->put_line(unsigned(cm.size()), cm.data()); // the a-scope shows it at once
    ascope->invalidate();
    int64_t t0 = process_cpu_ns();
    painter.paint(surface, &root, nullptr, false, [] {});
    glFinish();
    ascope_ns += process_cpu_ns() - t0;

    view->commit_line(); // the echogram with its next frame
    echogram->invalidate();
    t0 = process_cpu_ns();
    painter.paint(surface, &root, nullptr, false, [] {});
    glFinish();
    echogram_ns += process_cpu_ns() - t0;
  }
  const double n = double(state.iterations());
  state.counters["ascope_ns_px"] = double(ascope_ns) / n / ascope_px;
  state.counters["echogram_ns_px"] = double(echogram_ns) / n / echogram_px;
  state.counters["x_echogram"] = (double(ascope_ns) / ascope_px) / (double(echogram_ns) / echogram_px);
  root.remove_all_ctrls();
}

} // namespace

BENCHMARK(BM_ascope_frame)->UseRealTime()->MinTime(2.0);
