// The stop signals: the first is handed over and the program goes on to end
// by itself; a second one, or a program that does not end in time, ends the
// process at once as the signal would have.
#include <gmock/gmock.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/stop_signals.h"
#include "platform/utf16.h"
#include "shared/s_logger.h"

using namespace s_core;
using s_core::s_platform::s_stop_signals;
using namespace std::chrono_literals;

namespace {

// Waits up to 10 s for `flag`.
bool stop_signal_comes(const std::atomic<int>& flag) {
  for (int i = 0; i < 1000 && flag.load() == 0; ++i)
    std::this_thread::sleep_for(10ms);
  return flag.load() != 0;
}

class stop_signals : public testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(stop_signals, the_first_signal_is_handed_over_and_the_program_goes_on) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    std::atomic<int> got{0};
    {
      s_stop_signals stops([&](int s) { got.store(s); });
      ASSERT_TRUE(stops.installed());
      EXPECT_EQ(stops.received(), 0);
      ::raise(signal);
      ASSERT_TRUE(stop_signal_comes(got)) << signal;
      EXPECT_EQ(got.load(), signal);
      EXPECT_EQ(stops.received(), signal);
    }
  }
}

TEST_F(stop_signals, a_second_signal_ends_the_process_at_once) {
  EXPECT_EXIT(
      {
        std::atomic<int> got{0};
        s_stop_signals stops([&](int s) { got.store(s); });
        ::raise(SIGTERM);
        stop_signal_comes(got);
        ::raise(SIGINT);
        std::this_thread::sleep_for(30s);
      },
      testing::ExitedWithCode(128 + SIGINT), "");
}

TEST_F(stop_signals, a_program_that_does_not_end_in_time_is_ended_and_the_log_says_so) {
  const std::filesystem::path log = std::filesystem::path(testing::TempDir()) / "stop_signals_grace.log";
  std::filesystem::remove(log);
  EXPECT_EXIT(
      {
        s_logger::log_init(s_platform::from_utf8(log.string()).c_str(), s_logger::log_all_levels);
        s_stop_signals stops([](int) {}, 200ms);
        ::raise(SIGHUP);
        std::this_thread::sleep_for(30s);
      },
      testing::ExitedWithCode(128 + SIGHUP), "");
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_THAT(text,
              testing::HasSubstr("|WARNING|\tThe program did not end within 0.2 s of SIGHUP: it ends now"));
}

TEST_F(stop_signals, once_gone_the_signals_have_their_default_action_again) {
  EXPECT_EXIT(
      {
        {
          s_stop_signals stops([](int) {});
        }
        ::raise(SIGTERM);
        std::this_thread::sleep_for(30s);
      },
      testing::KilledBySignal(SIGTERM), "");
}

TEST_F(stop_signals, names_the_signals) {
  EXPECT_EQ(s_stop_signals::name(SIGTERM), L"SIGTERM");
  EXPECT_EQ(s_stop_signals::name(SIGHUP), L"SIGHUP");
  EXPECT_EQ(s_stop_signals::name(SIGINT), L"SIGINT");
  EXPECT_EQ(s_stop_signals::name(SIGUSR1), L"signal " + std::to_wstring(SIGUSR1));
}

} // namespace
