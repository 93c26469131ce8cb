// Reading payloads from bytes that come from outside (record files, sharing
// peers): cut short, odd, with counts far past the data. Run under ASan and
// UBSan, these show no read or write outside the given bytes and no
// allocation sized by a count that the bytes do not back.
#include <gtest/gtest.h>

#include "protocol/tests/packet_bytes.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

using namespace protocol_test;
using namespace s_core::s_data;
using s_core::fourcc;
using s_core::s_sounder::s_restore_echodata_row;

namespace {

const uint32_t sc1 = fourcc('S', 'C', '1', 1);

s_sounder_struct echo_line_with_rows(uint32_t samples, uint8_t rows) {
  s_sounder_struct p;
  p.source_id = L"snd";
  p.samples.resize(samples, samples);
  for (uint32_t i = 0; i < samples; ++i)
    p.samples.data[i] = uint16_t(i & 0x3FF);
  p.restore.resize(rows);
  for (uint8_t i = 0; i < rows; ++i)
    p.restore.rows[i] = {i * 100u, 10, uint16_t(i + 1), 0};
  p.serial_number = 4242;
  return p;
}

// The form of an echo line with id "snd", then `samples` as given.
bytes echo_form_with_samples(const bytes& count_and_samples, const bytes& rest) {
  bytes form = hex("06000000 7300 6E00 6400 0000");
  form.insert(form.end(), count_and_samples.begin(), count_and_samples.end());
  form.insert(form.end(), rest.begin(), rest.end());
  return form;
}

} // namespace

TEST(hostile_read, every_cut_of_an_echo_line_reads_safely_and_partially) {
  const bytes form = write_packet(make_with(sc1, echo_line_with_rows(40, 18)).get());
  for (size_t cut = 0; cut <= form.size(); ++cut) {
    SCOPED_TRACE(cut);
    uint32_t pos = 0;
    auto p = read_packet(sc1, bytes(form.begin(), form.begin() + cut), &pos);
    EXPECT_LE(pos, cut);
    const auto& d = data_of<s_sounder_struct>(p);
    // The samples come whole or not at all; rows only as far as they are there.
    EXPECT_TRUE(d.samples.count == 0 || d.samples.count == 40);
    EXPECT_LE(d.restore.count, 18);
    for (uint8_t i = 0; i < d.restore.count; ++i)
      EXPECT_EQ(d.restore.rows[i].step, i + 1);
    // What was read can be written again.
    write_packet(p.get());
  }
}

TEST(hostile_read, sample_counts_past_the_data_give_an_empty_line_without_allocating) {
  struct row {
    const char* what;
    bytes count_and_samples;
  };
  const row rows[] = {
      {"all ones", hex("FFFFFFFF 0100 0200")},
      {"top bit", hex("00000080 0100 0200")},
      {"one byte more than there is", hex("05000000 0100 0200")},
      {"count cut off", hex("0400")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto p = read_packet(sc1, echo_form_with_samples(r.count_and_samples, {}));
    const auto& d = data_of<s_sounder_struct>(p);
    EXPECT_EQ(d.samples.count, 0u);
    EXPECT_EQ(d.samples.capacity, 0u);
    EXPECT_EQ(d.source_id, L"snd");
  }
}

TEST(hostile_read, odd_sample_byte_count_drops_the_half_sample_and_keeps_the_framing) {
  // Three sample bytes: one sample, the odd byte skipped; then 0 rows and
  // the serial number 0x01020304.
  auto p = read_packet(sc1, echo_form_with_samples(hex("03000000 0700 AA"), hex("00 04030201")));
  const auto& d = data_of<s_sounder_struct>(p);
  ASSERT_EQ(d.samples.count, 1u);
  EXPECT_EQ(d.samples.data[0], 7);
  EXPECT_EQ(d.samples.capacity, 2u);
  EXPECT_EQ(d.serial_number, 0x01020304u);

  // The same in a raw sentence.
  auto n = read_packet(fourcc("NMA1"), hex("00000000 0000 00000000 0000 03000000 242A41"));
  EXPECT_EQ(data_of<s_nmea_message_struct>(n).sentence.count, 3u);
}

TEST(hostile_read, row_table_keeps_only_the_rows_that_are_there) {
  // 255 rows announced, three present.
  bytes rows_part = hex("FF");
  for (int i = 1; i <= 3; ++i) {
    const bytes r = hex("00000000 00000000 0000 0000");
    rows_part.insert(rows_part.end(), r.begin(), r.end());
    rows_part[rows_part.size() - 4] = uint8_t(i);
  }
  // Read into a packet whose table already holds 18 rows from an earlier line.
  auto used = make_with(sc1, echo_line_with_rows(4, 18));
  auto p = read_packet(sc1, echo_form_with_samples(hex("00000000"), rows_part), nullptr, std::move(used));
  const auto& d = data_of<s_sounder_struct>(p);
  ASSERT_EQ(d.restore.count, 3);
  EXPECT_EQ(d.restore.rows[2].step, 3);
  // The 0-sample line replaced the earlier samples too.
  EXPECT_EQ(d.samples.count, 0u);

  // All 255 rows present are all kept.
  const auto full = echo_line_with_rows(0, 255);
  auto q = read_packet(sc1, write_packet(make_with(sc1, full).get()));
  ASSERT_EQ(data_of<s_sounder_struct>(q).restore.count, 255);
  EXPECT_EQ(data_of<s_sounder_struct>(q).restore.rows[254].step, 255);
}

TEST(hostile_read, hostile_text_counts_in_payloads) {
  struct row {
    const char* what;
    bytes form;
  };
  const row rows[] = {
      {"id count all ones", hex("FFFFFFFF 7300 0000")},
      {"id count wrapping with its terminator", hex("FEFFFFFF 7300 0000")},
      {"odd id count", hex("03000000 7300 00 0000")},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto p = read_packet(fourcc("TPW1"), r.form);
    write_packet(p.get());
    auto q = read_packet(fourcc("RSP1"), r.form);
    write_packet(q.get());
  }
  auto p = read_packet(fourcc("TPW1"), hex("03000000 7300 00 0000"));
  EXPECT_EQ(data_of<s_temperature_struct>(p).source_id, L"s");
}
