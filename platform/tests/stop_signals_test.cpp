// The stop signals: the first is handed over and the program goes on to end
// by itself, whatever signals follow; a program that does not end in time is
// ended at once as the signal would have ended it.
#include <gmock/gmock.h>
#include <rapidcheck/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_signals.h"
#include "platform/utf16.h"
#include "shared/s_logger.h"
#include "tests/support/poll_until.h"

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

#if !defined(__SANITIZE_THREAD__)
// Whether the process has no signal waiting to be taken, by any of its
// threads: each pending set of /proc/<pid>/status (SigPnd, ShdPnd) is 0.
bool no_signal_pending(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  int seen = 0;
  while (std::getline(in, line))
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      ++seen;
      if (line.find_first_not_of("0\t ", 7) != std::string::npos)
        return false;
    }
  return seen == 2;
}
#endif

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

// Whatever stop signals follow the first while the program ends (a
// terminal signals its whole group, a script's trap signals again), the
// program ends by itself, as the first one asked, with the first one
// handed over once. The child ends with the first signal's number when it
// was handed over exactly once, so a process cut short by a later signal
// (128 + its number) or by its default action shows.
#if defined(__SANITIZE_THREAD__)
// The child forked from this process of several threads would start the
// signals' thread of its own, which ThreadSanitizer does not support: it
// hangs there. The sanitizer and plain trees run the property.
TEST(stop_signals_property, signals_after_the_first_leave_the_shutdown_to_end_by_itself) {
  GTEST_SKIP() << "no threads in a forked child under ThreadSanitizer";
}
#else
RC_GTEST_PROP(stop_signals_property, signals_after_the_first_leave_the_shutdown_to_end_by_itself, ()) {
  const std::vector<int> kinds{SIGTERM, SIGHUP, SIGINT};
  const int first = *rc::gen::elementOf(kinds);
  const auto later = *rc::gen::container<std::vector<int>>(rc::gen::elementOf(kinds));
  const auto named = [](int s) { return s_platform::to_utf8(s_stop_signals::name(s)); };
  int told[2], go_on[2];
  RC_ASSERT(::pipe(told) == 0);
  RC_ASSERT(::pipe(go_on) == 0);
  const pid_t child = ::fork();
  RC_ASSERT(child >= 0);
  if (child == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::atomic<int> handed{0};
    int code = 0;
    {
      s_stop_signals stops([&](int) {
        handed.fetch_add(1);
        (void)!::write(told[1], "S", 1);
      });
      (void)!::write(told[1], "R", 1);
      char byte = 0;
      // The shutdown lasts until the parent has seen every signal taken.
      while (::read(go_on[0], &byte, 1) < 0 && errno == EINTR) {
      }
      code = handed.load() == 1 ? stops.received() : 99;
    }
    ::_exit(code);
  }
  ::close(told[1]);
  ::close(go_on[0]);
  const auto hears = [&](char expected) {
    char byte = 0;
    return ::read(told[0], &byte, 1) == 1 && byte == expected;
  };
  const bool ready = hears('R');
  ::kill(child, first);
  RC_LOG() << named(first) << ": the program begins to end\n";
  const bool handed = ready && hears('S');
  for (int s : later) {
    RC_LOG() << named(s) << " while it ends\n";
    ::kill(child, s);
  }
  // Every signal sent has been taken once none is pending any more.
  const bool taken = s_test::poll_until([&] { return no_signal_pending(child); }, 20000);
  (void)!::write(go_on[1], "G", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(told[0]);
  ::close(go_on[1]);
  RC_ASSERT(ready);
  RC_ASSERT(handed);
  RC_ASSERT(taken);
  RC_ASSERT(WIFEXITED(status));
  RC_ASSERT(WEXITSTATUS(status) == first);
}
#endif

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
