// The frequency panels' arithmetic apart from any view: the depth alarm and
// the trawl limits as sequences of depths, the tooltip's texts, the graph
// curves, the gate that keeps the bottom search from calling out, the
// jumps in the lines' time and the pace that tells a depth is not current.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "panelset/echogram/depth_alarms.h"
#include "panelset/echogram/freq_panel_texts.h"
#include "panelset/echogram/s_call_gate.h"
#include "panelset/echogram/s_line_pace.h"
#include "panelset/echogram/s_line_time.h"
#include "panelset/echogram/s_value_trace.h"
#include "platform/utf16.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace {

// "+0" raised, "-2" cleared, in order; "" nothing.
std::string text_of(const s_alarm_steps& steps) {
  std::string out;
  for (int k = 0; k < steps.count; ++k)
    out += (out.empty() ? "" : " ") + std::string(steps.steps[k].raise ? "+" : "-") +
           std::to_string(steps.steps[k].id);
  return out;
}

struct s_depth_step {
  double depth;
  const char* alarms;
};

} // namespace

// Depth alarm 50 m (band 45..55): one alarm per crossing; a lost bottom
// checks nothing and leaves the last depth, so the bottom found again is
// compared with the depth before it was lost.
TEST(freq_panel_alarms, the_depth_alarm_is_raised_once_per_crossing) {
  const struct {
    const char* name;
    int alarm;
    std::vector<s_depth_step> depths;
  } cases[] = {
      {"sinks through, hovers, rises through",
       50,
       {{48, ""}, {52, "+0"}, {53, ""}, {49, ""}, {54, ""}, {56, ""}, {49, "+1"}}},
      {"A of 10 m has the band +-1", 10, {{9, ""}, {10.5, "+0"}, {9.2, ""}, {8.9, ""}, {10.2, "+0"}}},
      {"A of 11 m has the band +-5",
       11,
       {{10, ""}, {12, "+0"}, {7, ""}, {6, ""}, {12, ""}, {5.5, ""}, {12, "+0"}}},
      {"lost bottom: nothing, the last depth kept", 50, {{48, ""}, {0, ""}, {0, ""}, {52, "+0"}, {0, ""}}},
      {"lost inside the band keeps the band",
       50,
       {{48, ""}, {52, "+0"}, {0, ""}, {49, ""}, {44, ""}, {52, "+0"}}},
      {"lost before any depth", 50, {{0, ""}, {52, ""}, {48, "+1"}}},
      {"alarm off: nothing", 0, {{48, ""}, {52, ""}, {30, ""}}},
  };
  for (const auto& c : cases) {
    s_depth_alarm_check check;
    check.set_alarm_depth(c.alarm);
    for (size_t k = 0; k < c.depths.size(); ++k)
      EXPECT_EQ(text_of(check.check(c.depths[k].depth)), c.depths[k].alarms)
          << c.name << ", depth " << k << " (" << c.depths[k].depth << " m)";
  }
}

TEST(freq_panel_alarms, the_alarm_switched_off_keeps_the_previous_depth) {
  s_depth_alarm_check check;
  check.set_alarm_depth(50);
  check.check(48);
  check.set_alarm_depth(0);
  check.check(60);
  EXPECT_EQ(check.previous(), 48);
  check.set_alarm_depth(50);
  EXPECT_EQ(text_of(check.check(52)), "+0") << "compared with the depth before the alarm was off";
}

// The danger depth is checked on every depth after the first is known:
// shallower raises, deeper clears; a lost bottom neither.
TEST(freq_panel_alarms, the_danger_depth_raises_while_shallower) {
  s_depth_alarm_check check;
  check.set_danger_depth(20);
  const s_depth_step depths[] = {{15, "+2"}, {18, "+2"}, {0, ""}, {25, "-2"}, {19.9, "+2"}};
  for (const auto& d : depths)
    EXPECT_EQ(text_of(check.check(d.depth)), d.alarms) << d.depth << " m";

  s_depth_alarm_check both;
  both.set_alarm_depth(30);
  both.set_danger_depth(20);
  both.check(35);
  EXPECT_EQ(text_of(both.check(15)), "+1 +2") << "the depth alarm first, then the danger depth";
}

