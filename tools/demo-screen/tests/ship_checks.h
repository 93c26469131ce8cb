#pragma once
// What a simulator run sent and what the display program's screen shows of
// it: the simulator's journal read back, the theme's look, and the side
// strip's position and speed panels found in a screenshot pixel for pixel.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panelset/panels/i_gui_coord_panel.h"
#include "panelset/panels/i_gui_one_param_panel.h"
#include "shared/i_packet.h"
#include "shared/i_ref.h"
#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "tests/support/fake_theme_mgr.h"
#include "tools/demo-screen/tests/screen_text.h"

namespace s_core::s_resources {
class s_english_lang;
}

namespace s_core::s_test {

// What the simulator's journal says it sent.
struct s_sent {
  int64_t ms = 0;
  std::string device;
  double bottom = 0;
  bool down = false;
};
struct s_fix_sent {
  int64_t ms = 0;
  double latitude = 0, longitude = 0, speed = 0, water = 0;
};
struct s_journal {
  std::vector<s_sent> pings;
  std::vector<s_fix_sent> fixes;
};
s_journal read_journal(const std::filesystem::path& file);

// The theme (its day look) as the display program takes it: the fonts and
// the data panels' frame.
struct s_theme_look {
  s_fake_theme_mgr theme;
  s_text_shapes shapes;
  bool loaded = false;
  std::wstring error;

  s_theme_look();
  s_graph::i_font* font(const wchar_t* name) { return theme.get_font(name); }
  // The side strip's look of a data panel: framed, its caption's font.
  void frame(s_gui::i_gui_window* panel);
};

struct s_releaser {
  void operator()(i_ref* p) const { p->i_ref::release(); }
};

// The size at which a data panel shows its text in the side strip.
struct s_size {
  int width = 0, height = 0;
};

// A data panel of the side strip, given packets as the store would give
// them, found in the screenshot: the first payload it shows there and the
// size at which it shows it, tried round the size the side strip gives it
// (or only `at`, when known). Each size is tried with every payload before
// the next size: drawing the panel is the cost, and the panel's size,
// unlike the value shown, is nearly the side strip's.
struct s_panel_found {
  size_t payload = 0;
  s_size size;
};
template <class T>
std::optional<s_panel_found> panel_shows_one_of(s_theme_look& look, const s_picture::s_png_image& screen,
                                                s_gui::i_gui_window* panel, s_proto::s_packet_type<T> type,
                                                const std::vector<T>& payloads, s_size near,
                                                std::optional<s_size> at = std::nullopt) {
  auto* listener = dynamic_cast<s_proto::i_listener_event_packet*>(panel);
  if (!listener)
    return std::nullopt;
  const s_area side{screen.width - 230, 0, screen.width, screen.height / 2};
  // The sizes nearest the side strip's first.
  std::vector<s_size> sizes;
  if (at)
    sizes.push_back(*at);
  else
    for (int w = near.width - 12; w <= near.width + 4; ++w)
      for (int h = near.height - 12; h <= near.height + 8; ++h)
        sizes.push_back({w, h});
  std::stable_sort(sizes.begin(), sizes.end(), [&](const s_size& a, const s_size& b) {
    return std::abs(a.width - near.width) + std::abs(a.height - near.height) <
           std::abs(b.width - near.width) + std::abs(b.height - near.height);
  });
  for (const s_size& size : sizes)
    for (size_t i = 0; i < payloads.size(); ++i) {
      std::unique_ptr<s_proto::i_packet, s_releaser> packet(
          s_proto::create_packet(type.code, 0, &payloads[i], uint16_t(sizeof payloads[i])));
      if (!packet)
        return std::nullopt;
      listener->on_packet(packet.get());
      if (!find_text(screen, look.shapes.panel_texts(panel, size.width, size.height), side).empty())
        return s_panel_found{i, size};
    }
  return std::nullopt;
}

// The same for one payload: the size at which the panel shows it.
template <class T>
std::optional<s_size> panel_shows(s_theme_look& look, const s_picture::s_png_image& screen,
                                  s_gui::i_gui_window* panel, s_proto::s_packet_type<T> type,
                                  const T& payload, s_size near, std::optional<s_size> at = std::nullopt) {
  const std::optional<s_panel_found> found =
      panel_shows_one_of(look, screen, panel, type, {payload}, near, at);
  return found ? std::optional<s_size>(found->size) : std::nullopt;
}

// The side strip's position and speed panels, drawn by the panel library as
// the display program draws them, looked for in a screenshot.
class s_ship_panels {
public:
  explicit s_ship_panels(s_theme_look& look);
  ~s_ship_panels();

  // Newest first: whether the panels show a fix sent in the three seconds
  // before `shot_ms` (the last one, or the one before while it was on its way).
  void find(const s_picture::s_png_image& shot, const std::vector<s_fix_sent>& fixes, int64_t shot_ms);
  // Likewise the water temperature panel, which only some profiles show: a
  // temperature sent, or one up to `tenths_apart` tenths of a degree from
  // it (a transceiver's thermistor reads the same sea).
  void find_water(const s_picture::s_png_image& shot, const std::vector<s_fix_sent>& fixes, int64_t shot_ms,
                  long tenths_apart = 0);
  bool position = false;
  bool water = false;
  std::optional<s_size> speed; // where the speed was found
  double speed_shown = 0;      // knots

  // Whether the speed panel, at the size it was found, shows these knots.
  bool speed_shows(const s_picture::s_png_image& shot, double knots);

private:
  s_theme_look& m_look;
  std::unique_ptr<s_resources::s_english_lang, s_releaser> m_english;
  std::unique_ptr<s_gui::i_gui_coord_panel, s_releaser> m_coord;
  std::unique_ptr<s_gui::i_gui_speed_panel, s_releaser> m_speed;
  std::unique_ptr<s_gui::i_gui_temperature_echo_panel, s_releaser> m_water;
};

// The runs of echo columns as text, for failure messages.
std::string runs_text(const std::vector<s_column_run>& runs);

} // namespace s_core::s_test
