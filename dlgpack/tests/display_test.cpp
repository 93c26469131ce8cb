// The display page: what each control fires, what each incoming event
// shows, the active echogram view, the embedded form and the exit button.
#include <gmock/gmock.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/pages/display_dlg.h"
#include "dlgpack/tests/fakes.h"
#include "dlgpack/tests/transceivers.h"
#include "shared/color_schemes.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_dlgpack;
using s_core::s_test::s_fake_channel;
using s_core::s_test::s_fake_runner;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

using display_dlg = CDisplayDlg;
using strings = std::vector<std::string>;

// Every event the page fires, as text.
struct s_display_journal {
  // Events in the order they were fired, whether the page or the test fired them.
  strings events;
  using channel = const s_gui::i_id_trn_channel*;
  // Gives e.g. "SND1/1" for a fake channel with its default id.
  static std::string of(channel c) { return s_test::channel_name(c); }

  void palette(const char* name) { events.push_back(std::string("palette ") + name); }
  void scroll(unsigned char v) { events.push_back("scroll " + std::to_string(v)); }
  void grid(unsigned char v) { events.push_back("grid " + std::to_string(v)); }
  void main_mode(channel c, s_sounder::e_mode_view_main m) {
    events.push_back("main " + of(c) + " " + std::to_string(int(m)));
  }
  void ext_mode(channel c, s_sounder::e_mode_view_ext m) {
    events.push_back("ext " + of(c) + " " + std::to_string(int(m)));
  }
  void filter(channel c, s_sounder::e_snd_filter f) {
    events.push_back("filter " + of(c) + " " + std::to_string(int(f)));
  }
  void scale(channel c, unsigned char s) { events.push_back("scale " + of(c) + " " + std::to_string(s)); }
  void activate(s_gui::i_echo_channel* c) { events.push_back(c ? "activate" : "activate none"); }
  // std::to_string of a bool gives "0" or "1", so a dusk click reads "theme 1 0".
  void theme(unsigned char v, bool f) {
    events.push_back("theme " + std::to_string(v) + " " + std::to_string(f));
  }
  void place(bool e, unsigned char s) {
    events.push_back("place " + std::to_string(e) + " " + std::to_string(s));
  }
  // The flags are joined with no separator, in the order time, position, speed, heading: {false,
  // true, true, true} gives "nav 0111".
  void nav(const s_nav_blocks_struct& b) {
    events.push_back("nav " + std::to_string(b.time) + std::to_string(b.coordinates) +
                     std::to_string(b.speed) + std::to_string(b.heading));
  }
  void snd(const s_snd_blocks_struct& b) { events.push_back("snd " + std::to_string(b.temperature)); }
  void trawl(const s_trawl_blocks_struct& b) {
    events.push_back("trawl " + std::to_string(b.temperature) + std::to_string(b.depth) +
                     std::to_string(b.catches));
  }
  void trn(const s_trn_blocks_struct& b) {
    events.push_back("trn " + std::to_string(b.gain) + std::to_string(b.tvg) + std::to_string(b.filter) +
                     std::to_string(b.velocity) + std::to_string(b.power) + std::to_string(b.alarm));
  }
  void exit(bool on) { events.push_back("exit " + std::to_string(on)); }
};

