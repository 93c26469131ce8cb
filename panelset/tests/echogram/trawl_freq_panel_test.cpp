// The trawl frequency panel without GL, over recording holders, a real
// packet store and the two bundles: lines by transducer, the layouts of the
// trawl modes, the distance limits, the catch and cable alarms, the trawl's
// sensors on the graph, and the events it handles and fires.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panelset/echogram/s_gui_trawl_freq_panel.h"
#include "panelset/tests/echogram/freq_panel_fixture.h"
#include "platform/utf16.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_proto::packet_type::tc1;
using strings = std::vector<std::string>;

namespace {

constexpr size_t trawl_down_holder = 0, trawl_up_holder = 1, trawl_ext_holder = 2, trawl_graph_holder = 3;

// A trawl panel of channel 0 of TRX1, 600 x 400, looking down, with its
// texts, bundles and store, and a bottom search the test answers for.
struct trawl_fixture {
  s_test::s_fake_textures textures;
  s_test::s_recording_pool pool;
  s_id_trn_channel id{L"TRX1", 0};
  s_test::s_bundles bundles;
  s_test::s_panel_language language;
  s_test::s_store_ptr store{s_proto::create_storage_packets()};
  s_test::s_packet_watch lines;
  s_test::s_kept_search search;
  s_gui_trawl_freq_panel* panel = nullptr;
  size_t delivered = 0;

  trawl_fixture() {
    panel = new s_gui_trawl_freq_panel(&id, &pool, textures.factory(), search.factory());
    panel->update_texts(&language);
    panel->set_size(600, 400);
    panel->connect_delegates(&bundles.snd, &bundles.ctrl);
    panel->subscribe_packets(store.get());
    store->add_listener(tc1(0).code, &lines, 0xFFFFFFFFu);
    bundles.events.take();
  }
  ~trawl_fixture() {
    store->remove_listener(tc1(0).code, &lines);
    panel->unsubscribe_packets(store.get());
    panel->disconnect_delegates(&bundles.snd, &bundles.ctrl);
    safe_release(panel);
  }

  // One line of a transducer (1 down, 0 up) through the store, delivered.
  void line(int32_t tag, uint32_t transducer) {
    s_data::s_trawl_struct payload = s_test::echo_payload<s_data::s_trawl_struct>(L"TRX1", 40, 25);
    payload.transducer = transducer;
    store->put_data(tc1(0), payload, tag);
    ASSERT_TRUE(lines.wait_for(++delivered)) << "line " << tag;
  }
  template <class T> void deliver(s_proto::s_packet_type<T> type, const T& payload) {
    s_test::deliver(*store, type, payload);
  }
  strings events(const std::string& prefix) { return s_test::matching(bundles.events.take(), prefix); }
  std::vector<bool> shown() {
    return {panel->down_view()->is_visible(), panel->up_view()->is_visible(),
            panel->extended_view()->is_visible(), panel->graph()->is_visible()};
  }
  void sensors(uint32_t second) {
    s_data::s_catch_trawl_struct catches;
    catches.source_id = L"TRX1";
    catches.sensors[1] = second;
    deliver(s_proto::packet_type::tfi1, catches);
  }
};

} // namespace

TEST(trawl_freq_panel, construction_refuses_a_missing_channel) {
  s_test::s_fake_textures textures;
  s_test::s_recording_pool pool;
  try {
    s_gui_trawl_freq_panel panel(nullptr, &pool, textures.factory());
    FAIL() << "built without a channel";
  } catch (const s_gui_trawl_freq_panel_exeption& e) {
    EXPECT_STREQ(e.what(), "null class id 'p_id'");
  }
  trawl_fixture f;
  EXPECT_EQ(f.search.mode, 1) << "automatic gain up to step 7";
  EXPECT_EQ(f.shown(), (std::vector<bool>{true, false, false, false})) << "looking down at first";
  EXPECT_EQ(s_platform::to_utf8(f.panel->down_view()->label()->text()), "TS");
  EXPECT_EQ(s_platform::to_utf8(f.panel->up_view()->label()->text()), "TS Up");
}

