// Numbers read out of edits as the dialogs' data exchange reads them.
#include <gmock/gmock.h>

#include <array>

#include "platform/wxdialogs/data_exchange.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core::s_dialogs;
using s_core::s_test::s_fake_view;
using testing::ElementsAre;

namespace {

TEST(data_exchange, numbers_are_whole_texts) {
  EXPECT_EQ(parse_integer(L" 42 "), 42);
  EXPECT_EQ(parse_integer(L"-7"), -7);
  for (const wchar_t* bad : {L"", L"4 2", L"42x", L"0x10", L"+", L"1.0", L"1234567890123456789"})
    EXPECT_FALSE(parse_integer(bad)) << bad;
  EXPECT_EQ(parse_number(L"-10"), -10.0);
  EXPECT_EQ(parse_number(L"0.5e3"), 500.0);
  EXPECT_EQ(parse_number(L".5"), 0.5);
  for (const wchar_t* bad : {L"", L".", L"1e", L"1,5", L"abc", L"5 ohm"})
    EXPECT_FALSE(parse_number(bad)) << bad;
}

// An address is four whole numbers from 0 to 255; nothing else is one.
TEST(data_exchange, address_fields_are_whole_octets) {
  EXPECT_EQ(parse_address_fields({L"192", L"168", L"1", L"10"}), (t_octets{192, 168, 1, 10}));
  EXPECT_EQ(parse_address_fields({L"0", L"0", L"0", L"255"}), (t_octets{0, 0, 0, 255}));
  for (const std::array<std::wstring, 4>& bad :
       {std::array<std::wstring, 4>{L"999", L"", L"1", L"200"}, {L"1", L"2", L"3", L""}, {L"256", L"0", L"0", L"0"},
        {L"-1", L"0", L"0", L"0"}, {L"1", L"2", L"3", L"4x"}})
    EXPECT_FALSE(parse_address_fields(bad)) << bad[0] << L"." << bad[1] << L"." << bad[2] << L"." << bad[3];
  s_fake_view view;
  view[9].address = std::nullopt;
  EXPECT_FALSE(exchange_address(view, 9));
  EXPECT_THAT(view.messages_text(),
              ElementsAre(L"Please enter an integer between 0 and 255 in every field of the address."));
  EXPECT_EQ(view.focused, 9);
}

// A refused value names the range and leaves the caret in the edit.
TEST(data_exchange, refusals_say_what_is_wanted) {
  s_fake_view view;
  view[7].text = L"29999";
  EXPECT_FALSE(exchange_integer(view, 7, 30000, 50000));
  view[7].text = L"port";
  EXPECT_FALSE(exchange_integer(view, 7, 30000, 50000));
  view[7].text = L"30000";
  EXPECT_EQ(exchange_integer(view, 7, 30000, 50000), 30000);
  view[8].text = L"many";
  EXPECT_FALSE(exchange_number(view, 8));
  EXPECT_THAT(view.messages_text(), ElementsAre(L"Please enter an integer between 30000 and 50000.",
                                                L"Please enter an integer.", L"Please enter a number."));
  EXPECT_EQ(view.focused, 8);
}

} // namespace
