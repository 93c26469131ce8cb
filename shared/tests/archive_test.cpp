// The archive cursor: field rule in its three modes, the text form and
// counted-array counts read from hostile bytes.
#include <gtest/gtest.h>

#include <vector>

#include "shared/s_archive.h"

using namespace s_core::s_proto;
using bytes = std::vector<uint8_t>;

namespace {

struct record {
  uint32_t a = 0;
  std::wstring text;
  double d = 0;
  uint8_t b = 0;
};

void serialize(s_archive& ar, record& r) {
  archive_value(ar, r.a);
  archive_write_string(r.text, ar);
  archive_read_string(r.text, ar);
  archive_value(ar, r.d);
  archive_value(ar, r.b);
}

// Measure, then write into exactly the measured size.
template <class T> bytes write_all(T& value, void (*ser)(s_archive&, T&)) {
  s_archive m{nullptr, 0, 0, archive_measure};
  ser(m, value);
  bytes out(m.limit, 0xEE);
  s_archive w{out.data(), 0, m.limit, archive_write};
  ser(w, value);
  EXPECT_EQ(w.pos, m.limit) << "a write pass consumes what measuring counted";
  return out;
}

void text_ser(s_archive& ar, std::wstring& t) {
  archive_write_string(t, ar);
  archive_read_string(t, ar);
}

std::wstring read_text(bytes in, uint32_t* pos = nullptr) {
  s_archive r{in.data(), 0, uint32_t(in.size()), archive_read};
  std::wstring t = L"stale";
  archive_read_string(t, r);
  if (pos)
    *pos = r.pos;
  return t;
}

} // namespace

TEST(archive, text_form_golden_bytes_and_round_trip) {
  struct row {
    std::wstring text;
    bytes form;
    std::wstring read_back;
  };
  const row rows[] = {
      {L"", {0, 0, 0, 0, 0, 0}, L""},
      {L"abc", {6, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0, 0}, L"abc"},
      // Only the text before the first NUL.
      {std::wstring(L"ab\0cd", 5), {4, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0}, L"ab"},
      // Cyrillic and a supplementary character (a surrogate pair).
      {std::wstring{0x416, 0x1F41F},
       {6, 0, 0, 0, 0x16, 0x04, 0x3D, 0xD8, 0x1F, 0xDC, 0, 0},
       std::wstring{0x416, 0x1F41F}},
      // Values UTF-16 cannot carry become one replacement unit each.
      {std::wstring{wchar_t(0x110000), wchar_t(0xD800)},
       {4, 0, 0, 0, 0xFD, 0xFF, 0xFD, 0xFF, 0, 0},
       L"\xFFFD\xFFFD"},
  };
  for (const auto& r : rows) {
    std::wstring t = r.text;
    EXPECT_EQ(write_all(t, text_ser), r.form);
    EXPECT_EQ(read_text(r.form), r.read_back);
    // A text one byte too long for the room left is not written at all.
    bytes tight(r.form.size() - 1, 0xEE);
    s_archive w{tight.data(), 0, uint32_t(tight.size()), archive_write};
    archive_write_string(t, w);
    EXPECT_EQ(w.pos, 0u);
    EXPECT_EQ(tight, bytes(tight.size(), 0xEE));
  }
}

// A text cut short stops the reading where it is, and the target keeps
// what it held: the bytes that follow would not line up with the fields.
TEST(archive, hostile_text_counts_stop_the_reading_and_keep_the_text) {
  struct row {
    const char* what;
    bytes in;
    std::wstring text;
    uint32_t pos;
  };
  const row rows[] = {
      {"count cut off", {6, 0, 0}, L"stale", 3},
      {"count past the limit", {6, 0, 0, 0, 0x61, 0, 0x62, 0, 0x63, 0, 0}, L"stale", 11},
      {"terminator missing", {2, 0, 0, 0, 0x61, 0}, L"stale", 6},
      {"count that wraps 32 bits", {0xFF, 0xFF, 0xFF, 0xFF, 0x61, 0, 0, 0}, L"stale", 8},
      {"count that wraps with the terminator", {0xFE, 0xFF, 0xFF, 0xFF, 0x61, 0, 0, 0}, L"stale", 8},
      {"odd count: the half unit is dropped", {3, 0, 0, 0, 0x61, 0, 0x62, 0, 0}, L"a", 9},
  };
  for (const auto& r : rows) {
    uint32_t pos = 99;
    EXPECT_EQ(read_text(r.in, &pos), r.text) << r.what;
    EXPECT_EQ(pos, r.pos) << r.what;
  }
}

