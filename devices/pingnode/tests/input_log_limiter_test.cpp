// The device base's limiter for log lines that outside input causes.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "devices/pingnode/input_log_limiter.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices;
using s_core::s_test::s_log_capture;

TEST(input_log_limiter, the_first_line_then_a_count_at_most_once_a_minute) {
  s_log_capture log;
  s_stepped_ms_clock clock;
  s_input_log_limiter limiter(clock);
  auto last = [&] { return log.lines().empty() ? std::string() : log.lines().back(); };

  limiter.log_f(s_logger::WARNING, L"bad %d from %s", 1, L"lan0");
  for (int i = 2; i <= 5; ++i) {
    clock.advance(1000);
    limiter.log_f(s_logger::WARNING, L"bad %d from %s", i, L"lan0");
  }
  EXPECT_EQ(log.count_lines("|WARNING|\tbad 1 from lan0"), 1u);
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(limiter.left_out(), 4u);
  limiter.flush(); // the minute is not over
  EXPECT_EQ(log.lines().size(), 1u);

  // A minute after the first line: the burst is counted under the text of
  // its first left-out occurrence, once.
  clock.advance(56000);
  limiter.flush();
  limiter.flush();
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_NE(last().find("|WARNING|\tbad 2 from lan0 (4 times since the last line)"), std::string::npos)
      << last();

  // Occurrences within a minute of that line wait; the first one after it is
  // written with the count of those it stands for.
  clock.advance(10000);
  limiter.log_s(s_logger::ERROR, L"again");
  clock.advance(50000);
  limiter.log_s(s_logger::ERROR, L"and again");
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_NE(last().find("|-ERROR-|\tand again (2 times since the last line)"), std::string::npos) << last();

  // After a quiet minute a line stands for itself alone.
  clock.advance(60000);
  limiter.log_s(s_logger::ERROR, L"alone");
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_NE(last().find("|-ERROR-|\talone"), std::string::npos) << last();
  EXPECT_EQ(last().find("times"), std::string::npos) << last();
  EXPECT_EQ(limiter.left_out(), 0u);
}

// An owner's count line names its subject and how many occurrences it stands
// for; an occurrence after the minute joins the count instead of a line of
// its own.
TEST(input_log_limiter, an_owner_count_line_names_the_subject) {
  s_log_capture log;
  s_stepped_ms_clock clock;
  s_input_log_limiter limiter(L"Device '%s': %u more frames dropped", clock);
  limiter.set_subject(L"KSV1");

  for (int i = 0; i < 3; ++i)
    limiter.log_f(s_logger::ERROR, L"frame %d dropped", i);
  clock.advance(60000);
  limiter.flush();
  clock.advance(1000);
  limiter.log_s(s_logger::ERROR, L"frame 3 dropped");
  clock.advance(59000);
  limiter.log_s(s_logger::ERROR, L"frame 4 dropped");
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{"frame 0 dropped", "Device 'KSV1': 2 more frames dropped",
                                      "Device 'KSV1': 2 more frames dropped"}))
      << log.text();
}

// Input threads and the tick use one limiter at once; every occurrence is
// either written or counted exactly once.
TEST(input_log_limiter, threads_share_one_limiter) {
  s_log_capture log;
  s_stepped_ms_clock clock;
  s_input_log_limiter limiter(L"'%s': %u more", clock);
  limiter.set_subject(L"x");
  constexpr int per_thread = 2000;
  std::vector<std::thread> inputs;
  for (int t = 0; t < 3; ++t)
    inputs.emplace_back([&] {
      for (int i = 0; i < per_thread; ++i)
        limiter.log_s(s_logger::WARNING, L"one");
    });
  std::thread tick([&] {
    for (int i = 0; i < 200; ++i) {
      clock.advance(1000);
      limiter.flush();
    }
  });
  for (auto& t : inputs)
    t.join();
  tick.join();
  clock.advance(60000);
  limiter.flush();

  unsigned total = 0;
  for (const std::string& m : log.messages())
    total += m == "one" ? 1u : unsigned(std::stoul(m.substr(m.find(':') + 2)));
  EXPECT_EQ(total, 3u * per_thread) << log.text();
}

// A single occurrence held back comes out at the flush, long after it
// happened: the line says how long before it was.
TEST(input_log_limiter, a_single_held_back_line_says_how_long_ago_it_happened) {
  s_log_capture log;
  s_stepped_ms_clock clock;
  s_input_log_limiter limiter(clock);
  limiter.log_s(s_logger::WARNING, L"cannot connect: refused");
  clock.advance(26000);
  limiter.log_s(s_logger::WARNING, L"cannot connect: refused");
  clock.advance(34000);
  limiter.flush();
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"cannot connect: refused",
                                                      "cannot connect: refused (34 s before this line)"}))
      << log.text();
}

// An outage that ends (the server accepts again) has its held-back count
// written at once, before the owner's line of the end, not a minute later;
// the first occurrence of the next outage is written at once.
TEST(input_log_limiter, an_ended_outage_is_counted_at_its_end_and_the_next_told_at_once) {
  s_log_capture log;
  s_stepped_ms_clock clock;
  s_input_log_limiter limiter(clock);
  limiter.close_burst(); // nothing held back: nothing written
  limiter.log_s(s_logger::WARNING, L"cannot connect: refused");
  clock.advance(6000);
  limiter.log_s(s_logger::WARNING, L"cannot connect: refused");
  clock.advance(6000);
  limiter.close_burst();
  clock.advance(1000);
  limiter.log_s(s_logger::WARNING, L"cannot connect: reset");
  limiter.log_s(s_logger::WARNING, L"cannot connect: reset");
  limiter.log_s(s_logger::WARNING, L"cannot connect: reset");
  limiter.close_burst();
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{
                "cannot connect: refused", "cannot connect: refused (6 s before this line)",
                "cannot connect: reset", "cannot connect: reset (2 times since the last line)"}));
  EXPECT_EQ(limiter.left_out(), 0u);
}
