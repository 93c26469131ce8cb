// The sounder frequency panel without GL, over recording holders, a real
// packet store and the two bundles: which lines reach its views, the depth
// it is told and what it does with it (alarms, "DPH1", marks), the events
// it handles and fires, and how it is built and taken apart.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/echogram/scheme_color.h"
#include "panelset/tests/echogram/freq_panel_fixture.h"
#include "platform/utf16.h"
#include "protocol/timestamp.h"
#include "shared/fourcc.h"
#include "tests/support/heap_count.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_proto::packet_type::sc1;
using strings = std::vector<std::string>;

namespace {

constexpr uint32_t main_holder = 0, ext_holder = 1, graph_holder = 2;

// A sounder panel of channel 0 of TRX1, 600 x 400, with its texts, bundles
// and store, as the application sets one up.
struct sounder_fixture {
  s_test::s_fake_textures textures;
  s_test::s_recording_pool pool;
  s_id_trn_channel id{L"TRX1", 0};
  s_test::s_bundles bundles;
  s_test::s_panel_language language;
  s_test::s_store_ptr store{s_proto::create_storage_packets()};
  s_test::s_packet_watch lines;
  s_test::s_kept_search search;
  s_gui_sounder_freq_panel* panel = nullptr;
  size_t delivered = 0;

  // With the real bottom search, or one the test answers for.
  explicit sounder_fixture(bool real_search = false) {
    panel = new s_gui_sounder_freq_panel(&pool, &id, textures.factory(),
                                         real_search ? bottom_search() : search.factory());
    panel->update_texts(&language);
    panel->set_size(600, 400);
    panel->connect_delegates(&bundles.snd, &bundles.ctrl);
    panel->subscribe_packets(store.get());
    store->add_listener(sc1(0).code, &lines, 0xFFFFFFFFu);
    bundles.events.take();
  }
  ~sounder_fixture() {
    store->remove_listener(sc1(0).code, &lines);
    panel->unsubscribe_packets(store.get());
    panel->disconnect_delegates(&bundles.snd, &bundles.ctrl);
    safe_release(panel);
  }

  // One line of this panel's channel through the store, delivered.
  void line(int32_t tag, const s_data::s_sounder_struct& payload) {
    store->put_data(sc1(0), payload, tag);
    ASSERT_TRUE(lines.wait_for(++delivered)) << "line " << tag;
  }
  void lines_of(int count, const s_data::s_sounder_struct& payload, int32_t first_tag = 1) {
    for (int k = 0; k < count; ++k)
      line(first_tag + k, payload);
  }
  template <class T> void deliver(s_proto::s_packet_type<T> type, const T& payload) {
    s_test::deliver(*store, type, payload);
  }
  strings events(const std::string& prefix) { return s_test::matching(bundles.events.take(), prefix); }
};

s_data::s_sounder_struct sounder_line(const wchar_t* device = L"TRX1", uint32_t range_m = 40,
                                      double bottom = 30) {
  return s_test::echo_payload<s_data::s_sounder_struct>(device, range_m, bottom);
}

} // namespace

TEST(sounder_freq_panel, construction_refuses_what_it_cannot_use) {
  s_test::s_fake_textures textures;
  s_test::s_recording_pool pool;
  try {
    s_gui_sounder_freq_panel panel(&pool, nullptr, textures.factory());
    FAIL() << "built without a channel";
  } catch (const s_gui_sounder_freq_panel_exeption& e) {
    EXPECT_STREQ(e.what(), "null class id 'p_id'");
  }
  EXPECT_TRUE(pool.holders.empty());

  // A pool without holders fails the view, and what was built goes again.
  s_test::s_one_holder_pool empty(nullptr);
  const s_id_trn_channel id(L"TRX1", 0);
  EXPECT_THROW(s_gui_sounder_freq_panel(&empty, &id, textures.factory()), s_gui_snd_ch_exeption);

  sounder_fixture f;
  try {
    f.panel->connect_delegates(nullptr, &f.bundles.ctrl);
    FAIL() << "connected without a sounder bundle";
  } catch (const s_gui_sounder_freq_panel_exeption& e) {
    EXPECT_STREQ(e.what(), "null class dlgt '_p_dlgts'");
  }
}

// A line of the panel's own channel and transceiver reaches the main view,
// the extended one while it is shown, and the history; one of another
// channel, another transceiver or another kind of echo reaches nothing.
TEST(sounder_freq_panel, only_its_own_lines_are_drawn) {
  sounder_fixture f;
  f.line(7, sounder_line());
  EXPECT_EQ(f.pool.committed(main_holder), 1u);
  EXPECT_EQ(f.pool.committed(ext_holder), 0u) << "the hidden extended view draws nothing";
  f.bundles.snd.s_activate_ext_view_dlgt.invoke(&f.id, 1);
  f.line(8, sounder_line());
  EXPECT_EQ(f.pool.committed(ext_holder), 1u) << "the extended view shown";
  EXPECT_EQ(f.pool.committed(graph_holder), 0u) << "no temperature yet";
  EXPECT_EQ(f.panel->history_point(1023)->ping_number, 8u);
  EXPECT_EQ(f.panel->history_point(1022)->ping_number, 7u);
  EXPECT_EQ(f.events("set_history_packets").size(), 2u);

  s_test::s_packet_watch others;
  const uint32_t other_types[] = {sc1(1).code, s_proto::packet_type::tc1(0).code};
  for (uint32_t type : other_types)
    f.store->add_listener(type, &others, 0xFFFFFFFFu);
  f.store->put_data(sc1(1), sounder_line(), 8);
  f.store->put_data(s_proto::packet_type::tc1(0),
                    s_test::echo_payload<s_data::s_trawl_struct>(L"TRX1", 40, 30), 9);
  ASSERT_TRUE(others.wait_for(2));
  f.line(10, sounder_line(L"TRX2"));
  for (uint32_t type : other_types)
    f.store->remove_listener(type, &others);

  EXPECT_EQ(f.pool.committed(main_holder), 2u);
  EXPECT_EQ(f.pool.committed(ext_holder), 1u);
  EXPECT_EQ(f.panel->history_point(1023)->ping_number, 8u);
  EXPECT_TRUE(f.events("set_history_packets").empty()) << "other transceivers are not counted";
}

