// The skinned button driven through its container as the mouse drives it:
// looks and clicks of plain and toggle buttons, disabling, the six-frame
// skin and the icon, and the tooltip it shows.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "panelset/controls/s_gui_button_ctrl.h"
#include "panelset/tests/controls/click_log.h"
#include "panelset/tests/controls/probe_ctrl.h"
#include "platform/utf16.h"

using namespace s_core;
using namespace s_core::s_gui;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// A tooltip that notes what buttons ask of it.
class s_tooltip_log final : public s_gui_ctrl<i_gui_tooltip_ctrl> {
public:
  using s_gui_ctrl::set_pos;
  void set_skin(s_graph::i_bitmap*, short, short, short, short, const s_rect*) override {}
  // Entries read as the test expects them, e.g. "pos 25,25", so call sequences can be matched with
  // ElementsAre.
  void set_pos(const s_point* p) override { seen.push_back("pos " + point_text(p)); }
  void show(unsigned id) override { seen.push_back("show " + std::to_string(id)); }
  void hide(unsigned id) override { seen.push_back("hide " + std::to_string(id)); }
  void close() override {}
  void set_font(s_graph::i_font*) override {}
  void set_text(const wchar_t* text) override { seen.push_back("text " + s_platform::to_utf8(text)); }
  void set_text_color(const tpl_s_color<uint8_t>*) override {}
  s_journal seen;
};

// Button 7 at (10, 10), 30 x 30, in a root container placed at (5, 5) in
// the window; points are given in the window, as the host passes them.
class panelset_button : public ::testing::Test {
protected:
  panelset_button() {
    // The button covers (15..45, 15..45) in the window, so (25, 25) is on it and (120, 90) is
    // inside the root but off the button.
    root.set_pos(5, 5);
    root.set_size(200, 100);
    button.set_id(7);
    button.set_pos(10, 10);
    button.set_size(30, 30);
    button.set_listener(&listener);
    root.add_ctrl(&button);
  }
  // Detaches the button while both members still exist.
  ~panelset_button() override { root.remove_all_ctrls(); }

  // Runs "d" (down), "m" (move) and "u" (up) at "in" (25, 25) or "out"
  // (120, 90) and returns the look after each, as digits.
  std::string run(const std::vector<std::string>& steps) {
    std::string looks;
    for (const std::string& step : steps) {
      // Only the second letter is read; anything but 'i' is outside.
      const s_point p = step[1] == 'i' ? s_point{25, 25} : s_point{120, 90};
      switch (step[0]) {
      case 'd': root.on_lbutton_down(&p, mk_lbutton); break;
      // The move also passes the previous point, kept in m_last; it starts outside, so a first
      // move comes from off the button.
      case 'm': root.on_mouse_move(&p, &m_last); break;
      // Any step letter but d and m releases.
      default: root.on_lbutton_up(&p, 0); break;
      }
      m_last = p;
      // In the first case "1010" reads pressed after d, normal once out, pressed back in, normal
      // after the release.
      looks += char('0' + button.state());
    }
    return looks;
  }

  s_click_log listener;
  s_gui_button_ctrl button;
  s_gui_container<i_gui_ctrl> root;

private:
  s_point m_last{120, 90};
};

