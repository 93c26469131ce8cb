// The writer against golden bytes that tests/data/make_golden_session.py lays
// out from the record file's tables. The events here are the script's.
#include <gtest/gtest.h>

#include "devices/recorder/s_record_file.h"
#include "tests/support/record_fixture.h"

using namespace s_core;
using namespace recorder_test;

namespace {

// KVR_SOURCE_DIR is joined to a string literal, so it must itself be a literal. The golden files
// are therefore read from the source tree.
const std::filesystem::path data_dir = KVR_SOURCE_DIR "/devices/recorder/tests/data";

// Builds a 64-sample line whose values rise by one every four samples from base, with a step of
// 600 on samples 30 to 33, capped at 1023. For example, base 10 gives sample 0 = 10 and sample 30
// = 10 + 7 + 600 = 617.
s_data::s_sounder_struct smooth_line(uint32_t channel, uint16_t base,
                                     std::vector<s_sounder::s_restore_echodata_row> rows) {
  s_data::s_sounder_struct line;
  line.source_id = L"KTRB1";
  line.samples.resize(64, 64);
  for (uint32_t i = 0; i < 64; ++i)
    line.samples.data[i] = uint16_t(std::min<uint32_t>(1023, base + i / 4 + (i >= 30 && i < 34 ? 600 : 0)));
  // The row count is passed as a byte.
  line.restore.assign(uint8_t(rows.size()), rows.data());
  line.serial_number = 0x01020304;
  line.range = 50;
  line.power = 2;
  line.tvg = 1;
  line.gain = 9;
  line.amp_12db = 0;
  line.channel = channel;
  return line;
}

// Fills 48 samples from a fixed-seed linear congruential sequence, keeping 10 bits of each step.
// The values look noisy but are the same in every run, as the golden comparison needs.
s_data::s_trawl_struct rough_line() {
  s_data::s_trawl_struct line;
  line.source_id = L"KTRB1";
  line.samples.resize(48, 48);
  uint32_t x = 12345;
  for (uint32_t i = 0; i < 48; ++i) {
    x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
    line.samples.data[i] = uint16_t((x >> 8) & 0x3FF);
  }
  line.serial_number = 0x01020304;
  line.transducer = 1;
  line.range = 20;
  line.transducer_gain = 1;
  line.tvg = 2;
  line.gain = 7;
  line.amp_12db = 0;
  return line;
}

t_packet pos(uint64_t ts, double latitude) {
  s_data::s_position_struct p;
  p.formatter = L"GGA";
  p.talker = L"GP";
  p.latitude = latitude;
  p.longitude = 10.25;
  p.latitude_digits_before = 2;
  p.latitude_digits_after = 4;
  p.longitude_digits_before = 3;
  p.longitude_digits_after = 4;
  return make_packet(fourcc("POS1"), p, ts);
}

t_packet tme(uint64_t ts, uint8_t second) {
  s_data::s_time_struct t;
  t.talker = L"GP";
  t.formatter = L"ZDA";
  t.hour = 5;
  t.minute = 6;
  t.second = second;
  return make_packet(fourcc("TME1"), t, ts);
}

t_packet cfs(uint64_t ts, uint32_t hf) {
  s_data::s_cfg_sounder_struct c;
  c.sha = 1.25e-3;
  c.shb = 2.5e-4;
  c.shc = 1.5e-7;
  c.sensor_type = 3;
  c.source_id = L"KTRB1";
  c.serial_number = 0x01020304;
  c.lf_frequency = 38000;
  c.hf_frequency = hf;
  c.type_code = 0x42;
  c.lf_channel_kind = 1;
  c.hf_channel_kind = 2;
  c.version = 0x0203;
  c.crc = 0xBEEF;
  return make_packet(fourcc("CFS1"), c, ts);
}

// A set-point request for a ping, with timestamp 0. store says whether it should be kept.
t_packet rsp(uint32_t ping, uint8_t store) {
  s_data::s_request_set_point_struct m;
  m.channel_id = L"KTRB1";
  m.point.hour = 5;
  m.point.minute = 6;
  m.point.second = 30;
  m.point.day = 4;
  m.point.month = 3;
  m.point.year = 26;
  m.point.latitude = 59.5;
  m.point.longitude = 10.25;
  m.point.bottom_depth = 42.5;
  m.point.ping_number = ping;
  m.store = store;
  return make_packet(fourcc("RSP1"), m, 0);
}

// Where the bytes differ first, for a readable failure.
std::string first_difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
  // Reports the first differing index within the common length, or both sizes when one vector is a
  // prefix of the other.
  const size_t n = std::min(got.size(), want.size());
  for (size_t i = 0; i < n; ++i)
    if (got[i] != want[i])
      return "first difference at byte " + std::to_string(i);
  return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
}

} // namespace