// Limits of the distance from the trawl to the bottom: each raises its own
// alarm crossing either way, once per crossing.
TEST(freq_panel_alarms, the_trawl_limits_raise_on_crossing_either_way) {
  const struct {
    const char* name;
    int upper, lower;
    std::vector<s_depth_step> distances;
  } cases[] = {
      {"upper 20 m", 20, 0, {{25, ""}, {18, "+3"}, {19, ""}, {21, ""}, {26, ""}, {19, "+3"}}},
      {"lower 5 m (band 1)", 0, 5, {{8, ""}, {4.5, "+4"}, {5.5, ""}, {6.1, ""}, {4, "+4"}}},
      {"both, one step over both", 20, 5, {{25, ""}, {3, "+3 +4"}}},
      {"lost bottom", 20, 0, {{25, ""}, {0, ""}, {18, "+3"}, {0, ""}, {0, ""}}},
      {"leaving the band the other way raises again", 20, 0, {{25, ""}, {18, "+3"}, {21, ""}, {14, "+3"}}},
  };
  for (const auto& c : cases) {
    s_trawl_limit_check check;
    check.set_limits(c.upper, c.lower);
    for (size_t k = 0; k < c.distances.size(); ++k)
      EXPECT_EQ(text_of(check.check(c.distances[k].depth)), c.distances[k].alarms)
          << c.name << ", distance " << k << " (" << c.distances[k].depth << " m)";
  }
}

