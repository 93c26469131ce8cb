// The main screen's look from the theme, its texts from the language, its
// buttons, the frequency views and the switch between the side strip and
// the compact layout.
#include "shared/i_device.h"
#include "shared/i_lang_controller.h"
#include "shared/i_main.h"
#include "shared/i_theme_mgr.h"
#include "shared/s_logger.h"
#include "viewshell/app/app_buttons.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using namespace s_gui;
using s_colors::tpl_s_color;
using color = tpl_s_color<uint8_t>;

namespace {

// Source rectangle covering the whole bitmap; a null bitmap gives an empty rectangle, so the skin
// setters still get a rectangle when the theme lacks a bitmap.
s_rect whole(s_graph::i_bitmap* b) {
  return b ? s_rect{0, 0, b->width(), b->height()} : s_rect{};
}

} // namespace

// Fetches each bitmap, font and colour from the theme once and hands them to every control the
// screen has; any control may be null, so each is checked first. Without a theme nothing changes.
// apply_buttons_look, which does not check the theme itself, runs last, after this check.
void s_shell_screen::apply_theme() {
  s_resources::i_theme_mgr* t = m_c.theme;
  if (!t)
    return;
  s_main_screen& s = m_c.screen;
  s_graph::i_bitmap* bkg = t->get_bitmap(L"bmp_bkg_small");
  s_graph::i_bitmap* tooltip_skin = t->get_bitmap(L"bmp_tooltip");
  s_graph::i_bitmap* groupbox = t->get_bitmap(L"bmp_groupbox");
  s_graph::i_bitmap* tab_skin = t->get_bitmap(L"bmp_tab");
  s_graph::i_font* sys_font = t->get_font(L"sys_font");
  s_graph::i_font* font_18 = t->get_font(L"sns_font_18");
  s_graph::i_font* font_36 = t->get_font(L"sns_font_36");
  s_graph::i_font* font_72 = t->get_font(L"sns_font_72");
  const color text = t->get_color(L"windows_text");
  const color inactive = t->get_color(L"windows_text_inactive");
  // A data panel's value greyed after a loss must not read as a live one.
  const color lost = t->get_color(L"lost_value_color");
  const s_rect tooltip_src = whole(tooltip_skin), groupbox_src = whole(groupbox), tab_src = whole(tab_skin);

  if (s.root)
    s.root->set_background(bkg, 1);
  if (s.tooltip) {
    s.tooltip->set_font(sys_font);
    s.tooltip->set_skin(tooltip_skin, 7, 7, 7, 7, &tooltip_src);
    s.tooltip->set_text_color(&text);
  }
  m_c.dialogs.for_each_panel([&](i_gui_os_window_panel* p) { p->update_theme(t); });
  if (i_gui_sounder_panel* p = s.sounder) {
    p->set_tab_font(sys_font);
    p->set_text_colors(&text, &inactive);
    p->set_font(font_18);
    p->set_depth_font(font_72);
    p->set_big_font(font_36);
    p->set_text_color(&text);
    p->set_tab_skin(tab_skin, 8, 8, 23, 23, &tab_src);
    p->set_frame_skin(groupbox, 6, 6, 6, 6, &groupbox_src);
  }
  for (i_gui_nav_panel* strip : {s.side, s.top})
    if (strip)
      strip->set_background(bkg, 1);
  for (i_gui_buttons_panel* column : {s.main_column, s.options_column})
    if (column)
      column->set_background(bkg, true);

  // Data panels: the side strip's are framed, the top strip's not.
  auto data_panel = [&](i_gui_one_param_panel* p, bool framed) {
    if (!p)
      return;
    // Only the first font is given here; the catch panel below overrides both.
    p->set_fonts(font_18, nullptr);
    // Slot 0 is the live value's colour and slot 1 the colour once the value is lost.
    p->set_text_color(&text, 0);
    p->set_text_color(&lost, 1);
    if (framed)
      p->set_frame_skin(groupbox, 4, 4, 4, 4, &groupbox_src);
  };
  // Two passes, side strip first: `side` picks both the panel set and whether its panels get a
  // frame.
  for (bool side : {true, false}) {
    s_data_panels& d = side ? s.side_panels : s.top_panels;
    for (i_gui_one_param_panel* p :
         {static_cast<i_gui_one_param_panel*>(d.time), static_cast<i_gui_one_param_panel*>(d.speed),
          static_cast<i_gui_one_param_panel*>(d.heading),
          static_cast<i_gui_one_param_panel*>(d.temperature_echo),
          static_cast<i_gui_one_param_panel*>(d.depth_trawl),
          static_cast<i_gui_one_param_panel*>(d.temperature_trawl)})
      data_panel(p, side);
    // The catch panel goes through data_panel first and then has its fonts overridden, so both are
    // font_18; swapping these calls would leave its second font null.
    if (d.catch_trawl) {
      data_panel(d.catch_trawl, side);
      d.catch_trawl->set_fonts(font_18, font_18);
      const color empty = t->get_color(L"catch_color_empty"), filled = t->get_color(L"catch_color_filled");
      d.catch_trawl->set_catch_colors(&empty, &filled);
    }
    // The coordinate panel is not in the list above, so it gets its colours and frame here; its
    // value font is font_36 on the side strip and font_18 on the top one, and the caption keeps
    // font_18 on both.
    if (d.coord) {
      d.coord->set_text_color(&text, 0);
      d.coord->set_text_color(&lost, 1);
      if (side)
        d.coord->set_frame_skin(groupbox, 4, 4, 4, 4, &groupbox_src);
      d.coord->set_caption_font(font_18);
      d.coord->set_value_font(side ? font_36 : font_18);
    }
    if (d.spacer) {
      // The top strip's spacer says what a client waits for.
      d.spacer->set_font(font_18);
      d.spacer->set_text_color(&text, 0);
      d.spacer->set_text_color(&inactive, 1);
      d.spacer->set_frame_skin(groupbox, 4, 4, 4, 4, &groupbox_src);
    }
    // Play and control panels only get their frame here; apply_buttons_look adds their buttons.
    if (d.play)
      d.play->set_frame_skin(groupbox, 4, 4, 4, 4, &groupbox_src);
    if (d.control)
      d.control->set_frame_skin(groupbox, 4, 4, 4, 4, &groupbox_src);
  }
  if (s.notice) {
    s.notice->set_font(font_18);
    s.notice->set_text_color(&text, 0);
    s.notice->set_frame_skin(groupbox, 4, 4, 4, 4, &groupbox_src);
  }
  if (s.title) {
    s.title->set_font(font_18);
    s.title->set_text_color(&text, 0);
    s.title->set_frame_skin(groupbox, 4, 4, 4, 4, &groupbox_src);
  }
  if (s.tab) {
    s.tab->set_frame_skin(groupbox, 4, 4, 4, 4, &groupbox_src);
    s.tab->set_tab_skin(tab_skin, 8, 8, 23, 23, &tab_src);
    s.tab->set_font(sys_font);
    s.tab->set_text_colors(&text, &inactive);
  }
  // Buttons come last; apply_buttons_look reads m_c.theme again and relies on the null check
  // above.
  apply_buttons_look();
}

