#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/nmea/s_actual_data.h"

using s_core::s_nmea::s_actual_data;

namespace {

constexpr int accepted = s_actual_data::accepted;

s_actual_data list_of(std::initializer_list<const char*> names) {
  s_actual_data d;
  for (const char* n : names)
    d.add(n);
  return d;
}

} // namespace

TEST(actual_data, keeps_the_locked_formatter_and_searches_when_it_stops) {
  s_actual_data d = list_of({"RMC", "GGA"});
  // A minute of both: only RMC is taken.
  for (int second = 0; second < 60; ++second) {
    EXPECT_EQ(d.accept("GGA"), second == 0 ? 0 : 1);
    EXPECT_EQ(d.accept("RMC"), accepted);
  }
  // RMC stops: the fourth GGA after it (n + 2) starts the search, the seventh is taken.
  std::vector<int> answers;
  for (int i = 0; i < 8; ++i)
    answers.push_back(d.accept("GGA"));
  EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1, 0, 0, 2, 2}));
  // RMC comes back while GGA flows: GGA stays in use.
  for (int second = 0; second < 60; ++second) {
    EXPECT_NE(d.accept("RMC"), accepted);
    EXPECT_EQ(d.accept("GGA"), accepted);
  }
}

// Right after the lock the count still belongs to the locked formatter: only
// twenty others in a row hand it to the newcomer, whose n + 2 then restart
// the search. Without that hand-over the sensor would never let go.
TEST(actual_data, twenty_misses_hand_the_count_to_the_newcomer) {
  s_actual_data d = list_of({"RMC", "GGA"});
  ASSERT_EQ(d.accept("RMC"), accepted);
  std::vector<int> answers;
  for (int i = 0; i < 28; ++i)
    answers.push_back(d.accept("GGA"));
  std::vector<int> expected(24, 1); // 20 misses, then the newcomer's run of n + 2
  expected.insert(expected.end(), {0, 0, 2, 2});
  EXPECT_EQ(answers, expected);
}

TEST(actual_data, search_walks_down_the_list_two_sentences_per_step) {
  s_actual_data d = list_of({"RMC", "GNS", "GGA", "GLL"});
  // Only GLL arrives: from RMC it takes two sentences to move past each of the
  // three entries in front of it, and the seventh is taken.
  std::vector<int> answers;
  for (int i = 0; i < 8; ++i)
    answers.push_back(d.accept("GLL"));
  EXPECT_EQ(answers, (std::vector<int>{0, 0, 0, 0, 0, 0, 2, 2}));
}

TEST(actual_data, most_preferred_formatter_is_taken_at_once_and_unknown_lists_refuse) {
  s_actual_data d = list_of({"ZDA", "RMC"});
  EXPECT_EQ(d.accept("ZDA"), accepted);
  s_actual_data empty;
  EXPECT_EQ(empty.accept("ZDA"), s_actual_data::reject_searching);
  s_actual_data cut = list_of({"ZDAXY"}); // only four characters are kept
  EXPECT_NE(cut.accept("ZDA"), accepted);
  EXPECT_EQ(cut.size(), 1u);
}
