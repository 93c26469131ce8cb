/*
 * Drives s_trailer_decoder with hand-built echo trailers and checks what reaches a recording sink.
 * The sink collects condition messages, temperature, depth and catch payloads. Each decode call
 * compares the trailer's status word with the one kept from the call before, so each raised or
 * cleared code is reported once per change. The config's trawl_type and sensor_type choose whether
 * the trawl fields and the own thermistor are read. Repeated log lines are held back on an ms
 * clock and written as counts by flush_logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "devices/pingnode/ms_clock.h"
#include "devices/pingnode/s_trailer_decoder.h"
#include "devices/pingnode/tests/recording_sink.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;
using s_core::s_test::s_log_capture;

namespace {

// The result is a uint16_t so that ORed masks match the trailer's 16-bit status field.
constexpr uint16_t bit(int n) {
  return uint16_t(1u << n);
}

// Every message text and payload source below is checked against KTRB1. In these tests, trawl_type
// 0 skips the trawl fields and sensor_type 1 turns on the own thermistor.
s_data::s_cfg_sounder_struct trailer_config(uint32_t trawl_type, uint32_t sensor_type) {
  s_data::s_cfg_sounder_struct c;
  c.source_id = L"KTRB1";
  c.trawl_type = trawl_type;
  c.sensor_type = sensor_type;
  return c;
}

// Codes reported, raised as +code and cleared as -code, in report order.
std::vector<int> reports(const s_recording_sink& sink) {
  std::vector<int> r;
  // The sign carries the cleared flag. For example, {-17, -14, 13} reads as codes 17 and 14
  // cleared, then 13 raised.
  for (const auto& m : sink.messages)
    r.push_back((m.flags & s_data::s_message_struct::condition_cleared) ? -int(m.code) : int(m.code));
  return r;
}

} // namespace

// One decoder runs through all steps, each with a fresh sink, so each step's reports are the
// changes from the previous step's status.
TEST(trailer_decoder, status_word_transitions) {
  struct step {
    const char* what;
    uint16_t status;
    int16_t temperature;
    std::vector<int> reports;
    bool sensors; // temperature (when in range), depth and catch payloads
  };
  // From these rows: bit 0 maps to code 15, bit 8 to 17, bit 7 to 14, bit 6 to 13, and bits 1, 2
  // and 4 set together to 16. Outside the group, bit 1 maps to 11, bit 2 to 12 and bit 4 to 10.
  const std::vector<step> steps = {
      {"all good", 0, 125, {}, true},
      {"trawl link lost stops", bit(0), 125, {15}, false},
      {"still lost: nothing new", bit(0), 125, {}, false},
      {"link back", 0, 125, {-15}, true},
      {"bit 8 does not stop", bit(8), 125, {17}, true},
      {"bit 7 stops", uint16_t(bit(7) | bit(8)), 125, {14}, false},
      {"bit 6 stops", bit(6), 125, {-17, -14, 13}, false},
      {"all sensors invalid", uint16_t(bit(1) | bit(2) | bit(4)), 125, {-13, 16}, false},
      // The group clears, then each of its bits is taken over on its own.
      {"only depth invalid", bit(1), 125, {-16, -12, -10}, true},
      {"temperature invalid", bit(2), 125, {12, -11}, true},
      // A reading out of range reports nothing and keeps the bit as it was.
      {"temperature out of range", 0, 500, {}, true},
      {"temperature out of range again", 0, -200, {}, true},
      {"temperature back in range", 0, -199, {-12}, true},
  };
  s_log_capture log;
  s_trailer_decoder decoder;
  int frame = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s_recording_sink sink;
    s_echo_trailer t;
    t.status = s.status;
    t.trawl_temperature = s.temperature;
    t.trawl_depth = -25;
    // Read as two-bit fields from the low end, 0xE4 gives 0, 1, 2, 3, the array compared below.
    t.catch_sensors = 0xE4; // sensors 0, 1, 2, 3
    decoder.decode(t, trailer_config(2, 0), false, ++frame, sink);
    EXPECT_EQ(reports(sink), s.reports);
    for (const auto& m : sink.messages) {
      EXPECT_EQ(m.text, L"KTRB1");
      EXPECT_EQ(m.kind, 4u);
      EXPECT_TRUE(m.flags & s_data::s_message_struct::condition_report);
      EXPECT_GE(m.year, 2024);
    }
    // Temperature needs the sensors read, bit 2 clear and raw tenths within −199..499. So 500 and
    // −200 publish nothing, while −199 publishes −19.9.
    const bool temperature =
        s.sensors && !(s.status & bit(2)) && s.temperature >= -199 && s.temperature <= 499;
    ASSERT_EQ(sink.temperatures.size(), temperature ? 1u : 0u);
    if (temperature) {
      EXPECT_EQ(sink.temperatures[0].talker, L"TS");
      EXPECT_EQ(sink.temperatures[0].formatter, L"MTW");
      EXPECT_EQ(sink.temperatures[0].source_kind, 2u);
      EXPECT_DOUBLE_EQ(sink.temperatures[0].temperature, s.temperature / 10.0);
    }
    const bool depth = s.sensors && !(s.status & bit(1));
    ASSERT_EQ(sink.depths.size(), depth ? 1u : 0u);
    if (depth) {
      EXPECT_DOUBLE_EQ(sink.depths[0].depth, -2.5);
      EXPECT_EQ(sink.depths[0].formatter, L"TPT");
      EXPECT_EQ(sink.depths[0].digits_before, 4);
      EXPECT_EQ(sink.depths[0].digits_after, 1);
    }
    ASSERT_EQ(sink.catches.size(), s.sensors ? 1u : 0u);
    if (s.sensors) {
      const uint32_t expected[4] = {0, 1, 2, 3};
      EXPECT_EQ(0, std::memcmp(sink.catches[0].sensors, expected, sizeof expected));
      EXPECT_EQ(sink.catches[0].source_id, L"KTRB1");
    }
    // Payloads carry the frame counter passed to decode as their tag, except type MES1, which
    // carries 0.
    for (const auto& p : sink.puts)
      EXPECT_EQ(p.tag, p.type == fourcc("MES1") ? 0 : frame);
  }
  // Over the whole sequence, code 15 is raised once and cleared once, and each change is logged
  // exactly one time.
  EXPECT_EQ(log.count("Error: '15' device 'KTRB1'"), 1u);
  EXPECT_EQ(log.count("No error: '15' device 'KTRB1'"), 1u);
}

// With trawl_type 0, even an all-ones status publishes nothing. The kept status stays 0, so no
// trawl bit is ever compared.
TEST(trailer_decoder, without_trawl_nothing_of_the_trawl_is_read) {
  s_trailer_decoder decoder;
  s_recording_sink sink;
  s_echo_trailer t;
  t.status = 0xFFFF;
  decoder.decode(t, trailer_config(0, 0), true, 1, sink);
  EXPECT_TRUE(sink.puts.empty());
  EXPECT_EQ(decoder.previous_status(), 0);
}

TEST(trailer_decoder, own_thermistor) {
  s_trailer_decoder decoder;
  decoder.set_thermistor(1.129148e-3, 2.34125e-4, 8.76741e-8);
  s_echo_trailer t;
  t.thermistor = 10000;

  s_recording_sink sink;
  decoder.decode(t, trailer_config(0, 1), true, 5, sink);
  ASSERT_EQ(sink.temperatures.size(), 1u);
  const auto& temp = sink.temperatures[0];
  EXPECT_NEAR(temp.temperature, 25.0, 0.01);
  EXPECT_EQ(temp.talker, L"SD");
  EXPECT_EQ(temp.formatter, L"MTW");
  EXPECT_EQ(temp.source_id, L"KTRB1");
  // Own thermistor readings come as source_kind 1 with talker SD, and trawl temperature as
  // source_kind 2 with talker TS.
  EXPECT_EQ(temp.source_kind, 1u);
  EXPECT_EQ(temp.digits_before, 2);
  EXPECT_EQ(temp.digits_after, 1);
  EXPECT_TRUE(sink.messages.empty());

  // Reading marked invalid: no temperature, code 2 raised with the HF flag.
  sink.clear();
  t.status = bit(3);
  decoder.decode(t, trailer_config(0, 1), true, 6, sink);
  EXPECT_TRUE(sink.temperatures.empty());
  ASSERT_EQ(reports(sink), std::vector<int>{2});
  // The message value follows the boolean given to decode: true here gives 1, and false on the
  // next frame gives 0 on the clear.
  EXPECT_EQ(sink.messages[0].value, 1u);

  sink.clear();
  t.status = 0;
  decoder.decode(t, trailer_config(0, 1), false, 7, sink);
  EXPECT_EQ(reports(sink), std::vector<int>{-2});
  EXPECT_EQ(sink.messages[0].value, 0u);
  EXPECT_EQ(sink.temperatures.size(), 1u);

  sink.clear();
  // With neither trawl nor sensor configured, decode puts nothing at all.
  decoder.decode(t, trailer_config(0, 0), false, 8, sink); // no sensor configured
  EXPECT_TRUE(sink.puts.empty());
}

TEST(trailer_decoder, unusable_coefficients_publish_no_temperature) {
  s_log_capture log;
  s_trailer_decoder decoder; // coefficients all 0: 1 / 0
  s_echo_trailer t;
  t.thermistor = 10000;
  for (int i = 0; i < 5; ++i) {
    s_recording_sink sink;
    decoder.decode(t, trailer_config(0, 1), false, i, sink);
    EXPECT_TRUE(sink.temperatures.empty());
  }
  // Five identical failures write one line, and the repeats are held back.
  EXPECT_EQ(log.count("No temperature from thermistor reading 10000"), 1u);

  decoder.set_thermistor(1.129148e-3, 2.34125e-4, 8.76741e-8);
  s_recording_sink sink;
  decoder.decode(t, trailer_config(0, 1), false, 9, sink);
  ASSERT_EQ(sink.temperatures.size(), 1u);
  EXPECT_TRUE(std::isfinite(sink.temperatures[0].temperature));
}

// A fresh decoder treats each set bit of its first frame as a change and raises it. Here bits 3, 8
// and 1 map to codes 2, 17 and 11.
TEST(trailer_decoder, first_frame_reports_every_set_bit) {
  s_trailer_decoder decoder;
  s_recording_sink sink;
  s_echo_trailer t;
  t.status = uint16_t(bit(3) | bit(8) | bit(1));
  decoder.decode(t, trailer_config(1, 1), false, 1, sink);
  EXPECT_EQ(reports(sink), (std::vector<int>{2, 17, 11}));
}

// A flapping sensor bit and a thermistor reading that is usable every other
// frame: every change is published, but each kind of line is logged once,
// then counted once a minute. Another code's first line is not held back.
TEST(trailer_decoder, a_flapping_status_is_published_every_time_and_logged_once_a_minute) {
  s_log_capture log;
  s_devices::s_stepped_ms_clock clock;
  // The stepped clock moves only by hand, 100 ms a frame, so all 20 frames fall within one
  // throttling minute.
  s_trailer_decoder decoder(clock);
  decoder.set_thermistor(0, 2.34125e-4, 8.76741e-8); // reading 1 divides by 0
  size_t changes = 0, temperatures = 0;
  for (int frame = 0; frame < 20; ++frame) {
    s_recording_sink sink;
    s_echo_trailer t;
    t.status = frame % 2 ? bit(2) : 0;
    t.thermistor = frame % 2 ? 1 : 10000;
    t.trawl_temperature = 125;
    decoder.decode(t, trailer_config(2, 1), false, frame, sink);
    changes += sink.messages.size();
    temperatures += sink.temperatures.size();
    clock.advance(100);
  }
  EXPECT_EQ(changes, 19u);      // frames 1..19 each raise or clear code 12
  EXPECT_EQ(temperatures, 20u); // own and trawl, both on the even frames
  // count_lines also matches the level tag, so the raise is logged as an error and the clear as
  // info.
  EXPECT_EQ(log.count_lines("|-ERROR-|\tError: '12' device 'KTRB1'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("| INFO  |\tNo error: '12' device 'KTRB1'"), 1u) << log.text();
  EXPECT_EQ(log.count("No temperature from thermistor reading 1:"), 1u) << log.text();

  s_recording_sink sink;
  s_echo_trailer lost;
  lost.status = bit(0);
  lost.thermistor = 10000;
  decoder.decode(lost, trailer_config(2, 1), false, 20, sink);
  EXPECT_EQ(reports(sink), std::vector<int>{15});
  // Code 15's first line is written at once, even while code 12's repeats are being held back.
  EXPECT_EQ(log.count("Error: '15' device 'KTRB1'"), 1u) << log.text();

  clock.advance(60000);
  decoder.flush_logs();
  // Code 12 is raised on the ten odd frames (one logged, 9 counted) and cleared on frames 2..18
  // (one logged, 8 counted). Frame 20 stops at bit 0, so it does not clear code 12. Reading 1
  // fails on ten frames, leaving 9 counted.
  EXPECT_EQ(log.count("Error: '12' device 'KTRB1' (9 times since the last line)"), 1u) << log.text();
  EXPECT_EQ(log.count("No error: '12' device 'KTRB1' (8 times since the last line)"), 1u) << log.text();
  EXPECT_EQ(log.count("No temperature from thermistor reading 1: check 'sha', 'shb', 'shc' of device "
                      "'KTRB1' (9 times since the last line)"),
            1u)
      << log.text();
  // The seven lines are three first lines for code 12 and the thermistor, code 15's line, and
  // three count lines. Code 15 gets no count line because it was seen once.
  EXPECT_EQ(log.lines().size(), 7u) << log.text();
}
