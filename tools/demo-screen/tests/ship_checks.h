#pragma once
// What a simulator run sent and what the display program's screen shows of
// it: the simulator's journal read back, the theme's look, and the side
// strip's position and speed panels found in a screenshot pixel for pixel.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panelset/panels/i_gui_coord_panel.h"
#include "panelset/panels/i_gui_one_param_panel.h"
#include "shared/i_ref.h"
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
  double latitude = 0, longitude = 0, speed = 0;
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

// The side strip's position and speed panels, drawn by the panel library as
// the display program draws them, looked for in a screenshot.
class s_ship_panels {
public:
  explicit s_ship_panels(s_theme_look& look);
  ~s_ship_panels();

  // Newest first: whether the panels show a fix sent in the three seconds
  // before `shot_ms` (the last one, or the one before while it was on its way).
  void find(const s_picture::s_png_image& shot, const std::vector<s_fix_sent>& fixes, int64_t shot_ms);
  bool position = false;
  std::optional<s_size> speed; // where the speed was found
  double speed_shown = 0;      // knots

  // Whether the speed panel, at the size it was found, shows these knots.
  bool speed_shows(const s_picture::s_png_image& shot, double knots);

private:
  s_theme_look& m_look;
  std::unique_ptr<s_resources::s_english_lang, s_releaser> m_english;
  std::unique_ptr<s_gui::i_gui_coord_panel, s_releaser> m_coord;
  std::unique_ptr<s_gui::i_gui_speed_panel, s_releaser> m_speed;
};

// The runs of echo columns as text, for failure messages.
std::string runs_text(const std::vector<s_column_run>& runs);

} // namespace s_core::s_test
