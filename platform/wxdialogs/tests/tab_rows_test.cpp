// Tabs laid out in the rows a strip has: wrapped where they fit, narrowed
// where they would wrap out of sight.
#include <gmock/gmock.h>

#include <string>

#include "platform/wxdialogs/tab_rows.h"

using namespace s_core::s_dialogs;

namespace {

// Writes each place as x,y+width, with places separated by single spaces, so a whole layout
// compares as one string.
std::string text(const std::vector<s_tab_place>& places) {
  std::string out;
  for (const s_tab_place& p : places)
    out += (out.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y) + "+" +
           std::to_string(p.width);
  return out;
}

} // namespace

TEST(tab_rows, every_tab_stays_in_the_rows_the_strip_has) {
  struct s_case {
    const char* name;
    std::vector<int> widths;
    int width, max_rows;
    const char* places;
  };
  const s_case cases[] = {
      {"one row as wanted", {100, 80, 60}, 333, 1, "2,2+100 102,2+80 182,2+60"},
      {"wrapped where rows are free", {100, 100, 100, 100}, 333, 3, "2,2+100 102,2+100 202,2+100 2,27+100"},
      {"narrowed alike into the one row", {100, 100, 100, 100}, 333, 1, "2,2+82 84,2+82 166,2+82 248,2+82"},
      {"narrowed in proportion", {200, 100, 100}, 302, 1, "2,2+150 152,2+75 227,2+75"},
      {"a short tab keeps its least", {300, 20}, 202, 1, "2,2+152 154,2+48"},
      {"shared over two rows",
       {200, 200, 200, 200, 200},
       402,
       2,
       "2,2+133 135,2+133 268,2+133 2,27+200 202,27+200"},
      {"no room for the least: all alike", {100, 100, 100, 100}, 102, 1, "2,2+25 27,2+25 52,2+25 77,2+25"},
  };
  for (const s_case& c : cases) {
    // Each layout starts at x and y of 2, rows are 25 apart, and 48 is the least width a tab keeps
    // while room allows. For {300, 20} in 202 with one row, 200 is free, so the short tab rises to
    // 48 and the long one gets the other 152. In 102, four tabs of 48 would need 192, so all four
    // share 100 alike at 25 each.
    const std::vector<s_tab_place> places = lay_out_tab_rows(c.widths, c.width, 2, 25, c.max_rows, 48);
    EXPECT_EQ(text(places), c.places) << c.name;
    // Whatever the case, every tab must end inside the strip, start in one of the rows the strip
    // allows, and keep a positive width.
    for (const s_tab_place& p : places) {
      EXPECT_LE(p.x + p.width, c.width) << c.name;
      EXPECT_LT(p.y, 2 + 25 * c.max_rows) << c.name;
      EXPECT_GT(p.width, 0) << c.name;
    }
  }
}
