// The bridge exchange's state without lock or links: what the application's
// state packets switch and send, which data goes into the blocks, and when
// the blocks are due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/kosval/s_kosval_exchange.h"
#include "devices/kosval/tests/frame_bytes.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"

using namespace s_core;
using namespace s_core::s_devices::s_kosval;
namespace pt = s_core::s_proto::packet_type;

namespace {

// Builds a state packet as this station's own; the remaining fields keep their defaults.
s_data::s_server_state_struct local(uint32_t state, uint32_t mode, uint8_t gate) {
  s_data::s_server_state_struct s;
  s.state = state, s.mode = mode, s.gate = gate;
  return s;
}

// The same packet, flagged as the followed station's.
s_data::s_server_state_struct remote(uint32_t state, uint32_t mode, uint8_t gate) {
  s_data::s_server_state_struct s = local(state, mode, gate);
  s.remote = 1;
  return s;
}

// One data packet as the store hands it over.
struct s_data_packet {
  uint32_t type;
  // Points at the caller's payload without owning it, so the payload must outlive the packet. The
  // tests keep their payloads in an s_payloads that lives for the whole test.
  const void* payload;
};
// Stores the address of payload, so passing a temporary would leave a dangling pointer.
template <class T> s_data_packet packet(s_proto::s_packet_type<T> type, const T& payload) {
  return {type.code, &payload};
}

struct s_payloads {
  s_payloads() {
    // Time and date come in two kinds: ZDA ones as ship data, and LOC ones, which the data test
    // treats as the PC clock.
    time.formatter = L"ZDA", time.hour = 1, time.minute = 2, time.second = 3;
    pc_time.formatter = L"LOC", pc_time.talker = L"SD", pc_time.hour = 9;
    date.formatter = L"ZDA", date.day = 4, date.month = 5, date.year = 26;
    pc_date.formatter = L"LOC", pc_date.day = 9;
    position.latitude = 59.5, position.longitude = -10.25;
    speed.speed = 11.5;
    heading.course = 270.0;
    depth.talker = L"SD", depth.depth = 42.5;
    sensor_depth.talker = L"TS", sensor_depth.depth = 30.0;
    other_depth.talker = L"GP", other_depth.depth = 99.0;
    // A depth of zero sets no bit, for the sounder talker and the trawl talker alike.
    no_bottom.talker = L"SD", no_bottom.depth = 0.0;
    no_trawl_bottom.talker = L"TS", no_trawl_bottom.depth = 0.0;
    // source_kind picks the bit: 0 the NMEA water temperature, 1 the thermistor, 2 the trawl
    // temperature, and 3 none at all.
    nmea_water.source_kind = 0, nmea_water.temperature = 7.5;
    thermistor_water.source_kind = 1, thermistor_water.temperature = 6.5;
    trawl_water.source_kind = 2, trawl_water.temperature = 4.5;
    odd_water.source_kind = 3, odd_water.temperature = 99.0;
    catches.sensors[0] = 1, catches.sensors[3] = 3;
    trawl_depth.depth = 25.0;
  }
  s_data::s_time_struct time, pc_time;
  s_data::s_date_struct date, pc_date;
  s_data::s_position_struct position;
  s_data::s_speed_struct speed;
  s_data::s_heading_struct heading;
  s_data::s_depth_struct depth, sensor_depth, other_depth, no_bottom, no_trawl_bottom;
  s_data::s_temperature_struct nmea_water, thermistor_water, trawl_water, odd_water;
  s_data::s_catch_trawl_struct catches;
  s_data::s_trawl_depth_struct trawl_depth;
};

// Masks as "nav channel sounder trawl", in hex.
std::string masks(const s_kosval_exchange& x) {
  // Four two-digit fields and three blanks need 12 bytes with the terminator; 32 leaves room.
  char text[32];
  std::snprintf(text, sizeof text, "%02x %02x %02x %02x", x.navigation().mask, x.sounder().channel_mask,
                x.sounder().sounder_mask, x.sounder().trawl_mask);
  return text;
}

} // namespace

