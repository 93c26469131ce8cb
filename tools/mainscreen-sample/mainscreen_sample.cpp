// Paints the whole main screen, built from the panel factories and fed
// generated echo lines and ship data, in the day or the night variant of
// the built carbon theme on a headless window, with the English (or the
// Russian) texts, and writes it as a PNG: the README's pictures.
//   mainscreen-sample day|night [en|ru] <out.png>
// Made from fixed data, every line waited for, so it comes out the same
// each time.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/utf16.h"
#include "tests/support/main_screen_scene.h"
#include "tests/support/theme_module.h"
#include "tools/picture/control_picture.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using s_test::s_main_screen_scene;

int main(int argc, char** argv) {
  const bool language_given = argc == 4;
  if ((argc != 3 && !language_given) ||
      (std::strcmp(argv[1], "day") != 0 && std::strcmp(argv[1], "night") != 0) ||
      (language_given && std::strcmp(argv[2], "en") != 0 && std::strcmp(argv[2], "ru") != 0)) {
    std::fprintf(stderr, "usage: mainscreen-sample day|night [en|ru] <out.png>\n");
    return 2;
  }
  const bool night = std::strcmp(argv[1], "night") == 0;
  const bool russian = language_given && std::strcmp(argv[2], "ru") == 0;
  const char* out = argv[argc - 1];
  s_graph::s_headless_canvas canvas(s_main_screen_scene::width, s_main_screen_scene::height);
  if (!canvas.surface()) {
    std::fprintf(stderr, "mainscreen-sample: no headless GL surface\n");
    return 1;
  }
  s_test::s_fake_theme_mgr theme;
  std::wstring error;
  if (!s_test::fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"),
                                      night ? 2 : 0, s_main_screen_scene::theme_names(), error)) {
    std::fprintf(stderr, "mainscreen-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  s_graph::s_rgba_image frame;
  {
    s_main_screen_scene scene(theme, night, canvas.surface(), russian);
    frame = s_picture::paint_controls(canvas, {scene.root()});
  }
  if (!s_picture::write_png(s_platform::from_utf8(out), frame.width, frame.height, frame.pixels.data(),
                            error)) {
    std::fprintf(stderr, "mainscreen-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