// Scroll speed n draws every n-th line; every line is counted for the ping
// cycle; speed 0 draws nothing.
// A line's history event comes once the line is in the views, so the frame
// the application asks for on it shows the line; one it did not draw
// (another scroll step) has its event all the same.
TEST(sounder_freq_panel, a_line_is_in_its_views_when_its_history_event_comes) {
  sounder_fixture f;
  struct s_seen {
    s_test::s_recording_pool* pool;
    std::vector<size_t> committed;
    void on_history(const i_id_trn_channel*, uint64_t) { committed.push_back(pool->committed(main_holder)); }
  } seen{&f.pool, {}};
  hook(f.bundles.snd.s_set_history_packets_dlgt, &seen, &s_seen::on_history, true);
  f.lines_of(2, sounder_line());
  f.bundles.snd.s_set_scrollspeed_dlgt.invoke(2);
  f.lines_of(2, sounder_line(), 3);
  hook(f.bundles.snd.s_set_history_packets_dlgt, &seen, &s_seen::on_history, false);
  EXPECT_EQ(seen.committed, (std::vector<size_t>{1, 2, 2, 3}));
}

TEST(sounder_freq_panel, scroll_speed_draws_every_nth_line) {
  sounder_fixture f;
  f.bundles.snd.s_set_scrollspeed_dlgt.invoke(4);
  f.lines_of(8, sounder_line());
  EXPECT_EQ(f.pool.committed(main_holder), 2u);
  EXPECT_EQ(f.panel->history_point(1023)->ping_number, 8u);
  EXPECT_EQ(f.panel->history_point(1022)->ping_number, 4u);
  EXPECT_EQ(f.events("set_history_packets").size(), 8u);

  f.bundles.snd.s_set_scrollspeed_dlgt.invoke(0);
  f.lines_of(5, sounder_line(), 9);
  EXPECT_EQ(f.pool.committed(main_holder), 2u);
  EXPECT_EQ(f.events("set_history_packets").size(), 5u);
}

// A line deeper than any view (its range would size the restore buffer at
// up to 6.5 million values) is refused before anything is allocated for it,
// logged once; it still counts for the ping cycle.
TEST(sounder_freq_panel, a_line_beyond_the_range_table_is_refused_before_allocating) {
  s_test::s_log_capture log;
  sounder_fixture f;
  s_data::s_sounder_struct deep = sounder_line(L"TRX1", 40, 30);
  deep.range = 65535;
  s_proto::i_packet* packet = s_proto::create_packet(sc1(0).code, 1, &deep, sizeof deep);
  ASSERT_NE(packet, nullptr);
  s_test::heap_reset_largest_request();
  f.panel->on_packet(packet);
  f.panel->on_packet(packet);
  if (s_test::heap_counted()) {
    EXPECT_LT(s_test::heap_largest_request(), 100000u);
  }
  packet->release();
  EXPECT_EQ(f.pool.committed(main_holder), 0u);
  EXPECT_EQ(f.events("set_history_packets").size(), 2u);
  EXPECT_EQ(log.count("echo line of 65535 m refused"), 1u) << log.text();

  s_data::s_sounder_struct deepest = sounder_line(L"TRX1", 1000, 700);
  f.line(3, deepest);
  EXPECT_EQ(f.pool.committed(main_holder), 1u) << "1000 m is the deepest range a view has";
}

// The depth the bottom search reports, as one sequence with the depth alarm
// at 50 m and the danger depth at 20 m: each crossing sounds once, a bottom
// hovering in the band sounds nothing, a lost bottom (0) checks nothing and
// shows no depth, and the bottom found again is compared with the last one.
TEST(sounder_freq_panel, the_bottom_it_is_told_sounds_the_alarms_once_per_crossing) {
  sounder_fixture f;
  f.bundles.snd.s_enable_depth_alarm_snd_dlgt.invoke(&f.id, 50);
  f.bundles.snd.s_enable_danger_depth_alarm_snd_dlgt.invoke(&f.id, 20);
  f.bundles.events.take();
  const struct {
    const char* step;
    double depth;
    strings sounds;
  } steps[] = {
      {"first depth: only kept", 48, {}},
      {"sinks through", 52, {"play_sound_alarm(TRX1/0, 0)"}},
      {"hovers in the band", 53, {}},
      {"hovers in the band", 49, {}},
      {"leaves the band", 56, {}},
      {"lost", 0, {}},
      {"lost", 0, {}},
      {"found again, risen through", 47, {"play_sound_alarm(TRX1/0, 1)"}},
      {"rises out of the band", 30, {}},
      {"shallower than the danger depth", 15, {"play_sound_alarm(TRX1/0, 2)"}},
      {"lost while in danger", 0, {}},
  };
  s_test::s_recording_surface surface;
  for (const auto& s : steps) {
    f.panel->alarm_banner()->clear_all(); // every raise shows at once
    f.panel->on_depth(s.depth);
    EXPECT_EQ(f.events("play_sound_alarm"), s.sounds) << s.step << " (" << s.depth << " m)";
    EXPECT_EQ(f.panel->depth_payload().depth, s.depth);
    EXPECT_EQ(f.panel->current_point().bottom_depth, s.depth);
    f.panel->paint(&surface);
    EXPECT_EQ(f.panel->main_view()->depth_digits()->depth(), s.depth) << "shown at the next frame";
  }

  // Alarm depth 0 clears both depth alarms and stops the check.
  f.panel->alarm_banner()->clear_all();
  f.panel->on_depth(60);
  ASSERT_EQ(f.panel->alarm_banner()->shown_id(), 0);
  f.bundles.snd.s_enable_depth_alarm_snd_dlgt.invoke(&f.id, 0);
  EXPECT_EQ(f.panel->alarm_banner()->shown_id(), -1);
  f.panel->on_depth(40);
  EXPECT_EQ(f.panel->alarm_banner()->shown_id(), -1);
}