// Feeds one scripted session into a writer on the test clock. The file is compared with the open
// golden file after wait_written, then with the finished one after close_file.
TEST(record_session, writer_matches_the_golden_bytes_while_open_and_when_finished) {
  s_temp_dir dir;
  s_test_clock clock;
  s_file_v_1::s_record_file writer(echo_group(), clock.function());
  const auto feed = [&](const t_packet& p) {
    ASSERT_TRUE(p);
    writer.on_packet(p.get());
  };

  feed(cfs(500, 100000)); // kept before the start, updated below
  writer.start_record(dir.prefix());
  ASSERT_EQ(writer.file_name(), dir.prefix() + L"0403-0506-07.kvr");

  feed(make_packet(sc1(1), smooth_line(0, 10, {{0, 64, 1}}), 1000, 7000)); // entry 0
  feed(pos(1001, 59.5));
  // The second channel's line carries two restore rows, the second starting at 3200.
  feed(make_packet(sc1(2), smooth_line(1, 40, {{0, 32, 1}, {3200, 32, 2}}), 1002, 7000));
  feed(rsp(7001, 1)); // no line of ping 7001 yet: not kept
  feed(rsp(7002, 0)); // not to be stored
  feed(make_packet(tc1(1), rough_line(), 1003));
  feed(tme(1004, 8));
  feed(rsp(6999, 1)); // a ping this file does not hold
  // Two more pings, 7001 and 7002, each with both channels, a position and a time. Timestamps step
  // by 4 from 1005, so n = 1 uses 1009 to 1012.
  for (uint64_t n = 0; n < 2; ++n) {
    const uint64_t base = 1005 + 4 * n;
    feed(make_packet(sc1(1), smooth_line(0, uint16_t(11 + n), {{0, 64, 1}}), base, int32_t(7001 + n)));
    feed(make_packet(sc1(2), smooth_line(1, uint16_t(41 + n), {{0, 64, 1}}), base + 1, int32_t(7001 + n)));
    feed(pos(base + 2, 59.5 + double(n)));
    feed(tme(base + 3, uint8_t(9 + n)));
  }
  feed(rsp(7001, 1)); // kept under key 1, the entry of ping 7001
  // A later configuration changes hf from 100000 to 120000 after the start.
  feed(cfs(1013, 120000));
  // Waiting lets the writer finish writing, so the open comparison sees every packet fed so far.
  writer.wait_written();

  const std::filesystem::path file = dir.path() / "0403-0506-07.kvr";
  const std::vector<uint8_t> open_want = read_bytes(data_dir / "session-open.kvr");
  // An empty golden file stops the test before any comparison.
  ASSERT_FALSE(open_want.empty());
  const std::vector<uint8_t> open_got = read_bytes(file);
  EXPECT_EQ(open_got, open_want) << first_difference(open_got, open_want);

  // The clock is fixed before close_file so the finished bytes come out the same in every run.
  clock.set(2026, 3, 4, 5, 7, 8);
  writer.close_file();
  const std::vector<uint8_t> want = read_bytes(data_dir / "session.kvr");
  const std::vector<uint8_t> got = read_bytes(file);
  EXPECT_EQ(got, want) << first_difference(got, want);
  // After closing, the writer has no file name and is not recording.
  EXPECT_EQ(writer.file_name(), L"");
  EXPECT_FALSE(writer.recording());
}
