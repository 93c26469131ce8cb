// Draws the side strip's speed and water-temperature panels in the carbon
// theme's four light variants (day, dusk, night, night inverse, top to
// bottom): each panel with a value that arrived, left, and lost (greyed in
// the theme's lost colour, as the display program sets it), right; and
// writes the picture as a PNG.
//   lost-values-sample <out.png>
// Made from fixed data only, so it comes out byte for byte the same each time.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "language/english/s_english_lang.h"
#include "panelset/panel_factories.h"
#include "panelset/panels/s_gui_number_panel.h"
#include "platform/utf16.h"
#include "shared/packet_types.h"
#include "tests/support/theme_module.h"
#include "tools/picture/control_picture.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace {

constexpr int panel_width = 208, panel_height = 44, gap = 6;

template <class P> void feed(i_gui_one_param_panel* panel, s_proto::s_packet_type<P> type, const P& payload) {
  s_proto::i_packet* packet = s_proto::create_packet(type.code, 0, &payload, uint16_t(sizeof payload));
  dynamic_cast<s_proto::i_listener_event_packet*>(panel)->on_packet(packet);
  packet->i_ref::release();
}

// One panel as the side strip dresses it, with its value or without.
s_graph::s_rgba_image draw(s_graph::s_headless_canvas& canvas, s_resources::i_theme_mgr& theme, bool speed,
                           bool live) {
  i_gui_one_param_panel* panel = speed ? static_cast<i_gui_one_param_panel*>(create_speed_panel())
                                       : static_cast<i_gui_one_param_panel*>(create_temperature_echo_panel());
  s_graph::i_bitmap* frame = theme.get_bitmap(L"bmp_groupbox");
  const s_rect source{0, 0, frame ? frame->width() : 0, frame ? frame->height() : 0};
  panel->set_frame_skin(frame, 4, 4, 4, 4, &source);
  panel->set_size(panel_width, panel_height);
  panel->set_fonts(theme.get_font(L"sns_font_18"), nullptr);
  const tpl_s_color<uint8_t> text = theme.get_color(L"windows_text"),
                             lost = theme.get_color(L"lost_value_color");
  panel->set_text_color(&text, 0);
  panel->set_text_color(&lost, 1);
  s_resources::s_english_lang english;
  panel->update_texts(&english);
  if (live && speed) {
    s_data::s_speed_struct value;
    value.speed = 3.4;
    feed(panel, s_proto::packet_type::spd1, value);
  } else if (live) {
    s_data::s_temperature_struct value;
    value.temperature = 4.47;
    feed(panel, s_proto::packet_type::tpw1, value);
  }
  s_graph::s_rgba_image image = s_picture::paint_controls(canvas, {panel});
  panel->i_ref::release();
  return image;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: lost-values-sample <out.png>\n");
    return 2;
  }
  s_graph::s_headless_canvas canvas(panel_width, panel_height);
  if (!canvas.surface()) {
    std::fprintf(stderr, "lost-values-sample: no headless GL surface\n");
    return 1;
  }
  const int width = 2 * panel_width + 3 * gap, height = 4 * (2 * panel_height + gap) + gap;
  std::vector<uint8_t> sheet(size_t(width) * size_t(height) * 4, 255);
  for (int variant = 0; variant < 4; ++variant) {
    s_test::s_fake_theme_mgr theme;
    std::wstring error;
    if (!s_test::fill_from_theme_module(
            theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), variant,
            {{L"bmp_groupbox"}, {L"sns_font_18"}, {L"windows_text", L"lost_value_color"}}, error)) {
      std::fprintf(stderr, "lost-values-sample: %s\n", s_platform::to_utf8(error).c_str());
      return 1;
    }
    for (int row = 0; row < 2; ++row)
      for (int column = 0; column < 2; ++column) {
        const s_graph::s_rgba_image panel = draw(canvas, theme, row == 0, column == 0);
        const int x0 = gap + column * (panel_width + gap);
        const int y0 = gap + variant * (2 * panel_height + gap) + row * panel_height;
        for (int y = 0; y < panel.height; ++y)
          std::memcpy(&sheet[(size_t(y0 + y) * size_t(width) + size_t(x0)) * 4], panel.at(0, y),
                      size_t(panel.width) * 4);
      }
  }
  std::wstring error;
  if (!s_picture::write_png(s_platform::from_utf8(argv[1]), width, height, sheet.data(), error)) {
    std::fprintf(stderr, "lost-values-sample: %s\n", s_platform::to_utf8(error).c_str());
    return 1;
  }
  return 0;
}