// The state frame goes out when the send gate or the playback flag changes;
// the gate is this station's own while it replays and the followed
// station's otherwise. A change of mode switches links.
TEST(kosval_exchange, state_packets_switch_links_and_send_the_state_on_change) {
  // One state packet and the step the exchange must return for it.
  struct row {
    const char* what;
    s_data::s_server_state_struct state;
    int switch_to; // -1 none, 0 built-in, 1 external
    // The state frame's 8-byte payload, playback flag then gate, each as 4 little-endian bytes;
    // nullptr when no frame may go out.
    const char* state_frame;
  };
  // Traced: the fourth row raises the followed station's gate to 1 while playback stays 0, giving
  // "00 | 01". The sixth turns playback on and the gate becomes the station's own 0, giving "01 |
  // 00". The tenth switches to the built-in link again because the mode before it was 3: mode 3
  // switched nothing but still counts as the previous mode.
  const row rows[] = {
      {"first state, live: playback 1 -> 0", local(0, 2, 0), 1, "00 00 00 00 | 00 00 00 00"},
      {"nothing changed", local(0, 2, 0), -1, nullptr},
      {"own gate while live does not count", local(0, 2, 1), -1, nullptr},
      {"the followed station pings", remote(0, 0, 1), -1, "00 00 00 00 | 01 00 00 00"},
      {"its state word does not count", remote(1, 0, 1), -1, nullptr},
      {"replaying: own gate", local(1, 2, 0), -1, "01 00 00 00 | 00 00 00 00"},
      {"embedded", local(1, 1, 0), 0, nullptr},
      {"embedded and playing", local(1, 1, 1), -1, "01 00 00 00 | 01 00 00 00"},
      {"an unknown mode switches nothing", local(1, 3, 1), -1, nullptr},
      {"live again, embedded", local(0, 1, 0), 0, "00 00 00 00 | 01 00 00 00"},
      {"back to standalone", local(0, 2, 0), 1, nullptr},
  };
  // One exchange runs through all rows, so each row's result depends on the rows before it.
  s_kosval_exchange x;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const s_state_step step = x.on_server_state(r.state);
    EXPECT_EQ(step.switch_link ? int(step.link) : -1, r.switch_to);
    // ASSERT rather than EXPECT, so a missing frame stops the row before the frame is compared.
    ASSERT_EQ(step.send_state, r.state_frame != nullptr);
    if (r.state_frame) {
      // The expected frame is the SCBD header with its size field of 8, followed by the row's
      // payload.
      EXPECT_EQ(hex(bytes_of(step.state)),
                hex(bytes_of("44 42 43 53 08 00 00 00") + bytes_of(r.state_frame)));
    }
  }
}

TEST(kosval_exchange, blocks_are_due_once_a_second_while_embedded) {
  s_kosval_exchange x;
  // With no state packet yet there is no mode, so no amount of time makes the blocks due.
  EXPECT_FALSE(x.tick(5000)); // no mode yet
  x.on_server_state(local(0, 1, 0));
  EXPECT_FALSE(x.tick(999));
  // 999 + 1 = 1000 ms, the first step that reaches the period.
  EXPECT_TRUE(x.tick(1));
  EXPECT_FALSE(x.tick(400));
  // After the huge step, the next 999 ms is not due, so the count starts over rather than keeping
  // the excess.
  EXPECT_TRUE(x.tick(4000000000u)); // a huge step neither wraps nor runs ahead
  EXPECT_FALSE(x.tick(999));

  // Standalone stops the period and forgets what it had counted.
  x.on_server_state(local(0, 2, 0));
  // periodic reports false once standalone, and 5000 ms then makes nothing due.
  EXPECT_FALSE(x.periodic());
  EXPECT_FALSE(x.tick(5000));
  x.on_server_state(local(0, 1, 0));
  // Embedded again, the count starts from zero: 999 is not due, and one more millisecond is.
  EXPECT_FALSE(x.tick(999));
  EXPECT_TRUE(x.tick(1));
}

