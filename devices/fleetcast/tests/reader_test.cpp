// Reassembly: frames whole, cut anywhere or in sender-sized pieces; echo
// lines of real-looking samples, whose pieces pass for headers; frames
// that fail a test and the good ones after them; payloads that claim more
// than they hold.
#include <gtest/gtest.h>

#include <algorithm>

#include "devices/fleetcast/ridivi_frame.h"
#include "devices/fleetcast/s_ridivi_reader_packet.h"
#include "devices/fleetcast/s_ridivi_writer.h"
#include "devices/fleetcast/tests/golden_frames.h"
#include "devices/pingnode/echo_restore_table.h"
#include "tests/support/echo_synth.h"
#include "tests/support/heap_count.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace fleetcast_test;

namespace {

struct s_frame_seen {
  uint32_t type;
  bytes payload;
  bool operator==(const s_frame_seen&) const = default;
};

void PrintTo(const s_frame_seen& f, std::ostream* out) {
  *out << fourcc_text(f.type) << " of " << f.payload.size() << " bytes, XOR "
       << int(ridivi_checksum(f.payload));
}

// Feeds each block as one read (or datagram) and collects every frame.
class s_reassembly {
public:
  explicit s_reassembly(e_ridivi_stream stream, const i_ms_clock& clock = monotonic_ms_clock())
      : m_reader(stream, m_log, clock) {}

  std::vector<s_frame_seen> feed(const std::vector<bytes>& blocks) {
    std::vector<s_frame_seen> seen;
    for (const bytes& block : blocks) {
      std::span<const uint8_t> rest(block);
      while (m_reader.feed(rest))
        seen.push_back({m_reader.type(), bytes(m_reader.payload().begin(), m_reader.payload().end())});
    }
    return seen;
  }

private:
  s_ridivi_fault_logs m_log;
  s_ridivi_reader_packet m_reader;
};

std::vector<bytes> pieces(const bytes& data, size_t size) {
  std::vector<bytes> out;
  for (size_t at = 0; at < data.size(); at += size)
    out.emplace_back(data.begin() + at, data.begin() + std::min(data.size(), at + size));
  return out;
}

s_frame_seen seen_of(const bytes& frame) {
  return {decode_ridivi_header(frame.data()).type, bytes(frame.begin() + 16, frame.end())};
}

const e_ridivi_stream both_streams[] = {e_ridivi_stream::datagrams, e_ridivi_stream::bytes};

// An echo line of 3000 samples: a 6 KB frame that leaves in five datagrams.
// Weak echoes give runs of small sample values, as in open water.
bytes echo_line_frame(uint32_t serial) {
  s_data::s_sounder_struct line;
  line.samples.resize(3000, 3000);
  for (uint32_t i = 0; i < 3000; ++i)
    line.samples.data[i] = uint16_t(i < 1500 ? (i * 37 + serial) % 1024 : (i + serial) % 3);
  line.serial_number = serial;
  return frame_of(protocol_test::make_with(fourcc('S', 'C', '1', 1), line));
}

// What the sender makes of a run of frames: each in its own 1470-byte pieces.
std::vector<std::vector<bytes>> sent_pieces(const std::vector<bytes>& frames) {
  std::vector<std::vector<bytes>> out;
  for (const bytes& frame : frames)
    out.push_back(pieces(frame, 1470));
  return out;
}

std::vector<bytes> flattened(const std::vector<std::vector<bytes>>& pieces_of_frames) {
  std::vector<bytes> out;
  for (const auto& frame : pieces_of_frames)
    out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

} // namespace

TEST(reader, golden_frames_whole_and_cut_at_every_offset) {
  for (const s_golden_frame& g : golden_frames()) {
    SCOPED_TRACE(g.name);
    for (e_ridivi_stream stream : both_streams) {
      s_reassembly r(stream);
      EXPECT_EQ(r.feed({g.frame}), std::vector{seen_of(g.frame)});
    }
    // A connection cuts frames anywhere, headers included.
    for (size_t cut = 1; cut < g.frame.size(); ++cut) {
      SCOPED_TRACE(cut);
      s_reassembly r(e_ridivi_stream::bytes);
      const bytes head(g.frame.begin(), g.frame.begin() + cut), tail(g.frame.begin() + cut, g.frame.end());
      EXPECT_EQ(r.feed({head, tail}), std::vector{seen_of(g.frame)});
    }
    // ... or into single bytes.
    s_reassembly r(e_ridivi_stream::bytes);
    EXPECT_EQ(r.feed(pieces(g.frame, 1)), std::vector{seen_of(g.frame)});
  }
}

TEST(reader, frames_in_sender_pieces_and_back_to_back) {
  const bytes big = frame_of(nmea_sentence(3000 - 26));
  ASSERT_EQ(big.size(), 3016u);
  const std::vector<bytes> sent = pieces(big, 1470);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].size(), 76u);
  for (e_ridivi_stream stream : both_streams) {
    s_reassembly r(stream);
    EXPECT_EQ(r.feed(sent), std::vector{seen_of(big)});
  }
  // On a connection several frames may share a read, and a frame's end and
  // the next one's start may share a piece.
  const bytes stream =
      joined({golden_frames()[0].frame, big, golden_frames()[2].frame, golden_frames()[1].frame});
  const std::vector<s_frame_seen> all = {seen_of(golden_frames()[0].frame), seen_of(big),
                                         seen_of(golden_frames()[2].frame),
                                         seen_of(golden_frames()[1].frame)};
  for (size_t size : {stream.size(), size_t(1470), size_t(7), size_t(16)}) {
    SCOPED_TRACE(size);
    s_reassembly r(e_ridivi_stream::bytes);
    EXPECT_EQ(r.feed(pieces(stream, size)), all);
  }
  // A datagram starts at most one frame, and holds no more than it: one that
  // holds more is a piece from within a frame that passes for a header.
  s_reassembly group(e_ridivi_stream::datagrams);
  EXPECT_TRUE(group.feed({joined({golden_frames()[0].frame, golden_frames()[1].frame})}).empty());
  EXPECT_EQ(group.feed({golden_frames()[1].frame}), std::vector{seen_of(golden_frames()[1].frame)});
}

