// What a client station says of its sharing server's transceivers that it
// is not configured for.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/utf16.h"
#include "viewshell/core/unshown_transceivers.h"

using s_core::s_unshown_transceivers;

namespace {

std::string listed(const std::vector<std::wstring>& names) {
  std::string text;
  for (const std::wstring& name : names)
    text += (text.empty() ? "" : ", ") + s_core::s_platform::to_utf8(name);
  return text;
}

} // namespace

// A station configured for some transceivers, served by one server after
// another, each sending lines of any transceivers (its own among them), and
// between servers served by none: while served, every transceiver heard
// that the station is not configured for is named once, in the order first
// heard since it was served, up to the bound, and a line says so exactly
// when it adds one; unserved, nothing is named whatever lines come.
RC_GTEST_PROP(unshown_transceivers, every_transceiver_heard_and_not_shown_is_named_once_while_served, ()) {
  const auto name_of = [](int n) { return L"KTRB" + std::to_wstring(n); };
  s_unshown_transceivers unshown;
  const auto shown_numbers = *rc::gen::container<std::vector<int>>(rc::gen::inRange(1, 6));
  std::vector<std::wstring> shown;
  for (int n : shown_numbers)
    shown.push_back(name_of(n));
  RC_LOG() << "configured for " << listed(shown) << "\n";
  const int runs = *rc::gen::inRange(1, 4);
  for (int run = 0; run < runs; ++run) {
    const bool served = *rc::gen::arbitrary<bool>();
    if (served)
      unshown.served(shown);
    else
      unshown.unserved();
    RC_LOG() << (served ? "served by a server" : "served by none") << "\n";
    std::vector<std::wstring> expected; // the oracle: the names heard not shown, first heard first
    const auto lines = *rc::gen::container<std::vector<int>>(rc::gen::inRange(1, 30));
    for (int n : lines) {
      const std::wstring id = name_of(n);
      const bool is_new = served && std::find(shown.begin(), shown.end(), id) == shown.end() &&
                          std::find(expected.begin(), expected.end(), id) == expected.end() &&
                          expected.size() < s_unshown_transceivers::most;
      if (is_new)
        expected.push_back(id);
      const bool said = unshown.line(id);
      RC_LOG() << "a line of " << s_core::s_platform::to_utf8(id) << (said ? ": named" : "") << "\n";
      RC_ASSERT(said == is_new);
    }
    RC_ASSERT(listed(unshown.unshown()) == listed(expected));
  }
}

// A server's names are its own to choose: an empty one names nothing, and
// a long one is named cut to the bound, once, however it goes on.
TEST(unshown_transceivers, names_from_the_wire_are_bounded) {
  s_unshown_transceivers unshown;
  unshown.served({L"KTRB1"});
  EXPECT_FALSE(unshown.line(L""));
  const std::wstring long_name(500, L'x');
  EXPECT_TRUE(unshown.line(long_name));
  EXPECT_FALSE(unshown.line(long_name + L"y")) << "the same name once cut";
  ASSERT_EQ(unshown.unshown().size(), 1u);
  EXPECT_EQ(unshown.unshown()[0].size(), s_unshown_transceivers::name_chars);
}
