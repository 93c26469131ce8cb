/*
 * Fakes of the GUI panel interfaces that turn each call the application makes into a "<name>
 * <call>" line in one process-wide journal, plus a factory set that puts them beside the library's
 * own controls. s_fake_window gives each fake a name from a per-kind counter and the note helper.
 * s_fake_bound adds the packet, text and delegate calls that several panel kinds share. The other
 * classes each answer one interface, some keeping state a test can read: buttons, page, texture
 * width or listener. A test clears the journal, drives the application, then compares the lines.
 */
#pragma once
// Stand-ins for the panels the application builds its screen from that the
// panel library does not make yet: controls of the framework that write
// what the application asks of them into one journal, "<name> <call>".
#include <functional>
#include <string>
#include <vector>

#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/controls/s_gui_window.h"
#include "platform/utf16.h"
#include "viewshell/app/s_main_screen.h"

namespace s_core::s_test {

// Every fake panel's calls, in order; cleared by each test's fixture.
inline std::vector<std::string>& panel_journal() {
  // A function-local static inside an inline function, so every file that includes this header
  // shares the one vector, built on first use.
  static std::vector<std::string> lines;
  return lines;
}
// Names of the fakes made so far, by kind: "time1", "time2", ...
inline std::string next_name(const std::string& kind) {
  // Linear search over the kinds made so far. Asking for "time" three times gives "time1",
  // "time2", "time3", and a new kind "speed" then gives "speed1". The counts are never reset, so a
  // later test's first time panel can be "time4".
  static std::vector<std::pair<std::string, int>> counts;
  for (auto& c : counts)
    if (c.first == kind)
      return kind + std::to_string(++c.second);
  counts.emplace_back(kind, 1);
  return kind + "1";
}
inline void reset_panel_names() {
  // Names restart per test through a fresh journal; counters keep going so
  // names stay unique within a process.
  panel_journal().clear();
}

// The name is drawn once, at construction, so two fakes of one kind in one process never share a
// name.
template <class I> class s_fake_window : public s_gui::s_gui_window<I> {
public:
  explicit s_fake_window(const std::string& kind) : name(next_name(kind)) {}
  // For example, "time1 subscribe".
  void note(const std::string& call) { panel_journal().push_back(name + " " + call); }
  const std::string name;
};

// Serves panel interfaces that share subscribe, fonts, texts and delegate calls: fonts are ignored
// and the rest are journaled. The using-declarations inherit the kind-taking constructor and make
// note visible, because a member of a dependent base is not found by unqualified lookup inside a
// template.
template <class I> class s_fake_bound : public s_fake_window<I> {
public:
  using s_fake_window<I>::s_fake_window;
  using s_fake_window<I>::note;
  void subscribe_packets(s_proto::i_storage_packets*) override { note("subscribe"); }
  void unsubscribe_packets(s_proto::i_storage_packets*) override { note("unsubscribe"); }
  void set_fonts(s_graph::i_font*, s_graph::i_font*) override {}
  void update_texts(s_resources::i_language*) override { note("texts"); }
  void connect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("connect");
  }
  void disconnect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("disconnect");
  }
};

// Journals as "catch1", "catch2" and so on; the catch colours are ignored.
class s_fake_catch final : public s_fake_bound<s_gui::i_gui_catch_trawl_panel> {
public:
  s_fake_catch() : s_fake_bound("catch") {}
  void set_catch_colors(const s_gui::tpl_s_color<uint8_t>*, const s_gui::tpl_s_color<uint8_t>*) override {}
};

class s_fake_coord final : public s_fake_window<s_gui::i_gui_coord_panel> {
public:
  // One-line coord panels count under their own kind, so their names run "coord_line1", apart from
  // "coord1".
  explicit s_fake_coord(bool one_line) : s_fake_window(one_line ? "coord_line" : "coord") {}
  void subscribe_packets(s_proto::i_storage_packets*) override { note("subscribe"); }
  void unsubscribe_packets(s_proto::i_storage_packets*) override { note("unsubscribe"); }
  void connect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("connect");
  }
  void disconnect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("disconnect");
  }
  void set_value_font(s_graph::i_font*) override {}
  void set_caption_font(s_graph::i_font*) override {}
  // The caption text goes into the line, for example "coord1 caption <text>".
  void set_caption_text(const wchar_t* text) override { note("caption " + s_platform::to_utf8(text)); }
};

class s_fake_title final : public s_fake_window<s_gui::i_gui_title_panel> {
public:
  s_fake_title() : s_fake_window("title") {}
  void set_font(s_graph::i_font*) override {}
  void set_text(const wchar_t* text) override { note("text " + s_platform::to_utf8(text)); }
  void connect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("connect");
  }
  void disconnect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("disconnect");
  }
};

