#include "tools/demo-screen/tests/demo_reading.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "panelset/echogram/s_gui_digit_panel.h"
#include "panelset/echogram/view_overlays.h"
#include "platform/utf16.h"
#include "tests/support/theme_module.h"

namespace s_core::s_test {

std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

s_journal read_journal(const std::filesystem::path& file) {
  s_journal journal;
  std::istringstream lines(text_of(file));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    int64_t ms = 0;
    std::string what;
    fields >> ms >> what;
    if (what == "fix") {
      s_fix_sent f{ms};
      fields >> f.latitude >> f.longitude >> f.speed;
      journal.fixes.push_back(f);
    } else {
      s_sent p{ms, what};
      std::string bottom, side;
      fields >> bottom >> p.bottom >> side;
      p.down = side == "down";
      journal.pings.push_back(p);
    }
  }
  return journal;
}

std::set<long> hundredths_near(const std::vector<s_sent>& pings, const std::string& device, bool down_only,
                               int64_t at_ms) {
  std::set<long> values;
  for (const s_sent& p : pings)
    if (p.device == device && (!down_only || p.down) && p.ms <= at_ms && p.ms >= at_ms - 3000)
      for (long d = -2; d <= 2; ++d)
        values.insert(std::lround(p.bottom * 100) + d);
  return values;
}

s_theme_look::s_theme_look() {
  loaded = shapes.ready() &&
           fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                  {{L"bmp_groupbox"}, {L"sns_font_18", L"sns_font_36", L"sns_font_72"}, {}},
                                  error);
}

void s_theme_look::frame(s_gui::i_gui_window* panel) {
  s_graph::i_bitmap* groupbox = theme.get_bitmap(L"bmp_groupbox");
  const s_graph::s_rect whole{0, 0, groupbox ? groupbox->width() : 0, groupbox ? groupbox->height() : 0};
  panel->set_frame_skin(groupbox, 4, 4, 4, 4, &whole);
}

std::vector<s_readout> readouts(s_theme_look& look, const s_picture::s_png_image& screen,
                                const std::set<long>& values, const s_area& area, int widest, int narrowest) {
  std::vector<s_readout> found;
  for (int width = widest; width >= narrowest && found.empty(); --width) {
    s_gui::s_overlay_room room;
    room.width = width;
    room.label_column = s_gui::s_gui_digit_panel::label_column;
    const int right = s_gui::place_overlays(room).readout_right;
    for (long v : values)
      for (const s_spot_xy& at :
           find_text(screen,
                     look.shapes.depth_readout(look.font(L"sns_font_72"), look.font(L"sns_font_36"),
                                               v / 100.0, right),
                     area))
        found.push_back({v, at, width});
  }
  return found;
}

} // namespace s_core::s_test
