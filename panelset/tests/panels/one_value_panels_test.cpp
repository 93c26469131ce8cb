// The one-value panels, each a row of one table: the packets it takes and
// the ones its filter refuses, its caption and value text in the English
// texts, the message that greys it and one that does not. Packets come
// through a real store; the labels follow at the next paint.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "language/english/s_english_lang.h"
#include "panelset/panel_factories.h"
#include "panelset/panels/one_value_rules.h"
#include "panelset/panels/s_gui_catch_trawl_panel.h"
#include "panelset/panels/s_gui_coord_panel.h"
#include "panelset/panels/s_gui_number_panel.h"
#include "panelset/panels/s_gui_time_panel.h"
#include "panelset/panels/s_gui_title_panel.h"
#include "platform/utf16.h"
#include "shared/shared_values.h"
#include "storage/s_storage_packets.h"
#include "tests/support/fake_echo_channel.h"
#include "tests/support/hub_recorder.h"
#include "tests/support/packet_watch.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_proto::i_storage_packets;
using testing::ElementsAre;
namespace types = s_proto::packet_type;
using label = s_gui_static_ctrl<i_gui_static_ctrl>;

namespace {

// How the test reaches one kind of panel made by its factory.
struct s_probe {
  // Makes a new panel that the test owns and must release through i_ref.
  std::function<i_gui_window*()> make;
  std::function<label&(i_gui_window*)> caption;
  std::function<label&(i_gui_window*)> value;
  // Gives the panel its caption and value texts; only paint or sync_labels moves them into the
  // labels.
  std::function<void(i_gui_window*, s_resources::i_language*)> texts;
  // The bool picks subscribe or unsubscribe, and the same store must be passed both times.
  std::function<void(i_gui_window*, i_storage_packets*, bool)> subscribe;
  // The bool picks connect or disconnect with the same pair of delegate hubs.
  std::function<void(i_gui_window*, s_gui_sounder_delegates*, s_gui_ctrl_delegates*, bool)> connect;
};

// Each lambda casts the window to T by reference, so building a probe with the wrong T fails with
// std::bad_cast at the first call rather than by reading a wrong object.
template <class T, class F> s_probe probe(F factory) {
  s_probe p;
  p.make = factory;
  p.caption = [](i_gui_window* w) -> label& { return dynamic_cast<T&>(*w).caption_label(); };
  p.value = [](i_gui_window* w) -> label& { return dynamic_cast<T&>(*w).value_label(); };
  p.texts = [](i_gui_window* w, s_resources::i_language* language) {
    // The coordinate panel alone gets its caption set straight to "LAT\nLON" and ignores the
    // language; every other kind takes its texts through update_texts.
    if constexpr (std::is_same_v<T, s_gui_coord_panel>)
      dynamic_cast<T&>(*w).set_caption_text(L"LAT\nLON");
    else
      dynamic_cast<T&>(*w).update_texts(language);
  };
  p.subscribe = [](i_gui_window* w, i_storage_packets* store, bool on) {
    T& panel = dynamic_cast<T&>(*w);
    on ? panel.subscribe_packets(store) : panel.unsubscribe_packets(store);
  };
  p.connect = [](i_gui_window* w, s_gui_sounder_delegates* snd, s_gui_ctrl_delegates* ctrl, bool on) {
    T& panel = dynamic_cast<T&>(*w);
    on ? panel.connect_delegates(snd, ctrl) : panel.disconnect_delegates(snd, ctrl);
  };
  return p;
}

// A message with the cleared flag set, or with flags 0 otherwise. The speed row shows that the
// same code with the flag set must not grey the panel.
s_data::s_message_struct message(uint32_t code, const wchar_t* text, bool cleared = false) {
  s_data::s_message_struct m;
  m.code = code;
  m.text = text;
  m.flags = cleared ? s_data::s_message_struct::condition_cleared : 0;
  return m;
}

// A water reading with a device id and a source kind. In these tests kind 1 is a transceiver's own
// reading, 2 a trawl's, and 0 the one with no device.
s_data::s_temperature_struct temperature(const wchar_t* device, uint32_t kind, double value) {
  s_data::s_temperature_struct t;
  t.source_id = device;
  t.source_kind = kind;
  t.temperature = value;
  return t;
}

s_data::s_trawl_depth_struct trawl_depth(const wchar_t* device, double depth) {
  s_data::s_trawl_depth_struct d;
  d.source_id = device;
  d.depth = depth;
  return d;
}

s_data::s_position_struct position(double latitude, double longitude) {
  s_data::s_position_struct p;
  p.latitude = latitude;
  p.longitude = longitude;
  return p;
}

using s_put = std::function<void(i_storage_packets&)>;

// One panel kind and everything the shared test needs to drive it: the packets to put, the counts
// to wait for, the texts expected and the two messages.
struct s_row {
  const char* name;
  s_probe panel;
  // The packet types the watch listens on, so the test can wait until the store has delivered
  // every packet put.
  std::vector<uint32_t> types;
  // When set, a channel with this id is activated first, and the catch sensors are shown for it.
  const wchar_t* device; // the channel activated first; null: none
  s_put others;          // packets of its types that are not its own
  // How many packets `others` puts: the count the watch waits for before the empty text is
  // checked.
  int other_count;
  s_put own; // its value
  // Added to other_count for the second wait, since the watch counts every delivery since it was
  // added.
  int own_count;
  const char* caption;
  // The value text with nothing of its own shown, and again after `loss` greys it.
  const char* empty;
  const char* shown;
  // Must grey the value and bring back the empty text, while `not_loss`, sent first, must leave it
  // shown and enabled.
  s_data::s_message_struct loss;
  s_data::s_message_struct not_loss;
};

// The rows are built fresh on each call. The put lambdas capture the local structs by copy ([=]),
// so they stay valid after rows() returns.
std::vector<s_row> rows() {
  s_data::s_time_struct zda;
  zda.formatter = L"ZDA";
  zda.hour = 12, zda.minute = 30, zda.second = 5;
  s_data::s_date_struct date;
  date.day = 24, date.month = 6, date.year = 21;
  s_data::s_speed_struct speed;
  speed.speed = 12.34;
  s_data::s_heading_struct heading;
  heading.course = 274.46;
  s_data::s_catch_trawl_struct catch_data;
  catch_data.source_id = L"TRX1";
  catch_data.sensors[0] = 1, catch_data.sensors[1] = 2, catch_data.sensors[2] = 3;
  // A copy of the catch data that differs only in naming no transceiver, so the catch panel must
  // refuse it.
  s_data::s_catch_trawl_struct other_catch = catch_data;
  other_catch.source_id = L""; // names no transceiver
  // For rows whose panel has no foreign packet to refuse; their other_count is 0, so the first
  // wait returns at once.
  const s_put none = [](i_storage_packets&) {};
  return {
      {"time",
       probe<s_gui_time_panel>(create_time_panel),
       {types::tme1.code, types::dat1.code},
       nullptr,
       none,
       0,
       [=](i_storage_packets& s) {
         // The time row puts a time and a date, which is why its own_count is 2.
         s.put_data(types::tme1, zda, 0);
         s.put_data(types::dat1, date, 0);
       },
       2,
       "UTC",
       "00:00:00 00-00-00",
       "12:30:05 24-06-21",
       message(32, L"NMEA1"),
       message(31, L"NMEA1", true)},
      {"speed",
       probe<s_gui_speed_panel>(create_speed_panel),
       {types::spd1.code},
       nullptr,
       none,
       0,
       [=](i_storage_packets& s) { s.put_data(types::spd1, speed, 0); },
       1,
       "SOG",
       "0.0KT",
       "12.3KT",
       message(33, L""),
       message(33, L"", true)},
      {"heading",
       probe<s_gui_heading_panel>(create_heading_panel),
       {types::hdg1.code},
       nullptr,
       none,
       0,
       [=](i_storage_packets& s) { s.put_data(types::hdg1, heading, 0); },
       1,
       "COG",
       "0.0\u00b0",
       "274.5\u00b0",
       message(34, L""),
       message(33, L"")},
      {"water temperature",
       probe<s_gui_temperature_echo_panel>(create_temperature_echo_panel),
       {types::tpw1.code},
       L"TRX1",
       [](i_storage_packets& s) {
         s.put_data(types::tpw1, temperature(L"TRX1", 2, 3.1), 0); // the trawl's sensor
         s.put_data(types::tpw1, temperature(L"TRX2", 1, 9.9), 0); // another transceiver
       },
       2,
       [](i_storage_packets& s) { s.put_data(types::tpw1, temperature(L"TRX1", 1, 8.64), 0); },
       1,
       "TMP",
       "0.0 \u00b0C",
       "8.6 \u00b0C",
       message(2, L"TRX1"),
       message(2, L"TRX2")},
      {"trawl temperature",
       probe<s_gui_temperature_trawl_panel>(create_temperature_trawl_panel),
       {types::tpw1.code},
       L"TRX1",
       [](i_storage_packets& s) {
         s.put_data(types::tpw1, temperature(L"TRX1", 1, 8.6), 0); // the water's thermistor
         s.put_data(types::tpw1, temperature(L"", 2, 9.9), 0);     // names no transceiver
       },
       2,
       [](i_storage_packets& s) { s.put_data(types::tpw1, temperature(L"TRX1", 2, 3.26), 0); },
       1,
       "TMPT",
       "0.0 \u00b0C",
       "3.3 \u00b0C",
       message(12, L"TRX1"),
       message(35, L"TRX1")},
      {"trawl depth",
       probe<s_gui_depth_trawl_panel>(create_depth_trawl_panel),
       {types::tds1.code},
       L"TRX1",
       [](i_storage_packets& s) { s.put_data(types::tds1, trawl_depth(L"", 40), 0); },
       1,
       [](i_storage_packets& s) { s.put_data(types::tds1, trawl_depth(L"TRX1", 85.27), 0); },
       1,
       "TSD",
       "0.0 M",
       "85.3 M",
       message(11, L"TRX1"),
       message(12, L"TRX1")},
      {"catch",
       probe<s_gui_catch_trawl_panel>(create_catch_trawl_panel),
       {types::tfi1.code},
       L"TRX1",
       [=](i_storage_packets& s) { s.put_data(types::tfi1, other_catch, 0); },
       1,
       [=](i_storage_packets& s) { s.put_data(types::tfi1, catch_data, 0); },
       1,
       "TCS",
       " ",
       " ",
       message(10, L"TRX1"),
       message(10, L"TRX2")},
      {"position, one line",
       probe<s_gui_coord_panel>([] { return create_coord_panel(1); }),
       {types::pos1.code},
       nullptr,
       none,
       0,
       [](i_storage_packets& s) { s.put_data(types::pos1, position(-33.5, 151.2), 0); },
       1,
       "LAT\nLON", // kept, not shown
       "0\u00b000.000N 0\u00b000.000W",
       "33\u00b030.000S 151\u00b012.000E",
       message(30, L""),
       message(30, L"", true)},
      {"position, two lines",
       probe<s_gui_coord_panel>([] { return create_coord_panel(0); }),
       {types::pos1.code},
       nullptr,
       none,
       0,
       [](i_storage_packets& s) { s.put_data(types::pos1, position(12.99999999, -0.5), 0); },
       1,
       "LAT\nLON",
       "0\u00b000.000N\n0\u00b000.000W",
       "13\u00b000.000N\n0\u00b030.000W",
       message(30, L""),
       message(31, L"")},
  };
}

// Holds what every panel in the shared table test needs: the English texts, both delegate hubs,
// one store and a surface to paint on.
class panelset_one_value : public ::testing::Test {
protected:
  // Only the store is released here; each test releases its own panels.
  ~panelset_one_value() override { store->i_ref::release(); }

