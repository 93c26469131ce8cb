/*
 * Decodes single echo frames straight through the decoder and checks what it puts into a recording
 * sink. The frames come from a test writer, and the settings body is numbered so that each field
 * shows which byte it came from. Every test builds its frame, decodes it once with a fresh
 * decoder, then compares the split channel samples and the sounder or trawl lines recorded. The
 * sink keeps puts in the order they were made, so indexes into puts and sounder follow the
 * decoder's order: channel 1 first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "devices/pingnode/echo_restore_table.h"
#include "devices/pingnode/s_echo_decoder.h"
#include "devices/pingnode/tests/recording_sink.h"
#include "tests/support/echo_frame_writer.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;
using s_core::s_test::s_fake_echo_line;
using s_core::s_test::write_echo_frame;

namespace {

// Every body byte distinct, so a field read from the wrong offset shows.
s_settings_body numbered_body() {
  // Byte k holds 100 + k, so byte 35 reads 135; the expected values below are written that way.
  s_settings_body b{};
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = uint8_t(100 + i);
  return b;
}

// These three fields are expected to reappear unchanged on each line decoded with this config.
s_data::s_cfg_sounder_struct echo_config(uint32_t trawl_type) {
  s_data::s_cfg_sounder_struct c;
  c.source_id = L"KTRB-7";
  c.serial_number = 31337;
  c.trawl_type = trawl_type;
  return c;
}

struct decoded {
  s_recording_sink sink;
  std::vector<uint16_t> ch0, ch1;
};

// The 8 bytes ahead of the samples and the 24 - 8 = 16 after them are left out. A frame with 5 + 3
// sample words is 40 bytes, giving (40 - 24) / 2 = 8 words. The decoder holds 1000 samples per
// channel, more than any frame written here.
decoded decode(const s_fake_echo_line& line, uint32_t trawl_type,
               const s_settings_body& body = numbered_body()) {
  const auto frame = write_echo_frame(line);
  s_echo_decoder decoder(1000);
  decoded d;
  decoder.decode(frame.data() + 8, (frame.size() - 24) / 2, line.trailer.transducer, body,
                 echo_config(trawl_type), 42, d.sink);
  // Both channel buffers are copied while the decoder is still alive, because it goes out of scope
  // on return.
  d.ch0.assign(decoder.samples(0), decoder.samples(0) + decoder.sample_count(0));
  d.ch1.assign(decoder.samples(1), decoder.samples(1) + decoder.sample_count(1));
  return d;
}

std::vector<uint16_t> samples_of(const tpl_buff_dynamic_resize<uint16_t>& b) {
  return std::vector<uint16_t>(b.data, b.data + b.count);
}

} // namespace

TEST(echo_decoder, restore_table_covers_a_full_line) {
  // The transceiver's segment starts are rounded, so a segment may begin a
  // few cells before or after the previous one ends; the last ends exactly.
  uint64_t samples = 0;
  uint32_t previous_start = 0;
  for (const auto& row : echo_restore_table) {
    EXPECT_GE(row.start, previous_start);
    previous_start = row.start;
    samples += row.count;
  }
  // The first and last rows are checked against totals only. Rows between may overlap or leave
  // gaps, so only the order of starts is checked.
  EXPECT_EQ(samples, 33346u);
  const auto& last = echo_restore_table[echo_restore_rows - 1];
  EXPECT_EQ(last.start + last.count * last.step, 399995u);
  EXPECT_EQ(echo_restore_table[0].step, 2);
  EXPECT_EQ(echo_restore_table[4].start, 19100u);
}

TEST(echo_decoder, channel_split_masks_the_spare_bits) {
  s_fake_echo_line line;
  line.channel0 = {0, 1, 1023, 512, 7};
  line.channel1 = {1023, 0, 300};
  // Any of these bits left in a decoded sample would make it differ from the 10-bit values
  // written.
  line.spare_bits = 0x7C00; // bits 10..14 in every word
  const decoded d = decode(line, 0);
  EXPECT_EQ(d.ch0, line.channel0);
  EXPECT_EQ(d.ch1, line.channel1);

  ASSERT_EQ(d.sink.puts.size(), 2u);
  EXPECT_EQ(d.sink.puts[0].type, fourcc('S', 'C', '1', 1)); // channel 1 first
  EXPECT_EQ(d.sink.puts[1].type, fourcc('S', 'C', '1', 0));
  for (const auto& p : d.sink.puts) {
    EXPECT_EQ(p.tag, 42);
    EXPECT_EQ(p.size, sizeof(s_data::s_sounder_struct));
  }
  const auto& hf = d.sink.sounder[0];
  EXPECT_EQ(samples_of(hf.samples), line.channel1);
  EXPECT_EQ(hf.source_id, L"KTRB-7");
  EXPECT_EQ(hf.serial_number, 31337u);
  EXPECT_EQ(hf.channel, 1u);
  // Little-endian: the low byte comes first.
  EXPECT_EQ(hf.range, 132 | (133 << 8));         // bytes 32..33
  EXPECT_EQ(hf.gain, 135);                       // byte 35
  EXPECT_EQ(hf.tvg, 136);                        // byte 36
  EXPECT_EQ(hf.power, 137);                      // byte 37
  EXPECT_EQ(hf.reserved_word, 138 | (139 << 8)); // bytes 38..39
  EXPECT_EQ(hf.amp_12db, 1);                     // byte 40 not 0
  // Each line carries the full restore table, not only the rows its samples reach.
  ASSERT_EQ(hf.restore.count, echo_restore_rows);
  EXPECT_EQ(hf.restore.rows[17].start, 322000u);

  const auto& lf = d.sink.sounder[1];
  EXPECT_EQ(samples_of(lf.samples), line.channel0);
  EXPECT_EQ(lf.channel, 0u);
  EXPECT_EQ(lf.range, 108 | (109 << 8));
  EXPECT_EQ(lf.gain, 111);
  EXPECT_EQ(lf.tvg, 112);
  EXPECT_EQ(lf.power, 113);
  EXPECT_EQ(lf.reserved_word, 114 | (115 << 8));
}

TEST(echo_decoder, every_order_of_the_channels_splits_alike) {
  // Runs, interleaving either way round and scattered words, with lengths
  // around whole groups of words, against a plain one-word-at-a-time split.
  std::vector<std::pair<const char*, std::function<bool(size_t)>>> orders = {
      {"all LF", [](size_t) { return false; }},
      {"all HF", [](size_t) { return true; }},
      {"LF first, interleaved", [](size_t i) { return i % 2 == 1; }},
      {"HF first, interleaved", [](size_t i) { return i % 2 == 0; }},
      {"runs of 21", [](size_t i) { return (i / 21) % 2 == 1; }},
      {"scattered", [](size_t i) { return (i * 2654435761u) >> 31 & 1; }},
  };
  for (const auto& [name, is_hf] : orders) {
    // 15, 16, 17 and 33 words sit on either side of one and two groups of 16, which catches any
    // word left over or lost at a group boundary.
    for (size_t count : {0, 1, 15, 16, 17, 33, 200}) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(count) + " words");
      std::vector<uint8_t> words(2 * count);
      std::vector<uint16_t> want[2];
      for (size_t i = 0; i < count; ++i) {
        // A word for i = 3 on HF is 111 | 0x8000 | 3 << 10 = 35951. Bit 15 picks the channel, and
        // bits 10..14 carry junk that must be masked off.
        const uint16_t amplitude = uint16_t((i * 37) & 0x3FF);
        const bool hf = is_hf(i);
        put_le16(&words[2 * i], uint16_t(amplitude | (hf ? 0x8000 : 0) | ((i & 31) << 10)));
        want[hf].push_back(amplitude);
      }
      // A capacity of 200 equals the largest count, so no run is cut short and the plain split
      // stays the reference.
      s_echo_decoder decoder(200);
      s_recording_sink sink;
      decoder.decode(words.data(), count, 0, numbered_body(), echo_config(0), 0, sink);
      for (unsigned ch = 0; ch < 2; ++ch)
        EXPECT_EQ(std::vector<uint16_t>(decoder.samples(ch), decoder.samples(ch) + decoder.sample_count(ch)),
                  want[ch]);
    }
  }
}

TEST(echo_decoder, plus_12db_flag_is_zero_or_one) {
  s_fake_echo_line line;
  line.channel0 = {1};
  line.channel1 = {2};
  s_settings_body body{};
  body[body::ch1_add_12db] = 0;
  // Any non-zero byte counts, not only 1. sounder[0] is the HF line, so 0 is expected first.
  body[body::ch0_add_12db] = 0x80;
  const decoded d = decode(line, 0, body);
  ASSERT_EQ(d.sink.sounder.size(), 2u);
  EXPECT_EQ(d.sink.sounder[0].amp_12db, 0);
  EXPECT_EQ(d.sink.sounder[1].amp_12db, 1);
}

TEST(echo_decoder, one_channel_only) {
  s_fake_echo_line line;
  line.channel1 = {5, 6, 7};
  decoded d = decode(line, 0);
  ASSERT_EQ(d.sink.puts.size(), 1u);
  EXPECT_EQ(d.sink.puts[0].type, fourcc('S', 'C', '1', 1));

  line.channel1.clear();
  line.channel0 = {5};
  // With trawl type 2, an LF-only frame becomes a trawl line rather than a sounder line.
  d = decode(line, 2);
  ASSERT_EQ(d.sink.puts.size(), 1u);
  EXPECT_EQ(d.sink.puts[0].type, fourcc('T', 'C', '1', 0));

  line.channel0.clear();
  // No samples on either channel means nothing is put at all, not even an empty line.
  d = decode(line, 0); // a frame without samples
  EXPECT_TRUE(d.sink.puts.empty());
}

TEST(echo_decoder, trawl_transducers) {
  struct {
    uint8_t transducer;
    bool line;
    uint16_t range;
    uint8_t tvg, transducer_gain;
  } cases[] = {
      {0, true, 108 | (109 << 8), 117, 116}, // upper: bytes 8..9, 17, 16
      {1, true, 110 | (111 << 8), 119, 118}, // lower: bytes 10..11, 19, 18
      {2, false, 0, 0, 0},
      {255, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.transducer));
    s_fake_echo_line line;
    line.channel0 = {10, 20};
    line.channel1 = {30};
    line.trailer.transducer = c.transducer;
    const decoded d = decode(line, 3);
    // Under trawl type 3, only the LF channel becomes a trawl line. puts[1] is therefore the trawl
    // put, because HF is always put first.
    ASSERT_EQ(d.sink.sounder.size(), 1u); // the HF channel is not affected
    ASSERT_EQ(d.sink.trawl.size(), c.line ? 1u : 0u);
    if (!c.line)
      continue;
    const auto& t = d.sink.trawl[0];
    EXPECT_EQ(d.sink.puts[1].type, fourcc('T', 'C', '1', 0));
    EXPECT_EQ(d.sink.puts[1].size, sizeof(s_data::s_trawl_struct));
    EXPECT_EQ(samples_of(t.samples), line.channel0);
    EXPECT_EQ(t.transducer, c.transducer);
    EXPECT_EQ(t.range, c.range);
    EXPECT_EQ(t.tvg, c.tvg);
    EXPECT_EQ(t.transducer_gain, c.transducer_gain);
    EXPECT_EQ(t.gain, 120);   // byte 20
    EXPECT_EQ(t.amp_12db, 1); // byte 21 not 0
    EXPECT_EQ(t.serial_number, 31337u);
    EXPECT_EQ(t.restore.count, echo_restore_rows);
  }
}

TEST(echo_decoder, reads_no_more_than_its_buffers_hold) {
  s_fake_echo_line line;
  line.channel1.assign(50, 9);
  const auto frame = write_echo_frame(line);
  // 50 words arrive for a decoder that holds 20; the surplus must be dropped, not written past the
  // end.
  s_echo_decoder decoder(20);
  s_recording_sink sink;
  decoder.decode(frame.data() + 8, 50, 0, numbered_body(), echo_config(0), 0, sink);
  EXPECT_EQ(decoder.sample_count(1), 20u);
}