class s_fake_control final : public s_fake_window<s_gui::i_gui_control_panel> {
public:
  // The flag picks the kind, so horizontal panels are named "control_line1" and others "control1".
  explicit s_fake_control(bool horizontal) : s_fake_window(horizontal ? "control_line" : "control") {}
  // Button ids are kept in the order added; bitmap and sprite are ignored, and no journal line is
  // written.
  void add_button(s_graph::i_bitmap*, const s_graph::s_sprite_cell*, unsigned id) override {
    buttons.push_back(id);
  }
  void set_button_skin(s_graph::i_bitmap*, short, short, short, short, const s_gui::s_rect*) override {}
  void set_text_color(const s_gui::tpl_s_color<uint8_t>*, int) override {}
  void set_font(s_graph::i_font*) override {}
  void set_toggle(bool, unsigned) override {}
  // Only kept, not journaled, so a test can reach the listener the application gave.
  void set_listener(s_gui::i_btn_listener* l) override { listener = l; }
  void connect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("connect");
  }
  void disconnect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("disconnect");
  }
  void update_texts(s_resources::i_language*) override { note("texts"); }
  // Each show_page_* records its page by name and returns whether that differs from the page shown
  // before. None of them writes to the journal.
  bool show_page_power() override { return page("power"); }
  bool show_page_gain() override { return page("gain"); }
  bool show_page_shift() override { return page("shift"); }
  bool show_page_range() override { return page("range"); }
  bool show_page_tvg() override { return page("tvg"); }
  bool show_page_color_filter() override { return page("color_filter"); }
  bool show_page_pulse_filter() override { return page("pulse_filter"); }
  bool show_page_view_mode() override { return page("view_mode"); }
  void set_tooltip_ctrl(s_gui::i_gui_tooltip_ctrl*) override {}

  std::vector<unsigned> buttons;
  s_gui::i_btn_listener* listener = nullptr;
  std::string shown_page;

private:
  // After "power", asking for "gain" returns true, and asking for "gain" again returns false.
  bool page(const std::string& name) {
    const bool changed = shown_page != name;
    shown_page = name;
    return changed;
  }
};

class s_fake_sounder_panel final : public s_gui::s_gui_ctrl<s_gui::i_gui_sounder_panel> {
public:
  // Its frequency panels hide the tooltip as they go.
  ~s_fake_sounder_panel() override { note("released"); }
  // Lines carry the fixed name "sounder" with no counter, so two sounder fakes would journal
  // alike.
  void note(const std::string& call) { panel_journal().push_back("sounder " + call); }
  void add_frequency_panel(const wchar_t* device_id, int channel, unsigned frequency, int kind,
                           const s_gui::s_freq_panel_place* place) override {
    // place is dereferenced for its row, so it must not be null. The device id is quoted, as in
    // "sounder add 'DEV' 1 200 0 row 2".
    note("add '" + s_platform::to_utf8(device_id) + "' " + std::to_string(channel) + " " +
         std::to_string(frequency) + " " + std::to_string(kind) + " row " + std::to_string(place->row));
  }
  void remove_all_frequency_panels() override { note("remove_all"); }
  // Kept for a test to read; not journaled.
  void set_texture_width(int width) override { texture_width = width; }
  void set_tab_font(s_graph::i_font*) override {}
  void set_text_colors(const s_gui::tpl_s_color<uint8_t>*, const s_gui::tpl_s_color<uint8_t>*) override {}
  void set_gradient_top_color(const s_gui::tpl_s_color<uint8_t>*) override {}
  void set_gradient_bottom_color(const s_gui::tpl_s_color<uint8_t>*) override {}
  void set_border_color(const s_gui::tpl_s_color<uint8_t>*) override {}
  void set_font(s_graph::i_font*) override {}
  void set_depth_font(s_graph::i_font*) override {}
  void set_big_font(s_graph::i_font*) override {}
  void set_text_color(const s_gui::tpl_s_color<uint8_t>*) override {}
  void set_tab_skin(s_graph::i_bitmap*, short, short, short, short, const s_gui::s_rect*) override {}
  void set_frame_skin(s_graph::i_bitmap*, short, short, short, short, const s_gui::s_rect*) override {}
  // Journaled as "sounder palette <scheme>"; the channel argument is ignored.
  void set_palette(const s_gui::i_id_trn_channel*, const char* scheme) override {
    note(std::string("palette ") + scheme);
  }
  void subscribe_packets(s_proto::i_storage_packets*) override { note("subscribe"); }
  void unsubscribe_packets(s_proto::i_storage_packets*) override { note("unsubscribe"); }
  void connect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("connect");
  }
  void disconnect_delegates(s_gui::s_gui_sounder_delegates*, s_gui::s_gui_ctrl_delegates*) override {
    note("disconnect");
  }
  void update_texts(s_resources::i_language*) override { note("texts"); }
  // Writes "layout" before calling laid_out, so any line laid_out adds lands after it. With no
  // laid_out set, only the line is written.
  void update_layout() override {
    note("layout");
    if (laid_out)
      laid_out();
  }
  void select_tab_index(uint8_t tab) override { note("tab " + std::to_string(tab)); }
  void set_tooltip_ctrl(s_gui::i_gui_tooltip_ctrl*) override {}
  // Goes straight to the control's own invalidate, with no journal line.
  void invalidate_echoes() override { invalidate(); }

  int texture_width = 0;
  // Called as the views are laid out: what another thread does meanwhile.
  std::function<void()> laid_out;
};