// Adds the buttons to every button, play and control panel and gives them the theme's icons, skin
// and text colours. It dereferences m_c.theme without a check, so a theme must be set before it is
// called.
void s_shell_screen::apply_buttons_look() {
  s_resources::i_theme_mgr* t = m_c.theme;
  s_main_screen& s = m_c.screen;
  s_graph::i_bitmap* icons = t->get_bitmap(L"bmp_icon_big_normal");
  s_graph::i_bitmap* skin = t->get_bitmap(L"bmp_btn_small");
  s_graph::i_font* font_18 = t->get_font(L"sns_font_18");
  const s_rect skin_src = whole(skin);
  const color normal = t->get_color(L"windows_text"), disabled = t->get_color(L"pushbutton_text_disabled"),
              pressed = t->get_color(L"pushbutton_text_pressed");

  // Only whether a player device exists matters, so the reference the manager returns is released
  // at once.
  const bool has_player = [&] {
    s_devices::i_device* player = m_c.manager->get_player_device();
    const bool found = player != nullptr;
    safe_release(player); // nulls the pointer
    return found;
  }();
  // Pages get the listener before their buttons are added; the columns get theirs at the end.
  for (i_gui_buttons_panel* page : {s.main_page, s.options_page})
    if (page)
      page->set_listener(&m_buttons);
  // Adds each entry of the shared button table that belongs to the set, with embedded mode also
  // deciding membership. Each icon is cut from the big icon sheet, and toggles are marked.
  auto add_buttons = [&](i_gui_buttons_panel* p, s_app::e_button_set set) {
    if (!p)
      return;
    for (const s_app::s_button_def& b : s_app::button_table)
      if (s_app::button_in_set(b, set, m_c.embedded)) {
        const s_graph::s_sprite_cell cell = s_app::icon_cell(b);
        p->add_button(b.id, icons, &cell);
        if (b.toggle)
          p->set_toggle(b.id, true);
      }
    // Text colour slots: 0 normal, 1 pressed, 3 disabled. Play and control panels below use the
    // same slots.
    p->set_text_color(&normal, 0);
    p->set_text_color(&disabled, 3);
    p->set_text_color(&pressed, 1);
    p->set_button_skin(skin, 9, 9, 9, 9, &skin_src);
  };
  add_buttons(s.main_page, s_app::e_button_set::main_page);
  add_buttons(s.options_page, s_app::e_button_set::options_page);
  add_buttons(s.main_column, s_app::e_button_set::main_column);
  add_buttons(s.options_column, s_app::e_button_set::options_column);
  // The recorder button is enabled exactly when a recorder exists, on both the page and the
  // column.
  for (i_gui_buttons_panel* p : {s.main_page, s.main_column})
    if (p)
      p->enable_button(s_app::button_id(s_app::e_button::recorder), m_c.recorder != nullptr);
  // With no player device the player button is disabled; with one, it is left as the panel has it.
  for (i_gui_buttons_panel* p : {s.options_page, s.options_column})
    if (p && !has_player)
      p->enable_button(s_app::button_id(s_app::e_button::player), false);

  s.for_each_play_panel([&](i_gui_play_panel* p) {
    p->set_listener(&m_buttons);
    // Play panels take the icon before the id, and their set_toggle takes the flag first, the
    // reverse of the button panels' order.
    for (const s_app::s_button_def& b : s_app::play_buttons) {
      const s_graph::s_sprite_cell cell = s_app::icon_cell(b);
      p->add_button(icons, &cell, b.id);
      if (b.toggle)
        p->set_toggle(true, b.id);
    }
    p->set_button_text_color(&normal, 0);
    p->set_button_text_color(&disabled, 3);
    p->set_button_text_color(&pressed, 1);
    p->set_button_skin(skin, 9, 9, 9, 9, &skin_src);
  });
  // Control panels on both strips get the control buttons, with no toggles, and a font besides.
  for (i_gui_control_panel* p : {s.side_panels.control, s.top_panels.control}) {
    if (!p)
      continue;
    p->set_listener(&m_buttons);
    for (const s_app::s_button_def& b : s_app::control_buttons) {
      const s_graph::s_sprite_cell cell = s_app::icon_cell(b);
      p->add_button(icons, &cell, b.id);
    }
    p->set_text_color(&normal, 0);
    p->set_text_color(&disabled, 3);
    p->set_text_color(&pressed, 1);
    p->set_button_skin(skin, 9, 9, 9, 9, &skin_src);
    p->set_font(font_18);
  }
  for (i_gui_buttons_panel* p : {s.main_column, s.options_column})
    if (p)
      p->set_layout(buttons_column, 38, 2, buttons_start);
  for (i_gui_buttons_panel* p : {s.main_page, s.options_page})
    if (p)
      p->set_layout(buttons_grid, 48, 1, buttons_start);
  for (i_gui_buttons_panel* p : {s.main_column, s.options_column})
    if (p)
      p->set_listener(&m_buttons);
}