// Members are built in declaration order, so the runner exists before the page takes its address
// and the page exists before the view. The window is made and its texts set in the constructor,
// but events flow only after connect().
class display_page : public testing::Test {
protected:
  explicit display_page(bool embedded = false) : page(embedded, &runner) {
    page.open(view);
    page.update_texts(&language);
  }
  // Disconnects only if still connected, so a test that already called disconnect() does not
  // disconnect twice.
  ~display_page() override {
    if (connected)
      disconnect();
    view.close();
  }
  // The page subscribes before the journal, so the journal hears an event after the page has
  // already handled it.
  void connect() {
    page.connect_delegates(&sounder, &ctrl);
    connected = true;
    // After the page, as the application's handlers are.
    subscribe(sounder.s_set_palette_dlgt, &journal, &s_display_journal::palette);
    subscribe(sounder.s_set_scrollspeed_dlgt, &journal, &s_display_journal::scroll);
    subscribe(sounder.s_set_cnt_gridlines_dlgt, &journal, &s_display_journal::grid);
    subscribe(sounder.s_set_view_mode_main_dlgt, &journal, &s_display_journal::main_mode);
    subscribe(sounder.s_set_view_mode_ext_dlgt, &journal, &s_display_journal::ext_mode);
    subscribe(sounder.s_set_ping_filter_dlgt, &journal, &s_display_journal::filter);
    subscribe(sounder.s_set_scale_db_dlgt, &journal, &s_display_journal::scale);
    subscribe(sounder.s_activate_channel_dlgt, &journal, &s_display_journal::activate);
    subscribe(ctrl.s_chg_theme_dlgt, &journal, &s_display_journal::theme);
    subscribe(ctrl.s_ctrlpanel_pos_dlgt, &journal, &s_display_journal::place);
    subscribe(ctrl.s_view_nav_blocks_dlgt, &journal, &s_display_journal::nav);
    subscribe(ctrl.s_view_snd_blocks_dlgt, &journal, &s_display_journal::snd);
    subscribe(ctrl.s_view_tw_blocks_dlgt, &journal, &s_display_journal::trawl);
    subscribe(ctrl.s_view_trn_blocks_dlgt, &journal, &s_display_journal::trn);
    subscribe(ctrl.s_exit_dlgt, &journal, &s_display_journal::exit);
  }
  void disconnect() {
    page.disconnect_delegates(&sounder, &ctrl);
    connected = false;
  }
  // The variant buttons, in the order day, dusk, night, inverse night.
  std::vector<bool> variant_checks() {
    return {view[display_dlg::id_day].checked, view[display_dlg::id_dusk].checked,
            view[display_dlg::id_night].checked, view[display_dlg::id_night_inverse].checked};
  }
  // The five channel controls, in the order main mode, extended mode, ping filter, color scale,
  // palette shift.
  std::vector<bool> channel_controls_enabled() {
    return {view[display_dlg::id_main_mode].enabled, view[display_dlg::id_ext_mode].enabled,
            view[display_dlg::id_ping_filter].enabled, view[display_dlg::id_color_scale].enabled,
            view[display_dlg::id_palette_shift].enabled};
  }

  s_fake_runner runner;
  CDisplayDlg page;
  s_fake_view view{&page};
  s_gui::s_gui_sounder_delegates sounder;
  s_gui::s_gui_ctrl_delegates ctrl;
  s_display_journal journal;
  s_test::s_fake_language language;
  s_fake_channel channel;
  bool connected = false;
};

// The same fixture, with the page built as embedded.
class embedded_display_page : public display_page {
protected:
  embedded_display_page() : display_page(true) {}
};

// The fake language turns each key into "T:" followed by the key. Selection -1 means the main-mode
// list has nothing selected while no view is active.
TEST_F(display_page, starts_with_its_fixed_lists_and_the_channel_controls_disabled) {
  EXPECT_THAT(view[display_dlg::id_grid_lines].items, ElementsAre(L"5", L"10", L"15"));
  EXPECT_EQ(view[display_dlg::id_grid_lines].selection, 0);
  EXPECT_THAT(view[display_dlg::id_scroll_speed].items, ElementsAre(L"1:1", L"1:2", L"1:4", L"1:8", L"1:16"));
  EXPECT_EQ(view[display_dlg::id_scroll_speed].selection, 0);
  EXPECT_EQ(view[display_dlg::id_palette_shift].low, -30);
  EXPECT_EQ(view[display_dlg::id_palette_shift].high, 30);
  EXPECT_EQ(view[display_dlg::id_shift_number].text, L"0");
  EXPECT_THAT(channel_controls_enabled(), ElementsAre(false, false, false, false, false));
  EXPECT_THAT(variant_checks(), ElementsAre(true, false, false, false));
  EXPECT_THAT(view[display_dlg::id_main_mode].items,
              ElementsAre(L"T:loc_view_none_type", L"T:loc_view_whiteline_type", L"T:loc_view_contur_type",
                          L"T:loc_view_bottom_type"));
  EXPECT_EQ(view[display_dlg::id_main_mode].selection, -1);
  EXPECT_TRUE(view[display_dlg::id_exit].shown);
  EXPECT_TRUE(view[display_dlg::id_extension].shown);
}

