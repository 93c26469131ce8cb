/*
 * Checks the byte form the index tables take in a file: each table is a head of a four-byte entry
 * count, a sample id byte and a flag byte, followed by its entries, and six zero bytes close the
 * list. Writing goes through a measuring pass and then a writing pass, and reading must refuse
 * damaged forms.
 */
#include <gtest/gtest.h>

#include <vector>

#include "devices/recorder/format/s_index_tables_sample.h"

using namespace s_core;
using namespace s_core::s_recorder;

namespace {

std::vector<uint8_t> write(s_index_tables_sample& t) {
  // A measuring pass has no buffer and only advances the limit, so its limit is the exact byte
  // count the writing pass must then fill.
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  EXPECT_TRUE(t.archive(measure));
  EXPECT_EQ(measure.limit, t.archive_size());
  std::vector<uint8_t> out(measure.limit);
  s_proto::s_archive ar{out.data(), 0, measure.limit, s_proto::archive_write};
  EXPECT_TRUE(t.archive(ar));
  EXPECT_EQ(ar.pos, measure.limit);
  return out;
}

bool read(s_index_tables_sample& t, std::vector<uint8_t> bytes) {
  s_proto::s_archive ar{bytes.data(), 0, uint32_t(bytes.size()), s_proto::archive_read};
  return t.archive(ar);
}

} // namespace

TEST(index_tables, archive_form_lists_tables_by_sample_id_and_ends_with_six_zeros) {
  s_index_tables_sample t;
  t.add_table(100, false);
  t.add_table(10, true);
  t.add_table(100, true); // the first creation decides the flag
  t.add_entry(100, 5, 40);
  t.add_entry(10, 0x0102030405060708ull, 151);
  t.add_entry(100, 6, 0x01020304);
  t.add_entry(7, 1, 1);                                     // no table: ignored
  // Sample 10 comes before 100 although 100 was created first. With times, an entry is a four-byte
  // offset followed by an eight-byte time, both little-endian; without times, it is the offset
  // alone.
  const std::vector<uint8_t> want = {1,   0, 0, 0, 10,   1, // one entry, sample 10, with times
                                     151, 0, 0, 0, 8,    7,    6,    5,    4, 3, 2, 1, //
                                     2,   0, 0, 0, 100,  0, // two entries, sample 100, offsets only
                                     40,  0, 0, 0, 0x04, 0x03, 0x02, 0x01, //
                                     0,   0, 0, 0, 0,    0};
  EXPECT_EQ(write(t), want);

  s_index_tables_sample back;
  ASSERT_TRUE(read(back, want));
  ASSERT_NE(back.table(10), nullptr);
  EXPECT_EQ(back.table(10)->entries, (std::vector<s_index_entry>{{0x0102030405060708ull, 151}}));
  EXPECT_EQ(back.table(100)->flags, 0);
  // An offsets-only table reads back with a time of 0 in each entry.
  EXPECT_EQ(back.table(100)->entries, (std::vector<s_index_entry>{{0, 40}, {0, 0x01020304}}));

  // Finishing a file empties the tables but keeps them for the next one.
  t.clear();
  ASSERT_TRUE(t.has_tables());
  EXPECT_TRUE(t.table(100)->entries.empty());
  // Two empty tables with six-byte heads, plus the six-byte close, make 18 bytes.
  EXPECT_EQ(write(t).size(), 18u);
}

TEST(index_tables, damaged_archive_forms_are_refused) {
  struct s_case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const s_case cases[] = {
      {"no closing head", {1, 0, 0, 0, 5, 0, 40, 0, 0, 0}},
      {"count past the end", {0xFF, 0xFF, 0xFF, 0xFF, 5, 1, 40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"entry cut short", {1, 0, 0, 0, 5, 1, 40, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0}},
      {"empty", {}},
  };
  for (const s_case& c : cases) {
    s_index_tables_sample t;
    EXPECT_FALSE(read(t, c.bytes)) << c.what;
  }
  // A table with no entries is not the closing head.
  s_index_tables_sample t;
  // A count of 0 with sample 5 opens an empty table, and only the six zeros after it close the
  // list.
  ASSERT_TRUE(read(t, {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_NE(t.table(5), nullptr);
  EXPECT_TRUE(t.table(5)->entries.empty());
}
