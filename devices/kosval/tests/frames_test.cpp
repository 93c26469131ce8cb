// The frames on the wire, byte for byte, and how deliveries from the bridge
// are read.
#include <gtest/gtest.h>

#include <string>

#include "devices/kosval/kosval_frames.h"
#include "devices/kosval/tests/frame_bytes.h"

using namespace s_core;
using namespace s_core::s_devices::s_kosval;

namespace {

// A navigation block with all five navigation bits set. 12:34:56 on day 31, month 12, year 25
// appear as the bytes 0c 22 38 and 1f 0c 19.
s_nav_block navigation() {
  s_nav_block b;
  b.mask = 0x1f;
  b.hour = 12, b.minute = 34, b.second = 56;
  b.day = 31, b.month = 12, b.year = 25;
  b.latitude = 1.0, b.longitude = -0.5, b.speed = 8.0, b.heading = 16.0;
  return b;
}

// Both channels, and the replayed bit on both masks: sounder mask 85 and trawl mask 9b in the
// expected bytes.
s_sounder_block sounder() {
  s_sounder_block b;
  b.channel_mask = channel_bit::sounder | channel_bit::trawl;
  b.sounder_mask = sounder_bit::depth | sounder_bit::nmea_temperature | replayed_bit;
  b.depth = 2.0, b.water_temperature = 4.0;
  b.trawl_mask = trawl_bit::depth | trawl_bit::sensor_depth | trawl_bit::temperature |
                 trawl_bit::catch_sensors | replayed_bit;
  b.trawl_depth = 8.0, b.trawl_sensor_depth = 16.0, b.trawl_temperature = -0.5;
  // Each catch sensor goes out as 4 little-endian bytes.
  b.catch_sensors[0] = 1, b.catch_sensors[1] = 2, b.catch_sensors[2] = 3;
  return b;
}

s_data::s_request_set_point_struct mark() {
  s_data::s_request_set_point_struct m;
  m.point.bottom_depth = 2.0, m.point.latitude = 1.0, m.point.longitude = -0.5;
  m.point.hour = 12, m.point.minute = 34, m.point.second = 56;
  m.point.day = 31, m.point.month = 12, m.point.year = 25;
  m.point.ping_number = 77; // not sent
  // The text is not in the 32-byte frame either; the expected bytes hold three doubles, the time,
  // the date and the panel byte.
  m.text = L"school";
  m.word = 1; // a trawl panel's mark
  m.store = 1;
  return m;
}

} // namespace

TEST(kosval_frames, outgoing_frames_byte_for_byte) {
  struct row {
    const char* name;
    s_frame frame;
    const char* bytes;
  };
  // Doubles are little-endian IEEE values; for example, 1.0 is 00x6 f0 3f and -0.5 is 00x6 e0 bf.
  // The size field counts the payload only: 0x28 = 40 for the navigation block's 8 + 4 × 8 bytes.
  const row rows[] = {
      {"SDN1", navigation_frame(navigation()),
       "31 4e 44 53 | 28 00 00 00 | 1f 0c 22 38 | 1f 0c 19 00 | 00x6 f0 3f | 00x6 e0 bf | 00x6 20 40 | 00x6 "
       "30 40"},
      {"SDT1", sounder_frame(sounder()),
       "31 54 44 53 | 78 00 00 00 | 03 00x7 | 85 00x7 | 00x7 40 | 00x6 10 40 | 9b 00x7 | 00x6 20 40 | 00x6 "
       "30 40 |"
       " 00x8 | 00x6 e0 bf | 01 00x3 02 00x3 03 00x3 00x4 | 00x32"},
      {"SCBD", state_frame(s_state_block{1, 1}), "44 42 43 53 | 08 00 00 00 | 01 00 00 00 | 01 00 00 00"},
      {"RSUP", mark_frame(mark()),
       "50 55 53 52 | 20 00 00 00 | 00x7 40 | 00x6 f0 3f | 00x6 e0 bf | 0c 22 38 1f 0c 19 | 01 00"},
      {"APLT", palette_frame(2), "54 4c 50 41 | 04 00 00 00 | 02 00 00 00"},
      {"RPLT", palette_request_frame(), "54 4c 50 52 | 01 00 00 00 | 00 00 00 00"},
  };
  // Compared as hex, so a failure prints readable bytes.
  for (const row& r : rows)
    EXPECT_EQ(hex(bytes_of(r.frame)), hex(bytes_of(r.bytes))) << r.name;

  // A mark from a sounder panel says so.
  s_data::s_request_set_point_struct sounder_mark = mark();
  sounder_mark.word = 0;
  // Payload byte 30 holds the panel, after three doubles and six time and date bytes: 1 for the
  // trawl panel's mark, 0 here.
  EXPECT_EQ(bytes_of(mark_frame(sounder_mark))[8 + 30], 0);
}