TEST(reader, a_datagram_of_a_header_alone_starts_no_frame) {
  const bytes& g = golden_frames()[2].frame;
  s_test::s_log_capture log;
  s_reassembly r(e_ridivi_stream::datagrams);
  // The payload is then taken for a header, and dropped.
  EXPECT_TRUE(r.feed({bytes(g.begin(), g.begin() + 16), bytes(g.begin() + 16, g.end())}).empty());
  EXPECT_EQ(log.count("Illegal protocol version 'ridivi', dropped. rcd:'4' must '1'"), 1u) << log.text();
  // Short datagrams are dropped; the next frame is read.
  EXPECT_EQ(r.feed({bytes(g.begin(), g.begin() + 15), g}), std::vector{seen_of(g)});
}

TEST(reader, a_frame_that_fails_a_test_is_dropped_and_the_next_one_arrives) {
  const bytes good = golden_frames()[1].frame;
  bytes crc = golden_frames()[2].frame;
  crc[1] ^= 0x40;
  const bytes filler(3000, 0xA5);
  struct s_case {
    const char* name;
    bytes frame;
    const char* message;
  } const cases[] = {
      {"version 2", frame_around(fourcc("POS1"), filler, 2),
       "|WARNING|\tIllegal protocol version 'ridivi', dropped. rcd:'2' must '1'"},
      {"size 0", frame_around(fourcc("POS1"), {}), "|WARNING|\tNull size packet'ridivi', dropped."},
      {"size 100001", frame_around(fourcc("NMA1"), bytes(ridivi_max_payload + 1, 0xA5)),
       "|WARNING|\tSize packet more 100000 bytes 'ridivi', dropped."},
      {"checksum", crc, "| INFO  |\tError crc packet 'ridivi', dropped"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (e_ridivi_stream stream : both_streams) {
      SCOPED_TRACE(int(stream));
      s_test::s_log_capture log;
      s_reassembly r(stream);
      // As the sender would send them: each frame in 1470-byte pieces.
      std::vector<bytes> blocks = pieces(c.frame, 1470);
      blocks.push_back(good);
      EXPECT_EQ(r.feed(blocks), std::vector{seen_of(good)});
      EXPECT_EQ(log.count_lines(c.message), 1u) << log.text();
    }
    // A connection that delivers the bad frame and the good one in one read.
    s_reassembly r(e_ridivi_stream::bytes);
    EXPECT_EQ(r.feed({joined({c.frame, good})}), std::vector{seen_of(good)});
  }
}

TEST(reader, a_lost_or_forged_datagram_costs_only_the_frame_it_falls_in) {
  const std::vector<bytes> frames = {echo_line_frame(1), echo_line_frame(2), echo_line_frame(3),
                                     echo_line_frame(4)};
  ASSERT_EQ(pieces(frames[0], 1470).size(), 5u);
  // A datagram that claims the largest frame and brings one piece of it.
  bytes forged = frame_around(fourcc('S', 'C', '1', 1), bytes(ridivi_max_payload, 0x11));
  forged.resize(1470);
  struct s_case {
    const char* name;
    size_t frame; // the frame the fault falls in
    size_t piece; // the datagram of it that is lost, or before which the forged one comes
    bool forge;
    std::vector<size_t> arriving;
  } const cases[] = {
      {"first piece lost", 1, 0, false, {0, 2, 3}},
      {"middle piece lost", 1, 2, false, {0, 2, 3}},
      {"last piece lost", 1, 4, false, {0, 2, 3}},
      {"last piece of the last frame lost", 3, 4, false, {0, 1, 2}},
      {"a forged size claim between two frames", 2, 0, true, {0, 1, 2, 3}},
      {"a forged size claim within a frame", 1, 3, true, {0, 2, 3}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<bytes>> sent = sent_pieces(frames);
    std::vector<bytes>& hit = sent[c.frame];
    if (c.forge)
      hit.insert(hit.begin() + long(c.piece), forged);
    else
      hit.erase(hit.begin() + long(c.piece));
    std::vector<s_frame_seen> expected;
    for (size_t i : c.arriving)
      expected.push_back(seen_of(frames[i]));
    s_reassembly r(e_ridivi_stream::datagrams);
    EXPECT_EQ(r.feed(flattened(sent)), expected);
  }
}

// Echo lines as a transceiver thins them, over quiet water, a bottom and a
// school, 1000 to 8000 samples: many of their pieces begin with bytes that
// pass for a header (version 1, a plausible size), and none of them may end
// the line it belongs to.
TEST(reader, echo_lines_of_real_looking_samples_all_come_out) {
  using s_core::s_test::s_synth_line;
  s_sounder::s_table_restore_echodata table;
  table.assign(s_devices::s_ktrb_network::echo_restore_rows, s_devices::s_ktrb_network::echo_restore_table);
  struct s_scene {
    const char* name;
    s_synth_line (*at)(uint32_t range_m);
  } const scenes[] = {
      {"quiet water",
       [](uint32_t range_m) {
         s_synth_line l;
         l.range_m = range_m;
         l.noise = 2;
         return l;
       }},
      {"a bottom",
       [](uint32_t range_m) {
         s_synth_line l;
         l.range_m = range_m;
         l.bottom_m = 0.45 * range_m;
         l.hardness = 0.8;
         l.multiples = {0.3};
         l.noise = 6;
         return l;
       }},
      {"a school over a soft bottom",
       [](uint32_t range_m) {
         s_synth_line l;
         l.range_m = range_m;
         l.bottom_m = 0.8 * range_m;
         l.hardness = 0.2;
         l.schools = {{0.3 * range_m, 0.1 * range_m, 700}};
         l.noise = 3;
         return l;
       }},
  };
  const s_core::s_test::s_echo_synth synth(11);
  for (const s_scene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    std::vector<bytes> frames;
    for (uint32_t range_m : {20u, 60u, 100u, 150u, 220u}) {
      for (uint32_t ping = 0; ping < 20; ++ping) {
        s_data::s_sounder_struct line;
        s_core::s_test::fill_echo_payload(synth.line(scene.at(range_m), ping), table, line);
        ASSERT_GE(line.samples.count, 1000u);
        ASSERT_LE(line.samples.count, 8000u);
        line.serial_number = 4711;
        frames.push_back(frame_of(protocol_test::make_with(fourcc('S', 'C', '1', 1), line)));
      }
    }
    std::vector<s_frame_seen> sent;
    for (const bytes& frame : frames)
      sent.push_back(seen_of(frame));
    s_test::s_log_capture log;
    s_reassembly r(e_ridivi_stream::datagrams);
    EXPECT_EQ(r.feed(flattened(sent_pieces(frames))), sent) << log.text();
  }
}

// Junk by the thousand is counted on a line of its own: a frame lost
// meanwhile (its pieces stopped, or its checksum fails) still has its line.
TEST(reader, a_lost_frame_is_logged_however_much_junk_came_before) {
  s_test::s_log_capture log;
  s_stepped_ms_clock clock;
  s_reassembly r(e_ridivi_stream::datagrams, clock);
  const std::vector<bytes> junk = {frame_around(fourcc("POS1"), bytes(40, 1), 7), bytes(300, 0xC3),
                                   frame_around(fourcc("POS1"), {})};
  for (int i = 0; i < 500; ++i)
    EXPECT_TRUE(r.feed(junk).empty());
  const std::vector<bytes> sent = pieces(echo_line_frame(1), 1470);
  EXPECT_TRUE(r.feed({sent[0], sent[1]}).empty());
  clock.advance(s_ridivi_reader_packet::piece_gap_limit_ms + 1);
  bytes bad = golden_frames()[2].frame;
  bad[1] ^= 0x40;
  EXPECT_TRUE(r.feed({bad}).empty());
  EXPECT_EQ(log.count_lines("Illegal protocol version 'ridivi'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("Null size packet'ridivi'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tIncomplete frame 'ridivi' dropped (2924 of "), 1u) << log.text();
  EXPECT_EQ(log.count_lines("| INFO  |\tError crc packet 'ridivi', dropped"), 1u) << log.text();
}

// A piece that begins with a header as good as a writer's (a type that
// travels, reserved bytes clear, a size larger than the piece) continues the
// frame in progress: it begins a frame only beside it, and the next frame
// still comes.
TEST(reader, a_piece_that_holds_a_whole_header_still_continues_its_frame) {
  for (uint32_t claimed : {5000u, ridivi_max_payload}) {
    SCOPED_TRACE(claimed);
    bytes payload(5000, 0x02);
    const bytes inner = frame_around(fourcc('S', 'C', '1', 1), bytes(claimed, 0x02));
    std::copy(inner.begin(), inner.begin() + 16, payload.begin() + 2 * 1470 - 16);
    const std::vector<bytes> frames = {frame_around(fourcc('S', 'C', '1', 1), payload), echo_line_frame(7)};
    s_test::s_log_capture log;
    s_reassembly r(e_ridivi_stream::datagrams);
    EXPECT_EQ(r.feed(flattened(sent_pieces(frames))), (std::vector{seen_of(frames[0]), seen_of(frames[1])}));
    EXPECT_EQ(log.count("Incomplete frame"), 0u) << log.text();
  }
}

TEST(reader, a_frame_whose_pieces_stop_coming_is_not_completed_later) {
  s_test::s_log_capture log;
  s_stepped_ms_clock clock;
  s_reassembly r(e_ridivi_stream::datagrams, clock);
  const std::vector<bytes> sent = pieces(echo_line_frame(1), 1470);
  // Pieces a moment apart make their frame.
  for (size_t i = 0; i + 1 < sent.size(); ++i) {
    EXPECT_TRUE(r.feed({sent[i]}).empty());
    clock.advance(100);
  }
  EXPECT_EQ(r.feed({sent.back()}), std::vector{seen_of(echo_line_frame(1))});
  // A frame cut off for longer is dropped, and what comes later is no part of it.
  for (size_t i = 0; i + 1 < sent.size(); ++i)
    EXPECT_TRUE(r.feed({sent[i]}).empty());
  clock.advance(s_ridivi_reader_packet::piece_gap_limit_ms + 1);
  EXPECT_TRUE(r.feed({sent.back()}).empty());
  EXPECT_EQ(log.count("Incomplete frame 'ridivi' dropped"), 1u) << log.text();
  EXPECT_EQ(r.feed(pieces(echo_line_frame(2), 1470)), std::vector{seen_of(echo_line_frame(2))});
}

TEST(reader, the_largest_payload_is_read) {
  const bytes top = frame_around(fourcc("NMA1"), bytes(ridivi_max_payload, 0x5A));
  for (e_ridivi_stream stream : both_streams) {
    s_reassembly r(stream);
    const std::vector<s_frame_seen> seen = r.feed(pieces(top, 1470));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].payload.size(), ridivi_max_payload);
  }
}

TEST(reader, payloads_that_claim_more_than_they_hold_allocate_only_what_is_there) {
  if (!s_test::heap_counted())
    GTEST_SKIP() << "the sanitizers' allocator is not counted";
  // Counts of texts, samples and sentence bytes far past the payload's end.
  const bytes hostile[] = {
      frame_around(fourcc("NMA1"),
                   hex("04000000 47005000 0000 06000000 47004700 4100 0000 F0FFFFFF 41424344")),
      frame_around(fourcc("TME1"), hex("FFFFFFFF 4700")),
      frame_around(fourcc('S', 'C', '1', 1), hex("00000000 0000 FFFFFF7F 01000200")),
      frame_around(fourcc("MES1"), hex("E507 01 02 03 04 05 24000000 FEFFFFFF 00")),
  };
  s_reassembly r(e_ridivi_stream::bytes);
  s_test::heap_reset_largest_request();
  for (const bytes& frame : hostile) {
    const std::vector<s_frame_seen> seen = r.feed(pieces(frame, 1470));
    ASSERT_EQ(seen.size(), 1u);
    const packet_ptr packet(make_packet_from_frame(seen[0].type, seen[0].payload));
    ASSERT_NE(packet, nullptr);
  }
  EXPECT_LT(s_test::heap_largest_request(), 20000u);
}