// The transducer field picks the view; only downward lines reach the bottom
// search; a shown extended view draws the lines of both; a line for neither
// transducer draws nothing but is counted for the ping cycle.
TEST(trawl_freq_panel, lines_go_to_the_view_of_their_transducer) {
  trawl_fixture f;
  f.line(1, 1);
  f.line(2, 0);
  EXPECT_EQ(f.pool.committed(trawl_down_holder), 1u);
  EXPECT_EQ(f.pool.committed(trawl_up_holder), 1u);
  EXPECT_EQ(f.pool.committed(trawl_ext_holder), 0u) << "the extended view draws only while shown";
  EXPECT_EQ(f.search.line_count(), 1u) << "the upward line never reaches the bottom search";

  f.bundles.snd.s_activate_ext_view_dlgt.invoke(&f.id, s_gui_trawl_freq_panel::layout_down_ext);
  f.line(3, 1);
  f.line(4, 0);
  EXPECT_EQ(f.pool.committed(trawl_ext_holder), 2u);

  f.line(5, 2);
  EXPECT_EQ(f.pool.committed(trawl_down_holder) + f.pool.committed(trawl_up_holder) +
                f.pool.committed(trawl_ext_holder),
            6u);
  // Each direction's view keeps the points of its own lines.
  EXPECT_EQ(f.panel->history_point(1023)->ping_number, 3u);
  EXPECT_EQ(f.panel->history_point(1022)->ping_number, 1u);
  EXPECT_EQ(f.panel->history_point(f.panel->up_view(), 1023)->ping_number, 4u);
  EXPECT_EQ(f.panel->history_point(f.panel->up_view(), 1022)->ping_number, 2u);
  EXPECT_EQ(f.events("set_history_packets").size(), 5u);
}

// Scroll speed counts the lines of each direction apart: with speed 2 and
// lines alternating down, up, down, up, the second of each is drawn.
TEST(trawl_freq_panel, scroll_speed_counts_each_direction) {
  trawl_fixture f;
  f.bundles.snd.s_set_scrollspeed_dlgt.invoke(2);
  for (int32_t tag = 1; tag <= 4; ++tag)
    f.line(tag, tag % 2); // down, up, down, up
  EXPECT_EQ(f.pool.committed(trawl_down_holder), 1u);
  EXPECT_EQ(f.pool.committed(trawl_up_holder), 1u);
  EXPECT_EQ(f.panel->history_point(1023)->ping_number, 3u);
  EXPECT_EQ(f.panel->history_point(1022)->ping_number, 0u);
  EXPECT_EQ(f.panel->history_point(f.panel->up_view(), 1023)->ping_number, 4u);
}

// The distance from the trawl down to the bottom against the upper limit
// 20 m and the lower limit 5 m, as one sequence: a crossing either way
// sounds its limit's alarm once; a lost bottom checks nothing.
TEST(trawl_freq_panel, the_distance_to_the_bottom_sounds_the_limits) {
  trawl_fixture f;
  f.bundles.snd.s_enable_depth_alarm_ts_dlgt.invoke(&f.id, 20, 5);
  const struct {
    const char* step;
    double distance;
    strings sounds;
  } steps[] = {
      {"first distance: only kept", 25, {}},
      {"through the upper limit", 18, {"play_sound_alarm(TRX1/0, 3)"}},
      {"in its band", 19, {}},
      {"in its band", 21, {}},
      {"out of the band", 26, {}},
      {"lost", 0, {}},
      {"lost", 0, {}},
      {"through it again", 19, {"play_sound_alarm(TRX1/0, 3)"}},
      {"through the lower limit", 4, {"play_sound_alarm(TRX1/0, 4)"}},
  };
  s_test::s_recording_surface surface;
  for (const auto& s : steps) {
    f.panel->alarm_banner()->clear_all();
    f.bundles.events.take();
    f.panel->on_depth(s.distance);
    EXPECT_EQ(f.events("play_sound_alarm"), s.sounds) << s.step << " (" << s.distance << " m)";
    f.panel->paint(&surface);
    EXPECT_EQ(f.panel->down_view()->depth_digits()->depth(), s.distance);
  }
  EXPECT_EQ(f.panel->depth_payload().talker, L"TS");
  EXPECT_EQ(f.panel->current_point().bottom_depth, 0) << "the distance is not the bottom's depth";
  f.panel->paint(&surface);
  EXPECT_EQ(s_platform::to_utf8(f.panel->alarm_banner()->text()), "Lower 5 m");

  f.bundles.snd.s_enable_depth_alarm_ts_dlgt.invoke(&f.id, 0, 0);
  EXPECT_EQ(f.panel->alarm_banner()->shown_id(), -1) << "limits off clear their alarms";
}