// Pushes the current language's texts into the controls. Panels that take the language read their
// own texts; the rest get strings looked up by key here. Does nothing without a main object or a
// language. The language reference obtained here is released at the end.
void s_shell_screen::apply_texts() {
  s_resources::i_language* language = m_c.main ? m_c.main->get_language() : nullptr;
  if (!language)
    return;
  s_main_screen& s = m_c.screen;
  // Each lookup is copied into a std::wstring; its c_str() stays valid to the end of the full
  // expression, which covers the setter call.
  auto text = [&](const char* key) { return std::wstring(language->get_text(key)); };
  if (s.sounder)
    s.sounder->update_texts(language);
  for (bool side : {true, false}) {
    s_data_panels& d = side ? s.side_panels : s.top_panels;
    if (d.control)
      d.control->update_texts(language);
    for (i_gui_one_param_panel* p :
         {static_cast<i_gui_one_param_panel*>(d.time), static_cast<i_gui_one_param_panel*>(d.speed),
          static_cast<i_gui_one_param_panel*>(d.heading),
          static_cast<i_gui_one_param_panel*>(d.temperature_echo),
          static_cast<i_gui_one_param_panel*>(d.depth_trawl),
          static_cast<i_gui_one_param_panel*>(d.temperature_trawl),
          static_cast<i_gui_one_param_panel*>(d.catch_trawl)})
      if (p)
        p->update_texts(language);
    // Two-line caption: the latitude text, a line break, then the longitude text.
    if (d.coord)
      d.coord->set_caption_text((text("latitude") + L"\n" + text("longitude")).c_str());
  }
  if (s.tab) {
    s.tab->set_tab_caption(L"tab_main", text("tab_main").c_str());
    s.tab->set_tab_caption(L"tab_settings", text("tab_settings").c_str());
  }
  // Tooltip membership comes from tooltip_in_set, which, unlike button_in_set, gets no embedded
  // flag. Entries without a tooltip key are skipped.
  auto tooltips = [&](i_gui_buttons_panel* p, s_app::e_button_set set) {
    if (!p)
      return;
    for (const s_app::s_button_def& b : s_app::button_table)
      if (b.tooltip && s_app::tooltip_in_set(b, set))
        p->set_tooltip_text(b.id, text(b.tooltip).c_str(), 0);
  };
  tooltips(s.main_page, s_app::e_button_set::main_page);
  tooltips(s.main_column, s_app::e_button_set::main_column);
  tooltips(s.options_page, s_app::e_button_set::options_page);
  tooltips(s.options_column, s_app::e_button_set::options_column);
  s.for_each_play_panel([&](i_gui_play_panel* p) {
    for (const s_app::s_button_def& b : s_app::play_buttons) {
      p->set_tooltip_text(b.id, text(b.tooltip).c_str(), 0);
      // Slot 0 holds the normal tooltip. Slot 1 is set only when the entry has a tooltip_down key.
      if (b.tooltip_down)
        p->set_tooltip_text(b.id, text(b.tooltip_down).c_str(), 1);
    }
  });
  m_c.dialogs.update_texts(language);
  language->release();
}

