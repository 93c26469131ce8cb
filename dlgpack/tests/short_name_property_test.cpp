// Long file names shortened for the chooser's rows.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include "dlgpack/choosers/short_name.h"

using s_core::s_dlgpack::shortened_name;

namespace {

rc::Gen<std::wstring> file_name() {
  return rc::gen::container<std::wstring>(
      rc::gen::element(L'a', L'Z', L'0', L'9', L'-', L'_', L' ', L'\u0416'));
}

} // namespace

// Whatever the name and the limit: the row shows at most the limit; a name
// within it unchanged; a longer one as its start, an ellipsis and its end,
// the end (a recording's date and time) at least half of the limit.
RC_GTEST_PROP(short_name_property, a_shortened_name_keeps_its_start_and_end_within_the_limit, ()) {
  const std::wstring name = *rc::gen::resize(120, file_name());
  const auto limit = *rc::gen::inRange<size_t>(3, 100);
  const std::wstring shown = shortened_name(name, limit);
  if (name.size() <= limit) {
    RC_ASSERT(shown == name);
    return;
  }
  RC_ASSERT(shown.size() == limit);
  const size_t cut = shown.find(L'\u2026');
  RC_ASSERT(cut != std::wstring::npos);
  const std::wstring head = shown.substr(0, cut), tail = shown.substr(cut + 1);
  RC_ASSERT(tail.size() >= limit / 2);
  RC_ASSERT(name.compare(0, head.size(), head) == 0);
  RC_ASSERT(name.compare(name.size() - tail.size(), tail.size(), tail) == 0);
}

TEST(short_name, named_cases) {
  EXPECT_EQ(shortened_name(L"1217-1430-05", 16), L"1217-1430-05");
  EXPECT_EQ(shortened_name(L"abcdefghijklmnop", 16), L"abcdefghijklmnop");
  EXPECT_EQ(shortened_name(L"survey-1217-1430-05", 16), L"sur\u20261217-1430-05");
  EXPECT_EQ(shortened_name(L"trawl-survey-north-bank-1217-1430-05", 24), L"trawl\u2026-bank-1217-1430-05");
}