TEST(archive, a_field_that_does_not_fit_stops_reading_and_is_skipped_in_writing) {
  record full{0x11223344, L"x", 2.5, 7};
  const bytes form = write_all(full, serialize);
  ASSERT_EQ(form.size(), 4u + 8 + 8 + 1);

  // One byte short: the last field is left out, pos one field short.
  bytes shorter(form.size() - 1, 0xEE);
  s_archive w1{shorter.data(), 0, uint32_t(shorter.size()), archive_write};
  serialize(w1, full);
  EXPECT_EQ(w1.pos, form.size() - 1);
  EXPECT_EQ(bytes(shorter.begin(), shorter.end()), bytes(form.begin(), form.end() - 1));

  // Room for all but the double: it is skipped, the byte after it still fits.
  bytes out(13, 0xEE);
  s_archive w{out.data(), 0, uint32_t(out.size()), archive_write};
  serialize(w, full);
  EXPECT_EQ(w.pos, 13u);
  EXPECT_EQ(out[12], 7);

  // Reading that form stops at the double: it and the byte after it (whose
  // place the double's first byte holds) keep their previous values.
  record back{0, L"old", -1, 9};
  s_archive r{out.data(), 0, uint32_t(out.size()), archive_read};
  serialize(r, back);
  EXPECT_EQ(back.a, 0x11223344u);
  EXPECT_EQ(back.text, L"x");
  EXPECT_EQ(back.d, -1);
  EXPECT_EQ(back.b, 9);
  EXPECT_EQ(r.pos, 13u);

  // Cut inside the text: the text and everything after it keep theirs, even
  // a field whose size the bytes left would hold.
  record cut{0, L"old", -1, 9};
  s_archive c{out.data(), 0, 9, archive_read};
  serialize(c, cut);
  EXPECT_EQ(cut.a, 0x11223344u);
  EXPECT_EQ(cut.text, L"old");
  EXPECT_EQ(cut.d, -1);
  EXPECT_EQ(cut.b, 9);
}

TEST(archive, numbers_are_little_endian_and_measure_touches_nothing) {
  record v{0x01020304, L"", 1.0, 0xAB};
  s_archive m{nullptr, 0, 0, archive_measure};
  serialize(m, v);
  EXPECT_EQ(m.buf, nullptr);
  EXPECT_EQ(m.pos, 0u);
  EXPECT_EQ(m.limit, 4u + 6 + 8 + 1);
  const bytes expected{4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xAB};
  EXPECT_EQ(write_all(v, serialize), expected);
}

TEST(archive, each_call_acts_only_in_its_modes) {
  bytes buf(16, 0xEE);
  std::wstring t = L"keep";
  // A text is not written in read mode and not read in write or measure mode.
  s_archive r{buf.data(), 0, 16, archive_read};
  archive_write_string(L"abc", r);
  EXPECT_EQ(r.pos, 0u);
  for (auto mode : {archive_write, archive_measure}) {
    s_archive a{buf.data(), 0, 16, mode};
    archive_read_string(t, a);
    EXPECT_EQ(t, L"keep");
    EXPECT_EQ(archive_read_count(a), 0u);
    EXPECT_EQ(a.pos, 0u);
  }
  // An unknown mode does nothing at all.
  s_archive odd{buf.data(), 0, 16, e_archive_mode(3)};
  uint32_t x = 5;
  archive_value(odd, x);
  archive_write_string(L"abc", odd);
  archive_read_string(t, odd);
  EXPECT_EQ(odd.pos, 0u);
  EXPECT_EQ(odd.limit, 16u);
  EXPECT_EQ(buf, bytes(16, 0xEE));
}

TEST(archive, booleans_are_one_byte_and_any_nonzero_reads_true) {
  bytes in{0, 1, 0x80};
  s_archive r{in.data(), 0, 3, archive_read};
  bool v[3] = {true, false, false};
  for (bool& b : v)
    archive_value(r, b);
  EXPECT_FALSE(v[0]);
  EXPECT_TRUE(v[1]);
  EXPECT_TRUE(v[2]);
}

TEST(archive, counted_array_count_stands_only_when_its_bytes_follow) {
  struct row {
    const char* what;
    bytes in;
    uint32_t count;
    uint32_t pos;
  };
  const row rows[] = {
      {"fits", {3, 0, 0, 0, 1, 2, 3}, 3, 4},
      {"empty", {0, 0, 0, 0}, 0, 4},
      {"one byte short: the reading stops", {4, 0, 0, 0, 1, 2, 3}, 0, 7},
      {"all ones", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, 0, 6},
      {"count cut off", {3, 0, 0}, 0, 3},
  };
  for (const auto& r : rows) {
    bytes in = r.in;
    s_archive a{in.data(), 0, uint32_t(in.size()), archive_read};
    EXPECT_EQ(archive_read_count(a), r.count) << r.what;
    EXPECT_EQ(a.pos, r.pos) << r.what;
  }
}
