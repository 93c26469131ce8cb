// Numbers read out of edits as the dialogs' data exchange reads them.
#include <gmock/gmock.h>

#include <array>

#include "platform/wxdialogs/data_exchange.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core::s_dialogs;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

// Blanks around a number are taken, but nothing inside or after it: a sign with no digits, hex, a
// point and a number this long all give no value.
TEST(data_exchange, numbers_are_whole_texts) {
  EXPECT_EQ(parse_integer(L" 42 "), 42);
  EXPECT_EQ(parse_integer(L"-7"), -7);
  for (const wchar_t* bad : {L"", L"4 2", L"42x", L"0x10", L"+", L"1.0", L"1234567890123456789"})
    EXPECT_FALSE(parse_integer(bad)) << bad;
  // Unlike parse_decimal below, parse_number takes an exponent and a bare leading point but
  // refuses a comma.
  EXPECT_EQ(parse_number(L"-10"), -10.0);
  EXPECT_EQ(parse_number(L"0.5e3"), 500.0);
  EXPECT_EQ(parse_number(L"25e-1"), 2.5);
  EXPECT_EQ(parse_number(L".5"), 0.5);
  // Beyond the range of a double: no number, not 0.
  for (const wchar_t* bad : {L"", L".", L"1e", L"1,5", L"abc", L"5 ohm", L"1e999", L"-1e999", L"1e-999"})
    EXPECT_FALSE(parse_number(bad)) << bad;
}

// An address is four whole numbers from 0 to 255; nothing else is one.
TEST(data_exchange, address_fields_are_whole_octets) {
  EXPECT_EQ(parse_address_fields({L"192", L"168", L"1", L"10"}), (t_octets{192, 168, 1, 10}));
  EXPECT_EQ(parse_address_fields({L"0", L"0", L"0", L"255"}), (t_octets{0, 0, 0, 255}));
  // One bad field spoils the address: too big, empty, negative or followed by a letter.
  for (const std::array<std::wstring, 4>& bad : {std::array<std::wstring, 4>{L"999", L"", L"1", L"200"},
                                                 {L"1", L"2", L"3", L""},
                                                 {L"256", L"0", L"0", L"0"},
                                                 {L"-1", L"0", L"0", L"0"},
                                                 {L"1", L"2", L"3", L"4x"}})
    EXPECT_FALSE(parse_address_fields(bad)) << bad[0] << L"." << bad[1] << L"." << bad[2] << L"." << bad[3];
  // Edit 9's address is set to none, as a control whose fields make no address; the exchange must
  // fail, say one message and put the focus there.
  s_fake_view view;
  view[9].address = std::nullopt;
  EXPECT_FALSE(exchange_address(view, 9));
  EXPECT_THAT(view.messages_text(),
              ElementsAre(L"Please enter an integer between 0 and 255 in every field of the address."));
  EXPECT_EQ(view.focused, 9);
}

// Plain decimals: no exponent, in the range of a double, with a point or a
// comma.
TEST(data_exchange, plain_decimals) {
  // A row whose value is none is a text parse_decimal must refuse; a single comma reads as the
  // point, but a comma and a point together never do.
  const struct {
    std::wstring text;
    std::optional<double> value;
  } rows[] = {
      {L"1500", 1500.0},
      {L" 1480.5 ", 1480.5},
      {L"-3", -3.0},
      {L"+7.", 7.0},
      {L".25", 0.25},
      {L"1e3", std::nullopt},
      {L"1e999", std::nullopt},
      {L"1E2", std::nullopt},
      {L"0x10", std::nullopt},
      {L"inf", std::nullopt},
      {L"nan", std::nullopt},
      {L"1,5", 1.5},
      {L"-1,5", -1.5},
      {L"1,5.2", std::nullopt},
      {L"1.5,2", std::nullopt},
      {L",", std::nullopt},
      {L"--1", std::nullopt},
      {L"", std::nullopt},
      {L".", std::nullopt},
      {L"1.2.3", std::nullopt},
      {L"1" + std::wstring(400, L'0'), std::nullopt},
  };
  for (const auto& r : rows)
    EXPECT_EQ(parse_decimal(r.text), r.value) << std::string(r.text.begin(), r.text.end());
}

// A refused value names the range and leaves the caret in the edit.
TEST(data_exchange, refusals_say_what_is_wanted) {
  // 29999 lies one below the floor of 30000, and the bounds themselves are taken, as 30000 shows.
  s_fake_view view;
  view[7].text = L"29999";
  EXPECT_FALSE(exchange_integer(view, 7, 30000, 50000));
  view[7].text = L"port";
  EXPECT_FALSE(exchange_integer(view, 7, 30000, 50000));
  view[7].text = L"30000";
  EXPECT_EQ(exchange_integer(view, 7, 30000, 50000), 30000);
  view[8].text = L"many";
  EXPECT_FALSE(exchange_number(view, 8));
  // The first wording is said when the text is no decimal (1e999); the second, with its two %s
  // filled by the bounds, when it is out of range (1550.5 and -2,5).
  const s_decimal_refusals words{L"Enter a decimal.", L"From %s to %s, please."};
  for (const wchar_t* refused : {L"1e999", L"1550.5", L"-2,5"}) {
    view[9].text = refused;
    EXPECT_FALSE(exchange_decimal(view, 9, -2, 1550, words));
  }
  view[9].text = L"1480,5";
  EXPECT_EQ(exchange_decimal(view, 9, -2, 1550, words), 1480.5);
  view[9].text = L"-2";
  EXPECT_EQ(exchange_decimal(view, 9, -2, 1550, words), -2);
  // Each refusal adds one message, in call order; the three values taken add none, which leaves
  // six.
  EXPECT_THAT(view.messages_text(),
              ElementsAre(L"Please enter an integer between 30000 and 50000.", L"Please enter an integer.",
                          L"Please enter a number.", L"Enter a decimal.", L"From -2 to 1550, please.",
                          L"From -2 to 1550, please."));
  // The focus rests on edit 9, the edit of the last refusal.
  EXPECT_EQ(view.focused, 9);
}

} // namespace