// Rebuilds the sounder panel's channel tabs from the installed sounders. It returns each sounder's
// configuration in the manager's order, including sounders that show no channel. Without a sounder
// panel it returns an empty list and leaves the mapper and the trawl flag untouched.
std::vector<s_data::s_cfg_sounder_struct> s_shell_screen::create_freq_views() {
  std::vector<s_data::s_cfg_sounder_struct> made;
  if (!m_c.screen.sounder)
    return made;
  i_gui_sounder_panel* panel = m_c.screen.sounder;
  // Removing the panels and freeing the mapper's first group before adding lets rows be handed out
  // again from row 1, in the order below.
  panel->remove_all_frequency_panels();
  m_mapper.clear_first_group();
  m_trawl_present = false;
  const size_t count = m_c.manager->get_installed_count();
  for (size_t i = 0; i < count; ++i) {
    const s_sounder_entry entry = m_c.manager->get_installed_sounder(i);
    const s_data::s_cfg_sounder_struct& c = made.emplace_back(entry.config);
    // A channel is shown only when both its kind and frequency are non-zero. The high one goes
    // first as channel 1, then the low one as channel 0 with the trawl type. Two sounders with
    // both channels take rows 1 to 4. A seventh channel finds no free row and reuses the place
    // left in m_last_place.
    if (c.hf_channel_kind != 0 && c.hf_frequency != 0) {
      m_mapper.place_of(c.source_id, 1, m_last_place);
      panel->add_frequency_panel(c.source_id.c_str(), 1, c.hf_frequency, 0, &m_last_place);
    }
    if (c.lf_channel_kind != 0 && c.lf_frequency != 0) {
      m_mapper.place_of(c.source_id, 0, m_last_place);
      panel->add_frequency_panel(c.source_id.c_str(), 0, c.lf_frequency, c.trawl_type, &m_last_place);
      if (c.trawl_type != 0)
        m_trawl_present = true;
    }
  }
  // Once at least one sounder exists, the user tab (empty id) is added at the place the last
  // lookup left.
  if (count > 0)
    panel->add_frequency_panel(L"", 0, 0, 0, &m_last_place);
  panel->update_layout();
  return made;
}

