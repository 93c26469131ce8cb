// The small dialogs: the password prompt and change, and the port field
// and parameter text of a link.
#include <gmock/gmock.h>

#include "rigtune/core/link_params.h"
#include "rigtune/pages/password_dialogs.h"
#include "tests/support/fake_dialog_view.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using testing::ElementsAre;
using testing::Pair;

namespace {

// The prompt compares exactly and stays open on a wrong password.
TEST(password_dialog, accepts_only_the_expected_password) {
  struct s_case {
    const wchar_t* typed;
    bool ends;
  };
  // The cases fail on letter case, on a trailing space, on an empty entry and on a prefix, so the
  // match is exact and not a trim, fold or prefix match.
  for (const s_case& c : {s_case{L"quorle", true}, s_case{L"Quorle", false}, s_case{L"quorle ", false},
                          s_case{L"", false}, s_case{L"quor", false}}) {
    s_password_dialog dialog(L"quorle");
    s_fake_view view(&dialog);
    dialog.open(view);
    view.type(s_password_dialog::id_password, c.typed);
    // The length of the typed text is printed on failure, because the trailing-space case looks
    // the same as the correct one in the output.
    EXPECT_EQ(view.ok(), c.ends) << std::wstring(c.typed).size();
    // A refusal shows exactly one message box; an accepted password shows none.
    EXPECT_EQ(view.messages_text(),
              c.ends ? std::vector<std::wstring>{} : std::vector<std::wstring>{L"Incorrect Password"});
    if (!c.ends) {
      EXPECT_EQ(view.messages[0].caption, L"Error");
    }
  }
}

// The old password is checked before the new one. The first two cases have a valid new password
// yet fail on the old one, and "SECRET1" shows the old-password check is case-sensitive.
TEST(change_password_dialog, checks_the_old_password_then_the_new_ones_length) {
  struct s_case {
    const wchar_t* old_password;
    const wchar_t* new_password;
    const wchar_t* message; // null: ends with the new password
  };
  // The new password needs at least 3 characters and at most 12 UTF-16 units. For example,
  // "abcdefghij" plus one emoji is 10 + 2 = 12 units and is accepted. With "k" added it is 13
  // units and is refused.
  const s_case cases[] = {
      {L"secret", L"abc", L"Incorrect Old Password"},
      {L"SECRET1", L"abc", L"Incorrect Old Password"},
      {L"secret1", L"ab", L"New Password must be >= 3"},
      {L"secret1", L"", L"New Password must be >= 3"},
      {L"secret1", L"abc", nullptr},
      {L"secret1", L"a-twelve-chr", nullptr},
      // The file counts UTF-16 units: 8 characters, 14 units.
      {L"secret1", L"ab\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
       L"New Password must be <= 12: it may hold 12 letters, digits or signs, and a character such as an "
       L"emoji counts as 2"},
      {L"secret1", L"abcdefghij\U0001F600", nullptr},
      {L"secret1", L"abcdefghijk\U0001F600",
       L"New Password must be <= 12: it may hold 12 letters, digits or "
       L"signs, and a character such as an emoji counts as 2"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.old_password << L" -> " << c.new_password);
    s_change_password_dialog dialog(L"secret1");
    s_fake_view view(&dialog);
    dialog.open(view);
    // Each type() sends a command to the logic, so the old field is filled before the new one, as
    // an operator would do it.
    view.type(s_change_password_dialog::id_old, c.old_password);
    view.type(s_change_password_dialog::id_new, c.new_password);
    // The dialog ends only when there is no message; new_password() is read only in that case.
    EXPECT_EQ(view.ok(), c.message == nullptr);
    if (c.message) {
      EXPECT_THAT(view.messages_text(), ElementsAre(c.message));
    } else {
      EXPECT_EQ(dialog.new_password(), c.new_password);
    }
  }
}

// The dialog limits the new field to 12 characters. The fake view enforces that limit while
// typing, so the 13-character entry reaches on_ok already cut to "thirteen-cha".
TEST(change_password_dialog, edits_take_at_most_twelve_characters) {
  s_change_password_dialog dialog(L"old");
  s_fake_view view(&dialog);
  dialog.open(view);
  view.type(s_change_password_dialog::id_old, L"old");
  view.type(s_change_password_dialog::id_new, L"thirteen-char");
  ASSERT_TRUE(view.ok());
  EXPECT_EQ(dialog.new_password(), L"thirteen-cha");
}

// Each pair is a key up to the next ':' and a value up to the next ';'. Because of this, "x;k:v;"
// yields the key "x;k", and in "a:1;b:2" the pair b is dropped because its value has no ';'.
TEST(link_params, pairs_are_read_as_the_link_modules_write_them) {
  EXPECT_THAT(parse_link_params(L"speed:9600;dtr:1;"),
              ElementsAre(Pair(L"speed", L"9600"), Pair(L"dtr", L"1")));
  // Scanning stops at a value without its ';' and where no ':' follows.
  EXPECT_THAT(parse_link_params(L"a:1;b:2"), ElementsAre(Pair(L"a", L"1")));
  EXPECT_THAT(parse_link_params(L"a:1;tail"), ElementsAre(Pair(L"a", L"1")));
  EXPECT_THAT(parse_link_params(L"x;k:v;"), ElementsAre(Pair(L"x;k", L"v")));
  std::wstring value;
  // A lookup by key returns false when that exact key is missing. Here "port" is absent even
  // though "port_listen" appears in another string.
  EXPECT_TRUE(find_link_param(L"proto:tcp;port_listen:2000;", L"port_listen", value));
  EXPECT_EQ(value, L"2000");
  EXPECT_FALSE(find_link_param(L"proto:tcp;", L"port", value));
}

// The first octet is the lowest byte of a signed number.
TEST(link_params, lan_port_fields_pack_the_address) {
  struct s_case {
    t_octets octets;
    const wchar_t* field;
  };
  for (const s_case& c : {s_case{{192, 168, 1, 10}, L"167880896"}, s_case{{10, 0, 0, 200}, L"-939524086"},
                          s_case{{127, 0, 0, 1}, L"16777343"}, s_case{{0, 0, 0, 0}, L"0"},
                          s_case{{255, 255, 255, 255}, L"-1"}}) {
    // Both directions are checked, so a field written from octets reads back to the same octets.
    EXPECT_EQ(lan_port_field(c.octets), c.field);
    EXPECT_EQ(lan_port_octets(c.field), c.octets);
  }
  EXPECT_EQ(dotted({192, 168, 1, 10}), L"192.168.1.10");
}

} // namespace