  s_resources::s_english_lang english;
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  i_storage_packets* store = s_proto::create_storage_packets();
  s_test::s_recording_surface surface{640, 480};
};

TEST_F(panelset_one_value, each_panel_takes_its_own_packets_and_greys_on_its_loss) {
  for (const s_row& row : rows()) {
    SCOPED_TRACE(row.name);
    // The same surface, store and hubs serve every row in turn, so each row must unsubscribe and
    // disconnect before the next one starts.
    i_gui_window* panel = row.panel.make();
    ASSERT_NE(panel, nullptr);
    // The order is size, texts, delegates, store: the panel is laid out and connected before any
    // packet can reach it.
    panel->set_size(200, 40);
    row.panel.texts(panel, &english);
    row.panel.connect(panel, &snd, &ctrl, true);
    row.panel.subscribe(panel, store, true);
    // Rows without a device still build a channel, with an empty id, but never activate it.
    s_test::s_fake_echo_channel channel(row.device ? row.device : L"", 0);
    if (row.device)
      snd.s_activate_channel_dlgt.invoke(&channel);
    s_test::s_packet_watch watch;
    for (uint32_t type : row.types)
      store->add_listener(type, &watch, 0xFFFFFFFFu);
    if (row.device) {
      s_catch_sensor_struct shown; // the caught sensors stay hidden: only the state counts
      snd.s_show_catch_sensor_dlgt.invoke(&channel.id, shown);
    }
    label& value = row.panel.value(panel);

    // Foreign packets first: after the wait and a paint, the value must still be the empty text
    // and greyed.
    row.others(*store);
    ASSERT_TRUE(watch.wait_for(size_t(row.other_count)));
    panel->paint(&surface);
    EXPECT_EQ(s_platform::to_utf8(value.text()), row.empty) << "packets not its own are not shown";
    EXPECT_FALSE(value.is_enabled());

    // The second wait counts all deliveries so far, other_count + own_count.
    row.own(*store);
    ASSERT_TRUE(watch.wait_for(size_t(row.other_count + row.own_count)));
    panel->paint(&surface);
    EXPECT_EQ(s_platform::to_utf8(value.text()), row.shown);
    EXPECT_TRUE(value.is_enabled());
    // The caption is checked only after a value arrived, because the time panel's caption follows
    // the clock that sent it.
    EXPECT_EQ(s_platform::to_utf8(row.panel.caption(panel).text()), row.caption);

    // The harmless message goes first, so a panel that greyed on any message would fail here
    // before the real loss is tried.
    ctrl.s_message_dlgt.invoke(row.not_loss);
    panel->paint(&surface);
    EXPECT_EQ(s_platform::to_utf8(value.text()), row.shown);
    EXPECT_TRUE(value.is_enabled()) << "not its loss";

    ctrl.s_message_dlgt.invoke(row.loss);
    panel->paint(&surface);
    EXPECT_EQ(s_platform::to_utf8(value.text()), row.empty);
    EXPECT_FALSE(value.is_enabled()) << "greyed by its loss";

    for (uint32_t type : row.types)
      store->remove_listener(type, &watch);
    row.panel.subscribe(panel, store, false);
    row.panel.connect(panel, &snd, &ctrl, false);
    // After unsubscribing and disconnecting, a reference count of 1 means neither the store nor
    // the hubs still hold the panel.
    EXPECT_EQ(panel->ref_count(), 1);
    panel->i_ref::release();
  }
}

// A panel as the application feeds it, without a store: packets are handed
// to it as the dispatcher would.
template <class T> class s_fed_panel {
public:
  // The language and the hubs are declared before `panel`, so they already exist when the
  // constructor uses them.
  s_fed_panel() {
    panel.set_size(200, 40);
    panel.update_texts(&english);
    panel.connect_delegates(&snd, &ctrl);
  }
  // Disconnects in the destructor body, before the members are destroyed: the panel goes first and
  // the hubs after it.
  ~s_fed_panel() { panel.disconnect_delegates(&snd, &ctrl); }
  // Wraps the payload in a packet of the type's code, with sizeof payload narrowed to uint16_t,
  // and hands it to on_packet directly on this thread. The test's reference is released
  // afterwards.
  template <class P> void feed(s_proto::s_packet_type<P> type, const P& payload) {
    s_proto::i_packet* packet = s_proto::create_packet(type.code, 0, &payload, uint16_t(sizeof payload));
    panel.on_packet(packet);
    packet->i_ref::release();
  }
  // sync_labels moves the panel's state into its labels as a paint would, so the text read is what
  // would be drawn.
  std::string shown() {
    panel.sync_labels();
    return s_platform::to_utf8(panel.value_label().text());
  }

  s_resources::s_english_lang english;
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  T panel;
};

// Both true and false are sent, and each resets the value to 0.0KT, greys it and sets a skip count
// of 3. The 6 and 7 knot packets are dropped, and the 8 knot one is shown.
TEST(panelset_one_value_panel, after_the_player_switch_the_third_packet_shows) {
  s_fed_panel<s_gui_speed_panel> fed;
  s_data::s_speed_struct speed;
  speed.speed = 5;
  fed.feed(types::spd1, speed);
  EXPECT_EQ(fed.shown(), "5.0KT");
  for (bool playing : {true, false}) {
    fed.ctrl.s_player_enable_dlgt.invoke(playing);
    EXPECT_EQ(fed.panel.skip_count(), 3) << "whatever the flag";
    EXPECT_EQ(fed.shown(), "0.0KT");
    EXPECT_FALSE(fed.panel.value_label().is_enabled());
    for (double knots : {6.0, 7.0}) {
      speed.speed = knots;
      fed.feed(types::spd1, speed);
      EXPECT_EQ(fed.shown(), "0.0KT");
    }
    speed.speed = 8;
    fed.feed(types::spd1, speed);
    EXPECT_EQ(fed.shown(), "8.0KT");
    EXPECT_TRUE(fed.panel.value_label().is_enabled());
  }
}

// A LOC clock leaves the default LOC caption; a ZDA clock switches it to UTC. Reloading the texts
// and a player reset both keep UTC.
TEST(panelset_one_value_panel, the_time_caption_follows_the_clock_that_sends) {
  s_fed_panel<s_gui_time_panel> fed;
  EXPECT_EQ(fed.shown(), "00:00:00 00-00-00");
  EXPECT_EQ(s_platform::to_utf8(fed.panel.caption_label().text()), "LOC");
  s_data::s_time_struct time;
  time.formatter = L"LOC";
  time.hour = 7;
  fed.feed(types::tme1, time);
  EXPECT_EQ(fed.shown(), "07:00:00 00-00-00");
  EXPECT_EQ(s_platform::to_utf8(fed.panel.caption_label().text()), "LOC");
  time.formatter = L"ZDA";
  fed.feed(types::tme1, time);
  // Called only to sync the labels before the caption is read.
  fed.shown();
  EXPECT_EQ(s_platform::to_utf8(fed.panel.caption_label().text()), "UTC");
  fed.panel.update_texts(&fed.english);
  EXPECT_EQ(s_platform::to_utf8(fed.panel.caption_label().text()), "UTC") << "the texts keep the source";
  fed.ctrl.s_player_enable_dlgt.invoke(true);
  fed.shown();
  EXPECT_EQ(s_platform::to_utf8(fed.panel.caption_label().text()), "UTC") << "a reset keeps the caption";
}

// The ship's water temperature (NMEA names no device) is shown as it
// arrives, whichever channel is active, until the channel's transceiver
// gives one of its own; it stands in again once that one is gone.
TEST(panelset_one_value_panel, nmea_water_temperature_stands_in_while_the_transceiver_gives_none) {
  s_fed_panel<s_gui_temperature_echo_panel> fed;
  fed.feed(types::tpw1, temperature(L"", 0, 7.7));
  EXPECT_EQ(fed.shown(), "7.7 \u00b0C");
  s_test::s_fake_echo_channel channel(L"TRX1", 1);
  fed.snd.s_activate_channel_dlgt.invoke(&channel);
  fed.snd.s_activate_channel_dlgt.invoke(nullptr); // changes nothing
  // Activating a null channel left the TRX1 device in place.
  EXPECT_EQ(s_platform::to_utf8(fed.panel.channel_device()), "TRX1");
  fed.feed(types::tpw1, temperature(L"", 0, 7.9));
  EXPECT_EQ(fed.shown(), "7.9 \u00b0C") << "a channel without a thermistor of its own";
  EXPECT_TRUE(fed.panel.value_label().is_enabled());

  fed.feed(types::tpw1, temperature(L"TRX1", 1, 8.64));
  EXPECT_EQ(fed.shown(), "8.6 \u00b0C");
  fed.feed(types::tpw1, temperature(L"", 0, 7.5));
  EXPECT_EQ(fed.shown(), "8.6 \u00b0C") << "the channel's own thermistor comes first";

  fed.ctrl.s_message_dlgt.invoke(message(2, L"TRX1")); // its thermistor fails
  EXPECT_EQ(fed.shown(), "0.0 \u00b0C");
  fed.feed(types::tpw1, temperature(L"", 0, 7.4));
  EXPECT_EQ(fed.shown(), "7.4 \u00b0C");
  fed.ctrl.s_message_dlgt.invoke(message(2, L"TRX1"));
  EXPECT_EQ(fed.shown(), "7.4 \u00b0C") << "a thermistor's loss leaves the ship's value";
}

// A transceiver told lost greys every value that came from it, and only
// those; told back it changes nothing (its lines bring the values).
TEST_F(panelset_one_value, a_lost_transceiver_greys_the_values_that_came_from_it) {
  // The catch value has sensor 0 in state 3; its text stays a blank, so only the enabled flag
  // tells lost from live.
  s_data::s_catch_trawl_struct catch_data;
  catch_data.source_id = L"TRX1";
  catch_data.sensors[0] = 3;
  struct s_case {
    const char* name;
    s_probe panel;
    s_put value;
    const char* shown;
    const char* empty;
  };
  const std::vector<s_case> cases = {
      {"trawl temperature", probe<s_gui_temperature_trawl_panel>(create_temperature_trawl_panel),
       [](i_storage_packets& s) { s.put_data(types::tpw1, temperature(L"TRX1", 2, 3.0), 0); }, "3.0 \u00b0C",
       "0.0 \u00b0C"},
      {"trawl depth", probe<s_gui_depth_trawl_panel>(create_depth_trawl_panel),
       [](i_storage_packets& s) { s.put_data(types::tds1, trawl_depth(L"TRX1", 53.7), 0); }, "53.7 M",
       "0.0 M"},
      {"water temperature", probe<s_gui_temperature_echo_panel>(create_temperature_echo_panel),
       [](i_storage_packets& s) { s.put_data(types::tpw1, temperature(L"TRX1", 1, 4.5), 0); }, "4.5 \u00b0C",
       "0.0 \u00b0C"},
      {"catch", probe<s_gui_catch_trawl_panel>(create_catch_trawl_panel),
       [&](i_storage_packets& s) { s.put_data(types::tfi1, catch_data, 0); }, " ", " "},
  };
  // The same configs serve every case: trx2 going offline must leave a TRX1 value, and trx1 going
  // offline must grey it.
  s_data::s_cfg_sounder_struct trx1, trx2;
  trx1.source_id = L"TRX1";
  trx2.source_id = L"TRX2";
  // One TRX1 channel is activated for each case, so each panel follows TRX1.
  s_test::s_fake_echo_channel channel(L"TRX1", 0);
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    i_gui_window* panel = c.panel.make();
    panel->set_size(200, 40);
    c.panel.texts(panel, &english);
    c.panel.connect(panel, &snd, &ctrl, true);
    c.panel.subscribe(panel, store, true);
    snd.s_activate_channel_dlgt.invoke(&channel);
    s_test::s_packet_watch watch;
    // The watch listens on all three types whatever the case, because each case puts only one of
    // them.
    for (uint32_t type : {types::tpw1.code, types::tds1.code, types::tfi1.code})
      store->add_listener(type, &watch, 0xFFFFFFFFu);
    label& value = c.panel.value(panel);
    // Paints, which syncs the labels, before checking both the text and the enabled flag.
    const auto shows = [&](const char* text, bool live) {
      panel->paint(&surface);
      EXPECT_EQ(s_platform::to_utf8(value.text()), text);
      EXPECT_EQ(value.is_enabled(), live);
    };

    c.value(*store);
    // The count is cumulative: 1 now, and 2 after the value is put again.
    ASSERT_TRUE(watch.wait_for(1));
    shows(c.shown, true);
    for (const auto& [config, online] : {std::pair{trx2, false}, std::pair{trx1, true}}) {
      // Neither event may grey the value: the first names another transceiver, and the second
      // reports this one online.
      snd.s_snd_installed_dlgt.invoke(config, online, 0);
      SCOPED_TRACE("another transceiver lost, or this one back");
      shows(c.shown, true);
    }
    // Reporting TRX1 offline greys the value and brings back the case's empty text.
    snd.s_snd_installed_dlgt.invoke(trx1, false, 0);
    shows(c.empty, false);
    c.value(*store); // its lines again
    ASSERT_TRUE(watch.wait_for(2));
    shows(c.shown, true);

    for (uint32_t type : {types::tpw1.code, types::tds1.code, types::tfi1.code})
      store->remove_listener(type, &watch);
    c.panel.subscribe(panel, store, false);
    c.panel.connect(panel, &snd, &ctrl, false);
    // Every case unsubscribes and disconnects before release, so the next case starts on the same
    // store and hubs with no leftover listener.
    panel->i_ref::release();
  }
}

