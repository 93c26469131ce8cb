// Paints one echo channel view fed with generated lines (grid and scale,
// bottom depth, band under the bottom and bottom line, a mark, the cursor
// line, a-scope, timeline) with its frequency panel's alarm banner, in the
// day variant of the built carbon theme's fonts on a headless window, and
// writes it as a PNG: the README's picture and the view's reference picture.
//   channel-sample <out.png>
// Made from fixed data only, so it comes out byte for byte the same each time.
#include <cstdio>
#include <string>

#include "platform/utf16.h"
#include "tests/support/channel_scene.h"
#include "tests/support/theme_module.h"
#include "tools/picture/control_picture.h"
#include "tools/picture/png_writer.h"

using namespace s_core;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: channel-sample <out.png>\n");
    return 2;
  }
  s_graph::s_headless_canvas canvas(s_test::s_channel_scene::width, s_test::s_channel_scene::height);
  if (!canvas.surface()) {
    std::fprintf(stderr, "channel-sample: no headless GL surface\n");
    return 1;
  }
  s_test::s_fake_theme_mgr theme;
  std::wstring error;
  if (!s_test::fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                      s_test::s_channel_scene::theme_names(), error)) {
    std::fprintf(stderr, "channel-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  s_graph::s_rgba_image frame;
  {
    s_test::s_channel_scene scene(theme, canvas.surface());
    frame = s_picture::paint_controls(canvas, {scene.view(), scene.banner()});
  }
  if (!s_picture::write_png(s_platform::from_utf8(argv[1]), frame.width, frame.height, frame.pixels.data(),
                            error)) {
    std::fprintf(stderr, "channel-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
