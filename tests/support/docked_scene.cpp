#include "tests/support/docked_scene.h"

#include <initializer_list>

#include "panelset/controls/s_gui_container.h"
#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/controls/s_image_box.h"

namespace s_core::s_test {
using namespace s_gui;
using rgba = tpl_s_color<uint8_t>;
using label = s_gui_static_ctrl<i_gui_static_ctrl>;

namespace {

// The whole picture as a skin's source.
s_rect whole(s_graph::i_bitmap* bitmap) {
  return bitmap ? s_rect{0, 0, bitmap->width(), bitmap->height()} : s_rect{};
}

// A framed box with a caption at its top left and a value at its bottom
// right, optionally over a shaded screen: the stand-in for the data panels
// and the channel views the application docks.
class s_sample_box final : public s_gui_container<i_gui_ctrl> {
public:
  s_sample_box(s_resources::i_theme_mgr& theme, const wchar_t* caption, const wchar_t* value) {
    s_graph::i_bitmap* frame = theme.get_bitmap(L"bmp_groupbox");
    const s_rect source = whole(frame);
    m_frame.set_skin(frame, 6, 6, 6, 6, &source);
    const rgba ink = theme.get_color(L"windows_text");
    m_caption = add_label(theme.get_font(L"sys_font"), caption, -1, -1, ink);
    m_value = add_label(theme.get_font(L"sns_font_18"), value, 1, 1, ink);
  }
  // A dark screen inside the frame, its caption in `ink`.
  void shade(rgba top, rgba bottom, rgba ink) {
    m_shaded = true;
    m_top = top;
    m_bottom = bottom;
    m_caption->set_text_color(&ink, 0);
    m_value->set_text_color(&ink, 0);
  }

  void on_size(int width, int height) override {
    const s_rect box{0, 0, width, height};
    m_frame.set_dest(&box);
    for (label* l : {m_caption, m_value})
      l->set_size(width, height);
  }
  void draw(s_graph::i_double_buffer* surface) override {
    m_frame.draw(surface);
    if (m_shaded) {
      const s_rect screen{6, 6, get_width() - 12, get_height() - 12};
      surface->fill_gradient_rect(&screen, &m_top, &m_bottom);
    }
  }

private:
  label* add_label(s_graph::i_font* font, const wchar_t* text, int align_h, int align_v, rgba ink) {
    label* l = new label();
    l->set_font(font);
    l->set_text(text);
    l->set_text_color(&ink, 0);
    l->set_align_h(align_h);
    l->set_align_v(align_v);
    l->set_margins(10, 6, 10, 6);
    add_ctrl(l);
    l->i_ref::release(); // the box holds it
    return l;
  }