// The tooltip, telling when it goes: panels keep a plain pointer to it.
class s_fake_tooltip final : public s_gui::s_gui_ctrl<s_gui::i_gui_tooltip_ctrl> {
public:
  // The destructor's line lets a test see where the tooltip's release falls among the other
  // journal lines.
  ~s_fake_tooltip() override { panel_journal().push_back("tooltip released"); }
  using s_gui_ctrl::set_pos;
  void set_skin(s_graph::i_bitmap*, short, short, short, short, const s_gui::s_rect*) override {}
  void set_pos(const s_gui::s_point*) override {}
  void show(unsigned) override {}
  void hide(unsigned) override {}
  void close() override {}
  void set_font(s_graph::i_font*) override {}
  void set_text(const wchar_t*) override {}
  void set_text_color(const s_gui::tpl_s_color<uint8_t>*) override {}
};

class s_fake_screenshot_panel final : public s_gui::s_gui_ctrl<s_gui::i_gui_screenshot_panel> {
public:
  // The reserved calls are accepted and ignored.
  void reserved_a(int) override {}
  void reserved_b(int) override {}
  void reserved_c(int) override {}
  void set_theme_mgr(s_resources::i_theme_mgr*) override {}
  // The only call of this fake that is journaled, as "screenshot show <path>".
  void show_picture(const wchar_t* path) override {
    panel_journal().push_back("screenshot show " + s_platform::to_utf8(path));
  }
};

// The library's factories where it has them, the fakes for the rest.
inline s_gui::s_panel_factories fake_panel_factories() {
  // Starts from a default s_panel_factories; any entry not assigned below keeps its default.
  s_gui::s_panel_factories f;
  f.ctrls_mgr = s_gui::create_gui_ctrls_mgr;
  // Each fake factory makes a new object with new and hands it to the caller.
  f.tooltip = []() -> s_gui::i_gui_tooltip_ctrl* { return new s_fake_tooltip; };
  f.tab_ctrl = s_gui::create_gui_tab_ctrl;
  f.nav_panel = s_gui::create_nav_panel;
  f.buttons_panel = s_gui::create_buttons_panel;
  f.play_panel = s_gui::create_play_panel;
  f.title_panel = []() -> s_gui::i_gui_title_panel* { return new s_fake_title; };
  f.time_panel = []() -> s_gui::i_gui_time_panel* {
    return new s_fake_bound<s_gui::i_gui_time_panel>("time");
  };
  f.speed_panel = []() -> s_gui::i_gui_speed_panel* {
    return new s_fake_bound<s_gui::i_gui_speed_panel>("speed");
  };
  // one_line arrives as a byte, and any non-zero value gives the one-line kind.
  f.coord_panel = [](uint8_t one_line) -> s_gui::i_gui_coord_panel* {
    return new s_fake_coord(one_line != 0);
  };
  f.heading_panel = []() -> s_gui::i_gui_heading_panel* {
    return new s_fake_bound<s_gui::i_gui_heading_panel>("heading");
  };
  f.temperature_echo_panel = []() -> s_gui::i_gui_temperature_echo_panel* {
    // The temperature echo panel journals as "water", and the two trawl panels below as
    // "trawl_depth" and "trawl_temp".
    return new s_fake_bound<s_gui::i_gui_temperature_echo_panel>("water");
  };
  f.depth_trawl_panel = []() -> s_gui::i_gui_depth_trawl_panel* {
    return new s_fake_bound<s_gui::i_gui_depth_trawl_panel>("trawl_depth");
  };
  f.temperature_trawl_panel = []() -> s_gui::i_gui_temperature_trawl_panel* {
    return new s_fake_bound<s_gui::i_gui_temperature_trawl_panel>("trawl_temp");
  };
  f.catch_trawl_panel = []() -> s_gui::i_gui_catch_trawl_panel* { return new s_fake_catch; };
  f.sounder_panel = []() -> s_gui::i_gui_sounder_panel* { return new s_fake_sounder_panel; };
  f.screenshot_panel = []() -> s_gui::i_gui_screenshot_panel* { return new s_fake_screenshot_panel; };
  f.control_panel = [](bool horizontal) -> s_gui::i_gui_control_panel* {
    return new s_fake_control(horizontal);
  };
  return f;
}

} // namespace s_core::s_test
