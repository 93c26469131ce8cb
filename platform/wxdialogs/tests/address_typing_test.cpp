// Typing and pasting into the address control's four fields, as people type
// and paste an address: whole, dotted, over what the control showed.
#include <gmock/gmock.h>

#include "platform/utf16.h"
#include "platform/wxdialogs/address_typing.h"

using namespace s_core::s_dialogs;
using testing::HasSubstr;

namespace {

// The control as a dialog opens it: an address shown, the first field
// selected whole.
s_address_fields shown(std::array<std::wstring, 4> texts) {
  s_address_fields fields;
  fields.texts = std::move(texts);
  fields.to = fields.texts[0].size();
  return fields;
}

std::string dotted(const s_address_fields& f) {
  return s_core::s_platform::to_utf8(f.texts[0] + L"." + f.texts[1] + L"." + f.texts[2] + L"." + f.texts[3]);
}

// Keys one after another; the refusals said on the way, one a key.
struct s_keys {
  s_address_fields fields;
  std::vector<std::string> refusals;
};
s_keys type(s_address_fields fields, const std::wstring& keys) {
  s_keys typed{std::move(fields), {}};
  for (wchar_t key : keys) {
    const s_address_typed r = type_into(typed.fields, key);
    if (!r.refusal.empty()) {
      EXPECT_EQ(dotted(r.fields), dotted(typed.fields)) << "a refused key changes nothing";
      typed.refusals.push_back(s_core::s_platform::to_utf8(r.refusal));
    }
    typed.fields = r.fields;
  }
  return typed;
}

TEST(address_typing, dotted_addresses_typed_whole_land_in_their_fields) {
  struct s_case {
    std::array<std::wstring, 4> before;
    const wchar_t* keys;
    const char* after;
  };
  const s_case cases[] = {
      // Over the default address, the first field selected.
      {{L"127", L"0", L"0", L"1"}, L"192.168.250.11", "192.168.250.11"},
      {{L"127", L"0", L"0", L"1"}, L"10.0.0.1", "10.0.0.1"},
      // Into an empty control; full fields move on without their dots.
      {{L"", L"", L"", L""}, L"192.168.250.11", "192.168.250.11"},
      {{L"", L"", L"", L""}, L"19216825011", "192.168.250.11"},
      {{L"", L"", L"", L""}, L"1.2.3.4", "1.2.3.4"},
      // Each field's old text gives way as the caret reaches it.
      {{L"255", L"255", L"255", L"255"}, L"0.0.0.0", "0.0.0.0"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_core::s_platform::to_utf8(c.keys));
    const s_keys typed = type(shown(c.before), c.keys);
    EXPECT_EQ(dotted(typed.fields), c.after);
    EXPECT_TRUE(typed.refusals.empty()) << testing::PrintToString(typed.refusals);
    EXPECT_EQ(typed.fields.field, 3u);
  }
}

// A key that cannot go in is refused with its reason; the rest goes on. A
// digit refused (the octet the installer meant is not the one shown) marks
// its field, and OK then names that field however the typing went on.
TEST(address_typing, keys_that_cannot_go_in_are_refused_with_a_reason) {
  struct s_case {
    const wchar_t* keys;
    const char* after;
    const char* refusal;
    const char* ok; // what OK says; empty: it takes the address
  };
  const s_case cases[] = {
      {L"300.1.1.1", "30.1.1.1", "300 is more than 255: an octet is a number from 0 to 255.",
       "The first field of the address refused what was meant for it: 300 is more than 255"},
      {L"1x2.3.4.5", "12.3.4.5",
       "'x' cannot go into an address: it takes digits, and a '.' after each octet.",
       "The first field of the address refused what was meant for it: 'x' cannot go"},
      {L"1 2.3.4.5", "12.3.4.5", "' ' cannot go into an address", "The first field of the address refused"},
      {L"+1.2.3.4", "1.2.3.4", "'+' cannot go into an address", "The first field of the address refused"},
      {L".", "...", "Type the octet before the '.' that ends it.",
       "The first field of the address refused what was meant for it: Type the octet before"},
      {L"1..2", "1.2..", "Type the octet before the '.' that ends it.",
       "The second field of the address refused what was meant for it: Type the octet before"},
      // A fifth octet's '.': what follows it has no field to go to.
      {L"1.2.3.4.", "1.2.3.4", "An address has four octets: no field follows the fourth.",
       "The fourth field of the address refused what was meant for it: An address has four octets"},
      {L"1.2.3.2551", "1.2.3.255", "An octet has three digits at most.",
       "The fourth field of the address refused what was meant for it: An octet has three digits at most."},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_core::s_platform::to_utf8(c.keys));
    const s_keys typed = type(shown({L"", L"", L"", L""}), c.keys);
    EXPECT_EQ(dotted(typed.fields), c.after);
    ASSERT_EQ(typed.refusals.size(), 1u);
    EXPECT_THAT(typed.refusals[0], HasSubstr(c.refusal));
    const s_address_read read = read_address(typed.fields);
    EXPECT_THAT(s_core::s_platform::to_utf8(read.refusal), HasSubstr(c.ok));
    EXPECT_EQ(read.octets.has_value(), !*c.ok);
  }
  // An erase or a cut leaves the mark (what is left is not the octet
  // meant); the field typed anew whole from its start takes it away.
  s_keys typed = type(shown({L"", L"", L"", L""}), L"300");
  typed.fields.from = typed.fields.to = 2;
  const s_address_typed erased = erase_into(typed.fields, true);
  EXPECT_EQ(erased.fields.texts[0], L"3");
  EXPECT_FALSE(erased.fields.marks[0].empty());
  EXPECT_FALSE(changed_by_toolkit(typed.fields, 0, L"3", e_toolkit_change::cut).fields.marks[0].empty());
  EXPECT_TRUE(changed_by_toolkit(typed.fields, 0, L"3").fields.marks[0].empty()) << "a text given whole";
  s_address_fields home = erased.fields;
  home.from = home.to = 0;
  const s_address_typed anew = type_into(home, L'7');
  EXPECT_EQ(anew.fields.texts[0], L"7");
  EXPECT_TRUE(anew.fields.marks[0].empty());
}

