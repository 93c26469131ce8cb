// The skinned push buttons of the native dialogs, without a window: the
// state a button's flags give with its text colour and offset, the nine
// pieces of its skin and where they go, and skins that follow the variant.
#include <gtest/gtest.h>

#include "themes/buttons/s_windows_btn.h"
#include "themes/manager/s_theme_res_mgr.h"
#include "themes/tests/fake_theme.h"
#include "themes/themes.h"

using namespace s_core;
using namespace s_core::s_resources;
using namespace s_core::s_test;
using s_graph::s_rect;
using e_state = s_windows_btn::e_state;

namespace {

bool same(const s_rect& a, const s_rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string text(const s_rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// A manager (the process's) over a fake theme whose button skin is 450 x 23
// by day and 600 x 30 at dusk, with a text colour per state and variant.
class themes_system_button : public ::testing::Test {
protected:
  themes_system_button() : m_mgr(static_cast<s_theme_res_mgr*>(create_theme_mgr(true))) {
    auto* theme = new s_fake_theme(4);
    theme->add_picture(L"bmp_btn_small", 0, 450, 23, {1, 2, 3});
    theme->add_picture(L"bmp_btn_small", 1, 600, 30, {1, 2, 3});
    for (int i = 0; i < s_windows_btn::state_count; ++i) {
      theme->add_color(button_text_colors[i], 0, {uint8_t(10 + i), 20, 30, 40});
      theme->add_color(button_text_colors[i], 1, {uint8_t(100 + i), 0, 0, 255});
    }
    m_mgr->attach_theme(theme);
  }
  ~themes_system_button() override {
    m_mgr->done();
    m_mgr->release();
  }

  s_theme_res_mgr* m_mgr;
};

} // namespace

TEST(themes_system_button_state, flags_choose_the_state_its_text_colour_and_offset) {
  const struct {
    bool pressed, enabled, focused;
    e_state state;
    const wchar_t* colour;
    int sink;
  } rows[] = {
      {false, true, false, s_windows_btn::state_normal, L"pushbutton_text_normal", 0},
      {true, true, false, s_windows_btn::state_pressed, L"pushbutton_text_pressed", 1},
      {true, false, false, s_windows_btn::state_disabled_pressed, L"pushbutton_text_disabled_pressed", 1},
      {false, false, false, s_windows_btn::state_disabled, L"pushbutton_text_disabled", 0},
      {false, true, true, s_windows_btn::state_focused, L"pushbutton_text_focused", 0},
      {false, false, true, s_windows_btn::state_focused, L"pushbutton_text_focused",
       0}, // focus outranks disabled
      {true, true, true, s_windows_btn::state_pressed, L"pushbutton_text_pressed",
       1}, // pressed outranks focus
      {true, false, true, s_windows_btn::state_disabled_pressed, L"pushbutton_text_disabled_pressed", 1},
  };
  // The default state has a colour but no flags lead to it.
  EXPECT_STREQ(button_text_colors[s_windows_btn::state_default], L"pushbutton_text_default");

  s_fake_theme* theme = new s_fake_theme(1);
  theme->add_picture(L"bmp_btn_small", 0, 60, 20, {0, 0, 0});
  for (int i = 0; i < s_windows_btn::state_count; ++i)
    theme->add_color(button_text_colors[i], 0, {uint8_t(i), uint8_t(2 * i), 7, 9});
  s_theme_res_mgr manager(L"/nonexistent/", true);
  manager.attach_theme(theme);
  s_windows_btn button(&manager);
  button.load_skin();
  const s_rect client{10, 20, 80, 30};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "pressed " << r.pressed << " enabled " << r.enabled << " focused "
                                    << r.focused);
    button.set_pressed(r.pressed);
    button.set_enabled(r.enabled);
    button.set_focused(r.focused);
    EXPECT_EQ(button.state(), r.state);
    EXPECT_STREQ(button_text_colors[r.state], r.colour);
    s_windows_btn::s_paint paint;
    ASSERT_TRUE(button.paint(client, paint));
    EXPECT_EQ(paint.state, r.state);
    EXPECT_EQ(paint.text_color, s_platform::rgb(uint8_t(r.state), uint8_t(2 * r.state), 7)); // alpha dropped
    // Five pixels inside the client, a pixel right and down when pressed.
    EXPECT_EQ(text(paint.text), text({15 + r.sink, 25 + r.sink, 70, 20}));
  }
  manager.done();
}