// A catch sensor going from 1 to 2 raises the first catch alarm, from 2 to
// 3 the second; other steps raise nothing.
TEST(trawl_freq_panel, catch_sensors_raise_their_alarms_on_their_steps) {
  trawl_fixture f;
  const struct {
    uint32_t state;
    strings sounds;
  } steps[] = {
      {0, {}}, {1, {}}, {2, {"play_sound_alarm(TRX1/0, 5)"}}, {3, {"play_sound_alarm(TRX1/0, 6)"}},
      {1, {}}, {3, {}},
  };
  for (const auto& s : steps) {
    f.panel->alarm_banner()->clear_all();
    f.bundles.events.take();
    f.sensors(s.state);
    EXPECT_EQ(f.events("play_sound_alarm"), s.sounds) << "to state " << s.state;
  }
  s_data::s_catch_trawl_struct stranger;
  stranger.source_id = L"TRX2";
  stranger.sensors[1] = 2;
  f.sensors(1);
  f.deliver(s_proto::packet_type::tfi1, stranger);
  EXPECT_TRUE(f.events("play_sound_alarm").empty()) << "another transceiver's sensors";
}

// The graph's curves (water temperature at the trawl, trawl depth) and what
// the sounder's sensor conditions do to them and to the cable alarm.
TEST(trawl_freq_panel, sensor_conditions_stop_curves_and_sound_the_cable) {
  trawl_fixture f;
  s_test::s_recording_holder* graph = f.pool.holders[trawl_graph_holder];
  const auto sensors = [&] {
    s_data::s_temperature_struct temperature;
    temperature.source_id = L"TRX1";
    temperature.source_kind = 2;
    temperature.temperature = 6;
    f.deliver(s_proto::packet_type::tpw1, temperature);
    s_data::s_trawl_depth_struct depth;
    depth.source_id = L"TRX1";
    depth.depth = 3; // inside the graph's first range, 0..5 m
    f.deliver(s_proto::packet_type::tds1, depth);
  };
  const auto message = [&](uint32_t code, bool present) {
    s_data::s_message_struct m;
    m.code = code;
    m.text = L"TRX1";
    m.value = 0;
    m.flags = s_data::s_message_struct::condition_report |
              (present ? 0 : s_data::s_message_struct::condition_cleared);
    f.bundles.ctrl.s_message_dlgt.invoke(m);
  };
  // The levels of the segments of the next column: 2 temperature, 3 depth.
  const auto drawn_levels = [&](int32_t tag) {
    graph->start_line();
    f.line(tag, 1);
    std::string levels;
    for (const auto& op : graph->ops)
      if (op.rfind("fill_line_part", 0) == 0)
        levels += op.substr(op.find(", ") + 2, 1);
    return levels;
  };
  sensors();
  EXPECT_EQ(drawn_levels(1), "23");
  const struct {
    uint32_t code;
    const char* levels;
    int alarm;
  } cases[] = {{11, "2", -1}, {12, "3", -1}, {13, "", -1}, {15, "", 7}, {99, "23", -1}};
  for (const auto& c : cases) {
    sensors();
    f.panel->alarm_banner()->clear_all();
    message(c.code, true);
    EXPECT_EQ(drawn_levels(3), c.levels) << "code " << c.code;
    EXPECT_EQ(f.panel->alarm_banner()->shown_id(), c.alarm) << "code " << c.code;
  }
  message(15, false);
  EXPECT_EQ(f.panel->alarm_banner()->shown_id(), -1) << "the cable's end clears its alarm";

  message(13, true);
  s_data::s_temperature_struct ship;
  ship.source_kind = 0;
  ship.source_id = L"TRX1";
  f.deliver(s_proto::packet_type::tpw1, ship);
  EXPECT_EQ(drawn_levels(4), "") << "the ship's water temperature is not the trawl's";
}