TEST_F(panelset_button, looks_and_clicks_follow_the_pointer_while_the_button_is_held) {
  struct s_case {
    const char* what;
    bool toggle;
    bool checked;
    std::vector<std::string> steps; // d, m, u with i(n) or o(ut)
    const char* looks;
    std::vector<std::string> clicks;
  };
  // A click happens only on a release while the look is pressed. In "a release needs the pressed
  // look" the move out left the look normal, so releasing on the button gives none. A checked
  // toggle keeps its pressed look when dragged out.
  const std::vector<s_case> cases = {
      {"press, out, back in, release", false, false, {"di", "mo", "mi", "ui"}, "1010", {"7 unchecked"}},
      {"press, out, release outside", false, false, {"di", "mo", "uo"}, "100", {}},
      {"a release needs the pressed look", false, false, {"di", "mo", "ui"}, "100", {}},
      {"toggle on", true, false, {"di", "ui"}, "11", {"7 checked"}},
      {"toggle off", true, true, {"di", "ui"}, "10", {"7 unchecked"}},
      {"a checked toggle dragged out keeps its look", true, true, {"di", "mo", "uo"}, "111", {}},
      {"an unchecked toggle dragged out and released outside",
       true,
       false,
       {"di", "mo", "mi", "mo", "uo"},
       "10100",
       {}},
  };
  for (const s_case& c : cases) {
    listener.clicks.clear();
    button.set_toggle(c.toggle);
    button.set_checked(c.checked);
    EXPECT_EQ(run(c.steps), c.looks) << c.what;
    EXPECT_EQ(listener.clicks, c.clicks) << c.what;
    EXPECT_FALSE(button.is_held()) << c.what;
    // Clears the capture the press left, so the next case starts with nothing captured.
    root.reset_capture();
  }
}

TEST_F(panelset_button, a_button_not_pressed_by_its_container_ignores_a_button_down) {
  const s_point p{20, 20};
  // Called directly rather than through root, so the container never pressed the button first.
  button.on_lbutton_down(&p, mk_lbutton);
  EXPECT_EQ(button.state(), btn_normal);
  EXPECT_FALSE(button.is_held());
}

TEST_F(panelset_button, disabling_keeps_whether_the_button_looked_pressed_and_freezes_checked) {
  struct s_case {
    bool checked;
    int disabled;
    int enabled;
  };
  // A checked toggle disables into the pressed variant of the disabled look and comes back
  // pressed.
  for (const s_case c :
       {s_case{false, btn_disabled, btn_normal}, s_case{true, btn_disabled_pressed, btn_pressed}}) {
    button.set_toggle(true);
    button.set_checked(c.checked);
    // Cleared before each disable so is_invalidated tells whether that call asked for a repaint.
    root.reset_invalidated();
    button.disable();
    EXPECT_EQ(button.state(), c.disabled);
    EXPECT_TRUE(root.is_invalidated());
    button.set_checked(!c.checked);
    EXPECT_EQ(button.is_checked(), c.checked) << "set_checked is ignored while disabled";
    EXPECT_EQ(button.state(), c.disabled);
    root.reset_invalidated();
    button.disable();
    EXPECT_FALSE(root.is_invalidated()) << "already disabled";
    button.enable();
    EXPECT_EQ(button.state(), c.enabled);
    EXPECT_TRUE(button.is_enabled());
  }
}