// Each control and the event it fires; the data-block boxes fire their
// whole block with the box's member flipped (the navigation block starts
// all shown, the others all hidden).
TEST_F(display_page, each_control_fires_its_event) {
  // Expected texts follow the starting blocks: a time click flips the first of four shown flags to
  // give "nav 0111", and a depth click flips the middle of three hidden trawl flags to give "trawl
  // 010".
  connect();
  const struct {
    int control;
    int index; // list entry, or -1 for a click
    std::string fired;
  } cases[] = {
      {display_dlg::id_scheme, 1, "palette blue_theme"},
      {display_dlg::id_scheme, 2, "palette black_theme"},
      {display_dlg::id_scroll_speed, 3, "scroll 8"},
      {display_dlg::id_scroll_speed, 4, "scroll 16"},
      {display_dlg::id_grid_lines, 2, "grid 15"},
      {display_dlg::id_side, 1, "place 0 1"},
      {display_dlg::id_extension, -1, "place 1 0"},
      {display_dlg::id_dusk, -1, "theme 1 0"},
      {display_dlg::id_time, -1, "nav 0111"},
      {display_dlg::id_heading, -1, "nav 1110"},
      {display_dlg::id_trawl_depth, -1, "trawl 010"},
      {display_dlg::id_catch, -1, "trawl 001"},
      {display_dlg::id_snd_temperature, -1, "snd 1"},
      {display_dlg::id_tvg, -1, "trn 010000"},
      {display_dlg::id_velocity, -1, "trn 000100"},
      {display_dlg::id_alarm, -1, "trn 000001"},
  };
  for (const auto& c : cases) {
    // A fresh page for each case, so the kept state is the initial one.
    CDisplayDlg fresh(false, &runner);
    s_fake_view fresh_view(&fresh);
    fresh.open(fresh_view);
    fresh.update_texts(&language);
    fresh.connect_delegates(&sounder, &ctrl);
    journal.events.clear();
    if (c.index >= 0)
      fresh_view.choose(c.control, c.index);
    else
      fresh_view.click(c.control);
    // Exactly one event, so a control that fires twice or fires its whole neighbourhood fails.
    EXPECT_THAT(journal.events, ElementsAre(c.fired)) << "control " << c.control;
    // The fresh page leaves the shared delegates before it and its window go away.
    fresh.disconnect_delegates(&sounder, &ctrl);
    fresh_view.close();
  }
}

// Every scheme the page offers exists, and every day scheme is offered: an
// entry shows the language key the schemes' table gives its scheme, choosing
// it by day sets that scheme, and the scheme coming back selects it again.
TEST_F(display_page, every_scheme_the_page_offers_exists) {
  // Every entry is chosen in turn. Its event names a scheme, which must exist in the table, be a
  // day scheme and show that scheme's language key.
  connect();
  const std::vector<std::wstring> items = view[display_dlg::id_scheme].items;
  std::set<std::string> offered;
  for (size_t i = 0; i < items.size(); ++i) {
    journal.events.clear();
    view.choose(display_dlg::id_scheme, int(i));
    ASSERT_EQ(journal.events.size(), 1u) << i;
    // The scheme name is what follows the "palette " prefix in the journal text.
    const std::string name = journal.events[0].substr(std::string("palette ").size());
    const auto* scheme = std::find_if(std::begin(s_colors::color_schemes), std::end(s_colors::color_schemes),
                                      [&](const s_colors::s_color_scheme& s) { return name == s.name; });
    ASSERT_NE(scheme, std::end(s_colors::color_schemes)) << name;
    EXPECT_EQ(scheme->variant, 0) << name;
    ASSERT_NE(scheme->language_key, nullptr) << name;
    const std::string key = scheme->language_key;
    // Each char of the key becomes one wide char, matching the fake language's "T:" text.
    EXPECT_EQ(items[i], L"T:" + std::wstring(key.begin(), key.end())) << name;
    // Another entry is chosen first, so the selection can only come back to i through the incoming
    // scheme event. With a single entry the index wraps to the same one.
    view.choose(display_dlg::id_scheme, int((i + 1) % items.size()));
    sounder.s_set_palette_dlgt.invoke(scheme->name);
    EXPECT_EQ(view[display_dlg::id_scheme].selection, int(i)) << name;
    offered.insert(name);
  }
  std::set<std::string> day;
  for (const s_colors::s_color_scheme& s : s_colors::color_schemes)
    if (s.variant == 0)
      day.insert(s.name);
  // Equal sets mean no day scheme is missing from the list and no other scheme is in it.
  EXPECT_EQ(offered, day);
}