// The depth alarms' texts are the language's formats filled with the alarm
// depth; a text with another placeholder is shown as it is.
TEST(sounder_freq_panel, the_alarm_texts_carry_the_alarm_depth) {
  sounder_fixture f;
  f.bundles.snd.s_enable_depth_alarm_snd_dlgt.invoke(&f.id, 50);
  f.panel->on_depth(48);
  f.panel->on_depth(52);
  s_test::s_recording_surface surface;
  f.panel->paint(&surface);
  EXPECT_EQ(s_platform::to_utf8(f.panel->alarm_banner()->text()), "Depth > 50 m");
  f.language.texts["loc_alarm_depth_more"] = L"Deeper than %s";
  f.panel->update_texts(&f.language);
  f.panel->paint(&surface);
  EXPECT_EQ(s_platform::to_utf8(f.panel->alarm_banner()->text()), "Deeper than %s");
}

// "DPH1" goes out only from the depth output channel, only while the
// bottom search is on and only for a bottom found (the search's 0 is none);
// the payload is the depth as the NMEA output reads it.
TEST(sounder_freq_panel, the_depth_is_published_only_by_the_depth_output_channel) {
  sounder_fixture f;
  s_test::s_payload_watch<s_data::s_depth_struct> published;
  f.store->add_listener(s_core::fourcc("DPH1"), &published, 0xFFFFFFFFu);
  const s_id_trn_channel other(L"TRX1", 1);
  const auto marker = [&](double depth) {
    s_data::s_depth_struct mark;
    mark.depth = depth;
    f.store->put_data(s_proto::packet_type::dph1, mark, 0);
  };

  f.panel->on_depth(21.5); // not the depth output yet
  f.bundles.snd.s_set_depth_out_channel_dlgt.invoke(&other, 1);
  f.panel->on_depth(22.5);
  marker(-1);
  f.bundles.snd.s_set_depth_out_channel_dlgt.invoke(&f.id, 1);
  f.panel->on_depth(0); // no bottom found
  f.panel->on_depth(23.25);
  f.bundles.snd.s_enable_search_ground_dlgt.invoke(&f.id, false);
  f.panel->on_depth(24.5);
  marker(-2);
  const auto seen = published.wait_for(3);
  f.store->remove_listener(s_core::fourcc("DPH1"), &published);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].depth, -1);
  EXPECT_EQ(seen[1].depth, 23.25);
  EXPECT_EQ(seen[1].formatter, L"DBT");
  EXPECT_EQ(seen[1].talker, L"SD");
  EXPECT_EQ(seen[1].digits_before, 3);
  EXPECT_EQ(seen[1].digits_after, 2);
  EXPECT_EQ(seen[2].depth, -2);
  EXPECT_EQ(f.panel->depth_payload().depth, 0) << "switching the search shows no depth";
}

// A click in the mark column sends a mark request with the point of that
// column; the mark is drawn when the request comes back from the store.
TEST(sounder_freq_panel, a_mark_goes_through_the_store_and_is_drawn_where_its_line_was) {
  sounder_fixture f;
  s_test::s_payload_watch<s_data::s_request_set_point_struct> marks;
  f.store->add_listener(s_core::fourcc("RSP1"), &marks, 0xFFFFFFFFu);
  s_data::s_position_struct position;
  position.latitude = 60.5;
  position.longitude = 5.25;
  f.deliver(s_proto::packet_type::pos1, position);
  f.lines_of(3, sounder_line(), 101);

  f.panel->on_mark(f.panel->extended_view(), 1023);
  f.panel->on_mark(f.panel->main_view(), 1023); // the newest column
  f.panel->on_mark(f.panel->main_view(), 5000); // no such column
  const auto requests = marks.wait_for(2);
  ASSERT_EQ(requests.size(), 2u) << "the extended view makes no mark";
  const auto& sent = requests[0];
  EXPECT_EQ(sent.point.ping_number, 103u);
  EXPECT_EQ(sent.point.latitude, 60.5);
  EXPECT_EQ(sent.channel_id, L"TRX1");
  EXPECT_EQ(sent.channel_index, 0u);
  EXPECT_EQ(sent.word, 0u);
  EXPECT_EQ(sent.store, 1);
  EXPECT_EQ(requests[1].point.ping_number, 0u) << "an all-zero point";

  s_test::poll_until([&] { return f.panel->main_view()->grid()->mark_count() == 1; });
  EXPECT_EQ(f.panel->main_view()->grid()->mark_count(), 1u);

  // Marks of another channel, and a point no line had, mark nothing.
  s_data::s_request_set_point_struct other = sent;
  other.channel_index = 1;
  f.store->put_data(s_proto::packet_type::rsp1, other, 0);
  other.channel_index = 0;
  other.point.ping_number = 999;
  f.store->put_data(s_proto::packet_type::rsp1, other, 0);
  marks.wait_for(4);
  f.store->remove_listener(s_core::fourcc("RSP1"), &marks);
  EXPECT_EQ(f.panel->main_view()->grid()->mark_count(), 1u);

  // Without a store a click sends nothing.
  f.panel->unsubscribe_packets(nullptr);
  f.panel->on_mark(f.panel->main_view(), 1023);
}

