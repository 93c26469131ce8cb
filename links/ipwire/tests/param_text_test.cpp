/*
 * Pins down the configuration text helpers. for_each_param splits "key:value;" pairs. param_to_int
 * reads a number as atoi does but clamps to 32 bits. param_is_number accepts only text that reads
 * whole as such a number. Each test is a table of rows, and a failing row prints its text
 * narrowed.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "links/ipwire/param_text.h"

using namespace s_core::s_io;

namespace {
using pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Collects every pair in the order reported, so a row compares the whole sequence, duplicates
// included.
pairs parse(const std::wstring& text) {
  pairs out;
  for_each_param(text, [&](const std::wstring& k, const std::wstring& v) { out.emplace_back(k, v); });
  return out;
}
} // namespace

TEST(param_text, pairs_are_taken_as_written) {
  const struct {
    const wchar_t* text;
    pairs expected;
  } rows[] = {
      {L"", {}},
      {L"no pairs at all", {}},
      {L"a:1;b:2", {{L"a", L"1"}}}, // the last pair lacks its ';'
      {L"a:1;b:2;", {{L"a", L"1"}, {L"b", L"2"}}},
      {L":v;", {{L"", L"v"}}},
      {L"k:;", {{L"k", L""}}},
      {L"x;y:3;", {{L"x;y", L"3"}}}, // text before the first ':' is all key
      {L" Dst : 10.0.0.1 ;", {{L" Dst ", L" 10.0.0.1 "}}},
      {L"a:1;a:2;", {{L"a", L"1"}, {L"a", L"2"}}},
      {L"a:b:c;", {{L"a", L"b:c"}}},
  };
  // The wide text is narrowed one char at a time for the failure message, which suits the
  // ASCII-only rows.
  for (const auto& r : rows)
    EXPECT_EQ(parse(r.text), r.expected) << std::string(r.text, r.text + std::wcslen(r.text));
}

TEST(param_text, numbers_read_like_atoi_without_overflow) {
  // Out-of-range text saturates: 2147483648 gives INT32_MAX and the long negative gives INT32_MIN.
  // Trailing junk just ends the number, so 12abc gives 12.
  const struct {
    const wchar_t* text;
    int32_t value;
  } rows[] = {
      {L"1045", 1045},
      {L"  42", 42},
      {L"-1062731584", -1062731584},
      {L"+7", 7},
      {L"12abc", 12},
      {L"abc", 0},
      {L"", 0},
      {L"-", 0},
      {L"2147483647", 2147483647},
      {L"2147483648", 2147483647},
      {L"-2147483648", -2147483647 - 1},
      {L"99999999999999999999999", 2147483647},
      {L"-99999999999999999999999", -2147483647 - 1},
  };
  for (const auto& r : rows)
    EXPECT_EQ(param_to_int(r.text), r.value) << std::string(r.text, r.text + std::wcslen(r.text));
}

// What a configuration may hold where a number goes: only a number read
// whole, within 32 bits, is one.
TEST(param_text, a_number_is_one_only_when_it_reads_whole) {
  // Unlike param_to_int, surrounding spaces are allowed. Anything else after the digits, a lone
  // sign, a hex prefix, an inner space or a value past 32 bits makes it not a number.
  const struct {
    const wchar_t* text;
    bool number;
  } rows[] = {
      {L"1045", true},       {L" 42 ", true},        {L"+7", true},          {L"-1062731584", true},
      {L"2147483647", true}, {L"-2147483648", true}, {L"2147483648", false}, {L"99999999999", false},
      {L"12abc", false},     {L"abc", false},        {L"", false},           {L"-", false},
      {L"1 2", false},       {L"0x10", false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(param_is_number(r.text), r.number) << std::string(r.text, r.text + std::wcslen(r.text));
}
