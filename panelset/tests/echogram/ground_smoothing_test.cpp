// While the search tracks the bottom, a bottom that moves is followed halfway
// a line: the depth never jumps to the new bottom at once, never goes past
// it, and is there (to the centimetre) within a few lines.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "panelset/echogram/s_ground_requests.h"
#include "panelset/echogram/s_ground_search.h"
#include "panelset/tests/echogram/ground_recorder.h"
#include "tests/support/echo_synth.h"

using namespace s_core::s_sounder;

namespace {

// The search as a frequency panel sets it up (zero settings, adaptive), fed
// synthetic lines with their bottom at the given depths; the depths it
// reports, in centimetres.
std::vector<int> tracked_depths(const std::vector<int>& bottoms_cm, double hardness) {
  s_ground_search search;
  s_ground_requests requests;
  s_core::s_test::s_ground_recorder listener;
  requests.set_params(false, s_ground_settings{});
  requests.set_search_type(0, 0);
  const s_core::s_test::s_echo_synth synth{23};
  uint32_t ping = 0;
  for (const int cm : bottoms_cm) {
    s_core::s_test::s_synth_line scene;
    scene.range_m = 300;
    scene.bottom_m = cm / 100.0;
    scene.hardness = hardness;
    scene.noise = 8;
    const std::vector<uint16_t> line = synth.line(scene, ping++);
    search.process(requests.take(), line.data(), uint32_t(line.size()), &listener);
  }
  std::vector<int> depths;
  for (const double d : listener.depths())
    depths.push_back(int(std::lround(d * 100)));
  return depths;
}

// Lines at the old bottom until the search tracks it, then lines at the new.
constexpr int lines_before_step = 6;

std::vector<int> stepped(int from_cm, int to_cm, int lines_after) {
  std::vector<int> bottoms(lines_before_step, from_cm);
  bottoms.insert(bottoms.end(), size_t(lines_after), to_cm);
  return bottoms;
}

// Checks the depths after the step against the invariant; empty when it holds.
std::string smoothing_fault(const std::vector<int>& depths, int from_cm, int to_cm) {
  if (depths.size() <= size_t(lines_before_step))
    return "a line reported no depth";
  if (depths[lines_before_step - 1] != from_cm)
    return "not on the old bottom before the step: " + std::to_string(depths[lines_before_step - 1]);
  const int step = std::abs(to_cm - from_cm);
  int previous = from_cm;
  for (size_t i = lines_before_step; i < depths.size(); ++i) {
    const int d = depths[i];
    const int line = int(i) - lines_before_step + 1;
    if (std::abs(to_cm - d) > std::abs(to_cm - previous))
      return "line " + std::to_string(line) + " moved away from the new bottom: " + std::to_string(d);
    if ((d - from_cm) * (d - to_cm) > 0)
      return "line " + std::to_string(line) + " outside the step: " + std::to_string(d);
    previous = d;
  }
  // Halfway on the first line (one centimetre either way for the echo's
  // own start), not at the new bottom.
  const int first = depths[lines_before_step];
  if (std::abs(2 * std::abs(first - from_cm) - step) > 2)
    return "first line after the step at " + std::to_string(first) + ", not halfway";
  // The mean is taken in whole centimetres, rounded down: a bottom that
  // went deeper is followed to within one of it.
  if (std::abs(depths.back() - to_cm) > 1)
    return "never reached the new bottom: " + std::to_string(depths.back());
  return "";
}

// Lines after the step by which the depth is on the new bottom: the gap
// halves each line.
int lines_to_settle(int step_cm) {
  return int(std::ceil(std::log2(step_cm))) + 2;
}

} // namespace

RC_GTEST_PROP(ground_smoothing, a_deeper_bottom_is_followed_halfway_each_line, ()) {
  const int from_cm = *rc::gen::inRange(300, 25000);
  // Within the window the search follows below the last bottom.
  const int step_cm = *rc::gen::inRange(4, 61);
  const double hardness = *rc::gen::element(0.3, 0.7, 1.0);
  const int to_cm = from_cm + step_cm;
  const std::vector<int> depths = tracked_depths(stepped(from_cm, to_cm, lines_to_settle(step_cm)), hardness);
  const std::string fault = smoothing_fault(depths, from_cm, to_cm);
  RC_LOG() << fault << "\n";
  RC_ASSERT(fault == "");
}

TEST(ground_smoothing, named_steps) {
  const struct { int from_cm, to_cm; } cases[] = {{4000, 4040}, {300, 360}, {25000, 25004}, {4000, 3990}};
  for (const auto& c : cases) {
    const int step = std::abs(c.to_cm - c.from_cm);
    const std::vector<int> depths = tracked_depths(stepped(c.from_cm, c.to_cm, lines_to_settle(step)), 0.7);
    EXPECT_EQ(smoothing_fault(depths, c.from_cm, c.to_cm), "") << c.from_cm << " to " << c.to_cm;
  }
}
