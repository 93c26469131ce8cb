// Clicks on the tray icon, as GTK reports them one by one, paired into the
// double click that shows or hides the dialog.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/relaytray/core/s_click_pair.h"

using s_core::s_relaytray::s_click_pair;

TEST(click_pair, two_clicks_within_the_double_click_time_are_one_gesture) {
  struct s_case {
    const char* what;
    std::vector<int64_t> clicks; // ms
    std::vector<bool> double_clicks;
  } const cases[] = {
      {"one click", {1000}, {false}},
      {"a double click", {1000, 1150}, {false, true}},
      {"at the limit", {1000, 1400}, {false, true}},
      {"too slow", {1000, 1401}, {false, false}},
      {"too slow, then quick", {1000, 2000, 2100}, {false, false, true}},
      {"a triple click begins a new pair", {1000, 1100, 1200}, {false, true, false}},
      {"two double clicks", {1000, 1100, 1600, 1700}, {false, true, false, true}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    s_click_pair pair(400);
    std::vector<bool> seen;
    for (const int64_t at : c.clicks)
      seen.push_back(pair.click(at));
    EXPECT_EQ(seen, c.double_clicks);
  }
}