// The trawl panels follow one trawl sonar: the one the operator activated
// last, else (none told installed here) the first that gave their data; a
// value from any other is never shown, and the value shown goes the moment
// the panel follows another. The one followed lost, its value greys and
// the other's is not taken in its place; it comes back with its own.
template <class T> void follows_the_trawl_transceiver(void (*send)(s_fed_panel<T>&, const wchar_t*, double)) {
  s_fed_panel<T> fed;
  s_test::s_fake_echo_channel sounder(L"SND1", 0), first(L"TS1", 0), second(L"TS2", 0);
  s_data::s_cfg_sounder_struct second_config;
  second_config.source_id = L"TS2";
  // Syncs the labels, then checks whom the panel follows and whether its value is live.
  const auto follows = [&](const char* device, bool live) {
    fed.shown();
    EXPECT_EQ(s_platform::to_utf8(fed.panel.followed_device()), device);
    EXPECT_EQ(fed.panel.value_label().is_enabled(), live);
  };
  const std::function<void()> steps[] = {
      [&] {
        SCOPED_TRACE("at the start, a sounder's channel active: the first trawl sonar");
        fed.snd.s_activate_channel_dlgt.invoke(&sounder);
        // Neither trawl sonar is active; TS1 gives data first, so it is followed and TS2's 20.0 is
        // refused.
        send(fed, L"TS1", 61.9);
        send(fed, L"TS2", 20.0);
        follows("TS1", true);
      },
      [&] {
        SCOPED_TRACE("the second activated: the first's value goes at once");
        // Activating TS2 switches the panel at once, and TS1's value is dropped (greyed) before
        // TS2 has sent anything.
        fed.snd.s_activate_channel_dlgt.invoke(&second);
        follows("TS2", false);
        send(fed, L"TS1", 56.6);
        follows("TS2", false);
        send(fed, L"TS2", 21.0);
        follows("TS2", true);
      },
      [&] {
        SCOPED_TRACE("the sounder again: the trawl sonar activated last");
        // Activating a sounder that is not a trawl sonar keeps the last trawl sonar followed,
        // along with its value.
        fed.snd.s_activate_channel_dlgt.invoke(&sounder);
        follows("TS2", true);
        send(fed, L"TS1", 50.0);
        follows("TS2", true);
      },
      [&] {
        SCOPED_TRACE("the followed one lost: grey, and the other's value never in its place");
        // Reported offline, TS2 stays followed but greyed, and TS1's 49.0 is still refused.
        fed.snd.s_snd_installed_dlgt.invoke(second_config, false, 0);
        follows("TS2", false);
        send(fed, L"TS1", 49.0);
        follows("TS2", false);
      },
      [&] {
        SCOPED_TRACE("back: its own value again");
        send(fed, L"TS2", 22.0);
        follows("TS2", true);
      },
  };
  for (const auto& step : steps)
    step();
}