// No view's window ends below the 1000 m a view can show, however it is set:
// the range asked for the transceiver stays within what its lines may have.
TEST(sounder_freq_panel, no_range_announced_deeper_than_a_view_shows) {
  sounder_fixture f;
  auto& snd = f.bundles.snd;
  snd.s_set_shift_range_snd_dlgt.invoke(&f.id, 10, 15); // a profile's 1000 m from 10 m
  EXPECT_EQ(f.events("set_ranges_sounder"), strings{"set_ranges_sounder(TRX1/0, 1000)"});
  snd.s_set_shift_range_snd_dlgt.invoke(&f.id, 0, 11);      // 300 m
  snd.s_set_shift_range_snd_ext_dlgt.invoke(&f.id, 990, 7); // a pelagic 80 m from 990 m
  EXPECT_EQ(f.panel->extended_view()->grid()->view_start(), 920);
  EXPECT_EQ(f.events("set_ranges_sounder").back(), "set_ranges_sounder(TRX1/0, 1000)");

  f.panel->activate_view();
  f.panel->step_shift(800);
  EXPECT_EQ(f.panel->get_shift(), 700);
  f.panel->step_range(10);
  EXPECT_EQ(f.panel->get_shift(), 0) << "the deepest range shows from the surface";
  EXPECT_EQ(f.panel->get_range(), 1000);
  for (const std::string& e : f.events("set_ranges_sounder"))
    EXPECT_EQ(e, "set_ranges_sounder(TRX1/0, 1000)");
}

TEST(sounder_freq_panel, the_pointer_shows_depth_bottom_and_position_of_its_line) {
  sounder_fixture f;
  s_test::s_kept_tooltip tooltip;
  f.panel->set_tooltip_ctrl(&tooltip);
  s_data::s_position_struct position;
  position.latitude = 60.5;
  position.longitude = -5.25;
  f.deliver(s_proto::packet_type::pos1, position);
  f.panel->on_depth(41.5);
  f.line(1, sounder_line());

  const s_point at{100, 120};
  f.panel->on_cursor(f.panel->main_view(), &at, 0.25, 1023); // the newest column
  EXPECT_EQ(s_platform::to_utf8(tooltip.text), "1.25 m\nDepth: 41.50 m\nPos.: 60°30.000N 5°15.000W\n");
  EXPECT_EQ(tooltip.shown_by, 2000u);
  EXPECT_EQ(tooltip.at.x, 100);
  f.panel->on_cursor(f.panel->main_view(), &at, 0.5, 10);
  EXPECT_EQ(s_platform::to_utf8(tooltip.text), "2.50 m\n") << "a column without a line";
  f.panel->on_leave();
  EXPECT_EQ(tooltip.shown_by, 0u);
}

// The settings' palette slider gives a signed level through the byte of
// set_gain: -30 colours weaker, 30 stronger, and both come back as given.
TEST(sounder_freq_panel, the_palette_gain_is_a_signed_level) {
  sounder_fixture f;
  f.panel->activate_view();
  const strings announced = f.events("activate_channel");
  ASSERT_EQ(announced, strings{"activate_channel(view)"});
  i_echo_channel* channel = f.panel;
  s_test::s_recording_holder* holder = f.pool.holders[main_holder];
  for (int level : {-30, 0, 30}) {
    channel->set_gain(static_cast<unsigned char>(level));
    EXPECT_EQ(static_cast<signed char>(channel->get_gain()), level);
    EXPECT_EQ(f.panel->main_view()->palette_bar()->gain(), level);
    const float factor = holder->gain;
    if (level < 0)
      EXPECT_LT(factor, 1.0f);
    else if (level > 0)
      EXPECT_GT(factor, 1.0f);
    else
      EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(factor, f.panel->main_view()->palette_bar()->gain_factor());
  }
}

