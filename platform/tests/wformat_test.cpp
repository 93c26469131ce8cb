#include <gtest/gtest.h>

#include <clocale>

#include "platform/wformat.h"

using namespace s_core::s_platform;

TEST(wformat, original_conversions_keep_their_meaning) {
  EXPECT_EQ(format_wide(1023, L"device '%s' port %d", L"snd1", 40500), L"device 'snd1' port 40500");
  EXPECT_EQ(format_wide(1023, L"%S/%hs/%ls/%ws", "narrow", "also", L"wide", L"too"), L"narrow/also/wide/too");
  EXPECT_EQ(format_wide(1023, L"[%c%C%hc%wc%lc]", L'\x416', 'x', 'y', L'\x44F', L'z'), L"[\x416xy\x44Fz]");
  EXPECT_EQ(format_wide(1023, L"%I64u %I64d %%", uint64_t(1) << 40, int64_t(-5)), L"1099511627776 -5 %");
  EXPECT_EQ(format_wide(1023, L"%-6s|%5.1f|%03d|%x|%lu|%hd", L"ab", 2.25, 7, 255u, 4000000000ul, 70000),
            L"ab    |  2.2|007|ff|4000000000|4464");
  EXPECT_EQ(format_wide(1023, L"%s %S", nullptr, nullptr), L"(null) (null)");
}

TEST(wformat, star_widths_and_precisions_take_their_arguments) {
  EXPECT_EQ(format_wide(1023, L"[%*s|%-*d|%.*f|%*.*S]", 4, L"ab", 3, 7, 2, 3.14159, 5, 2, "xyz"),
            L"[  ab|7  |3.14|   xy]");
  EXPECT_EQ(format_wide(1023, L"[%*s]", -4, L"ab"), L"[ab  ]"); // negative: left-justified
  // A precision bounds what is read of a narrow text, which need not end.
  const char unterminated[3] = {'a', 'b', 'c'};
  EXPECT_EQ(format_wide(1023, L"%.3S|%.2s", unterminated, L"wide"), L"abc|wi");
}

TEST(wformat, narrow_text_is_utf8_whatever_the_locale) {
  // The C locale has no multibyte characters: the C library's wide printf
  // stops at the first non-ASCII byte there.
  ASSERT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  EXPECT_EQ(
      format_wide(1023, L"%S, %hs and %s are here", "caf\xC3\xA9",
                  "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2",
                  L"\x442\x435\x441\x442"),
      L"caf\xE9, \x418\x432\x430\x43D \x41F\x435\x442\x440\x43E\x432 and \x442\x435\x441\x442 are here");
  // Bytes that are not UTF-8 become a replacement character; the line goes on.
  EXPECT_EQ(format_wide(1023, L"<%S> <%C> end",
                        "a\xFF"
                        "b",
                        '\xE9'),
            L"<a\xFFFD"
            L"b> <\xFFFD> end");
}

TEST(wformat, output_is_cut_at_the_limit) {
  const std::wstring big(5000, L'x');
  const std::wstring out = format_wide(1023, L"%s", big.c_str());
  EXPECT_EQ(out.size(), 1023u);
  EXPECT_EQ(format_wide(3, L"%d", 123456), L"123");
  EXPECT_EQ(format_wide(10, L"%99999999d", 5), std::wstring(10, L' '));
  EXPECT_EQ(format_wide(5, L"ab%scd%d", L"XYZ", 1), L"abXYZ");
}

TEST(wformat, formats_cannot_write_or_misread) {
  int written = 7;
  EXPECT_EQ(format_wide(100, L"a%nb%d", &written, 3), L"ab3");
  EXPECT_EQ(written, 7);
  // Not a conversion: printed as written, no argument taken.
  EXPECT_EQ(format_wide(100, L"%y %d", 4), L"%y 4");
  EXPECT_EQ(format_wide(100, L"%*y %d", 4), L"%*y 4");
  // A trailing '%' is literal text, never a conversion reading a missing argument.
  EXPECT_EQ(format_wide(100, L"50%"), L"50%");
  EXPECT_EQ(format_wide(100, L"50%-5"), L"50%-5");
}

TEST(wformat, conversions_of_a_format_for_checking_outside_texts) {
  const struct {
    const wchar_t* format;
    const wchar_t* letters;
  } rows[] = {
      {L"%d of %s, 100%% %-5.2f", L"dsf"},
      {L"no placeholders", L""},
      {L"50%", L""},
      {L"%y %w*s", L""},       // not conversions: printed as they stand
      {L"%ws %ls %s", L"sss"}, // every spelling of wide text
      {L"%S %hs", L"SS"},      // narrow text is another argument
      {L"%c %wc %C %hc", L"ccCC"},
      {L"%*s", L"*s"}, // the width is an argument too
      {L"%-*.*f %.*S", L"**f*S"},
      {L"%I64d %lu %zx %hd %hhx", L"ldlulxdx"}, // 64-bit integers are other arguments
      {L"%Lg %lf %f", L"Lgff"},                 // and so are long doubles
  };
  for (const auto& r : rows)
    EXPECT_EQ(format_conversions(r.format), r.letters) << r.format;
}

// A text from a language pack fills in only when it takes exactly what the
// caller passes; otherwise it is shown as plain text with the arguments.
TEST(wformat, outside_formats_are_used_only_when_they_take_what_is_passed) {
  const struct {
    const wchar_t* format;
    const wchar_t* shown;
  } rows[] = {
      {L"Cannot delete '%s', error %d", L"Cannot delete '/p/a.dat', error -1"},
      {L"Cannot delete, error %d and '%s'", L"Cannot delete, error %d and '%s' /p/a.dat -1"},
      {L"Cannot delete %s %s %n", L"Cannot delete %s %s %n /p/a.dat -1"},
      {L"100% sure", L"100% sure /p/a.dat -1"},
      {L"", L" /p/a.dat -1"},
      {nullptr, L" /p/a.dat -1"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(format_checked(200, r.format, L"sd", L"/p/a.dat", -1), r.shown)
        << (r.format ? r.format : L"null");
  EXPECT_EQ(format_checked(200, L"%lld bytes", L"ld", int64_t(1) << 40), L"1099511627776 bytes");
  EXPECT_EQ(format_checked(200, L"%s", L"ld", int64_t(1) << 40), L"%s 1099511627776");
  EXPECT_EQ(format_checked(8, L"long text %s", L"s", L"x"), L"long tex");
}
