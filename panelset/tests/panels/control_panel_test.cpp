// The control panel: its pages, the events its step buttons fire or the
// steps they make on the active channel, what it keeps of each transceiver
// from the bundle's events, and the installed event from another thread.
#include <gmock/gmock.h>

#include <atomic>
#include <string>
#include <thread>

#include "language/english/s_english_lang.h"
#include "panelset/panels/s_gui_control_panel.h"
#include "panelset/tests/controls/click_log.h"
#include "platform/utf16.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fake_echo_channel.h"
#include "tests/support/hub_recorder.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using testing::ElementsAre;
using step = s_gui_control_panel::e_step_button;

namespace {

// Builds the configuration that the installed event carries. The tests pass trawl type 0 where the
// panel stays unrestricted, and 1 or 2 where the low channel (channel 0) of the named device
// becomes restricted.
s_data::s_cfg_sounder_struct config(const wchar_t* device, uint32_t trawl_type) {
  s_data::s_cfg_sounder_struct c;
  c.source_id = device;
  c.trawl_type = trawl_type;
  return c;
}

// A panel from the factory as the application sets it up: its five
// buttons, the close listener, the English texts and the bundles, with a
// recorder of every event fired after the panel's own handlers.
class panelset_control_panel : public ::testing::Test {
protected:
  // Members such as english, snd, ctrl, listener, icons and events are all constructed before this
  // body runs, so the body can use them. Buttons 100..104 each get a 6x6 sprite cell whose first
  // coordinate is id - 100, so button 100 takes 0 and button 104 takes 4.
  explicit panelset_control_panel(bool horizontal = false) : created(create_control_panel(horizontal)) {
    panel().set_listener(&listener);
    for (unsigned id = 100; id <= 104; ++id) {
      const s_graph::s_sprite_cell cell{int(id - 100), 0, 6, 6};
      created->add_button(icons, &cell, id);
    }
    created->connect_delegates(&snd, &ctrl);
    created->update_texts(&english);
    created->set_size(240, 80);
  }
  // Disconnects the same two bundles that the constructor connected before releasing the panel.
  // The icon bitmap is released with release(), not deleted, because it was made with new for that
  // reference count.
  ~panelset_control_panel() override {
    created->disconnect_delegates(&snd, &ctrl);
    created->i_ref::release();
    icons->release();
  }
  // Throws std::bad_cast if the factory's object is not an s_gui_control_panel.
  s_gui_control_panel& panel() { return dynamic_cast<s_gui_control_panel&>(*created); }
  // Passes a null sender and only the step id; the close test passes the real button instead.
  void press(unsigned id) { panel().on_button(nullptr, id); }
  std::string value() { return s_platform::to_utf8(panel().value_label().text()); }
  std::string caption() { return s_platform::to_utf8(panel().caption_label().text()); }
  // Which of the buttons 100..104 are enabled, as five digits.
  std::string enabled() {
    std::string out;
    for (unsigned id = 100; id <= 104; ++id)
      out += panel().step_row().button(id)->is_enabled() ? '1' : '0';
    return out;
  }
  // The recording surface is thrown away. Tests paint only for what painting does to the panel,
  // such as adopting a record or clearing invalidation.
  void paint() {
    s_test::s_recording_surface surface(640, 480);
    panel().paint(&surface);
  }

