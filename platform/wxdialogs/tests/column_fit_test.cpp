// Cutting a report list's columns to the room of its window.
#include <gmock/gmock.h>

#include "platform/wxdialogs/column_fit.h"

using s_core::s_dialogs::fit_column_widths;
using testing::ElementsAre;

TEST(column_fit, the_widest_columns_give_up_what_does_not_fit) {
  struct s_case {
    const char* what;
    std::vector<int> wanted, floors;
    int room;
    std::vector<int> fitted;
  };
  const s_case cases[] = {
      {"within the room", {90, 150, 80, 60, 45}, {70, 75, 60, 55, 35}, 425, {90, 150, 80, 60, 45}},
      {"no room told", {90, 150}, {70, 75}, 0, {90, 150}},
      {"the widest alone", {90, 150, 80, 60, 45}, {70, 75, 60, 55, 35}, 375, {90, 100, 80, 60, 45}},
      {"the three widest to a common width",
       {90, 150, 80, 60, 45},
       {70, 75, 60, 55, 35},
       335,
       {76, 76, 76, 60, 45}},
      {"each keeps its heading", {90, 150, 80, 60, 45}, {88, 75, 60, 55, 35}, 320, {88, 75, 60, 55, 42}},
      {"only the floors fit", {90, 150, 80}, {70, 75, 60}, 100, {70, 75, 60}},
      {"a floor above what the texts want", {40, 150}, {70, 75}, 120, {40, 80}},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fit_column_widths(c.wanted, c.floors, c.room), c.fitted);
  }
}

// A yielding column gives up room before the others.
TEST(column_fit, a_yielding_column_gives_up_room_first) {
  const std::vector<int> wanted{95, 150, 60, 55, 45}, floors{70, 75, 60, 55, 35};
  EXPECT_EQ(fit_column_widths(wanted, floors, 330, 1), (std::vector<int>{95, 75, 60, 55, 45}));
  EXPECT_EQ(fit_column_widths(wanted, floors, 380, 1), (std::vector<int>{95, 125, 60, 55, 45}));
  // Down to its heading, then the widest of the rest.
  EXPECT_EQ(fit_column_widths(wanted, floors, 320, 1), (std::vector<int>{85, 75, 60, 55, 45}));
}

// A kept column is never cut: the others give way, the yielding one first.
TEST(column_fit, a_kept_column_stays_whole) {
  const std::vector<int> wanted{120, 150, 140, 55, 45}, floors{70, 75, 60, 55, 35};
  struct s_case {
    int room;
    std::vector<int> fitted;
  };
  for (const s_case& c : {s_case{420, {120, 75, 125, 55, 45}}, s_case{380, {120, 75, 85, 55, 45}},
                          s_case{300, {120, 75, 60, 55, 35}}}) {
    SCOPED_TRACE(c.room);
    EXPECT_EQ(fit_column_widths(wanted, floors, c.room, 1, {0}), c.fitted);
  }
}