TEST(kosval_frames, deliveries_are_read_as_one_frame_each) {
  struct row {
    const char* name;
    const char* bytes;
    e_incoming kind;
    uint8_t palette;
  };
  // The header is 8 bytes. A palette needs a size field of exactly 4 and a request exactly 1,
  // otherwise the frame is unknown. A body shorter than that size is body_cut, and bytes past the
  // body are ignored. Palette values above 3 are out of range but still reported.
  const row rows[] = {
      {"palette request", "54 4c 50 52 | 01 00 00 00 | 00 00 00 00", e_incoming::palette_request, 0},
      {"request with its one byte", "54 4c 50 52 | 01 00 00 00 | 00", e_incoming::palette_request, 0},
      {"palette", "54 4c 50 41 | 04 00 00 00 | 03 00 00 00", e_incoming::palette, 3},
      {"palette and more", "54 4c 50 41 | 04 00 00 00 | 00 00 00 00 | 55", e_incoming::palette, 0},
      {"palette past night inverse", "54 4c 50 41 | 04 00 00 00 | 04 00 00 00",
       e_incoming::palette_out_of_range, 4},
      {"palette without its payload", "54 4c 50 41 | 04 00 00 00", e_incoming::body_cut, 0},
      {"palette cut short", "54 4c 50 41 | 04 00 00 00 | 01 00 00", e_incoming::body_cut, 0},
      {"request without its byte", "54 4c 50 52 | 01 00 00 00", e_incoming::body_cut, 0},
      {"palette with the request's size", "54 4c 50 41 | 01 00 00 00 | 02 00 00 00", e_incoming::unknown, 0},
      {"request with the palette's size", "54 4c 50 52 | 04 00 00 00 | 00 00 00 00", e_incoming::unknown, 0},
      {"a frame that only goes out", "44 42 43 53 | 08 00 00 00 | 01 00 00 00 | 01 00 00 00",
       e_incoming::unknown, 0},
      {"a huge size field", "54 4c 50 41 | ff ff ff ff | 01 00 00 00", e_incoming::unknown, 0},
      {"seven bytes", "54 4c 50 41 04 00 00", e_incoming::header_cut, 0},
      {"nothing", "", e_incoming::header_cut, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string bytes = bytes_of(r.bytes);
    // read_frame takes a pointer and a length and returns one result per delivery.
    const s_incoming in = read_frame(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(int(in.kind), int(r.kind));
    EXPECT_EQ(in.palette, r.palette);
  }
  // The header of an outgoing type still yields its type and size field; its kind is not checked
  // here.
  const std::string odd = bytes_of("50 55 53 52 | 20 00 00 00");
  const s_incoming in = read_frame(reinterpret_cast<const uint8_t*>(odd.data()), odd.size());
  EXPECT_EQ(in.type, frame_mark);
  EXPECT_EQ(in.size_field, 32u);
  // A null pointer is header_cut, even with a length of 12.
  EXPECT_EQ(int(read_frame(nullptr, 12).kind), int(e_incoming::header_cut));
}