TEST(themes_system_button_state, a_state_image_is_cut_in_nine_and_drawn_corners_first) {
  // The pressed state's image of a 450-pixel strip: x 75, width 75.
  const s_graph::s_nine_slice source = s_graph::nine_slice({75, 0, 75, 23}, 9, 9, 9, 9);
  const s_rect want_source[9] = {{75, 0, 9, 9},  {84, 0, 57, 9},  {141, 0, 9, 9},
                                 {75, 9, 9, 5},  {84, 9, 57, 5},  {141, 9, 9, 5},
                                 {75, 14, 9, 9}, {84, 14, 57, 9}, {141, 14, 9, 9}};
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(same(source[size_t(i)], want_source[i])) << i << ": " << text(source[size_t(i)]);

  s_fake_theme* theme = new s_fake_theme(1);
  theme->add_picture(L"bmp_btn_small", 0, 450, 23, {0, 0, 0});
  s_theme_res_mgr manager(L"/nonexistent/", true);
  manager.attach_theme(theme);
  s_windows_btn button(&manager);
  button.load_skin();
  button.set_pressed(true);
  s_windows_btn::s_paint paint;
  ASSERT_TRUE(button.paint({0, 0, 100, 30}, paint));
  // Corners copied as they are, then top, centre, bottom, left and right stretched.
  const struct {
    int piece;
    s_rect dest;
    bool stretch;
  } order[9] = {{0, {0, 0, 9, 9}, false},   {2, {91, 0, 9, 9}, false}, {6, {0, 21, 9, 9}, false},
                {8, {91, 21, 9, 9}, false}, {1, {9, 0, 82, 9}, true},  {4, {9, 9, 82, 12}, true},
                {7, {9, 21, 82, 9}, true},  {3, {0, 9, 9, 12}, true},  {5, {91, 9, 9, 12}, true}};
  for (int i = 0; i < 9; ++i) {
    const auto& blit = paint.blits[size_t(i)];
    EXPECT_TRUE(same(blit.source, want_source[order[i].piece])) << i << ": " << text(blit.source);
    EXPECT_TRUE(same(blit.dest, order[i].dest)) << i << ": " << text(blit.dest);
    EXPECT_EQ(blit.stretch, order[i].stretch) << i;
  }
  manager.done();
}

TEST(themes_system_button_state, without_a_skin_picture_nothing_is_painted_and_the_mouse_still_releases) {
  s_fake_theme* theme = new s_fake_theme(1);
  theme->add_color(L"pushbutton_text_normal", 0, {9, 9, 9, 255});
  s_theme_res_mgr manager(L"/nonexistent/", true);
  manager.attach_theme(theme);
  s_windows_btn button(&manager);
  button.load_skin();
  EXPECT_EQ(button.skin(), nullptr);
  EXPECT_EQ(button.text_color(s_windows_btn::state_normal), 0u); // colours not taken either
  s_windows_btn::s_paint paint;
  EXPECT_FALSE(button.paint({0, 0, 50, 20}, paint));

  button.set_pressed(true);
  EXPECT_FALSE(button.release_mouse(false)); // outside: no click, the pressed look ends anyway
  EXPECT_EQ(button.state(), s_windows_btn::state_normal);
  button.set_pressed(true);
  EXPECT_TRUE(button.release_mouse(true));
  EXPECT_EQ(button.state(), s_windows_btn::state_normal);
  manager.done();
}

TEST_F(themes_system_button, buttons_of_the_process_manager_take_the_new_skin_at_a_variant_change) {
  s_windows_btn* button = create_system_button();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->source(s_windows_btn::state_pressed)[0].x, 75);
  EXPECT_EQ(button->text_color(s_windows_btn::state_disabled), s_platform::rgb(13, 20, 30));

  m_mgr->set_variant(1);
  EXPECT_EQ(button->source(s_windows_btn::state_pressed)[0].x, 100);
  EXPECT_EQ(button->source(s_windows_btn::state_pressed)[s_graph::slice_bottom].y, 21);
  EXPECT_EQ(button->text_color(s_windows_btn::state_disabled), s_platform::rgb(103, 0, 0));

  // The manager's end deletes its buttons; later ones are not made.
  m_mgr->done();
  EXPECT_EQ(create_system_button(), nullptr);
}

TEST(themes_system_button_state, only_a_manager_that_changes_system_colours_skins_buttons) {
  i_theme_mgr* plain = create_theme_mgr(false);
  EXPECT_EQ(create_system_button(), nullptr);
  plain->release();
  EXPECT_EQ(create_system_button(), nullptr); // no manager at all
}