// Every handler of the panel's bundles changes what it should; an event for
// another channel changes nothing.
TEST(sounder_freq_panel, every_handler_changes_what_it_should) {
  sounder_fixture f;
  const s_id_trn_channel other(L"TRX1", 1);
  auto& snd = f.bundles.snd;
  s_gui_snd_ch* main = f.panel->main_view();
  s_gui_snd_ch* ext = f.panel->extended_view();
  using e_mode_view_main = s_sounder::e_mode_view_main;
  using e_mode_view_ext = s_sounder::e_mode_view_ext;
  const struct {
    const char* name;
    std::function<void()> fire;
    std::function<void()> check;
  } cases[] = {
      {"shift and range of another channel", [&] { snd.s_set_shift_range_snd_dlgt.invoke(&other, 10, 4); },
       [&] { EXPECT_EQ(main->grid()->view_start(), 0); }},
      {"shift and range of the main view, announced as the deepest end",
       [&] { snd.s_set_shift_range_snd_dlgt.invoke(&f.id, 10, 4); },
       [&] {
         EXPECT_EQ(main->grid()->view_start(), 10);
         EXPECT_EQ(main->grid()->range(), 30);
         EXPECT_EQ(f.events("set_ranges_sounder"), strings{"set_ranges_sounder(TRX1/0, 40)"});
       }},
      {"the same scales again announce nothing", [&] { snd.s_set_shift_range_snd_dlgt.invoke(&f.id, 10, 4); },
       [&] { EXPECT_TRUE(f.events("set_ranges_sounder").empty()); }},
      {"shift and range of the extended view",
       [&] { snd.s_set_shift_range_snd_ext_dlgt.invoke(&f.id, 50, 2); },
       [&] {
         EXPECT_EQ(ext->grid()->view_end(), 65);
         EXPECT_EQ(f.events("set_ranges_sounder"), strings{"set_ranges_sounder(TRX1/0, 65)"});
       }},
      {"filter of the extended view", [&] { snd.s_set_filter_db_dlgt.invoke(&f.id, 3, true); },
       [&] {
         EXPECT_EQ(ext->palette_bar()->filter(), 3);
         EXPECT_EQ(main->palette_bar()->filter(), 0);
       }},
      {"filter of the main view", [&] { snd.s_set_filter_db_dlgt.invoke(&f.id, 2, false); },
       [&] { EXPECT_EQ(main->palette_bar()->filter(), 2); }},
      {"palette shift of the extended view", [&] { snd.s_set_palette_gain_dlgt.invoke(&f.id, -30, true); },
       [&] {
         EXPECT_EQ(ext->palette_bar()->gain(), -30);
         EXPECT_EQ(f.pool.holders[ext_holder]->gain, ext->palette_bar()->gain_factor());
         EXPECT_EQ(main->palette_bar()->gain(), 0);
       }},
      {"palette shift of the main view", [&] { snd.s_set_palette_gain_dlgt.invoke(&f.id, 12, false); },
       [&] {
         EXPECT_EQ(main->palette_bar()->gain(), 12);
         EXPECT_EQ(f.pool.holders[main_holder]->gain, main->palette_bar()->gain_factor());
       }},
      {"dB step of both", [&] { snd.s_set_scale_db_dlgt.invoke(&f.id, 3); },
       [&] {
         EXPECT_EQ(main->palette_bar()->step(), 3);
         EXPECT_EQ(ext->palette_bar()->step(), 3);
       }},
      {"ping filter of both",
       [&] { snd.s_set_ping_filter_dlgt.invoke(&f.id, s_sounder::e_snd_filter::normal); },
       [&] {
         EXPECT_EQ(main->ping_filter(), 2);
         EXPECT_EQ(f.pool.holders[main_holder]->filter, 2);
         EXPECT_EQ(f.pool.holders[ext_holder]->filter, 2);
       }},
      {"main view mode", [&] { snd.s_set_view_mode_main_dlgt.invoke(&f.id, e_mode_view_main::contour); },
       [&] { EXPECT_EQ(f.panel->get_view_mode_main(), 3); }},
      {"extended view locked to the bottom",
       [&] { snd.s_set_view_mode_ext_dlgt.invoke(&f.id, e_mode_view_ext::bottom); },
       [&] {
         EXPECT_EQ(f.panel->get_view_mode_ext(), 1);
         EXPECT_FALSE(ext->grid()->is_downward(1)) << "counted up from the bottom";
         EXPECT_FALSE(ext->grid()->set_shift(6)) << "at most 5 m";
       }},
      {"grid lines", [&] { snd.s_set_cnt_gridlines_dlgt.invoke(7); },
       [&] {
         EXPECT_EQ(main->grid()->grid_line_count(), 7);
         EXPECT_EQ(ext->grid()->grid_line_count(), 7);
         EXPECT_EQ(f.panel->graph()->grid()->grid_line_count(), 7);
       }},
      {"a-scopes", [&] { snd.s_ascope_enable_dlgt.invoke(true); },
       [&] {
         EXPECT_TRUE(main->ascope_shown());
         EXPECT_TRUE(ext->ascope_shown());
         EXPECT_TRUE(f.panel->graph()->ascope_placeholder()->is_visible());
       }},
      {"the extended display from the operator, while the panel is not active",
       [&] { snd.s_change_ext_view_dlgt.invoke(true); },
       [&] { EXPECT_TRUE(f.events("activate_ext_view").empty()); }},
      {"the extended display from the operator",
       [&] {
         f.panel->activate();
         snd.s_change_ext_view_dlgt.invoke(true);
       },
       [&] {
         EXPECT_EQ(f.events("activate_ext_view"), strings{"activate_ext_view(TRX1/0, 1)"});
         EXPECT_EQ(f.panel->get_ext_display(), 1);
         EXPECT_TRUE(ext->is_visible());
         EXPECT_NEAR(main->get_height(), 200, 4) << "half the panel";
       }},
      {"the graph below the main view", [&] { snd.s_activate_ext_view_dlgt.invoke(&f.id, 2); },
       [&] {
         EXPECT_FALSE(ext->is_visible());
         EXPECT_TRUE(f.panel->graph()->is_visible());
         EXPECT_NEAR(main->get_height(), 300, 4) << "three quarters of the panel";
       }},
      {"magnifier on the active view",
       [&] {
         f.panel->activate_view();
         snd.s_magnifier_trigger_dlgt.invoke(true);
       },
       [&] { EXPECT_TRUE(main->is_zoom_shown()); }},
      {"event marks switch the magnifier off", [&] { snd.s_em_enable_dlgt.invoke(true); },
       [&] {
         EXPECT_TRUE(main->grid()->mark_column_on());
         EXPECT_FALSE(main->is_zoom_shown());
       }},
      {"gain and automatic gain reach the bottom search's proposals",
       [&] {
         snd.s_set_gain_dlgt.invoke(&f.id, 5, true);
         f.panel->on_gain(6);
       },
       [&] {
         EXPECT_EQ(f.events("set_gain"), (strings{"set_gain(TRX1/0, 5, 1)", "set_gain(TRX1/0, 6, 1)"}));
       }},
      {"transceiver lost: no connection instead of its alarms, and no depth",
       [&] {
         s_test::s_recording_surface surface;
         f.panel->on_depth(30);
         f.panel->paint(&surface);
         ASSERT_EQ(main->depth_digits()->depth(), 30);
         f.panel->alarm_banner()->raise(4);
         s_data::s_cfg_sounder_struct config;
         config.source_id = L"TRX1";
         snd.s_snd_installed_dlgt.invoke(config, false, 0);
         f.panel->paint(&surface);
       },
       [&] {
         EXPECT_EQ(f.panel->alarm_banner()->shown_id(), 3);
         EXPECT_EQ(f.panel->depth_payload().depth, 0);
         EXPECT_EQ(main->depth_digits()->depth(), 0);
         // Shown for as long as the transceiver stays lost.
         std::vector<int> shown;
         for (int second = 0; second < 10; ++second) {
           f.panel->on_tick(1000);
           shown.push_back(f.panel->alarm_banner()->shown_id());
         }
         EXPECT_EQ(shown, std::vector<int>(10, 3));
       }},
      {"transceiver online clears no connection",
       [&] {
         s_data::s_cfg_sounder_struct config;
         config.source_id = L"TRX1";
         snd.s_snd_installed_dlgt.invoke(config, true, 1);
         f.panel->on_tick(1000);
       },
       [&] { EXPECT_EQ(f.panel->alarm_banner()->shown_id(), -1); }},
      {"bottom search off",
       [&] {
         f.panel->on_depth(30);
         snd.s_enable_search_ground_dlgt.invoke(&f.id, false);
         f.panel->on_depth(31);
       },
       [&] {
         EXPECT_FALSE(f.panel->search_on());
         EXPECT_EQ(f.panel->depth_payload().depth, 0);
         EXPECT_EQ(f.panel->current_point().bottom_depth, 0);
         EXPECT_EQ(main->depth_digits()->depth(), 0);
       }},
      {"bottom search on", [&] { snd.s_enable_search_ground_dlgt.invoke(&f.id, true); },
       [&] {
         f.panel->on_depth(32);
         EXPECT_EQ(f.panel->depth_payload().depth, 32);
       }},
      {"danger depth 0 clears its alarm",
       [&] {
         snd.s_enable_danger_depth_alarm_snd_dlgt.invoke(&f.id, 40);
         f.panel->alarm_banner()->clear_all();
         f.panel->on_depth(30);
         EXPECT_EQ(f.panel->alarm_banner()->shown_id(), 2);
         snd.s_enable_danger_depth_alarm_snd_dlgt.invoke(&f.id, 0);
       },
       [&] { EXPECT_EQ(f.panel->alarm_banner()->shown_id(), -1); }},
      {"the thermistor's condition stops the temperature",
       [&] {
         s_data::s_temperature_struct temperature;
         temperature.source_id = L"TRX1";
         temperature.source_kind = 1;
         temperature.temperature = 8;
         f.deliver(s_proto::packet_type::tpw1, temperature);
         f.line(1, sounder_line());
         EXPECT_EQ(f.pool.committed(graph_holder), 1u);
         s_data::s_message_struct message;
         message.code = 2;
         message.text = L"TRX1";
         message.value = 0;
         message.flags = s_data::s_message_struct::condition_report;
         f.bundles.ctrl.s_message_dlgt.invoke(message);
         f.line(2, sounder_line());
       },
       [&] { EXPECT_EQ(f.pool.committed(graph_holder), 1u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.bundles.events.take();
    c.fire();
    c.check();
  }
}

// The water temperature curve starts at its first value, whichever source
// gives it: the ship's instrument or the sounder's own thermistor. Its first
// column is one segment of the graph's own height, never a climb from 0.
TEST(sounder_freq_panel, the_temperature_curve_starts_at_its_first_value) {
  for (const bool thermistor : {false, true}) {
    SCOPED_TRACE(thermistor ? "the thermistor" : "the ship's instrument");
    sounder_fixture f;
    s_test::s_recording_holder* graph = f.pool.holders[graph_holder];
    s_data::s_temperature_struct temperature;
    temperature.source_id = thermistor ? L"TRX1" : L"";
    temperature.source_kind = thermistor ? 1 : 0;
    temperature.temperature = 12.5;
    f.deliver(s_proto::packet_type::tpw1, temperature);
    graph->start_line();
    f.line(1, sounder_line());
    ASSERT_EQ(graph->committed.size(), 1u);
    strings fills;
    for (const std::string& op : graph->ops)
      if (op.rfind("fill_line_part", 0) == 0)
        fills.push_back(op.substr(op.find(", ") + 2));
    EXPECT_EQ(fills, strings{"2, " + std::to_string(s_gui_graph_panel::segment_rows) + ")"});
  }
}

// The search answers on its own thread, so the depth of a line from before
// the transceiver was lost may come after the panel was told: it is not
// shown. Lines after the loss bring depths again.
TEST(sounder_freq_panel, a_depth_for_a_line_from_before_the_loss_is_dropped) {
  sounder_fixture f;
  s_test::s_recording_surface surface;
  f.line(1, sounder_line());
  s_data::s_cfg_sounder_struct config;
  config.source_id = L"TRX1";
  f.bundles.snd.s_snd_installed_dlgt.invoke(config, false, 0);
  {
    std::lock_guard<std::mutex> hold(f.search.lock);
    ASSERT_EQ(f.search.line_generations.size(), 1u);
    f.search.answering = f.search.line_generations[0];
  }
  f.panel->on_depth(30.01);
  f.panel->paint(&surface);
  EXPECT_EQ(f.panel->depth_payload().depth, 0);
  EXPECT_EQ(f.panel->main_view()->depth_digits()->depth(), 0);

  f.bundles.snd.s_snd_installed_dlgt.invoke(config, true, 0);
  f.line(2, sounder_line());
  {
    std::lock_guard<std::mutex> hold(f.search.lock);
    ASSERT_EQ(f.search.line_generations.size(), 2u);
    EXPECT_NE(f.search.line_generations[1], f.search.line_generations[0]);
    f.search.answering = f.search.line_generations[1];
  }
  f.panel->on_depth(31);
  f.panel->paint(&surface);
  EXPECT_EQ(f.panel->depth_payload().depth, 31);
  EXPECT_EQ(f.panel->main_view()->depth_digits()->depth(), 31);
}

// A lost transceiver's panel says so for the whole loss: the banner keeps
// "No conn", every view its greyed caption and empty a-scope, the main
// view greyed dashes where its depth stood, tick after tick; a panel hidden
// (its tab not chosen) when the loss came says it from its first frame
// shown. Back, the live look returns.
TEST(sounder_freq_panel, a_lost_transceiver_says_so_in_every_view_for_the_whole_loss) {
  for (const bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "hidden at the loss, then shown" : "shown");
    sounder_fixture f;
    s_test::s_recording_surface surface;
    f.bundles.snd.s_ascope_enable_dlgt.invoke(true);
    f.bundles.snd.s_activate_ext_view_dlgt.invoke(&f.id, 1);
    f.line(1, sounder_line());
    f.panel->on_depth(30);
    f.panel->paint(&surface);
    s_data::s_cfg_sounder_struct config;
    config.source_id = L"TRX1";
    f.panel->set_visible(!hidden);
    f.bundles.snd.s_snd_installed_dlgt.invoke(config, false, 0);
    for (int second = 0; second < 5; ++second)
      f.panel->tick(1000);
    f.panel->set_visible(true);
    s_gui_snd_ch* const views[] = {f.panel->main_view(), f.panel->extended_view()};
    for (int second = 0; second < 20; ++second) {
      f.panel->paint(&surface);
      for (s_gui_snd_ch* view : views) {
        ASSERT_TRUE(view->lost()) << second << " s";
        EXPECT_EQ(view->label()->text_color(0), greyed(view->depth_digits()->text_color()));
      }
      ASSERT_TRUE(f.panel->main_view()->depth_digits()->lost()) << second << " s";
      ASSERT_EQ(f.panel->alarm_banner()->shown_id(), 3) << second << " s";
      f.panel->tick(1000);
    }

    f.bundles.snd.s_snd_installed_dlgt.invoke(config, true, 0);
    f.panel->paint(&surface);
    for (s_gui_snd_ch* view : views) {
      EXPECT_FALSE(view->lost());
      EXPECT_EQ(view->label()->text_color(0), view->depth_digits()->text_color());
    }
    EXPECT_FALSE(f.panel->main_view()->depth_digits()->lost());
    EXPECT_EQ(f.panel->alarm_banner()->shown_id(), s_alarm_entries::none);
  }
}

// Lines that stop (a transceiver switched off, its pinging stopped) leave
// their depth greyed from the second tick without one (lines come here far
// faster than a tick), long before a loss is declared; the next line brings
// the live look back at once.
TEST(sounder_freq_panel, a_depth_greys_once_its_lines_stay_away) {
  sounder_fixture f;
  s_test::s_recording_surface surface;
  s_gui_depth_digit_panel* digits = f.panel->main_view()->depth_digits();
  f.lines_of(3, sounder_line());
  f.panel->on_depth(30);
  f.panel->tick(1000);
  f.panel->paint(&surface);
  EXPECT_FALSE(digits->stale()) << "lines came since the last tick";
  f.panel->tick(1000);
  EXPECT_TRUE(digits->stale()) << "a whole tick without a line";
  f.panel->tick(1000);
  EXPECT_TRUE(digits->stale());
  EXPECT_EQ(digits->depth(), 30) << "the depth stays, greyed";
  f.line(4, sounder_line());
  f.panel->paint(&surface);
  EXPECT_FALSE(digits->stale()) << "a line came";
}

// A new range or shift marks the join in the main view as a jump in time
// does (a column of the jump mark, an empty history point): the columns
// before it stay at the scale they were drawn at. The lines of the first
// second after it are left out, so the ranges stepped through on the way to
// another leave no column of their own. Lines at the same window mark
// nothing.
TEST(sounder_freq_panel, a_new_range_or_shift_is_marked_in_the_history) {
  sounder_fixture f;
  s_test::s_recording_holder* main = f.pool.holders[main_holder];
  const int mark = s_test::s_recording_holder::fill_mark + i_gui_draw_texture_data::jump_mark_level;
  const s_data::s_sounder_struct payload = sounder_line();
  // Ten lines a second.
  uint64_t stamp = 1000;
  const auto line = [&](int32_t tag) {
    s_proto::i_packet* packet =
        s_proto::create_packet(sc1(0).code, stamp, &payload, uint16_t(sizeof payload));
    packet->set_tag(tag);
    f.panel->on_packet(packet);
    packet->release();
    stamp += 10;
  };
  const auto window = [&](unsigned short shift, unsigned char index) {
    f.bundles.snd.s_set_shift_range_snd_dlgt.invoke(&f.id, shift, index);
  };
  line(1);
  line(2);
  window(0, 4);
  for (int32_t tag = 3; tag <= 13; ++tag)
    line(tag); // 3 to 12 within the second after it
  // Three steps a fifth of a second apart, then the shift.
  for (unsigned char index : {5, 6, 7}) {
    window(0, index);
    line(14);
    line(15);
  }
  window(5, 7);
  for (int32_t tag = 16; tag <= 26; ++tag)
    line(tag);
  line(27);
  ASSERT_EQ(main->committed.size(), 7u);
  for (size_t column : {2u, 4u})
    EXPECT_EQ(main->committed[column], std::vector<int>(s_test::s_recording_holder::rows, mark)) << column;
  std::vector<uint32_t> pings;
  for (uint32_t column = 1017; column < 1024; ++column)
    pings.push_back(f.panel->history_point(column)->ping_number);
  EXPECT_EQ(pings, (std::vector<uint32_t>{1, 2, 0, 13, 0, 26, 27}));
}

// The station's wall clock set back (or on) by any amount just after a new
// range, its stamps taken as the store takes them: the view leaves out the
// lines of the second after the change, then draws every line again, as it
// does with a clock left alone. The depth digits go on all the while.
TEST(sounder_freq_panel, a_clock_set_back_or_on_at_a_new_range_keeps_the_view_drawing) {
  for (const int64_t move :
       {int64_t(0), int64_t(-100), int64_t(-360000), int64_t(-8640000), int64_t(360000)}) {
    SCOPED_TRACE("the wall clock moved by " + std::to_string(move) + " hundredths");
    sounder_fixture f;
    s_test::s_recording_holder* main = f.pool.holders[main_holder];
    const s_data::s_sounder_struct payload = sounder_line();
    s_proto::s_stamp_sequence stamps;
    uint64_t steady = 1000;
    int64_t offset = 4'000'000'000;
    // Ten lines a second of the monotonic clock.
    const auto line = [&](int32_t tag) {
      const uint64_t stamp = stamps.next(uint64_t(offset + int64_t(steady)), steady);
      s_proto::i_packet* packet =
          s_proto::create_packet(sc1(0).code, stamp, &payload, uint16_t(sizeof payload));
      packet->set_tag(tag);
      f.panel->on_packet(packet);
      packet->release();
      steady += 10;
    };
    int32_t tag = 1;
    for (; tag <= 5; ++tag)
      line(tag);
    f.bundles.snd.s_set_shift_range_snd_dlgt.invoke(&f.id, 0, 5);
    offset += move;
    for (; tag <= 20; ++tag)
      line(tag); // within the second after it, and a little more
    const size_t drawn = main->committed.size();
    for (; tag <= 40; ++tag)
      line(tag);
    EXPECT_EQ(main->committed.size(), drawn + 20) << "every line of the two seconds after";
  }
}

// The operator's wheel on a scale goes out as the views' shift and range;
// the panel's own handler sets them and announces the range.
TEST(sounder_freq_panel, a_scale_moved_by_the_operator_goes_out_and_comes_back) {
  sounder_fixture f;
  f.panel->main_view()->grid()->step_range(2);
  EXPECT_EQ(f.events("set_"), (strings{"set_shift_range_snd(TRX1/0, 0, 2)", "set_ranges_sounder(TRX1/0, 15)",
                                       "set_shift_range_snd_ext(TRX1/0, 0, 0)"}));
  i_echo_channel* channel = f.panel;
  EXPECT_EQ(channel->get_range(), 15);
  EXPECT_TRUE(channel->step_shift(3));
  EXPECT_EQ(channel->get_shift(), 3);
  EXPECT_EQ(f.events("set_ranges_sounder"), strings{"set_ranges_sounder(TRX1/0, 18)"});
}

// The panel's visibility switches its frequency on the transceiver.
TEST(sounder_freq_panel, showing_the_panel_enables_its_frequency) {
  sounder_fixture f;
  f.panel->set_visible(false);
  f.panel->set_visible(true);
  EXPECT_EQ(f.events("frequency_enable"),
            (strings{"frequency_enable(TRX1/0, 0)", "frequency_enable(TRX1/0, 1)"}));
}

// The bottom search finds the bottom of the lines on its own thread; the
// panel keeps it with the line, and the next frame shows it.
TEST(sounder_freq_panel, the_bottom_search_finds_the_bottom_of_its_lines) {
  sounder_fixture f(true);
  const s_data::s_sounder_struct line = sounder_line(L"TRX1", 60, 35.2);
  int32_t tag = 0;
  const bool found = s_test::poll_until(
      [&] {
        f.line(++tag, line);
        return std::fabs(f.panel->depth_payload().depth - 35.2) < 0.3;
      },
      10000);
  ASSERT_TRUE(found) << "depth " << f.panel->depth_payload().depth << " after " << tag << " lines";
  f.line(++tag, line);
  EXPECT_NEAR(f.panel->history_point(1023)->bottom_depth, 35.2, 0.3);
  s_test::s_recording_surface surface;
  f.panel->paint(&surface);
  EXPECT_NEAR(f.panel->main_view()->depth_digits()->depth(), 35.2, 0.3);
}

// A panel of any size, its transceiver lost or a danger depth under it:
// the banner is there (visible, inside the panel, as wide as the panel
// leaves it up to its full 150 pixels), its text kept within it, and the
// alarm's sound asked for, whatever was drawn before.
RC_GTEST_PROP(sounder_freq_panel, every_alarm_and_loss_shows_its_banner_at_every_panel_size, ()) {
  sounder_fixture f;
  const bool lost = *rc::gen::arbitrary<bool>();
  const auto sizes = *rc::gen::nonEmpty(rc::gen::container<std::vector<std::pair<int, int>>>(
      rc::gen::pair(rc::gen::inRange(1, 2000), rc::gen::inRange(1, 1300))));
  if (lost) {
    RC_LOG() << "the transceiver is lost\n";
    s_data::s_cfg_sounder_struct config;
    config.source_id = L"TRX1";
    f.bundles.snd.s_snd_installed_dlgt.invoke(config, false, 0);
  } else {
    RC_LOG() << "a danger depth of 40 m over a 30 m bottom\n";
    f.bundles.snd.s_enable_danger_depth_alarm_snd_dlgt.invoke(&f.id, 40);
    f.panel->on_depth(30);
    f.panel->on_depth(30);
  }
  f.panel->tick(1);
  RC_ASSERT(f.panel->alarm_banner()->shown_id() == (lost ? 3 : 2));
  if (!lost)
    RC_ASSERT(f.events("play_sound_alarm") == strings{"play_sound_alarm(TRX1/0, 2)"});
  for (const auto& [width, height] : sizes) {
    RC_LOG() << "the panel " << width << " x " << height << "\n";
    f.panel->set_size(width, height);
    s_gui_alarm* banner = f.panel->alarm_banner();
    const s_rect r = *banner->get_rect();
    RC_ASSERT(banner->is_visible());
    RC_ASSERT(r.x >= 0);
    RC_ASSERT(r.y >= 0);
    RC_ASSERT(r.x + r.width <= width);
    RC_ASSERT(r.y + r.height <= height);
    RC_ASSERT(r.width == std::min(150, std::max(0, width - 4)) || (width >= 170 && r.width == 150));
    RC_ASSERT(r.height == std::min(60, height));
  }
}
