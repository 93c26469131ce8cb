// Paints a small control tree (a window with a group, an image box, labels
// and the tooltip) on a headless window and writes it as a PNG: the
// README's picture and the controls' reference picture.
//   control-sample <out.png>
// Made from fixed data only, so it comes out byte for byte the same each time.
#include <cstdio>
#include <string>

#include "platform/utf16.h"
#include "tests/support/control_scene.h"
#include "tools/picture/control_picture.h"
#include "tools/picture/png_writer.h"

using namespace s_core;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: control-sample <out.png>\n");
    return 2;
  }
  s_graph::s_headless_canvas canvas(s_test::s_control_scene::width, s_test::s_control_scene::height);
  if (!canvas.surface()) {
    std::fprintf(stderr, "control-sample: no headless GL surface\n");
    return 1;
  }
  s_test::s_fake_theme_mgr theme;
  s_test::fill_scene_theme(theme);
  s_test::s_control_scene scene(theme);
  const s_graph::s_rgba_image frame = s_picture::paint_controls(canvas, {scene.root(), scene.tooltip()});
  std::wstring error;
  if (!s_picture::write_png(s_platform::from_utf8(argv[1]), frame.width, frame.height, frame.pixels.data(),
                            error)) {
    std::fprintf(stderr, "control-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