TEST(freq_panel_texts, positions_carry_their_rounding) {
  const struct {
    double latitude, longitude;
    const char* text;
  } cases[] = {
      {55.752, 37.6175, "55°45.120N 37°37.050E"}, {-33.8688, -151.2093, "33°52.128S 151°12.558W"},
      {10.99999999, 0.5, "11°00.000N 0°30.000E"}, // 59.9999994' rounds up into the degrees
      {1.0166666, 2, "1°01.000N 2°00.000E"},      // 0.99999' rounds up into the minutes
      {0, -0.25, "0°00.000N 0°15.000W"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(s_platform::to_utf8(position_text(c.latitude, c.longitude)), c.text);
}

TEST(freq_panel_texts, the_tooltip_has_the_pieces_it_knows) {
  const s_tooltip_formats formats{L"%s m\n", L"Depth: %s m\n", L"Pos.: %s\n"};
  s_data::s_echo_point point;
  EXPECT_EQ(s_platform::to_utf8(cursor_tooltip(formats, 12.346, nullptr)), "12.35 m\n");
  EXPECT_EQ(s_platform::to_utf8(cursor_tooltip(formats, 12.346, &point)), "12.35 m\n")
      << "no bottom, no position";
  point.bottom_depth = 41.5;
  point.latitude = 60.5;
  EXPECT_EQ(s_platform::to_utf8(cursor_tooltip(formats, 3, &point)), "3.00 m\nDepth: 41.50 m\n")
      << "a position needs both coordinates";
  point.longitude = 5.25;
  EXPECT_EQ(s_platform::to_utf8(cursor_tooltip(formats, 3, &point)),
            "3.00 m\nDepth: 41.50 m\nPos.: 60°30.000N 5°15.000E\n");
}

// A language text is a format only when it takes what the caller passes.
TEST(freq_panel_texts, a_language_text_with_other_placeholders_is_shown_as_it_is) {
  EXPECT_EQ(s_platform::to_utf8(fill_text(63, L"Depth > %d m", L"d", 50)), "Depth > 50 m");
  EXPECT_EQ(s_platform::to_utf8(fill_text(63, L"Depth > %s m", L"d", 50)), "Depth > %s m");
  EXPECT_EQ(s_platform::to_utf8(fill_text(63, L"Not finded", L"d", 50)), "Not finded");
  EXPECT_EQ(s_platform::to_utf8(fill_text(63, L"%d %d", L"d", 50)), "%d %d");
  const std::wstring wide(100, L'x');
  EXPECT_EQ(fill_text(63, wide + L"%s", L"s", L"y").size(), 63u) << "cut at the limit";
}

// A curve starts at its first value, moves half way to the measured value
// per column and settles when the move is below 0.01; one that stopped
// starts again at its value.
TEST(freq_panel_graph, a_curve_starts_at_its_first_value_and_moves_half_way_per_column) {
  s_value_trace trace;
  double from = 0, to = 0;
  EXPECT_FALSE(trace.step(&from, &to));
  trace.take(10);
  ASSERT_TRUE(trace.step(&from, &to));
  EXPECT_EQ(from, 10) << "no climb from 0";
  EXPECT_EQ(to, 10);
  trace.take(20);
  trace.step(&from, &to);
  EXPECT_EQ(from, 10);
  EXPECT_EQ(to, 15);
  trace.step(&from, &to);
  EXPECT_EQ(to, 17.5);
  for (int k = 0; k < 20; ++k)
    trace.step(&from, &to);
  EXPECT_EQ(trace.shown, 20) << "settled on the value";
  trace.step(&from, &to);
  EXPECT_EQ(from, 20);
  EXPECT_EQ(to, 20);

  trace.valid = false;
  trace.take(-1.5);
  trace.step(&from, &to);
  EXPECT_EQ(from, -1.5) << "a curve that stopped starts again at its value";
}

// close() waits for the passes that entered and lets none through after it.
TEST(freq_panel_gate, close_waits_for_the_calls_in_progress) {
  s_call_gate gate;
  EXPECT_FALSE(s_call_gate::s_pass(gate)) << "closed at first";
  gate.open();
  std::atomic<bool> inside{false}, finished{false};
  std::thread worker([&] {
    const s_call_gate::s_pass pass(gate);
    ASSERT_TRUE(pass);
    inside = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
  });
  while (!inside)
    std::this_thread::yield();
  gate.close();
  EXPECT_TRUE(finished) << "close returned while a call was in progress";
  EXPECT_FALSE(s_call_gate::s_pass(gate));
  worker.join();
}

// Stamps in hundredths of a second, a pause of 5 s: "J" where the line's
// time jumped from the line before.
TEST(freq_panel_line_time, a_jump_is_time_going_back_or_on_by_more_than_the_pause) {
  const struct {
    const char* what;
    std::vector<uint64_t> stamps;
    const char* jumps;
  } cases[] = {
      {"steady pings", {100, 160, 220, 280}, "...."},
      {"the first line after a start at 0", {0, 700}, ".J"},
      {"a pause of the pause itself", {100, 600, 1100}, "..."},
      {"one hundredth longer", {100, 601}, ".J"},
      {"a channel off for 20 s", {100, 160, 2160, 2220}, "..J."},
      {"a recording played from earlier", {5000, 5060, 1000, 1060}, "..J."},
      {"the same stamp again", {300, 300}, ".."},
  };
  for (const auto& c : cases) {
    s_line_time time(500);
    std::string jumps;
    for (const uint64_t stamp : c.stamps)
      jumps += time.jumped(stamp) ? 'J' : '.';
    EXPECT_EQ(jumps, c.jumps) << c.what;
  }
}

// A depth is not current once a few ping periods passed without a line,
// and never before a whole tick of the display: lines 0.2 s apart go quiet
// at the second tick without one; lines 1.5 s apart (a deep range) at
// three periods; a channel pinged in turn with others keeps its slowest
// period; a pause longer than any ping leaves the period alone. A line
// ends the quiet at once.
TEST(freq_panel_pace, a_depth_is_not_current_after_a_few_ping_periods_without_a_line) {
  struct s_case {
    const char* name;
    std::vector<uint64_t> stamps; // hundredths of a second
    unsigned period_ms;
    int quiet_ticks; // ticks of 1 s without a line until not current
  };
  const s_case cases[] = {
      {"ten lines a second", {100, 110, 120, 130, 140}, 100, 1},
      {"five lines a second", {100, 120, 140, 160}, 200, 1},
      {"a deep range", {100, 250, 400}, 1500, 5},
      {"pinged in turn: the slowest", {100, 105, 140, 145, 180}, 350, 2},
      {"a pause is no period", {100, 120, 5000, 5020}, 200, 1},
  };
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    s_line_pace pace;
    EXPECT_TRUE(pace.tick(1000)) << "no line yet";
    for (uint64_t stamp : c.stamps)
      pace.note_line(stamp);
    EXPECT_EQ(pace.period_ms(), c.period_ms);
    EXPECT_TRUE(pace.lines_since_tick());
    EXPECT_FALSE(pace.tick(1000)) << "the tick that saw the lines";
    EXPECT_FALSE(pace.lines_since_tick());
    for (int tick = 1; tick < c.quiet_ticks; ++tick)
      EXPECT_FALSE(pace.tick(1000)) << "quiet tick " << tick;
    EXPECT_TRUE(pace.tick(1000));
    EXPECT_TRUE(pace.tick(1000)) << "and stays so";
    pace.note_line(c.stamps.back() + 10);
    EXPECT_TRUE(pace.lines_since_tick()) << "a line ends it";
    EXPECT_FALSE(pace.tick(1000));
  }
}
