// Paints a sounder or a trawl frequency panel fed with 600 generated lines
// (its bottom found by its own bottom search, a depth alarm in its banner, a
// mark) in the day variant of the built carbon theme's fonts on a headless
// window, and writes it as a PNG: the README's pictures.
//   freqpanel-sample sounder|trawl <out.png>
// Made from fixed data, every line waited for, so it comes out the same
// each time.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/utf16.h"
#include "tests/support/freq_panel_scene.h"
#include "tests/support/theme_module.h"
#include "tools/picture/control_picture.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using s_test::s_freq_panel_scene;

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "sounder") != 0 && std::strcmp(argv[1], "trawl") != 0)) {
    std::fprintf(stderr, "usage: freqpanel-sample sounder|trawl <out.png>\n");
    return 2;
  }
  const auto kind = std::strcmp(argv[1], "sounder") == 0 ? s_freq_panel_scene::e_kind::sounder
                                                         : s_freq_panel_scene::e_kind::trawl;
  s_graph::s_headless_canvas canvas(s_freq_panel_scene::width, s_freq_panel_scene::height);
  if (!canvas.surface()) {
    std::fprintf(stderr, "freqpanel-sample: no headless GL surface\n");
    return 1;
  }
  s_test::s_fake_theme_mgr theme;
  std::wstring error;
  if (!s_test::fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                      s_freq_panel_scene::theme_names(), error)) {
    std::fprintf(stderr, "freqpanel-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  s_graph::s_rgba_image frame;
  {
    s_freq_panel_scene scene(kind, theme, canvas.surface());
    frame = s_picture::paint_controls(canvas, {scene.panel()});
  }
  if (!s_picture::write_png(s_platform::from_utf8(argv[2]), frame.width, frame.height, frame.pixels.data(),
                            error)) {
    std::fprintf(stderr, "freqpanel-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