// What comes back is what shows: a block's boxes, the variant, the place.
TEST_F(display_page, incoming_events_set_the_controls) {
  connect();
  // Grid 10 is the second entry of 5, 10 and 15.
  sounder.s_set_cnt_gridlines_dlgt.invoke(10);
  EXPECT_EQ(view[display_dlg::id_grid_lines].selection, 1);
  sounder.s_set_cnt_gridlines_dlgt.invoke(7); // no such entry: unchanged
  EXPECT_EQ(view[display_dlg::id_grid_lines].selection, 1);
  sounder.s_set_scrollspeed_dlgt.invoke(16);
  EXPECT_EQ(view[display_dlg::id_scroll_speed].selection, 4);
  // The last day scheme's index is also the last entry of the page's list.
  const size_t last_day = s_colors::day_scheme_count - 1;
  sounder.s_set_palette_dlgt.invoke(s_colors::day_scheme(last_day)->name);
  EXPECT_EQ(view[display_dlg::id_scheme].selection, int(last_day));
  // The dusk's and the night's own schemes are not in the list: the day's
  // choice stays.
  for (const s_colors::s_color_scheme& scheme : s_colors::color_schemes)
    if (scheme.variant != 0) {
      sounder.s_set_palette_dlgt.invoke(scheme.name);
      EXPECT_EQ(view[display_dlg::id_scheme].selection, int(last_day)) << scheme.name;
    }

  // Variant 2 checks only the third button, night.
  ctrl.s_chg_theme_dlgt.invoke(2, false);
  EXPECT_THAT(variant_checks(), ElementsAre(false, false, true, false));
  ctrl.s_chg_theme_dlgt.invoke(4, false); // out of range: nothing
  EXPECT_THAT(variant_checks(), ElementsAre(false, false, true, false));

  // Side 1 selects the second entry, and true checks the extension box.
  ctrl.s_ctrlpanel_pos_dlgt.invoke(true, 1);
  EXPECT_EQ(view[display_dlg::id_side].selection, 1);
  EXPECT_TRUE(view[display_dlg::id_extension].checked);

  // Only power is set, so only the power box becomes checked and the others stay clear.
  s_trn_blocks_struct trn;
  trn.power = true;
  ctrl.s_view_trn_blocks_dlgt.invoke(trn);
  EXPECT_TRUE(view[display_dlg::id_power].checked);
  EXPECT_FALSE(view[display_dlg::id_gain].checked);
  ctrl.s_view_nav_blocks_dlgt.invoke(s_nav_blocks_struct{false, true, false, false});
  EXPECT_THAT(
      (std::vector<bool>{view[display_dlg::id_time].checked, view[display_dlg::id_coordinates].checked,
                         view[display_dlg::id_speed].checked, view[display_dlg::id_heading].checked}),
      ElementsAre(false, true, false, false));

  // The kept state is what the next input starts from.
  journal.events.clear();
  // Extension was on with side 1, so the click fires "place 0 1". Speed flips from the last nav
  // event {0,1,0,0}, giving "nav 0110".
  view.click(display_dlg::id_extension);
  view.click(display_dlg::id_speed);
  EXPECT_THAT(journal.events, ElementsAre("place 0 1", "nav 0110"));
}