// Typing over the selected first field starts a new address: nothing of
// the old one stays where it was not typed again; a Tab right after the box
// moved on by itself moves no further; Backspace and Delete reach over the
// dots.
TEST(address_typing, a_new_address_keeps_nothing_of_the_old) {
  struct s_case {
    const wchar_t* keys; // \t Tab, \b Backspace, \x7f Delete
    const char* after;
  };
  const s_case cases[] = {
      {L"1.2.3", "1.2.3."},         {L"239.1.2", "239.1.2."},        {L"192\t168\t250\t11", "192.168.250.11"},
      {L"10\t0\t0\t1", "10.0.0.1"}, {L"192.168\b\b\b\b7", "197..."}, {L"1.2\b\b3", "3..."},
      {L"12\x7f", "12..."},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_core::s_platform::to_utf8(c.keys));
    s_address_fields f = shown({L"127", L"0", L"0", L"215"});
    for (const wchar_t* k = c.keys; *k; ++k) {
      if (*k == L'\t')
        f = tab_into(f).fields;
      else if (*k == L'\b' || *k == L'\x7f')
        f = erase_into(f, *k == L'\b').fields;
      else
        f = type_into(f, *k).fields;
    }
    EXPECT_EQ(dotted(f), c.after);
  }
  // Delete at the end of a field takes the first digit of the next.
  s_address_fields f = shown({L"1", L"23", L"4", L"5"});
  f.from = f.to = 1;
  EXPECT_EQ(dotted(erase_into(f, false).fields), "1.3.4.5");
}

// What the toolkit puts into a field by itself (a middle-click paste of the
// selection) is taken when it is an octet, blank or a whole address; a sign,
// a blank or a longer text is refused whole, and marks the field.
TEST(address_typing, text_the_toolkit_puts_in_is_held_to_the_rules) {
  struct s_case {
    const wchar_t* text;
    const char* after;
    bool refused;
  };
  const s_case cases[] = {
      {L"90", "127.90.0.1", false},     {L"", "127..0.1", false},     {L"+90", "127.0.0.1", true},
      {L" 90", "127.0.0.1", true},      {L"1234", "127.0.0.1", true}, {L"256", "127.0.0.1", true},
      {L"10.0.0.1", "10.0.0.1", false},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_core::s_platform::to_utf8(c.text));
    const s_address_typed r = changed_by_toolkit(shown({L"127", L"0", L"0", L"1"}), 1, c.text);
    EXPECT_EQ(dotted(r.fields), c.after);
    EXPECT_EQ(!r.refusal.empty(), c.refused);
    EXPECT_EQ(!r.fields.marks[1].empty(), c.refused);
    if (c.refused) {
      EXPECT_THAT(s_core::s_platform::to_utf8(read_address(r.fields).refusal),
                  HasSubstr("The second field of the address refused"));
    }
  }
}