// The trawl's depth plus its distance to the bottom is the bottom's depth
// kept with the line.
TEST(trawl_freq_panel, the_bottom_kept_is_the_trawl_depth_plus_the_distance) {
  trawl_fixture f;
  f.panel->on_depth(12);
  s_data::s_trawl_depth_struct depth;
  depth.source_id = L"TRX1";
  depth.depth = 50;
  f.deliver(s_proto::packet_type::tds1, depth);
  EXPECT_EQ(f.panel->current_point().bottom_depth, 62);
  f.line(1, 1);
  EXPECT_EQ(f.panel->history_point(1023)->bottom_depth, 62);
}

// The layouts of the trawl modes and the extended views, and what follows
// from them.
TEST(trawl_freq_panel, trawl_modes_and_layouts) {
  trawl_fixture f;
  auto& snd = f.bundles.snd;
  using mode = s_sounder::e_trawl_mode;

  // Looking up (a kind 3 panel).
  f.panel->set_trawl_direction(true);
  EXPECT_EQ(f.panel->trawl_mode(), 0);
  EXPECT_EQ(f.shown(), (std::vector<bool>{false, true, false, false}));
  f.panel->activate_view();
  EXPECT_EQ(f.panel->active_view(), f.panel->up_view());

  // The same mode again: no layout change, the scales announced again.
  f.bundles.events.take();
  snd.s_set_trawl_mode_dlgt.invoke(&f.id, mode::upper);
  EXPECT_EQ(f.panel->layout(), s_gui_trawl_freq_panel::layout_up);
  EXPECT_EQ(f.events("set_shift_range_trawl"), (strings{"set_shift_range_trawl(TRX1/0, 1, 0, 0)",
                                                        "set_shift_range_trawl_ext(TRX1/0, 1, 0, 0)"}));

  // The operator's extended views cycle through the direction shown.
  f.panel->activate();
  const int cycle[] = {s_gui_trawl_freq_panel::layout_up_ext, s_gui_trawl_freq_panel::layout_up_graph,
                       s_gui_trawl_freq_panel::layout_up};
  for (int layout : cycle) {
    snd.s_change_ext_view_dlgt.invoke(true);
    EXPECT_EQ(f.panel->layout(), layout);
  }
  snd.s_activate_ext_view_dlgt.invoke(&f.id, s_gui_trawl_freq_panel::layout_up_graph);
  EXPECT_EQ(f.shown(), (std::vector<bool>{false, true, false, true}));
  EXPECT_NEAR(f.panel->up_view()->get_height(), 300, 4) << "three quarters over a graph";

  // Up and down: both views, and neither the extended display nor the
  // extended view's scale changes.
  f.panel->set_active_ctrl(f.panel->graph());
  snd.s_set_trawl_mode_dlgt.invoke(&f.id, mode::upper_lower);
  EXPECT_EQ(f.shown(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(f.panel->captured_ctrl(), f.panel->up_view()) << "the hidden graph lost the capture";
  EXPECT_LT(f.panel->up_view()->get_rect()->y, f.panel->down_view()->get_rect()->y)
      << "the upward view on top";
  snd.s_change_ext_view_dlgt.invoke(true);
  EXPECT_EQ(f.panel->layout(), s_gui_trawl_freq_panel::layout_up_down);
  snd.s_set_shift_range_trawl_ext_dlgt.invoke(&f.id, false, 3, 2);
  EXPECT_EQ(f.panel->extended_view()->grid()->view_start(), 0);
}

// A lost trawl sonar's panel says so in both directions' views (greyed
// captions, empty a-scopes), with "No conn" held on its banner and greyed
// dashes for its distance to the bottom, for as long as the loss lasts.
TEST(trawl_freq_panel, a_lost_trawl_sonar_says_so_in_both_directions_views) {
  trawl_fixture f;
  s_test::s_recording_surface surface;
  f.bundles.snd.s_set_trawl_mode_dlgt.invoke(&f.id, s_sounder::e_trawl_mode::upper_lower);
  f.line(1, 1);
  f.line(2, 0);
  f.panel->on_depth(12);
  s_data::s_cfg_sounder_struct config;
  config.source_id = L"TRX1";
  f.bundles.snd.s_snd_installed_dlgt.invoke(config, false, 0);
  for (int second = 0; second < 15; ++second) {
    f.panel->paint(&surface);
    ASSERT_TRUE(f.panel->down_view()->lost() && f.panel->up_view()->lost()) << second << " s";
    ASSERT_TRUE(f.panel->down_view()->depth_digits()->lost()) << second << " s";
    ASSERT_EQ(f.panel->alarm_banner()->shown_id(), 8) << second << " s";
    f.panel->tick(1000);
  }
  f.bundles.snd.s_snd_installed_dlgt.invoke(config, true, 0);
  f.panel->paint(&surface);
  EXPECT_FALSE(f.panel->down_view()->lost() || f.panel->up_view()->lost());
  EXPECT_EQ(f.panel->alarm_banner()->shown_id(), s_alarm_entries::none);
}

// The scales of the trawl mode go out as events, whose handlers set the
// views and announce the ranges the transceiver is to sound.
TEST(trawl_freq_panel, ranges_follow_the_trawl_mode) {
  trawl_fixture f;
  auto& snd = f.bundles.snd;
  snd.s_set_shift_range_trawl_dlgt.invoke(&f.id, false, 10, 4); // down: 10..40
  EXPECT_EQ(f.events("set_ranges_trawl"), strings{"set_ranges_trawl(TRX1/0, 0, 40)"});
  const int params = f.search.params;
  snd.s_set_shift_range_trawl_dlgt.invoke(&f.id, true, 0, 3); // up: 0..20, not shown
  EXPECT_EQ(f.events("set_ranges_trawl"), strings{"set_ranges_trawl(TRX1/0, 0, 40)"})
      << "announced every time";
  EXPECT_EQ(f.search.params, params + 1);

  snd.s_set_trawl_mode_dlgt.invoke(&f.id, s_sounder::e_trawl_mode::upper_lower);
  EXPECT_EQ(f.events("set_"),
            (strings{"set_trawl_mode(TRX1/0, 2)", "set_shift_range_trawl(TRX1/0, 1, 0, 3)",
                     "set_ranges_trawl(TRX1/0, 1, 20)", "set_ranges_trawl(TRX1/0, 0, 40)",
                     "set_shift_range_trawl(TRX1/0, 0, 10, 4)", "set_ranges_trawl(TRX1/0, 1, 20)",
                     "set_ranges_trawl(TRX1/0, 0, 40)"}));

  snd.s_set_trawl_mode_dlgt.invoke(&f.id, s_sounder::e_trawl_mode::upper);
  const int before = f.search.params;
  snd.s_set_shift_range_trawl_dlgt.invoke(&f.id, true, 5, 3);
  EXPECT_EQ(s_test::matching(f.bundles.events.take(), "set_ranges_trawl").back(),
            "set_ranges_trawl(TRX1/0, 1, 25)");
  EXPECT_EQ(f.search.params, before) << "looking up, the bottom search is not told";
}

// No window asks for a line deeper than the 1000 m a view can show, however
// it is set: a profile's shift and range, or the operator stepping them.
TEST(trawl_freq_panel, no_range_announced_deeper_than_a_view_shows) {
  trawl_fixture f;
  auto& snd = f.bundles.snd;
  snd.s_set_trawl_mode_dlgt.invoke(&f.id, s_sounder::e_trawl_mode::upper);
  f.bundles.events.take();
  snd.s_set_shift_range_trawl_dlgt.invoke(&f.id, true, 10, 15); // 1000 m from 10 m
  EXPECT_EQ(f.events("set_ranges_trawl"), strings{"set_ranges_trawl(TRX1/0, 1, 1000)"});
  EXPECT_EQ(f.panel->up_view()->grid()->view_start(), 0);

  f.panel->activate_view();
  ASSERT_EQ(f.panel->active_view(), f.panel->up_view());
  f.panel->step_shift(10);
  EXPECT_EQ(f.events("set_"),
            (strings{"set_shift_range_trawl(TRX1/0, 1, 0, 15)", "set_ranges_trawl(TRX1/0, 1, 1000)",
                     "set_shift_range_trawl_ext(TRX1/0, 1, 0, 0)", "set_ranges_trawl(TRX1/0, 1, 1000)"}));
  f.panel->step_range(-1); // 800 m
  f.panel->step_shift(500);
  EXPECT_EQ(f.panel->get_shift(), 200);
  EXPECT_EQ(s_test::matching(f.bundles.events.take(), "set_ranges_trawl").back(),
            "set_ranges_trawl(TRX1/0, 1, 1000)");
}

// The operator's colour settings go to the direction shown, to both while
// both are shown, and to the extended view.
TEST(trawl_freq_panel, colour_settings_follow_the_direction_shown) {
  trawl_fixture f;
  auto& snd = f.bundles.snd;
  const struct {
    s_sounder::e_trawl_mode mode;
    bool down, up;
  } cases[] = {{s_sounder::e_trawl_mode::lower, true, false},
               {s_sounder::e_trawl_mode::upper, false, true},
               {s_sounder::e_trawl_mode::upper_lower, true, true}};
  uint8_t step = 2;
  for (const auto& c : cases) {
    snd.s_set_trawl_mode_dlgt.invoke(&f.id, c.mode);
    snd.s_set_scale_db_dlgt.invoke(&f.id, step);
    snd.s_set_ping_filter_dlgt.invoke(&f.id, s_sounder::e_snd_filter(step % 4));
    snd.s_set_filter_db_dlgt.invoke(&f.id, step, false);
    snd.s_set_palette_gain_dlgt.invoke(&f.id, -step, false);
    EXPECT_EQ(f.panel->down_view()->palette_bar()->gain() == -step, c.down) << int(c.mode);
    EXPECT_EQ(f.panel->up_view()->palette_bar()->gain() == -step, c.up) << int(c.mode);
    EXPECT_EQ(f.panel->down_view()->palette_bar()->step() == step, c.down) << int(c.mode);
    EXPECT_EQ(f.panel->down_view()->ping_filter() == step % 4, c.down) << int(c.mode);
    EXPECT_EQ(f.panel->down_view()->palette_bar()->filter() == step, c.down) << int(c.mode);
    EXPECT_EQ(f.panel->up_view()->palette_bar()->step() == step, c.up) << int(c.mode);
    EXPECT_EQ(f.panel->up_view()->palette_bar()->filter() == step, c.up) << int(c.mode);
    EXPECT_EQ(f.panel->extended_view()->palette_bar()->step(), step);
    ++step;
  }
  snd.s_set_filter_db_dlgt.invoke(&f.id, 1, true);
  EXPECT_EQ(f.panel->extended_view()->palette_bar()->filter(), 1);
  snd.s_set_palette_gain_dlgt.invoke(&f.id, 25, true);
  EXPECT_EQ(f.panel->extended_view()->palette_bar()->gain(), 25);
}

// A click on either direction's view makes a trawl mark, drawn on the
// downward view when it comes back; the view mode follows the active view.
TEST(trawl_freq_panel, marks_and_view_modes_of_both_directions) {
  trawl_fixture f;
  s_test::s_payload_watch<s_data::s_request_set_point_struct> marks;
  f.store->add_listener(s_core::fourcc("RSP1"), &marks, 0xFFFFFFFFu);
  f.line(41, 1);
  f.panel->on_mark(f.panel->up_view(), 1023);
  f.panel->on_mark(f.panel->extended_view(), 1023);
  const auto sent = marks.wait_for(1);
  f.store->remove_listener(s_core::fourcc("RSP1"), &marks);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].word, 1u);
  EXPECT_EQ(sent[0].point.ping_number, 41u);
  EXPECT_EQ(f.panel->down_view()->grid()->mark_count(), 1u);

  f.panel->on_activate(f.panel->up_view());
  f.bundles.snd.s_set_view_mode_main_dlgt.invoke(&f.id, s_sounder::e_mode_view_main::bottom);
  EXPECT_EQ(f.panel->get_view_mode_main(), 2);
  f.panel->on_activate(f.panel->down_view());
  EXPECT_EQ(f.panel->get_view_mode_main(), 0);
}
