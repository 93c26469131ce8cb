// The frame as other stations write and read it: header bytes, the writer's
// refusals, packets made from payloads, the announce.
#include <gtest/gtest.h>

#include "devices/fleetcast/ridivi_frame.h"
#include "devices/fleetcast/s_ridivi_writer.h"
#include "devices/fleetcast/tests/golden_frames.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace fleetcast_test;

// Each golden frame is checked both ways: the writer's bytes must equal the table's, and the
// table's bytes, read back, must give a packet that serializes like the original.
TEST(frame, writer_makes_the_golden_bytes_and_reading_them_gives_the_packet_back) {
  s_ridivi_writer writer;
  for (const s_golden_frame& g : golden_frames()) {
    SCOPED_TRACE(g.name);
    const packet_ptr packet = g.packet();
    const std::span<const uint8_t> frame = writer.write(*packet);
    EXPECT_EQ(bytes(frame.begin(), frame.end()), g.frame);

    // The header is decoded from the table's bytes, not the writer's output, so reading is checked
    // on its own.
    const s_ridivi_header h = decode_ridivi_header(g.frame.data());
    EXPECT_EQ(h.type, g.type);
    // The size counts the payload only: the server state frame is 27 bytes and its header says
    // 0x0b, 11, leaving 16 for the header.
    EXPECT_EQ(h.size, g.frame.size() - ridivi_header_size);
    const packet_ptr back(make_packet_from_frame(g.type, std::span(g.frame).subspan(ridivi_header_size)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(protocol_test::write_packet(back.get()), protocol_test::write_packet(packet.get()));
  }
}

TEST(frame, payload_cut_short_still_makes_a_packet_with_defaults_for_the_rest) {
  const bytes& sss = golden_frames()[1].frame;
  // The server state payload from byte 16 is 01000000 02000000 01 00 01; five bytes keep state
  // whole and only the first byte of mode.
  const packet_ptr back(make_packet_from_frame(fourcc("SSS1"), std::span(sss).subspan(16, 5)));
  ASSERT_NE(back, nullptr);
  const auto& state = *static_cast<s_data::s_server_state_struct*>(back->get_data());
  // The cut mode field is not read from its one byte, so it stays 0 rather than 2; last_byte, past
  // the cut, is expected at 1.
  EXPECT_EQ(state.state, 1u);
  EXPECT_EQ(state.mode, 0u);
  EXPECT_EQ(state.last_byte, 1);
}

TEST(frame, types_without_a_packet_or_an_archive_form_make_nothing) {
  // The same 20 zero bytes go with every type, so only the type decides that nothing is made.
  const bytes payload = hex("00000000 00000000 00000000 00000000 00000000");
  EXPECT_EQ(make_packet_from_frame(fourcc("ZZZ9"), payload), nullptr);
  EXPECT_EQ(make_packet_from_frame(fourcc("SCN1"), payload), nullptr);
  EXPECT_EQ(make_packet_from_frame(fourcc("SIS1"), payload), nullptr);
}

TEST(frame, writer_skips_what_cannot_travel_and_logs_it_once_per_type) {
  s_test::s_log_capture log;
  s_ridivi_writer writer;
  // "SC" in a filter also takes the settings-change report, which has no
  // archive form; a payload over 100000 bytes would be dropped by every reader.
  const packet_ptr change = protocol_test::make(fourcc("SCN1"));
  const packet_ptr huge = nmea_sentence(ridivi_max_payload);
  // The sentence's texts add to its raw bytes (100026 in the log below), so a raw size at the
  // limit passes it while 100 fewer stays under.
  const packet_ptr fits = nmea_sentence(ridivi_max_payload - 100);
  // Three rounds with the same refusals show that the log counts below are per type, not per
  // write; a refused write returns an empty span.
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(writer.write(*change).empty());
    EXPECT_TRUE(writer.write(*huge).empty());
    const std::span<const uint8_t> frame = writer.write(*fits);
    ASSERT_FALSE(frame.empty());
    EXPECT_LE(frame.size(), ridivi_header_size + ridivi_max_payload);
  }
  EXPECT_EQ(log.count("Packet 'SCN1' has no archive form, it is not shared"), 1u) << log.text();
  EXPECT_EQ(log.count("Packet 'NMA1' of 100026 bytes does not fit a 'ridivi' frame"), 1u) << log.text();
}

TEST(frame, the_announce_is_recognised_only_whole) {
  // Nine bytes in all; one byte more or less is refused.
  const bytes announce = hex("FFFF 4B56522D373030");
  EXPECT_TRUE(is_ridivi_announce(announce.data(), announce.size()));
  bytes longer = announce;
  longer.push_back(0);
  EXPECT_FALSE(is_ridivi_announce(longer.data(), longer.size()));
  EXPECT_FALSE(is_ridivi_announce(announce.data(), announce.size() - 1));
  bytes other = announce;
  // Index 8 is the last of the nine bytes.
  other[8] = '1';
  EXPECT_FALSE(is_ridivi_announce(other.data(), other.size()));
}

TEST(frame, echo_lines_are_the_sounder_and_trawl_channels) {
  EXPECT_TRUE(is_echo_line_type(fourcc('S', 'C', '1', 0)));
  EXPECT_TRUE(is_echo_line_type(fourcc('T', 'C', '1', 3)));
  EXPECT_FALSE(is_echo_line_type(fourcc("SCN1")));
  EXPECT_FALSE(is_echo_line_type(fourcc("POS1")));
}

// What ranks an announcer: a datagram that is one whole frame as a writer
// makes it, never junk or a piece of a longer one.
TEST(frame, a_whole_frame_is_told_from_junk_and_from_pieces) {
  const bytes& state = golden_frames()[1].frame;
  // A 3000-byte payload makes a 3016-byte frame, so its first 1470 bytes are a piece whose header
  // promises more than follows.
  const bytes long_frame = frame_around(fourcc("NMA1"), bytes(3000, 0x5A));
  // Copies the state frame with one byte replaced, so each such case differs from a whole frame
  // only there.
  const auto with = [&](size_t at, uint8_t value) {
    bytes b = state;
    b[at] = value;
    return b;
  };
  // The checksum is the XOR of the payload: 01^02^01^00^01 is 03, the state frame's byte 1, so
  // flipping its low bit breaks it; byte 13 lies in the reserved word at bytes 12 to 15.
  struct s_case {
    const char* name;
    bytes datagram;
    bool whole;
  } const cases[] = {
      {"a server's state", state, true},
      {"a time", golden_frames()[2].frame, true},
      {"one byte short", bytes(state.begin(), state.end() - 1), false},
      {"one byte more", joined({state, {0}}), false},
      {"a header alone", bytes(state.begin(), state.begin() + 16), false},
      {"a bad checksum", with(1, state[1] ^ 1), false},
      {"version 2", with(0, 2), false},
      {"reserved bytes set", with(13, 1), false},
      {"the first piece of a longer frame", bytes(long_frame.begin(), long_frame.begin() + 1470), false},
      {"junk", bytes(200, 0xA5), false},
      {"an announce", hex("FFFF 4B56522D373030"), false},
  };
  for (const s_case& c : cases) {
    // type is only compared on whole frames, where it must be the header's.
    uint32_t type = 0;
    EXPECT_EQ(is_whole_ridivi_frame(c.datagram, type), c.whole) << c.name;
    if (c.whole) {
      EXPECT_EQ(type, decode_ridivi_header(c.datagram.data()).type) << c.name;
    }
  }
}

// Who serves echo lines now: the first piece of a line cut for the group,
// with a header as a writer writes it; not a piece of another kind, a whole
// line (told with its checksum), a later piece or junk.
TEST(frame, the_first_piece_of_an_echo_line_is_told) {
  // The second 1470-byte piece starts inside the payload, with 0x5A bytes where a header would be.
  const bytes line = frame_around(fourcc('S', 'C', '1', 1), bytes(3000, 0x5A));
  const bytes other = frame_around(fourcc("NMA1"), bytes(3000, 0x5A));
  // A 116-byte frame fits one datagram, so it is a whole line and not a first piece.
  const bytes short_line = frame_around(fourcc('T', 'C', '1', 2), bytes(100, 0x5A));
  bytes reserved = line;
  // Set before the cut, so that piece differs from the line's true first piece only in this
  // reserved byte.
  reserved[14] = 1;
  struct s_case {
    const char* name;
    bytes datagram;
    bool begins;
  } const cases[] = {
      {"a line's first piece", bytes(line.begin(), line.begin() + 1470), true},
      {"another kind's first piece", bytes(other.begin(), other.begin() + 1470), false},
      {"a line's second piece", bytes(line.begin() + 1470, line.begin() + 2940), false},
      {"a whole short line", short_line, false},
      {"reserved bytes set", bytes(reserved.begin(), reserved.begin() + 1470), false},
      {"a header alone", bytes(line.begin(), line.begin() + 16), false},
      {"junk", bytes(1470, 0xA5), false},
  };
  for (const s_case& c : cases)
    EXPECT_EQ(begins_ridivi_echo_line(c.datagram), c.begins) << c.name;
}