// Stores the extension flag and side in the settings and moves the docked controls when the side
// changes. It then shows the controls of the chosen layout and sets the dock sizes.
void s_shell_screen::on_ctrlpanel_pos(bool extension_panel, unsigned char side) {
  s_main_screen& s = m_c.screen;
  // Sides are reduced to 0 or 1: going from 1 to 2 moves nothing, while going from 0 to 2 moves
  // all three controls.
  const int old_side = m_c.settings.view.ctrl_panel_side ? 1 : 0;
  m_c.settings.view.extension_panel = extension_panel;
  m_c.settings.view.ctrl_panel_side = side;
  const int new_side = side ? 1 : 0;
  if (s.root && new_side != old_side) {
    // The row advances even for a missing control, so the others keep rows 0, 1 and 2.
    int row = 0;
    for (i_gui_ctrl* moved : {static_cast<i_gui_ctrl*>(s.main_column),
                              static_cast<i_gui_ctrl*>(s.options_column), static_cast<i_gui_ctrl*>(s.side)}) {
      if (moved)
        s.root->move_docked(old_side, 0, 0, new_side, row, 0);
      ++row;
    }
  }
  // Extension layout: side strip shown, both columns hidden, dock sizes 210, main tab selected.
  // The top strip's visibility is left as it is.
  if (extension_panel) {
    if (s.side)
      s.side->set_visible(true);
    for (i_gui_buttons_panel* c : {s.main_column, s.options_column})
      if (c)
        c->set_visible(false);
    if (s.root)
      s.root->set_dock_sizes(0, 0, 210, 210);
    if (s.tab)
      s.tab->select_tab(L"tab_main");
  } else {
    // Compact layout: top strip and main column shown, options column and side strip hidden, dock
    // sizes 40.
    if (s.top)
      s.top->set_visible(true);
    if (s.main_column)
      s.main_column->set_visible(true);
    if (s.options_column)
      s.options_column->set_visible(false);
    if (s.side)
      s.side->set_visible(false);
    if (s.root)
      s.root->set_dock_sizes(40, 40, 40, 40);
  }
  // The root is given its current size again after the dock and visibility changes, and invalidate
  // asks for a repaint.
  if (s.root)
    s.root->set_size(s.root->get_width(), s.root->get_height());
  invalidate();
}

} // namespace s_core