  s_resources::s_english_lang english;
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  // Owned through its reference count and ended by the single i_ref::release in the destructor.
  i_gui_control_panel* created;
  s_test::s_click_log listener;
  s_test::s_fake_bitmap* icons = new s_test::s_fake_bitmap(64, 64);
  // take() returns the events recorded since the last take, so a take just before a press leaves
  // only that press's events for the next take.
  s_test::s_hub_recorder events{snd, ctrl};
  // Both fake channels belong to device TRX1, as channels 0 and 1. Tests set their fields
  // (filter_db, ext_view, shift, range) directly and read the steps they record.
  s_test::s_fake_echo_channel low{L"TRX1", 0}, high{L"TRX1", 1};
};

TEST_F(panelset_control_panel, gain_stops_at_7_on_a_trawl_transceivers_low_channel) {
  // Trawl type 1 makes TRX1's channel 0 restricted. Low gets gain 7 with the automatic flag off,
  // high gets 7 with it on.
  snd.s_snd_installed_dlgt.invoke(config(L"TRX1", 1), true, 1);
  snd.s_set_gain_dlgt.invoke(&low.id, 7, false);
  snd.s_set_gain_dlgt.invoke(&high.id, 7, true);
  snd.s_activate_channel_dlgt.invoke(&low);
  EXPECT_TRUE(panel().is_restricted());
  EXPECT_TRUE(created->show_page_gain());
  // show_page_gain returns true only when it changes the page.
  EXPECT_FALSE(created->show_page_gain()) << "already shown";
  EXPECT_EQ(caption(), "Gain");
  // The value shown is one more than the stored gain: 7 shows as "8", and below, 8 shows as "9".
  EXPECT_EQ(value(), "8");
  // Discards the installed, gain and activation events so the next take holds only the press.
  events.take();
  press(step::step_up);
  // On the restricted channel a step up from 7 fires 7 again instead of 8.
  EXPECT_THAT(events.take(), ElementsAre("set_gain(TRX1/0, 7, 0)"));

  snd.s_activate_channel_dlgt.invoke(&high);
  EXPECT_FALSE(panel().is_restricted());
  events.take();
  press(step::step_up);
  EXPECT_THAT(events.take(), ElementsAre("set_gain(TRX1/1, 8, 1)")) << "the automatic flag unchanged";
  EXPECT_EQ(value(), "9") << "the event came back to the panel";
}

// Each row: the page, the active channel's settings, the button, what is
// fired or stepped.
TEST_F(panelset_control_panel, a_step_fires_its_page_event_or_steps_the_channel) {
  // High is channel 1 on a trawl-type-0 device, so no row is restricted.
  snd.s_snd_installed_dlgt.invoke(config(L"TRX1", 0), true, 1);
  snd.s_set_power_dlgt.invoke(&high.id, s_sounder::e_power_state::maximum);
  snd.s_set_tvg_dlgt.invoke(&high.id, s_sounder::e_tvg_sd_state::off);
  snd.s_activate_channel_dlgt.invoke(&high);
  // A row with an empty stepped string expects no step. A row with an empty fired list expects no
  // event.
  const struct {
    bool (i_gui_control_panel::*show)();
    short filter;
    bool ext;
    unsigned id;
    std::vector<std::string> fired;
    const char* stepped;
  } cases[] = {
      {&i_gui_control_panel::show_page_power, 0, false, step::step_up, {"set_power(TRX1/1, 2)"}, ""},
      {&i_gui_control_panel::show_page_power, 0, false, step::to_min, {"set_power(TRX1/1, 0)"}, ""},
      {&i_gui_control_panel::show_page_tvg, 0, false, step::step_down, {"set_tvg(TRX1/1, 0)"}, ""},
      {&i_gui_control_panel::show_page_view_mode,
       0,
       false,
       step::to_max,
       {"set_view_mode_main(TRX1/1, 3)", "activate_channel(view)"},
       ""},
      {&i_gui_control_panel::show_page_view_mode,
       0,
       true,
       step::to_max,
       {"set_view_mode_ext(TRX1/1, 1)", "activate_channel(view)"},
       ""},
      {&i_gui_control_panel::show_page_color_filter,
       2,
       false,
       step::to_min,
       {"set_filter_db(TRX1/1, 0, 0)", "activate_channel(view)"},
       ""},
      {&i_gui_control_panel::show_page_color_filter,
       2,
       true,
       step::to_max,
       {"set_filter_db(TRX1/1, 5, 1)", "activate_channel(view)"},
       ""},
      {&i_gui_control_panel::show_page_pulse_filter,
       0,
       false,
       step::step_up,
       {"set_ping_filter(TRX1/1, 1)", "activate_channel(view)"},
       ""},
      {&i_gui_control_panel::show_page_shift, 0, false, step::to_min, {}, "shift -10"},
      {&i_gui_control_panel::show_page_shift, 0, false, step::step_up, {}, "shift 1"},
      {&i_gui_control_panel::show_page_range, 0, false, step::to_max, {}, "range 10"},
      {&i_gui_control_panel::show_page_range, 0, false, step::step_down, {}, "range -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "button " << c.id << " filter " << c.filter << " ext " << c.ext);
    // Set before the page is shown so the page reads them. Clearing steps leaves each row only its
    // own step.
    high.filter_db = c.filter;
    high.ext_view = c.ext;
    high.steps.clear();
    (created->*c.show)();
    events.take();
    press(c.id);
    // The third argument of set_filter_db follows ext (0 or 1). ext also chooses set_view_mode_ext
    // over set_view_mode_main.
    EXPECT_EQ(events.take(), c.fired);
    // The shift and range pages fire nothing; they step the channel by 1 or by 10 with the sign of
    // the button.
    EXPECT_EQ(high.steps, c.stepped[0] ? std::vector<std::string>{c.stepped} : std::vector<std::string>{});
    EXPECT_TRUE(listener.clicks.empty());
  }
}

// A press repaints only its button: the value the operator set is drawn
// at the next frame all the same, not when lines next redraw the screen.
TEST_F(panelset_control_panel, a_value_set_is_drawn_at_the_next_frame) {
  snd.s_snd_installed_dlgt.invoke(config(L"TRX1", 0), true, 1);
  snd.s_set_gain_dlgt.invoke(&high.id, 4, false);
  snd.s_activate_channel_dlgt.invoke(&high);
  const struct {
    bool (i_gui_control_panel::*show)();
    const char* shown;
  } cases[] = {{&i_gui_control_panel::show_page_gain, "6"}, {&i_gui_control_panel::show_page_range, "101"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    (created->*c.show)();
    // Painting and then resetting means is_invalidated can only turn true through the press
    // itself.
    paint();
    panel().reset_invalidated();
    press(step::step_up);
    // Gain 4 stepped up to 5 shows as "6" once the set_gain event returns to the panel. The range
    // page shows the stepped channel value straight away.
    EXPECT_EQ(value(), c.shown);
    EXPECT_TRUE(panel().is_invalidated());
  }
}

TEST_F(panelset_control_panel, values_show_by_page) {
  snd.s_snd_installed_dlgt.invoke(config(L"TRX1", 0), true, 1);
  snd.s_set_tvg_dlgt.invoke(&low.id, s_sounder::e_tvg_sd_state::normal);
  low.shift = 12;
  low.range = 250;
  // A filter of -1 shows as 65535, as the row below notes.
  low.filter_db = -1;
  low.ping_filter = 3;
  low.view_main = 2;
  low.view_ext = 0;
  snd.s_activate_channel_dlgt.invoke(&low);
  const struct {
    bool (i_gui_control_panel::*show)();
    const char* caption;
    const char* value;
  } pages[] = {
      {&i_gui_control_panel::show_page_power, "Power", "Min"},
      {&i_gui_control_panel::show_page_tvg, "TVG", "Norm"},
      {&i_gui_control_panel::show_page_shift, "Shift", "12"},
      {&i_gui_control_panel::show_page_range, "Range", "250"},
      {&i_gui_control_panel::show_page_color_filter, "Filter", "65535"}, // read as unsigned 16 bits
      {&i_gui_control_panel::show_page_pulse_filter, "Filter", "High"},
  };
  for (const auto& p : pages) {
    // Each entry shows a page different from the one before it, so every call changes the page and
    // returns true.
    EXPECT_TRUE((created->*p.show)());
    EXPECT_EQ(caption(), p.caption);
    EXPECT_EQ(value(), p.value);
    // Trawl type 0 leaves the low channel unrestricted, so all five buttons are enabled.
    EXPECT_EQ(enabled(), "11111");
  }
  created->show_page_view_mode();
  EXPECT_EQ(value(), s_platform::to_utf8(english.get_text("loc_view_bottom_type")));
  low.ext_view = true;
  // The view page picks up the change of ext_view only when the activation event fires again.
  snd.s_activate_channel_dlgt.invoke(&low);
  EXPECT_EQ(value(), s_platform::to_utf8(english.get_text("loc_view_pelagic_mode")));
}

TEST_F(panelset_control_panel, a_transceiver_heard_of_later_is_adopted) {
  // The channel is activated before any installed event names TRX1.
  snd.s_activate_channel_dlgt.invoke(&low);
  created->show_page_power();
  EXPECT_EQ(value(), "") << "no record yet: no value";
  events.take();
  press(step::step_up);
  EXPECT_TRUE(events.take().empty()) << "and presses do nothing";
  // The installed event arrives after the activation; after a paint, the channel is restricted
  // without being activated again.
  snd.s_snd_installed_dlgt.invoke(config(L"TRX1", 2), true, 1);
  paint();
  EXPECT_TRUE(panel().is_restricted());
  EXPECT_EQ(value(), "Min");
  EXPECT_EQ(enabled(), "00100") << "power cannot be stepped on a trawl's low channel";
  // A null channel disables both labels, but the close button stays enabled.
  snd.s_activate_channel_dlgt.invoke(nullptr);
  EXPECT_FALSE(panel().caption_label().is_enabled());
  EXPECT_FALSE(panel().value_label().is_enabled());
  EXPECT_EQ(enabled(), "00100");
  snd.s_set_power_dlgt.invoke(&high.id, s_sounder::e_power_state::normal);
  // Neither call has an expectation; they only have to return, including the call with a null id.
  snd.s_set_power_dlgt.invoke(nullptr, s_sounder::e_power_state::normal); // ignored
}

class panelset_control_panel_horizontal : public panelset_control_panel {
protected:
  panelset_control_panel_horizontal() : panelset_control_panel(true) {}
};

TEST_F(panelset_control_panel_horizontal, captions_are_cut_to_their_first_letter) {
  snd.s_activate_channel_dlgt.invoke(&low);
  created->show_page_power();
  EXPECT_EQ(caption(), "P");
  // On an 80-high panel the step row starts 35 pixels from the bottom, at y 45.
  EXPECT_EQ(panel().caption_label().get_width(), 10);
  EXPECT_EQ(panel().value_label().get_rect()->x, 25);
  EXPECT_EQ(panel().step_row().get_rect()->y, 80 - 35);
}

TEST_F(panelset_control_panel, the_close_button_goes_to_the_application) {
  i_gui_button_ctrl* close = panel().step_row().button(step::close);
  ASSERT_NE(close, nullptr);
  // A null activation, so the button being enabled does not depend on a channel.
  snd.s_activate_channel_dlgt.invoke(nullptr); // the close button is enabled
  events.take();
  panel().on_button(close, step::close);
  // The close press goes only to the listener, as id 102 unchecked, and fires no hub event.
  EXPECT_THAT(listener.clicks, ElementsAre("102 unchecked"));
  EXPECT_TRUE(events.take().empty());
}

// The installed event comes from the dispatcher and the housekeeping thread
// while the operator works the panel.
TEST_F(panelset_control_panel, installed_events_from_another_thread_while_the_panel_works) {
  created->show_page_gain();
  std::atomic<bool> done{false};
  std::thread dispatcher([&] {
    for (int i = 0; i < 2000; ++i)
      snd.s_snd_installed_dlgt.invoke(config(i % 2 ? L"TRX1" : L"TRX2", uint32_t(i % 3)), true, 0);
    // The atomic store lets the loop below see that the dispatcher has finished.
    done = true;
  });
  // At least one round even when the dispatcher is through before this thread runs.
  do {
    // Each round activates the channel, paints, presses and deactivates while installed events
    // arrive on the other thread.
    snd.s_activate_channel_dlgt.invoke(&low);
    paint();
    press(step::step_up);
    snd.s_activate_channel_dlgt.invoke(nullptr);
  } while (!done);
  // Joined before the checks, so no installed event is still arriving.
  dispatcher.join();
  snd.s_activate_channel_dlgt.invoke(&high);
  EXPECT_EQ(value(), "1");
}

} // namespace