TEST(panelset_one_value_panel, trawl_panels_follow_the_trawl_transceiver) {
  {
    SCOPED_TRACE("trawl depth");
    follows_the_trawl_transceiver<s_gui_depth_trawl_panel>(
        [](s_fed_panel<s_gui_depth_trawl_panel>& f, const wchar_t* device, double depth) {
          f.feed(types::tds1, trawl_depth(device, depth));
        });
  }
  {
    SCOPED_TRACE("trawl temperature");
    follows_the_trawl_transceiver<s_gui_temperature_trawl_panel>(
        [](s_fed_panel<s_gui_temperature_trawl_panel>& f, const wchar_t* device, double celsius) {
          // The trawl temperature gets the value divided by ten, so 61.9 is fed as 6.19 °C, and it
          // is fed with source kind 2.
          f.feed(types::tpw1, temperature(device, 2, celsius / 10));
        });
  }
  {
    SCOPED_TRACE("catch");
    follows_the_trawl_transceiver<s_gui_catch_trawl_panel>(
        [](s_fed_panel<s_gui_catch_trawl_panel>& f, const wchar_t* device, double) {
          // Only the device varies; sensor 0 is always in state 2, so the steps check whom the
          // panel follows and the enabled flag, not the text.
          s_data::s_catch_trawl_struct data;
          data.source_id = device;
          data.sensors[0] = 2;
          f.feed(types::tfi1, data);
        });
  }
}