// Which packet sets which bit, and the rules on top: a replay marks every
// fresh mask as replayed and sends blocks the installation does not; live,
// only the configured blocks carry anything.
TEST(kosval_exchange, data_packets_set_the_mask_bits) {
  // Each row below starts from a fresh exchange with its own block configuration.
  const s_payloads p;
  struct row {
    const char* what;
    bool replaying;
    bool navigation_on, sounder_on;
    std::vector<s_data_packet> packets;
    // In masks() order. The replayed bit shows as 0x80; for example, "83" is time 01 and date 02
    // marked replayed.
    const char* masks; // nav channel sounder trawl
  };
  const row rows[] = {
      {"ship data",
       false,
       true,
       true,
       {packet(pt::tme1, p.time), packet(pt::dat1, p.date), packet(pt::pos1, p.position),
        packet(pt::spd1, p.speed), packet(pt::hdg1, p.heading)},
       "1f 00 00 00"},
      {"the PC clock is no ship time",
       false,
       true,
       true,
       {packet(pt::tme1, p.pc_time), packet(pt::dat1, p.pc_date)},
       "00 00 00 00"},
      {"but it is what a replay shows",
       true,
       true,
       true,
       {packet(pt::tme1, p.pc_time), packet(pt::dat1, p.pc_date)},
       "83 00 00 00"},
      {"sounder depth", false, true, true, {packet(pt::dph1, p.depth)}, "00 01 01 00"},
      {"trawl-sensor depth", false, true, true, {packet(pt::dph1, p.sensor_depth)}, "00 02 00 02"},
      {"depth of another talker", false, true, true, {packet(pt::dph1, p.other_depth)}, "00 00 00 00"},
      {"no bottom found is no depth",
       false,
       true,
       true,
       {packet(pt::dph1, p.no_bottom), packet(pt::dph1, p.no_trawl_bottom)},
       "00 00 00 00"},
      {"water temperature from NMEA", false, true, true, {packet(pt::tpw1, p.nmea_water)}, "00 01 04 00"},
      {"water temperature from the thermistor",
       false,
       true,
       true,
       {packet(pt::tpw1, p.thermistor_water)},
       "00 01 02 00"},
      {"trawl temperature", false, true, true, {packet(pt::tpw1, p.trawl_water)}, "00 02 00 08"},
      {"temperature of an unknown source", false, true, true, {packet(pt::tpw1, p.odd_water)}, "00 00 00 00"},
      {"catch sensors and trawl depth",
       false,
       true,
       true,
       {packet(pt::tfi1, p.catches), packet(pt::tds1, p.trawl_depth)},
       "00 02 00 11"},
      {"navigation block off",
       false,
       false,
       true,
       {packet(pt::pos1, p.position), packet(pt::dph1, p.depth)},
       "00 01 01 00"},
      {"sounder block off",
       false,
       true,
       false,
       {packet(pt::pos1, p.position), packet(pt::dph1, p.depth)},
       "04 00 00 00"},
      {"a replay sends blocks that are off",
       true,
       false,
       false,
       {packet(pt::pos1, p.position), packet(pt::dph1, p.depth), packet(pt::tds1, p.trawl_depth)},
       "84 03 81 81"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    s_kosval_exchange x;
    x.configure(r.navigation_on, r.sounder_on);
    // The state word of the own packet sets replay, and mode 1 makes the exchange embedded. The
    // gate 1 here is the one that counts while replaying.
    x.on_server_state(local(r.replaying ? 1 : 0, 1, 1));
    // The followed station's open gate is the one that counts while live, so data passes in both
    // cases.
    x.on_server_state(remote(0, 0, 1));
    s_frame mark;
    for (const s_data_packet& d : r.packets)
      EXPECT_FALSE(x.on_data(d.type, d.payload, mark));
    // Example: "a replay sends blocks that are off" gives 84 for the navigation mask, the position
    // bit 04 plus replayed 80, and 03 for the channels, sounder and trawl, although configure
    // switched both blocks off.
    EXPECT_EQ(masks(x), r.masks);
  }
}

TEST(kosval_exchange, blocks_go_out_with_fresh_masks_and_keep_their_values) {
  const s_payloads p;
  s_kosval_exchange x;
  x.configure(true, true);
  // Embedded, then the followed station opens the gate while live.
  x.on_server_state(local(0, 1, 0));
  x.on_server_state(remote(0, 0, 1));
  s_frame mark;
  for (const s_data_packet& d : {packet(pt::pos1, p.position), packet(pt::spd1, p.speed),
                                 packet(pt::dph1, p.depth), packet(pt::tpw1, p.trawl_water)})
    x.on_data(d.type, d.payload, mark);

  s_frame frames[2];
  // The navigation block and the sounder block both have fresh bits, so both go out, in that
  // order.
  ASSERT_EQ(x.take_blocks(frames), 2u);
  // Byte 8 is the first payload byte, the block's mask.
  EXPECT_EQ(frames[0].bytes[8], 0x0c); // position and speed
  EXPECT_EQ(frames[1].bytes[8], 0x03); // both channels
  // Values stay in the blocks after they are taken.
  EXPECT_EQ(x.navigation().latitude, 59.5);
  EXPECT_EQ(x.sounder().trawl_temperature, 4.5);
  // Taking the blocks clears the masks, so with nothing new no frame goes out.
  EXPECT_EQ(x.take_blocks(frames), 0u); // nothing fresh: nothing sent

  x.on_data(pt::hdg1.code, &p.heading, mark);
  // Only heading is fresh, so only the navigation block goes out.
  ASSERT_EQ(x.take_blocks(frames), 1u);
  s_nav_block expected;
  expected.mask = nav_bit::heading;
  // The frame carries only heading in its mask but still holds the position and speed taken
  // before.
  expected.latitude = 59.5, expected.longitude = -10.25, expected.speed = 11.5, expected.heading = 270.0;
  EXPECT_EQ(hex(bytes_of(frames[0])), hex(bytes_of(navigation_frame(expected))));
}

// Standalone, the exchange takes nothing; embedded with the gate closed it
// still forwards marks, which do not wait for the gate.
TEST(kosval_exchange, marks_and_data_need_the_embedded_mode) {
  const s_payloads p;
  s_data::s_request_set_point_struct kept, passing;
  kept.store = 1;
  kept.point.bottom_depth = 12.0;
  passing.store = 0;

  s_kosval_exchange x;
  x.configure(true, true);
  // Standalone with the gate open: neither marks nor data are taken.
  x.on_server_state(local(0, 2, 0));
  x.on_server_state(remote(0, 0, 1)); // the gate is open
  s_frame mark;
  EXPECT_FALSE(x.on_data(pt::rsp1.code, &kept, mark));
  x.on_data(pt::pos1.code, &p.position, mark);
  x.on_data(pt::dph1.code, &p.depth, mark);
  EXPECT_EQ(masks(x), "00 00 00 00");

  x.on_server_state(local(0, 1, 0));
  // Embedded now, but the followed station closes the gate, so data is dropped.
  x.on_server_state(remote(0, 0, 0)); // the gate closes
  x.on_data(pt::pos1.code, &p.position, mark);
  EXPECT_EQ(masks(x), "00 00 00 00");
  // A mark with store 0 is not forwarded.
  EXPECT_FALSE(x.on_data(pt::rsp1.code, &passing, mark));
  // A mark with store 1 passes despite the closed gate and fills mark with its frame.
  ASSERT_TRUE(x.on_data(pt::rsp1.code, &kept, mark));
  EXPECT_EQ(hex(bytes_of(mark)), hex(bytes_of(mark_frame(kept))));
}