  s_image_box m_frame;
  label* m_caption = nullptr;
  label* m_value = nullptr;
  bool m_shaded = false;
  rgba m_top;
  rgba m_bottom;
};

// Where the sheet holds an icon (6 x 6 cells).
s_graph::s_sprite_cell icon(int column, int row) {
  return {column, row, 6, 6};
}

// The skinned buttons' look: the strip, the icon sheet and the tints of the
// four looks.
struct s_button_look {
  s_graph::i_bitmap* strip;
  s_rect strip_rect;
  s_graph::i_bitmap* icons;
  rgba tints[4];
};

s_button_look button_look(s_resources::i_theme_mgr& theme) {
  s_button_look look{theme.get_bitmap(L"bmp_btn_small"), {}, theme.get_bitmap(L"bmp_icon_big_normal"), {}};
  look.strip_rect = whole(look.strip);
  const wchar_t* tints[] = {L"pushbutton_text_normal", L"pushbutton_text_pressed",
                            L"pushbutton_text_disabled_pressed", L"pushbutton_text_disabled"};
  for (int state = 0; state < 4; ++state)
    look.tints[state] = theme.get_color(tints[state]);
  return look;
}

} // namespace

s_theme_names s_docked_scene::theme_names() {
  return {{L"bmp_btn_small", L"bmp_bkg_small", L"bmp_groupbox", L"bmp_tooltip", L"bmp_tab",
           L"bmp_icon_big_normal"},
          {L"sys_font", L"sns_font_18"},
          {L"windows_text", L"windows_text_inactive", L"pushbutton_text_normal", L"pushbutton_text_pressed",
           L"pushbutton_text_disabled_pressed", L"pushbutton_text_disabled"}};
}

s_docked_scene::s_docked_scene(s_resources::i_theme_mgr& theme) {
  const s_button_look look = button_look(theme);
  const rgba ink = theme.get_color(L"windows_text"), faint = theme.get_color(L"windows_text_inactive");
  s_graph::i_font* font = theme.get_font(L"sys_font");

  m_tooltip = create_gui_tooltip_ctrl();
  m_tooltip->set_size(width, height);
  s_graph::i_bitmap* tip = theme.get_bitmap(L"bmp_tooltip");
  const s_rect tip_rect = whole(tip);
  m_tooltip->set_skin(tip, 7, 7, 7, 7, &tip_rect);
  m_tooltip->set_font(font);
  m_tooltip->set_text_color(&ink);

  // The tool bar: buttons added first, then skin, tints and layout.
  m_tools = create_buttons_panel();
  m_tools->set_tooltip_ctrl(m_tooltip);
  const struct {
    unsigned id;
    s_graph::s_sprite_cell cell;
  } tools[] = {{1, icon(4, 4)}, {2, icon(3, 1)}, {3, icon(1, 4)}, {4, icon(5, 3)},
               {5, icon(6, 3)}, {6, icon(2, 4)}, {7, icon(4, 3)}, {8, icon(5, 4)}};
  for (const auto& t : tools)
    m_tools->add_button(t.id, look.icons, &t.cell);
  m_tools->set_button_skin(look.strip, 9, 9, 9, 9, &look.strip_rect);
  for (int state = 0; state < 4; ++state)
    m_tools->set_text_color(&look.tints[state], state);
  m_tools->set_tooltip_text(1, L"Screenshot", 0);
  m_tools->set_toggle(5, true);
  m_tools->set_button_checked(5, true);
  m_tools->enable_button(7, false);
  m_tools->set_layout(buttons_row, 36, 4, buttons_start);

  // The play panel: a window with a caption and its row of buttons.
  m_play = create_play_panel();
  s_graph::i_bitmap* frame = theme.get_bitmap(L"bmp_groupbox");
  const s_rect frame_rect = whole(frame);
  m_play->set_frame_skin(frame, 6, 6, 6, 6, &frame_rect);
  const struct {
    unsigned id;
    s_graph::s_sprite_cell cell;
  } player[] = {{10, icon(2, 6)}, {11, icon(4, 5)}, {12, icon(1, 5)}, {13, icon(3, 5)}, {14, icon(1, 6)}};
  for (const auto& p : player)
    m_play->add_button(look.icons, &p.cell, p.id);
  m_play->set_button_skin(look.strip, 9, 9, 9, 9, &look.strip_rect);
  for (int state = 0; state < 4; ++state)
    m_play->set_button_text_color(&look.tints[state], state);
  m_play->set_toggle(true, 12);
  m_play->set_button_checked(12, true);
  label* playing = new label();
  playing->set_font(font);
  playing->set_text(L"Playback 00:12:40");
  playing->set_text_color(&ink, 0);
  playing->set_margins(8, 4, 8, 4);
  playing->set_pos(0, 6);
  playing->set_size(196, 30);
  m_play->add_ctrl(playing);
  playing->i_ref::release();

  // The navigation strip: data boxes, and the play panel in its extra area.
  m_nav = create_nav_panel(true);
  m_nav->set_extra_height(116);
  for (const auto& [caption, value] :
       {std::pair{L"Time", L"12:30:45"}, std::pair{L"Speed", L"9.4 kn"},
        std::pair{L"Heading", L"274.5\u00b0"}, std::pair{L"Water", L"8.6 \u00b0C"}}) {
    s_sample_box* box = new s_sample_box(theme, caption, value);
    m_nav->add_panel(box, 0, 0, dock_share, dock_share, false);
    box->i_ref::release();
  }
  m_nav->add_panel(m_play, 0, 0, dock_share, dock_share, true);

  // The echogram page: two channels side by side behind a splitter.
  m_echo_page = create_gui_ctrls_mgr();
  const rgba deep{8, 22, 48, 255}, shallow{24, 70, 112, 255}, white{235, 240, 245, 255};
  for (const auto& [caption, value] : {std::pair{L"38 kHz", L"125.4 m"}, std::pair{L"200 kHz", L"124.9 m"}}) {
    s_sample_box* channel = new s_sample_box(theme, caption, value);
    channel->shade(shallow, deep, white);
    m_echo_page->add_docked_ctrl(channel, dock_fill, 9, 0, false, 80, 0, dock_share, dock_share);
    channel->i_ref::release();
  }
  m_echo_page->set_row_splitter(true, dock_fill, 1);

  // The tab control with the echogram page and a settings page.
  m_tabs = create_gui_tab_ctrl();
  s_graph::i_bitmap* tab = theme.get_bitmap(L"bmp_tab");
  const s_rect tab_rect = whole(tab);
  m_tabs->set_frame_skin(frame, 6, 6, 6, 6, &frame_rect);
  m_tabs->set_tab_skin(tab, 8, 8, 0, 23, &tab_rect);
  m_tabs->set_font(font);
  m_tabs->set_text_colors(&ink, &faint);
  m_tabs->add_tab(L"tab_main", L"Echogram", m_echo_page);
  s_sample_box* settings = new s_sample_box(theme, L"Settings", L"");
  m_tabs->add_tab(L"tab_settings", L"Settings", settings);
  settings->i_ref::release();

  // The root: tool bar on top, the strip on the left, the tabs in the rest.
  m_root = create_gui_ctrls_mgr();
  m_root->set_background(theme.get_bitmap(L"bmp_bkg_small"), 1);
  m_root->add_docked_ctrl(m_tools, dock_top, 0, 0, false, 0, 0, dock_share, dock_share);
  m_root->add_docked_ctrl(m_nav, dock_left, 0, 0, false, 0, 0, dock_share, dock_share);
  m_root->add_docked_ctrl(m_tabs, dock_fill, 0, 0, false, 0, 0, dock_share, dock_share);
  m_root->set_dock_sizes(46, 0, 212, 0);
  m_root->set_size(width, height);

  // The pointer comes to rest on the first tool button.
  const s_point outside{width - 1, height - 1}, on_button{22, 26};
  m_root->on_mouse_move(&on_button, &outside);
  m_tooltip->tick(1000);
}

s_docked_scene::~s_docked_scene() {
  // The creators' references; the containers hold their own until they go.
  for (i_gui_ctrl* ctrl :
       std::initializer_list<i_gui_ctrl*>{m_root, m_tools, m_nav, m_play, m_tabs, m_echo_page, m_tooltip})
    safe_release(ctrl);
}

} // namespace s_core::s_test