// With the trawl sonars told installed (as the application tells every
// transceiver at start), the trawl depth follows the lowest-numbered one
// whichever gives its depth first (here, the installation's order), and where there are two its caption
// says whose depth it shows, numbered as the views' captions number them.
TEST(panelset_one_value_panel, the_trawl_depth_follows_the_lowest_numbered_trawl_sonar_and_names_it) {
  // A config with trawl_type 0 is a plain sounder, and any other value marks a trawl sonar.
  const auto installed = [](const wchar_t* device, uint32_t trawl_type) {
    s_data::s_cfg_sounder_struct config;
    config.source_id = device;
    config.trawl_type = trawl_type;
    return config;
  };
  struct s_case {
    const char* name;
    std::vector<s_data::s_cfg_sounder_struct> installation;
    const char* followed;
    const char* caption;
  };
  // In the second case KTRB4 gives its depth first, yet KTRB2 is followed and named "2." In the
  // third, neither name ends in a number, and TS, installed second, is named "2."
  const s_case cases[] = {
      {"one trawl sonar", {installed(L"KTRB1", 0), installed(L"KTRB4", 1)}, "KTRB4", "TSD"},
      {"two, the higher first",
       {installed(L"KTRB1", 0), installed(L"KTRB4", 1), installed(L"KTRB2", 1)},
       "KTRB2",
       "2. TSD"},
      {"two without numbers: their places",
       {installed(L"SND", 0), installed(L"TS", 1), installed(L"TSB", 1)},
       "TS",
       "2. TSD"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    s_fed_panel<s_gui_depth_trawl_panel> fed;
    // Every config is reported online before any depth arrives.
    for (const s_data::s_cfg_sounder_struct& config : c.installation)
      fed.snd.s_snd_installed_dlgt.invoke(config, true, 0);
    // Only the trawl sonars send, in installation order, each a depth of 40.
    for (const s_data::s_cfg_sounder_struct& config : c.installation)
      if (config.trawl_type != 0)
        fed.feed(types::tds1, trawl_depth(config.source_id.c_str(), 40));
    fed.shown();
    EXPECT_EQ(s_platform::to_utf8(fed.panel.followed_device()), c.followed);
    EXPECT_TRUE(fed.panel.value_label().is_enabled());
    EXPECT_EQ(s_platform::to_utf8(fed.panel.caption_label().text()), c.caption);
  }

  // Two installed: the one activated is followed and named.
  s_fed_panel<s_gui_temperature_trawl_panel> fed;
  // Reported with online false, these still count as installed for choosing whom to follow and how
  // to name it.
  for (const s_data::s_cfg_sounder_struct& config : {installed(L"KTRB2", 1), installed(L"KTRB4", 1)})
    fed.snd.s_snd_installed_dlgt.invoke(config, false, 0);
  s_test::s_fake_echo_channel fourth(L"KTRB4", 0);
  fed.snd.s_activate_channel_dlgt.invoke(&fourth);
  fed.feed(types::tpw1, temperature(L"KTRB2", 2, 3.5));
  // KTRB4 is the activated one, so KTRB2's 3.5 is refused and the value stays at the empty text.
  EXPECT_EQ(fed.shown(), "0.0 \u00b0C") << "the one not followed";
  fed.feed(types::tpw1, temperature(L"KTRB4", 2, 2.5));
  EXPECT_EQ(fed.shown(), "2.5 \u00b0C");
  // Two trawl sonars are installed, so the caption is numbered after the followed KTRB4.
  EXPECT_EQ(s_platform::to_utf8(fed.panel.caption_label().text()), "4. TMPT");
}

// What the trawl depth panel shows, read as the skipper reads it: never a
// value of a transceiver it does not follow.
TEST(panelset_one_value_panel, trawl_depth_shows_only_the_followed_transceivers_depth) {
  s_fed_panel<s_gui_depth_trawl_panel> fed;
  s_test::s_fake_echo_channel sounder(L"SND1", 0), trawl(L"TS1", 0);
  // With no channel activated, the first trawl depth is shown as it arrives.
  fed.feed(types::tds1, trawl_depth(L"TS1", 61.9));
  EXPECT_EQ(fed.shown(), "61.9 M") << "before any channel is activated";
  fed.snd.s_activate_channel_dlgt.invoke(&sounder);
  fed.feed(types::tds1, trawl_depth(L"TS1", 56.6));
  EXPECT_EQ(fed.shown(), "56.6 M") << "a sounder's channel active: the trawl sonar's depth goes on";
  // SND1 is the active channel, and its own trawl depth replaces TS1's. TS1's later 55.0 is
  // refused.
  fed.feed(types::tds1, trawl_depth(L"SND1", 12.0));
  EXPECT_EQ(fed.shown(), "12.0 M") << "the active channel's own trawl data first";
  fed.feed(types::tds1, trawl_depth(L"TS1", 55.0));
  EXPECT_EQ(fed.shown(), "12.0 M");
}

// The water temperature of a transceiver's thermistor goes when another
// channel is activated; the ship's instrument then stands in.
TEST(panelset_one_value_panel, another_channel_greys_the_thermistor_of_the_last) {
  s_fed_panel<s_gui_temperature_echo_panel> fed;
  s_test::s_fake_echo_channel first(L"TRX1", 0), second(L"TRX2", 0);
  fed.snd.s_activate_channel_dlgt.invoke(&first);
  fed.feed(types::tpw1, temperature(L"TRX1", 1, 8.64));
  EXPECT_EQ(fed.shown(), "8.6 \u00b0C");
  fed.snd.s_activate_channel_dlgt.invoke(&second);
  // Switching to TRX2 drops TRX1's thermistor value, and the label greys at once.
  EXPECT_EQ(fed.shown(), "0.0 \u00b0C");
  EXPECT_FALSE(fed.panel.value_label().is_enabled());
  // The reading with no device stands in and enables the label again.
  fed.feed(types::tpw1, temperature(L"", 0, 7.5));
  EXPECT_EQ(fed.shown(), "7.5 \u00b0C");
  EXPECT_TRUE(fed.panel.value_label().is_enabled());
}

// A panel asks for a frame only when what it draws changes: a transceiver
// sends its readings again with every line, and each frame on a software
// rasteriser costs the processor. Each step says whether it asks; the
// panel is drawn after each.
template <class T> using t_step = std::tuple<const char*, std::function<void(s_fed_panel<T>&)>, bool>;
// Before each step the invalidation flag is reset, and after the check the labels are synced. Each
// step is thus judged against what the step before it left drawn.
template <class T> void expect_asks(const std::vector<t_step<T>>& steps) {
  s_fed_panel<T> fed;
  s_test::s_fake_echo_channel channel(L"TRX1", 0);
  // The TRX1 channel is active, so the water and catch panels take the TRX1 readings the steps
  // feed.
  fed.snd.s_activate_channel_dlgt.invoke(&channel);
  for (const auto& [name, step, asks] : steps) {
    SCOPED_TRACE(name);
    fed.panel.reset_invalidated();
    step(fed);
    EXPECT_EQ(fed.panel.is_invalidated(), asks);
    fed.shown();
  }
}

TEST(panelset_one_value_panel, a_value_that_leaves_the_panel_as_drawn_asks_for_no_frame) {
  using water = s_gui_temperature_echo_panel;
  const auto tpw = [](double celsius) {
    return [=](s_fed_panel<water>& f) { f.feed(types::tpw1, temperature(L"TRX1", 1, celsius)); };
  };
  // 8.64 and 8.61 both print as 8.6 °C and ask for no frame. A reading that changes the text, the
  // loss, and the value coming back each ask for one.
  expect_asks<water>(
      {{"a first value", tpw(8.64), true},
       {"the same again", tpw(8.64), false},
       {"another of the same text", tpw(8.61), false},
       {"a new text", tpw(8.75), true},
       {"its loss greys it", [](auto& f) { f.ctrl.s_message_dlgt.invoke(message(2, L"TRX1")); }, true},
       {"the value back", tpw(8.75), true}});

  const auto spd = [](double knots) {
    return [=](s_fed_panel<s_gui_speed_panel>& f) {
      s_data::s_speed_struct speed;
      speed.speed = knots;
      f.feed(types::spd1, speed);
    };
  };
  // 5 and 5.01 knots both print as 5.0KT, so the second asks for nothing.
  expect_asks<s_gui_speed_panel>(
      {{"a speed", spd(5), true}, {"the same", spd(5.01), false}, {"faster", spd(6), true}});

  const auto clock = [](uint8_t second) {
    return [=](s_fed_panel<s_gui_time_panel>& f) {
      s_data::s_time_struct time;
      time.formatter = L"ZDA";
      time.hour = 12, time.second = second;
      f.feed(types::tme1, time);
    };
  };
  const auto day = [](s_fed_panel<s_gui_time_panel>& f) {
    s_data::s_date_struct date;
    date.day = 24, date.month = 6, date.year = 21;
    f.feed(types::dat1, date);
  };
  // The date asks once, and the same date again does not; a new second changes the time text and
  // asks.
  expect_asks<s_gui_time_panel>({{"a time", clock(5), true},
                                 {"a date", day, true},
                                 {"the date again", day, false},
                                 {"the next second", clock(6), true}});

  const auto states = [](uint32_t first) {
    return [=](s_fed_panel<s_gui_catch_trawl_panel>& f) {
      s_data::s_catch_trawl_struct data;
      data.source_id = L"TRX1";
      data.sensors[0] = first;
      f.feed(types::tfi1, data);
    };
  };
  // Uses a separate channel object whose id equals the active one's, since the delegate is given
  // only the id's address.
  const auto show_first = [](s_fed_panel<s_gui_catch_trawl_panel>& f) {
    s_test::s_fake_echo_channel channel(L"TRX1", 0);
    s_catch_sensor_struct shown;
    shown.sensor[0] = true;
    f.snd.s_show_catch_sensor_dlgt.invoke(&channel.id, shown);
  };
  // State 3 after state 2 leaves the text alone but changes the indicator drawn, so it still asks
  // for a frame.
  expect_asks<s_gui_catch_trawl_panel>({{"the first sensor shown", show_first, true},
                                        {"a state", states(2), true},
                                        {"the same state", states(2), false},
                                        {"another state, the same text", states(3), true}});
}

TEST(panelset_one_value_panel, catch_indicators_stand_right_to_left_by_state) {
  s_fed_panel<s_gui_catch_trawl_panel> fed;
  // Text colour 0 is set to white, and the indicators' outlines come out in that colour.
  const tpl_s_color<uint8_t> white{255, 255, 255, 255}, dim{90, 90, 90, 255};
  fed.panel.set_text_color(&white, 0);
  fed.panel.set_text_color(&dim, 1);
  s_test::s_fake_echo_channel channel(L"TRX1", 0);
  fed.snd.s_activate_channel_dlgt.invoke(&channel);
  s_catch_sensor_struct shown;
  // Sensors 0 and 2 are shown, which makes the value text " 1   3".
  shown.sensor[0] = shown.sensor[2] = true;
  fed.snd.s_show_catch_sensor_dlgt.invoke(&channel.id, shown);
  EXPECT_EQ(fed.shown(), " 1   3");
  s_data::s_catch_trawl_struct data;
  data.source_id = L"TRX1";
  data.sensors[0] = 2;
  data.sensors[2] = 3;
  fed.feed(types::tfi1, data);
  s_test::s_recording_surface surface(640, 480);
  fed.panel.draw(&surface);
  // In a 200 × 40 panel, sensor 0's indicator is drawn first, at x 164 (ending 6 pixels short of
  // the right edge), and sensor 2's next, at x 131. State 2 fills with one colour and state 3 with
  // two.
  EXPECT_THAT(surface.lines({s_test::e_surface_op::fill_gradient_rect, s_test::e_surface_op::draw_rect}),
              ElementsAre("fill_gradient_rect(rect 164 5 30 30, rgba 0 100 0 255, rgba 0 100 0 255)",
                          "draw_rect(rect 164 5 30 30, rgba 255 255 255 255, 1, false)",
                          "fill_gradient_rect(rect 131 5 30 30, rgba 0 100 0 255, rgba 150 29 29 255)",
                          "draw_rect(rect 131 5 30 30, rgba 255 255 255 255, 1, false)"));
  // After the loss message the panel is drawn again: the outlines stay and the fills are gone.
  fed.ctrl.s_message_dlgt.invoke(message(13, L"TRX1"));
  // Clears the recorded operations so that the second check sees only the second draw.
  surface.forget();
  fed.panel.draw(&surface);
  EXPECT_THAT(surface.lines({s_test::e_surface_op::fill_gradient_rect, s_test::e_surface_op::draw_rect}),
              ElementsAre("draw_rect(rect 164 5 30 30, rgba 255 255 255 255, 1, false)",
                          "draw_rect(rect 131 5 30 30, rgba 255 255 255 255, 1, false)"))
      << "a loss empties the states";
}

TEST(panelset_one_value_panel, a_drag_on_a_connected_panel_moves_the_main_window) {
  s_gui_sounder_delegates snd;
  s_gui_ctrl_delegates ctrl;
  s_test::s_hub_recorder events(snd, ctrl);
  i_gui_title_panel* title = create_title_panel();
  i_gui_speed_panel* speed = create_speed_panel();
  for (i_gui_window* panel : std::initializer_list<i_gui_window*>{title, speed}) {
    panel->set_size(100, 30);
    const s_point p{10, 10};
    // Before connect_delegates both panels leave the press and the release unhandled, and nothing
    // reaches the hubs.
    EXPECT_FALSE(panel->on_lbutton_down(&p, mk_lbutton)) << "not connected: not handled";
    EXPECT_FALSE(panel->on_lbutton_up(&p, 0));
    EXPECT_TRUE(events.take().empty());
  }
  title->connect_delegates(&snd, &ctrl);
  speed->connect_delegates(&snd, &ctrl);
  for (i_gui_window* panel : std::initializer_list<i_gui_window*>{title, speed}) {
    const s_point p{10, 10};
    EXPECT_TRUE(panel->on_lbutton_down(&p, mk_lbutton));
    EXPECT_TRUE(panel->on_lbutton_up(&p, 0));
    // Press and release each pass one movemainwnd event, with 1 and then 0.
    EXPECT_THAT(events.take(), ElementsAre("movemainwnd(1)", "movemainwnd(0)"));
  }
  title->disconnect_delegates(&snd, &ctrl);
  speed->disconnect_delegates(&snd, &ctrl);
  const s_point p{10, 10};
  // After disconnecting, the press is unhandled again.
  EXPECT_FALSE(title->on_lbutton_down(&p, mk_lbutton));
  EXPECT_TRUE(events.take().empty());
  title->i_ref::release();
  speed->i_ref::release();
}

TEST(panelset_one_value_panel, the_title_label_fills_the_client_area) {
  i_gui_title_panel* created = create_title_panel();
  auto& title = dynamic_cast<s_gui_title_panel&>(*created);
  title.set_text(L"KVR-700F");
  title.set_size(120, 30);
  // The label fills the 120 × 30 panel less one pixel on each side: 118 × 28.
  EXPECT_EQ(title.label().get_width(), 118);
  EXPECT_EQ(title.label().get_height(), 28);
  EXPECT_EQ(s_platform::to_utf8(title.label().text()), "KVR-700F");
  s_gui_ctrl_delegates ctrl;
  // Only the control hub is passed; the sounder hub is null.
  title.connect_delegates(nullptr, &ctrl);
  ctrl.s_player_enable_dlgt.invoke(true);
  // The player switch sets the same skip count of 3 as on the value panels, but the title's text
  // is left alone.
  EXPECT_EQ(title.skip_count(), 3);
  EXPECT_EQ(s_platform::to_utf8(title.label().text()), "KVR-700F") << "the switch leaves the title";
  title.disconnect_delegates(nullptr, nullptr);
  created->i_ref::release();
}

// The channel handler writes the device id on the UI thread while the
// dispatcher filters by it.
TEST(panelset_one_value_panel, channels_switch_while_packets_arrive) {
  s_fed_panel<s_gui_depth_trawl_panel> fed;
  // The first id is long enough that std::wstring keeps it on the heap rather than inline, so a
  // write racing a read would touch freed or reallocated storage.
  s_test::s_fake_echo_channel first(L"TRX1-with-a-long-name-past-small-strings", 0), second(L"TRX2", 0);
  s_test::s_recording_surface surface(640, 480);
  std::atomic<bool> done{false};
  // Alternates the two devices over 3000 depths while this thread keeps switching channels and
  // painting.
  std::thread dispatcher([&] {
    for (int i = 0; i < 3000; ++i)
      fed.feed(types::tds1, trawl_depth(i % 2 ? L"TRX2" : L"TRX1-with-a-long-name-past-small-strings", i));
    done = true;
  });
  // At least one round even when the dispatcher is through before this thread runs.
  do {
    fed.snd.s_activate_channel_dlgt.invoke(&first);
    fed.panel.paint(&surface);
    fed.snd.s_activate_channel_dlgt.invoke(&second);
    surface.forget();
  } while (!done);
  dispatcher.join();
  // Each round ends by activating the second channel, so TRX2 is the device once both threads are
  // done.
  EXPECT_EQ(s_platform::to_utf8(fed.panel.channel_device()), "TRX2");
}

// A value ages by the time since its own source's last reading, counted in
// the display's ticks of a second: one kind's limit, whatever stopped it,
// and whatever another source of the same packets (one the panel does not
// show) goes on sending.
struct s_ageing_case {
  const char* name;
  // The time from a reading after which the value must grey: 10 s for the ship's values and 5 s
  // for the trawl's.
  unsigned limit_ms;
  // Feeds one reading to a fresh panel of the kind, then runs the timeline;
  // with `other_period_ms` (0: none) another source's readings go on at that
  // pace to the end.
  std::function<int(int period_ms, int phase_ms, int tick_phase_ms, int stop_ms, int end_ms,
                    int other_period_ms)>
      greyed_at;
};

// Readings every `period_ms` from `phase_ms` until `stop_ms`, ticks of a
// second from `tick_phase_ms`, the other source's readings every
// `other_period_ms` from the start; the time of the tick that greyed the
// value (-1: none), the time of the last reading in `last_ms`.
template <class T, class F, class G>
int ageing_run(F feed, G other, int period_ms, int phase_ms, int tick_phase_ms, int stop_ms, int end_ms,
               int other_period_ms, int& last_ms) {
  // An event simulation over one fresh panel. At equal times a tick runs before a reading, and
  // another source's reading runs only when it comes strictly before both.
  s_fed_panel<T> fed;
  int next_reading = phase_ms, next_tick = tick_phase_ms;
  // With no other source, its first time lies past end_ms, so it is never earlier than a due
  // reading or tick.
  int next_other = other_period_ms > 0 ? 0 : end_ms + 1;
  last_ms = -1;
  while (std::min(next_reading, next_tick) <= end_ms) {
    if (next_other < std::min(next_reading, next_tick)) {
      other(fed);
      next_other += other_period_ms;
      continue;
    }
    if (next_reading < next_tick) {
      // Readings due at or after stop_ms are skipped, but the schedule goes on, so ticks stay
      // interleaved correctly.
      if (next_reading < stop_ms) {
        feed(fed);
        last_ms = next_reading;
      }
      next_reading += period_ms;
      continue;
    }
    // A tick is one second of the display's time followed by a label sync; the value is checked
    // only after that sync.
    fed.panel.tick(1000);
    fed.panel.sync_labels();
    // A panel that never had a value is already grey, so greying counts only once a reading has
    // been fed.
    if (last_ms >= 0 && !fed.panel.value_label().is_enabled())
      return next_tick;
    next_tick += 1000;
  }
  return -1;
}

template <class T, class F, class G>
s_ageing_case ageing_case(const char* name, unsigned limit_ms, F feed, G other) {
  return {name, limit_ms,
          [feed, other](int period, int phase, int tick_phase, int stop, int end, int other_period) {
            int last = -1;
            const int at =
                ageing_run<T>(feed, other, period, phase, tick_phase, stop, end, other_period, last);
            // The age of the last reading when it greyed. For example, a grey at 15000 ms after a
            // last reading at 4750 ms gives 10250; the result is -1 when it never greyed.
            return at < 0 ? -1 : at - last;
          }};
}

std::vector<s_ageing_case> ageing_cases() {
  // The feeds take `auto&` so the same lambda serves as one panel's own reading and as the other
  // panel's foreign source.
  const auto speed = [](auto& f) {
    s_data::s_speed_struct reading;
    reading.speed = 11.5;
    f.feed(types::spd1, reading);
  };
  const auto course = [](auto& f) {
    s_data::s_heading_struct reading;
    reading.course = 231.8;
    f.feed(types::hdg1, reading);
  };
  return {
      // The speed and course come from the ship's instruments alone: the
      // other source is the other one's readings.
      ageing_case<s_gui_speed_panel>("speed", 10000, speed, course),
      ageing_case<s_gui_heading_panel>("course", 10000, course, speed),
      // A trawl sensor's temperature is no water temperature, and the
      // ship's is no trawl's; a trawl depth names its transceiver.
      ageing_case<s_gui_temperature_echo_panel>(
          "water temperature", 10000, [](auto& f) { f.feed(types::tpw1, temperature(L"", 0, 12.5)); },
          [](auto& f) { f.feed(types::tpw1, temperature(L"TS4", 2, 3.1)); }),
      ageing_case<s_gui_temperature_trawl_panel>(
          "trawl temperature", 5000, [](auto& f) { f.feed(types::tpw1, temperature(L"TS4", 2, 3.1)); },
          [](auto& f) { f.feed(types::tpw1, temperature(L"", 0, 12.5)); }),
      ageing_case<s_gui_depth_trawl_panel>(
          "trawl depth", 5000, [](auto& f) { f.feed(types::tds1, trawl_depth(L"TS4", 43.4)); },
          [](auto& f) { f.feed(types::tds1, trawl_depth(L"", 12.0)); }),
  };
}

// Whatever the readings' pace (well inside the limit), the ticks' phase,
// when the source stops and whether another source goes on, the value greys
// at the first tick past its limit:
// its last reading is then between the limit and the limit plus a second
// old, and never greyed while readings come.
RC_GTEST_PROP(panelset_one_value_ageing, a_value_greys_within_a_tick_past_its_limit_after_its_source_stops,
              ()) {
  const std::vector<s_ageing_case> cases = ageing_cases();
  // inRange excludes its upper bound, so each index from 0 to size − 1 can be picked.
  const s_ageing_case& c = cases[*rc::gen::inRange<size_t>(0, cases.size())];
  // Readings come at least every limit / 2, so the value never ages past its limit while they
  // arrive.
  const int period = *rc::gen::inRange(100, int(c.limit_ms / 2));
  const int phase = *rc::gen::inRange(0, period);
  const int tick_phase = *rc::gen::inRange(0, 1000);
  // The stop lies after the first reading, so at least one reading is fed.
  const int stop = *rc::gen::inRange(phase + 1, 30000);
  // Picks either 0, meaning no other source, or a pace from 100 to 1999 ms.
  const int other_period = *rc::gen::element(0, *rc::gen::inRange(100, 2000));
  RC_LOG() << c.name << ": readings every " << period << " ms from " << phase << " ms until " << stop
           << " ms, ticks from " << tick_phase << " ms, another source every " << other_period << " ms\n";
  // The run ends 3 s past stop + limit, which leaves room for a grey no later than one tick past
  // the limit.
  const int age = c.greyed_at(period, phase, tick_phase, stop, stop + int(c.limit_ms) + 3000, other_period);
  RC_ASSERT(age >= int(c.limit_ms));
  RC_ASSERT(age <= int(c.limit_ms) + 1000);
}

TEST(panelset_one_value_ageing, named_cases) {
  for (const s_ageing_case& c : ageing_cases()) {
    SCOPED_TRACE(c.name);
    // A reading every half second from 0.25 s; the last at 4.75 s.
    EXPECT_EQ(c.greyed_at(500, 250, 0, 5000, 30000, 0), int(c.limit_ms) + 250) << "ticks on the second";
    // With ticks at 800, 1800, … the greying tick comes 50 ms past 4750 + limit.
    EXPECT_EQ(c.greyed_at(500, 250, 800, 5000, 30000, 0), int(c.limit_ms) + 50) << "a tick just after";
    // The other source's readings every 300 ms leave the age unchanged.
    EXPECT_EQ(c.greyed_at(500, 250, 0, 5000, 30000, 300), int(c.limit_ms) + 250) << "another source on";
  }
  // A panel that never had a value has nothing to age.
  s_fed_panel<s_gui_depth_trawl_panel> fed;
  // Twenty seconds of ticks exceed every limit, yet a panel that never had a value still shows its
  // empty text.
  for (int i = 0; i < 20; ++i)
    fed.panel.tick(1000);
  EXPECT_EQ(fed.shown(), "0.0 M");
}

} // namespace

