#include <gtest/gtest.h>

#include "platform/utf16.h"

using namespace s_core::s_platform;

TEST(utf16, round_trip_keeps_non_bmp_and_embedded_nul) {
  const std::wstring text{L'A', 0x416, 0, 0x1F41F, L'z'};
  std::vector<uint8_t> bytes;
  append_utf16le(bytes, text);
  // 'A', Cyrillic, NUL, a surrogate pair, 'z': six UTF-16 units.
  const std::vector<uint8_t> expected{0x41, 0, 0x16, 0x04, 0, 0, 0x3D, 0xD8, 0x1F, 0xDC, 0x7A, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(decode_utf16le(bytes.data(), bytes.size()), text);
  EXPECT_EQ(from_utf16(to_utf16(text)), text);
}

TEST(utf16, broken_input_becomes_replacement_characters) {
  struct row {
    std::u16string in;
    std::wstring out;
  };
  const row rows[] = {
      {u"\xD800", L"\xFFFD"},            // lone high surrogate at the end
      {{0xDC00, u'a'}, L"\xFFFD" L"a"},  // lone low surrogate
      {{0xD83D, u'b'}, L"\xFFFD" L"b"},  // high surrogate not followed by a low one
  };
  for (const auto& r : rows)
    EXPECT_EQ(from_utf16(r.in), r.out);
  // An odd trailing byte is not half a character.
  const uint8_t odd[] = {0x41, 0x00, 0x42};
  EXPECT_EQ(decode_utf16le(odd, sizeof odd), L"A");
  // Values that are not characters are not encoded as garbage units.
  EXPECT_EQ(to_utf16(std::wstring(1, wchar_t(0x110000))), u"\xFFFD");
}

TEST(utf16, utf8_round_trip_and_rejects_bad_sequences) {
  const std::wstring text{L'p', 0xE9, 0x416, 0x20AC, 0x1F41F};
  EXPECT_EQ(from_utf8(to_utf8(text)), text);
  EXPECT_EQ(from_utf8("\xC0\xAF"), L"\xFFFD\xFFFD");  // overlong
  EXPECT_EQ(from_utf8("a\xE2\x82"), L"a\xFFFD\xFFFD");  // cut short
}

TEST(utf16, in_place_forms_match_the_allocating_ones) {
  const std::wstring text{L'A', 0x416, 0x1F41F, wchar_t(0x110000), wchar_t(0xDC00)};
  std::vector<uint8_t> expected;
  append_utf16le(expected, text);
  ASSERT_EQ(utf16_length(text), expected.size() / 2);
  std::vector<uint8_t> out(expected.size() + 1, 0xEE);
  EXPECT_EQ(write_utf16le(out.data(), text), out.data() + expected.size());
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), expected);
  EXPECT_EQ(out.back(), 0xEE);

  // Decoding into a string that has room keeps its block.
  std::wstring target(64, L'x');
  const wchar_t* block = target.data();
  assign_utf16le(target, expected.data(), expected.size());
  EXPECT_EQ(target, decode_utf16le(expected.data(), expected.size()));
  EXPECT_EQ(target.data(), block);
}
