#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "panelset/echogram/s_ground.h"
#include "panelset/tests/echogram/ground_recorder.h"
#include "tests/support/echo_synth.h"

using namespace s_core::s_sounder;
using s_core::s_test::s_echo_synth;
using s_core::s_test::s_ground_recorder;
using s_core::s_test::s_synth_line;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true; // slower code, and its tree runs beside the builds of others
#else
constexpr bool sanitized = false;
#endif

std::vector<uint16_t> line_with_bottom(double bottom_m, double hardness = 0.7, uint32_t range_m = 100) {
  s_synth_line s;
  s.range_m = range_m;
  s.bottom_m = bottom_m;
  s.hardness = hardness;
  s.noise = 8;
  return s_echo_synth(5).line(s, 0);
}

// Set up as a frequency panel sets up its bottom search.
void start(s_ground& ground, s_ground_recorder& listener, int mode = 0) {
  ASSERT_TRUE(ground.init(&listener, mode));
  const s_ground_settings zero;
  ground.set_params(false, &zero);
  ground.set_search_type(0, 0);
}

void put(s_ground& ground, const std::vector<uint16_t>& line) {
  ground.put_data(line.data(), int(line.size()));
}

} // namespace

TEST(ground_thread, lines_are_searched_and_reported_on_the_worker) {
  s_ground ground;
  s_ground_recorder listener;
  start(ground, listener);
  const auto line = line_with_bottom(25);
  for (size_t n = 1; n <= 6; ++n) {
    put(ground, line);
    ASSERT_TRUE(listener.wait_depths(n)) << "line " << n;
  }
  EXPECT_EQ(listener.depths(), std::vector<double>(6, 25.0));
  EXPECT_NE(listener.reporting_thread(), std::this_thread::get_id());
}

TEST(ground_thread, a_listener_may_answer_a_gain_request_from_the_worker) {
  s_ground ground;
  s_ground_recorder listener;
  s_ground_settings settings{0, 0, 1}; // written by the worker only, from here on
  listener.on_gain_request = [&](uint8_t gain) {
    settings.gain = gain;
    ground.set_params(false, &settings);
  };
  ASSERT_TRUE(ground.init(&listener, 1));
  ground.set_params(false, &settings);
  ground.set_search_type(0, 0);
  // Lines go on arriving while the gain steps; the line after a step
  // reports nothing, so each line waits for its report only briefly.
  const auto weak = line_with_bottom(40, 0.08);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (listener.gains().size() < 7 && std::chrono::steady_clock::now() < deadline) {
    const size_t seen = listener.depths().size();
    put(ground, weak);
    listener.wait_depths(seen + 1, std::chrono::milliseconds(20));
  }
  EXPECT_EQ(listener.gains(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(ground_thread, callers_on_several_threads_and_a_stop_in_the_middle_of_a_line) {
  auto ground = std::make_unique<s_ground>();
  s_ground_recorder listener;
  start(*ground, listener);
  const auto shallow = line_with_bottom(30);
  const auto deep = line_with_bottom(3900, 0.7, 4000); // a long scan for every line

  std::atomic<bool> go{false};
  std::thread lines([&] {
    while (!go.load()) {
    }
    for (int i = 0; i < 500; ++i)
      put(*ground, i % 8 ? shallow : deep);
  });
  std::thread settings([&] {
    while (!go.load()) {
    }
    for (int i = 0; i < 500; ++i) {
      const s_ground_settings s{uint16_t(i % 300), uint8_t(i % 16), uint8_t(i & 1)};
      ground->set_params(i % 7 == 0, &s);
      if (i % 50 == 0)
        ground->set_search_type(i % 2, uint16_t(i % 80));
    }
  });
  go = true;
  lines.join();
  settings.join();
  // Whatever the storm left, a new search type makes the next line report.
  const size_t seen = listener.depths().size();
  ground->set_search_type(0, 0);
  put(*ground, shallow);
  EXPECT_TRUE(listener.wait_depths(seen + 1));

  // The stop is checked inside every scan: the worker goes within a scan's
  // time, milliseconds, not at the end of the line nor after the search's
  // own 3 s limit. Timed in the plain tree only, with room for a loaded
  // machine; a sanitizer build only has to stop.
  put(*ground, deep);
  const auto t0 = std::chrono::steady_clock::now();
  ground.reset();
  if (!sanitized) {
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2500));
  }
}

TEST(ground_thread, init_again_hands_the_lines_to_the_new_listener) {
  s_ground ground;
  const auto line = line_with_bottom(12);
  put(ground, line); // before init: nowhere to go, dropped
  s_ground_recorder first, second;
  start(ground, first);
  put(ground, line);
  ASSERT_TRUE(first.wait_depths(1));
  ASSERT_TRUE(ground.init(&second, 1));
  put(ground, line);
  ASSERT_TRUE(second.wait_depths(1));
  EXPECT_EQ(first.depths().size(), 1u);
  EXPECT_EQ(second.depths(), std::vector<double>{12});
}