TEST_F(display_page, variants_and_schemes_fire_only_when_they_change_something) {
  connect();
  // Clicking the variant already in effect fires nothing.
  view.click(display_dlg::id_day); // day is current
  EXPECT_TRUE(journal.events.empty());
  view.click(display_dlg::id_night);
  EXPECT_THAT(journal.events, ElementsAre("theme 2 0"));
  // The night check comes from the theme event the page receives back.
  EXPECT_THAT(variant_checks(), ElementsAre(false, false, true, false)); // as it came back

  // With dusk in effect, the day list fires no scheme.
  ctrl.s_chg_theme_dlgt.invoke(1, true);
  journal.events.clear();
  view.choose(display_dlg::id_scheme, 1); // not the day variant: no scheme
  EXPECT_THAT(journal.events, ElementsAre());
}

TEST_F(display_page, the_channel_controls_fire_for_the_active_view_and_activate_it_again) {
  connect();
  // With no active view there is nothing to fire for.
  view.choose(display_dlg::id_main_mode, 1); // no view yet
  EXPECT_TRUE(journal.events.empty());

  // The default fake channel shows as SND1/1 in the journal.
  sounder.s_activate_channel_dlgt.invoke(&channel);
  const struct {
    int control;
    int index;
    std::string fired;
  } cases[] = {
      {display_dlg::id_main_mode, 3, "main SND1/1 2"}, // the fourth entry is the bottom mode
      {display_dlg::id_main_mode, 2, "main SND1/1 3"},     {display_dlg::id_ext_mode, 1, "ext SND1/1 1"},
      {display_dlg::id_ping_filter, 2, "filter SND1/1 2"}, {display_dlg::id_color_scale, 1, "scale SND1/1 3"},
      {display_dlg::id_color_scale, 2, "scale SND1/1 1"},
  };
  for (const auto& c : cases) {
    journal.events.clear();
    view.choose(c.control, c.index);
    // Every channel change is followed by a reactivation of the same view, which makes the page
    // read the view again.
    EXPECT_THAT(journal.events, ElementsAre(c.fired, "activate")) << "control " << c.control;
  }

  // The palette shift goes to the view itself; the number follows the
  // activation that comes back.
  journal.events.clear();
  // The slider sets the gain on the view itself and fires no gain event. The number and the slider
  // come from the view read back on the reactivation.
  view.slide(display_dlg::id_palette_shift, -30);
  EXPECT_THAT(channel.gains_set, ElementsAre(-30));
  EXPECT_THAT(journal.events, ElementsAre("activate"));
  EXPECT_EQ(view[display_dlg::id_shift_number].text, L"-30");
  EXPECT_EQ(view[display_dlg::id_palette_shift].value, -30);

  // After a null view nothing is kept to fire for.
  sounder.s_activate_channel_dlgt.invoke(nullptr);
  journal.events.clear();
  view.choose(display_dlg::id_ping_filter, 1);
  view.slide(display_dlg::id_palette_shift, 5);
  EXPECT_TRUE(journal.events.empty());
  EXPECT_THAT(channel.gains_set, ElementsAre(-30));
}

TEST_F(display_page, the_active_view_sets_and_enables_the_channel_controls) {
  connect();
  // Mode 2 is the fourth entry of the main list, scale 1 the third entry, and the gain is kept as
  // the bits of -12.
  channel.main_mode = 2; // bottom: the fourth entry
  channel.filter = 3;
  channel.scale = 1;
  channel.gain = (unsigned char)(signed char)-12;
  sounder.s_activate_channel_dlgt.invoke(&channel);
  EXPECT_THAT(channel_controls_enabled(), ElementsAre(true, false, true, true, true));
  EXPECT_EQ(view[display_dlg::id_main_mode].selection, 3);
  EXPECT_EQ(view[display_dlg::id_ping_filter].selection, 3);
  EXPECT_EQ(view[display_dlg::id_color_scale].selection, 2);
  EXPECT_EQ(view[display_dlg::id_palette_shift].value, -12);
  EXPECT_EQ(view[display_dlg::id_shift_number].text, L"-12");

  // A step the list does not hold leaves its selection.
  channel.scale = 4;
  channel.ext = true;
  channel.ext_mode = 1;
  channel.main_mode = 0; // not read for an extended view
  sounder.s_activate_channel_dlgt.invoke(&channel);
  EXPECT_EQ(view[display_dlg::id_color_scale].selection, 2);
  EXPECT_THAT(channel_controls_enabled(), ElementsAre(false, true, true, true, true));
  EXPECT_EQ(view[display_dlg::id_ext_mode].selection, 1);
  EXPECT_EQ(view[display_dlg::id_main_mode].selection, 3);

  // A null view disables all five channel controls.
  sounder.s_activate_channel_dlgt.invoke(nullptr);
  EXPECT_THAT(channel_controls_enabled(), ElementsAre(false, false, false, false, false));
}