// The caret in the middle of a field types there; a full field moves on
// only from its end.
TEST(address_typing, digits_go_in_at_the_caret) {
  s_address_fields fields = shown({L"12", L"", L"", L""});
  fields.from = fields.to = 1;
  s_keys typed = type(fields, L"5");
  EXPECT_EQ(dotted(typed.fields), "152...");
  EXPECT_EQ(typed.fields.field, 0u) << "an edit inside a field stays there";

  fields = shown({L"192", L"", L"", L""});
  fields.from = fields.to = 1;
  typed = type(fields, L"1");
  EXPECT_EQ(dotted(typed.fields), "192...");
  EXPECT_EQ(typed.refusals.size(), 1u);

  // A digit after a full field the caret was put at the end of is meant
  // for that field: refused, never carried into the next.
  fields = shown({L"192", L"", L"", L""});
  fields.from = fields.to = 3;
  typed = type(fields, L"16");
  EXPECT_EQ(dotted(typed.fields), "192...");
  EXPECT_EQ(typed.refusals.size(), 2u);
  EXPECT_THAT(s_core::s_platform::to_utf8(read_address(typed.fields).refusal),
              HasSubstr("The first field of the address refused"));

  // From a field's start the typing replaces the field; in the first
  // field it starts a new address.
  fields = shown({L"92", L"168", L"250", L"11"});
  fields.from = fields.to = 0;
  typed = type(fields, L"10.0.0.5");
  EXPECT_EQ(dotted(typed.fields), "10.0.0.5");
  EXPECT_TRUE(typed.refusals.empty());
  fields = shown({L"192", L"168", L"250", L"11"});
  fields.field = 3;
  fields.from = fields.to = 0;
  EXPECT_EQ(dotted(type(fields, L"13").fields), "192.168.250.13");

  // A field that holds more than digits (text dropped into it) takes no
  // digit until it is cleared.
  fields = shown({L"a", L"", L"", L""});
  fields.from = fields.to = 1;
  typed = type(fields, L"1");
  EXPECT_EQ(dotted(typed.fields), "a...");
  ASSERT_EQ(typed.refusals.size(), 1u);
  EXPECT_THAT(typed.refusals[0], HasSubstr("'a' is no octet"));
}

TEST(address_typing, pasted_addresses_are_split_across_the_fields) {
  struct s_case {
    size_t field; // where the caret is
    const wchar_t* pasted;
    const char* after;
    const char* refusal; // empty: taken
  };
  const s_case cases[] = {
      {0, L"10.0.0.1", "10.0.0.1", ""},
      {2, L"192.168.250.11\n", "192.168.250.11", ""},
      {3, L"  172.16.5.4 ", "172.16.5.4", ""},
      {1, L"168.250", "127.168.250.1", ""},
      {0, L"10.0.0.256", "127.0.0.1", "'10.0.0.256' cannot be pasted into the address: 256 is more than 255"},
      {0, L"host.example", "127.0.0.1", "'host.example' cannot be pasted into the address: 'h'"},
      {0, L"1.2.3.4.5", "127.0.0.1", "no field follows the fourth"},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(s_core::s_platform::to_utf8(c.pasted));
    s_address_fields fields = shown({L"127", L"0", L"0", L"1"});
    fields.field = c.field;
    fields.to = fields.texts[c.field].size();
    const s_address_typed r = paste_into(fields, c.pasted);
    EXPECT_EQ(dotted(r.fields), c.after);
    if (*c.refusal)
      EXPECT_THAT(s_core::s_platform::to_utf8(r.refusal), HasSubstr(c.refusal));
    else
      EXPECT_TRUE(r.refusal.empty()) << s_core::s_platform::to_utf8(r.refusal);
  }
}

} // namespace