// What a client tells lost when its server's lines stop comes from the table
// of shared values: each ship value shared is cleared by the loss it tells
// on the panel that shows it, so none stays current after its server goes.
TEST(panelset_one_value_panel, each_shared_ship_value_is_cleared_by_the_loss_a_client_tells) {
  // Which panel's losses clear a shared value, by its packet id.
  const std::map<std::wstring, const s_loss_rule*> shown_by = {
      {L"TME", &time_loss},
      {L"DAT", &time_loss},
      {L"POS", &position_loss},
      {L"SPD", speed_panel_kind.loss},
      {L"HDG", heading_panel_kind.loss},
      {L"TPW", water_temperature_kind.loss},
  };
  size_t ship_values = 0;
  // Every entry of the shared table is checked, whether or not a panel shows it.
  for (const s_data::s_shared_value& value : s_data::shared_values) {
    SCOPED_TRACE(s_platform::to_utf8(value.id));
    const auto shown = shown_by.find(value.id);
    // Ids that no panel shows must not claim a ship-data loss.
    if (shown == shown_by.end()) {
      EXPECT_NE(value.loss, s_data::e_shared_loss::ship_data) << "no panel shows it as the ship's";
      continue;
    }
    ++ship_values;
    // A missing loss kind would make the message built below meaningless, so the entry stops here.
    ASSERT_EQ(value.loss, s_data::e_shared_loss::ship_data) << "a ship value shared must say its loss";
    s_data::s_message_struct loss;
    loss.code = value.code;
    loss.kind = 4;
    loss.flags = s_data::s_message_struct::condition_report;
    // The loss a client would report is built from the table's code alone, and the shown panel's
    // loss rule must accept it.
    EXPECT_TRUE(is_loss(*shown->second, loss, L"")) << "code " << value.code;
  }
  // ship_values counts the table's entries found in the map, so equality with the map's size holds
  // when each mapped id appears exactly once in the table.
  EXPECT_EQ(ship_values, shown_by.size()) << "every ship value a panel shows is shared";
}
