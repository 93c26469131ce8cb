#include <gtest/gtest.h>

#include <string>
#include <tuple>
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

// The locked formatter starts the count of the others afresh every time it
// arrives: only n + 2 of another in a row without it start the search.
TEST(actual_data, silence_of_the_locked_formatter_is_counted_from_its_last_sentence) {
  s_actual_data d = list_of({"RMC", "GGA"});
  ASSERT_EQ(d.accept("RMC"), accepted);
  std::vector<int> answers;
  for (int i = 0; i < 8; ++i)
    answers.push_back(d.accept("GGA"));
  EXPECT_EQ(answers, (std::vector<int>{1, 1, 1, 1, 0, 0, 2, 2}));
}

// Twenty other listed sentences in a row hand the count to the newcomer, so
// a formatter that arrived once and fell silent does not hold it.
TEST(actual_data, twenty_misses_hand_the_count_to_the_newcomer) {
  s_actual_data d = list_of({"RMC", "GLL", "GGA"});
  ASSERT_EQ(d.accept("RMC"), accepted);
  EXPECT_EQ(d.accept("GLL"), 1); // counted first, then silent
  std::vector<int> answers;
  for (int i = 0; i < 30; ++i)
    answers.push_back(d.accept("GGA"));
  std::vector<int> expected(25, 1); // 20 misses, then the newcomer's run of n + 2
  expected.insert(expected.end(), {0, 0, 0, 0, 2});
  EXPECT_EQ(answers, expected);
}

// Seconds of a bus or a receiver, each the same run of sentences: from the
// first second on, the sensor converts exactly one sentence a second, of the
// formatter it should prefer, whatever else arrives in between.
TEST(actual_data, busy_lines_keep_one_sentence_a_second) {
  const auto repeat = [](const char* f, int n) { return std::vector<std::string>(size_t(n), f); };
  const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts)
      all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  struct row {
    const char* name;
    std::vector<const char*> list;
    std::vector<std::string> second;
    const char* taken;
  };
  const row rows[] = {
      {"ship bus: heading at 10 Hz", {"RMC", "GNS", "GGA", "GLL"}, join({{"RMC"}, repeat("HDG", 10)}), "RMC"},
      {"ship bus, time from ZDA",
       {"ZDA", "RMC"},
       join({{"RMC"}, repeat("HDT", 5), {"ZDA"}, repeat("HDT", 5)}),
       "ZDA"},
      {"multi-GNSS receiver",
       {"RMC", "GNS", "GGA", "GLL"},
       join({{"GGA", "GSA", "GSA"}, repeat("GSV", 24), {"RMC", "VTG"}}),
       "RMC"},
      {"a receiver without the preferred sentence",
       {"RMC", "GNS", "GGA", "GLL"},
       join({{"GGA"}, repeat("GSV", 24), {"GLL"}}),
       "GGA"},
      {"proprietary sentences have no formatter", {"GNS", "RMC"}, {"", "RMC", ""}, "RMC"},
  };
  for (const auto& r : rows) {
    s_actual_data d;
    for (const char* f : r.list)
      d.add(f);
    for (int second = 0; second < 30; ++second) {
      std::vector<std::string> taken;
      for (const std::string& f : r.second)
        if (d.accept(f) == accepted)
          taken.push_back(f);
      // The search walks down one entry for every two seconds of a formatter
      // further down; from then on every second counts.
      if (second >= 5) {
        EXPECT_EQ(taken, std::vector<std::string>{r.taken}) << r.name << ", second " << second;
      }
    }
  }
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

// A formatter that keeps arriving with nothing in it for the sensor holds the
// choice only until the sensor has been silent for its loss period; then the
// choice moves to the next listed formatter that has a value, and the first
// one takes it back as soon as it carries a value again.
TEST(actual_data, a_formatter_with_nothing_to_say_gives_way_after_the_loss_period) {
  s_actual_data d = list_of({"GGA", "ZDA"});
  ASSERT_EQ(d.accept("GGA"), accepted);
  EXPECT_NE(d.accept("ZDA"), accepted);
  // Empty, but the sensor is not silent yet: still GGA's.
  EXPECT_EQ(d.accept("GGA", false, false), accepted);
  EXPECT_NE(d.accept("ZDA"), accepted);
  // Silent past its loss period: GGA is set aside, ZDA is taken at once.
  EXPECT_NE(d.accept("GGA", false, true), accepted);
  for (int second = 0; second < 30; ++second) {
    EXPECT_NE(d.accept("GGA", false, false), accepted) << second;
    EXPECT_EQ(d.accept("ZDA"), accepted) << second;
  }
  // GGA carries the time again: it is the preferred one and takes it back.
  EXPECT_EQ(d.accept("GGA"), accepted);
  for (int second = 0; second < 30; ++second) {
    EXPECT_NE(d.accept("ZDA"), accepted) << second;
    EXPECT_EQ(d.accept("GGA"), accepted) << second;
  }
}

TEST(actual_data, set_aside_formatters_neither_count_nor_block_the_search) {
  struct row {
    const char* name;
    std::vector<const char*> list;
    // Formatter, carries a value, the sensor is silent; then the answer.
    std::vector<std::tuple<const char*, bool, bool, int>> steps;
  };
  const row rows[] = {
      {"the last listed one set aside starts the search from the top",
       {"RMC", "GGA"},
       {{"GGA", true, false, 0},
        {"GGA", true, false, 0},
        {"GGA", true, false, 2},
        {"GGA", false, true, 0},
        {"RMC", true, false, 2}}},
      {"every listed one empty: nothing taken until one has a value, then that one",
       {"RMC", "GGA"},
       {{"RMC", false, true, 0},
        {"GGA", false, true, 0},
        {"GGA", false, true, 0},
        {"GGA", false, true, 0},
        {"RMC", false, true, 0},
        {"GGA", true, true, 2}}},
      {"a set-aside formatter with a value takes the choice back from one below it, not from one above",
       {"RMC", "GGA", "ZDA"},
       {{"GGA", true, false, 0},
        {"GGA", true, false, 0},
        {"GGA", true, false, 2},
        {"GGA", false, true, 0},
        {"ZDA", true, false, 2},
        {"GGA", true, false, 2},
        {"GGA", false, true, 0},
        {"ZDA", true, false, 2},
        // ZDA stops, RMC comes: its fifth in a row (n + 2) starts the search, which takes it.
        {"RMC", true, false, 1},
        {"RMC", true, false, 1},
        {"RMC", true, false, 1},
        {"RMC", true, false, 1},
        {"RMC", true, false, 1},
        {"RMC", true, false, 2},
        {"GGA", true, false, 1},
        {"RMC", true, false, 2}}},
      {"unlisted formatters stay outside the choice",
       {"GGA"},
       {{"GGA", false, true, 0}, {"GSV", true, false, 0}, {"GGA", true, false, 2}}},
  };
  for (const row& r : rows) {
    s_actual_data d;
    for (const char* n : r.list)
      d.add(n);
    for (size_t step = 0; step < r.steps.size(); ++step) {
      const auto& [formatter, carries, silent, answer] = r.steps[step];
      EXPECT_EQ(d.accept(formatter, carries, silent), answer) << r.name << ", step " << step;
    }
  }
}