TEST_F(display_page, nothing_fires_while_disconnected) {
  connect();
  // A view is active before disconnecting, so the silence below is not merely for lack of a view.
  sounder.s_activate_channel_dlgt.invoke(&channel);
  disconnect();
  journal.events.clear();
  for (int control : {int(display_dlg::id_scheme), int(display_dlg::id_scroll_speed),
                      int(display_dlg::id_side), int(display_dlg::id_main_mode)})
    view.choose(control, 1);
  for (int control : {int(display_dlg::id_extension), int(display_dlg::id_time), int(display_dlg::id_dusk),
                      int(display_dlg::id_gain)})
    view.click(control);
  // The slider does not reach the view either: gains_set stays empty.
  view.slide(display_dlg::id_palette_shift, 4);
  EXPECT_THAT(journal.events, ElementsAre());
  EXPECT_TRUE(channel.gains_set.empty());
  // A variant button clicked checks nothing by itself: only the event does.
  view[display_dlg::id_night].checked = true;
  view.click(display_dlg::id_night);
  EXPECT_THAT(variant_checks(), ElementsAre(true, false, false, false));
}

TEST_F(display_page, exit_asks_first_and_fires_only_on_ok) {
  connect();
  language.texts["loc_exit"] = L"Leave?";
  page.update_texts(&language);
  std::wstring message;
  // The first dialog returns false, cancelling the exit, and it records the message the page put
  // into it.
  runner.expect(CExitDlg::template_id, [&](s_fake_view& dialog, auto&) {
    message = dialog[CExitDlg::id_message].text;
    return false;
  });
  view.click(display_dlg::id_exit);
  EXPECT_EQ(message, L"Leave?");
  EXPECT_TRUE(journal.events.empty());
  // press_ok confirms the dialog, so this time the page fires exit.
  runner.expect(CExitDlg::template_id, s_fake_runner::press_ok);
  view.click(display_dlg::id_exit);
  EXPECT_THAT(journal.events, ElementsAre("exit 1"));
  // Every dialog the runner was told to expect was actually shown.
  EXPECT_TRUE(runner.all_shown());
}

// The side in effect stays shown in the new language.
TEST_F(display_page, a_language_change_keeps_the_scheme_and_the_side) {
  connect();
  sounder.s_set_palette_dlgt.invoke("blue_theme");
  ctrl.s_ctrlpanel_pos_dlgt.invoke(false, 1);
  language.texts["loc_right_rb"] = L"Rechts";
  // New texts refill the lists. The selections must survive, and the side entry must now read the
  // new text.
  page.update_texts(&language);
  EXPECT_EQ(view[display_dlg::id_scheme].selection, 1);
  EXPECT_EQ(view.selected_item(display_dlg::id_side), L"Rechts");
  // With no active view, the filter and main-mode lists keep their starting selections.
  EXPECT_EQ(view[display_dlg::id_ping_filter].selection, 0);
  EXPECT_EQ(view[display_dlg::id_main_mode].selection, -1);
}

// An embedded page hides exit and the extension box and disables the variant buttons, while the
// scheme list stays usable.
TEST_F(embedded_display_page, has_no_exit_no_extension_panel_and_no_variants) {
  EXPECT_FALSE(view[display_dlg::id_exit].shown);
  EXPECT_FALSE(view[display_dlg::id_extension].shown);
  for (int variant :
       {display_dlg::id_day, display_dlg::id_dusk, display_dlg::id_night, display_dlg::id_night_inverse})
    EXPECT_FALSE(view[variant].enabled);
  EXPECT_TRUE(view[display_dlg::id_scheme].enabled);
}

} // namespace