TEST_F(panelset_button, six_frames_of_the_skin_and_the_icon_tinted_and_sunk_by_the_look) {
  // A strip of six 20-pixel frames side by side (120 / 6 = 20).
  s_fake_bitmap* strip = new s_fake_bitmap(120, 20);
  s_fake_bitmap* icons = new s_fake_bitmap(300, 300);
  s_recording_surface surface;
  surface.name(strip, "strip");
  surface.name(icons, "icons");
  const s_graph::s_sprite_cell cell{2, 3, 6, 6};
  button.set_icon(icons, &cell);
  for (int k = 0; k < 4; ++k) {
    // Index k gets red k, so the rgba of the drawn icon tells which tint the look picked: 0
    // normal, 1 checked, 2 checked and disabled, 3 disabled.
    const tpl_s_color<uint8_t> tint{uint8_t(k), 0, 0, 255};
    button.set_text_color(&tint, k);
  }

  // Without a skin only the icon.
  button.draw(&surface);
  EXPECT_THAT(surface.lines(),
              ElementsAre("draw_cell(icons, rect 0 0 30 30, cell 2 3 of 6x6, rgba 0 0 0 255)"));

  const s_rect whole{0, 0, 120, 20};
  button.set_skin(strip, 3, 3, 3, 3, &whole);
  // The creator's reference plus one for each of the six frames.
  EXPECT_EQ(strip->ref_count(), 7) << "one reference per frame";
  for (int k = 0; k < s_gui_button_ctrl::frames; ++k) {
    const s_rect centre = button.skin(k).source(4);
    // Frame k starts at 20 * k; the 3-pixel margins leave a centre from 20 * k + 3 that is 20 - 3
    // - 3 = 14 wide.
    EXPECT_EQ(centre.x, 20 * k + 3);
    EXPECT_EQ(centre.width, 14);
    // 27 is the button's width 30 less the right margin 3.
    EXPECT_EQ(button.skin(k).dest(8).x, 27) << "the frame stretched over the button";
  }

  struct s_case {
    bool checked;
    bool enabled;
    const char* icon;
  };
  for (const s_case c :
       {s_case{false, true, "draw_cell(icons, rect 0 0 30 30, cell 2 3 of 6x6, rgba 0 0 0 255)"},
        s_case{true, true, "draw_cell(icons, rect 1 1 30 30, cell 2 3 of 6x6, rgba 1 0 0 255)"},
        s_case{true, false, "draw_cell(icons, rect 1 1 30 30, cell 2 3 of 6x6, rgba 2 0 0 255)"},
        s_case{false, false, "draw_cell(icons, rect 0 0 30 30, cell 2 3 of 6x6, rgba 3 0 0 255)"}}) {
    // Enabled first, since set_checked is ignored while disabled.
    button.enable();
    button.set_checked(c.checked);
    if (!c.enabled)
      button.disable();
    surface.forget();
    button.draw(&surface);
    const auto lines = surface.lines();
    // Nine skin pieces from the 3-pixel margins, then the icon, drawn last; checked looks shift
    // the icon by (1, 1).
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.back(), c.icon);
    // The look is also the frame index, and that frame's right corner starts 20 - 3 = 17 into it.
    const int frame = button.state();
    // The top row's right corner, cut from the frame of the look.
    EXPECT_EQ(surface.calls()[1].args[2].rect.x, 20 * frame + 17) << "frame " << frame;
  }
  // Gives back the references taken by new.
  strip->release();
  icons->release();
}

TEST_F(panelset_button, the_tooltip_shows_the_text_of_the_look_on_entering_and_goes_on_leaving_or_pressing) {
  s_tooltip_log tooltip;
  button.set_tooltip_ctrl(&tooltip);
  button.set_tooltip_text(L"Play", 0);
  button.set_tooltip_text(L"Pause", 1);
  const s_point out{120, 90}, in{25, 25}, in2{30, 28};
  // Entering from outside sets the text of the look, shows tooltip 7 and places it; moving on the
  // button only places it; leaving hides it.
  root.on_mouse_move(&in, &out);
  root.on_mouse_move(&in2, &in);
  root.on_mouse_move(&out, &in2);
  EXPECT_THAT(tooltip.seen, ElementsAre("text Play", "show 7", "pos 25,25", "pos 30,28", "hide 7"));

  tooltip.seen.clear();
  button.set_checked(true);
  // Checked, the look picks the index-1 text, and the press hides the tooltip.
  root.on_mouse_move(&in, &out);
  root.on_lbutton_down(&in, mk_lbutton);
  EXPECT_THAT(tooltip.seen, ElementsAre("text Pause", "show 7", "pos 25,25", "hide 7"));

  // The checked look falls back on the normal text; without any text
  // entering does nothing at all.
  tooltip.seen.clear();
  // Ends the press from above before the next entries.
  root.on_lbutton_up(&in, 0);
  button.set_checked(true);
  button.set_tooltip_text(L"", 1);
  root.on_mouse_move(&in, &out);
  button.set_tooltip_text(L"", 0);
  button.set_checked(false);
  root.on_mouse_move(&in, &out);
  EXPECT_THAT(tooltip.seen, ElementsAre("text Play", "show 7", "pos 25,25"));
}

} // namespace
