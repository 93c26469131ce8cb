// The demo's hand on the X display, as an operator's: waits for the display
// program's window to draw, starts the pinging (and the recording) or plays
// the demo recording, lets it run, saves the screen as a PNG and ends the
// program through its close box and the exit confirmation.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tools/demo-screen/operator_hand.h"

using namespace s_core;
using namespace s_core::s_demo;
using s_test::s_x_display;

namespace {

constexpr const char* usage = R"(usage: demo-screen [options]
Waits for the display program's window ("kvr-700") on $DISPLAY to draw, then
in this order:

  --pid PID          the window of that process, when display programs of
                     other installations share the display
  --variant N        presses the colour button N times (0 to 3): the
                     theme's next light variant each time, from the day's
  --ping             presses the ping button
  --record           then the record button: the recorder writes what
                     arrives into the records folder
  --player           plays the recording in the records folder: the player
                     button, the chooser's first file, the play button
  --seconds N        lets it run N seconds
  --screenshot FILE  saves the window as a PNG and prints when
  --close            ends it: the close box and the exit confirmation
  --help             prints this and exits
)";

// After its first frame the program still applies the operator's profile:
// buttons pressed before that may be undone.
constexpr auto starting = std::chrono::seconds(2);

// Failures after the arguments are accepted return 1; a bad argument returns 2 with the usage.
int fail(const std::string& why) {
  std::fprintf(stderr, "demo-screen: %s\n", why.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  double seconds = 0;
  std::string screenshot;
  bool ping = false, record = false, player = false, close = false;
  int variant = 0;
  long pid = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help") {
      std::fputs(usage, stdout);
      return 0;
    } else if (a == "--ping" || a == "--record" || a == "--player" || a == "--close") {
      (a == "--ping" ? ping : a == "--record" ? record : a == "--player" ? player : close) = true;
    } else if (a == "--variant" && i + 1 < argc) {
      const std::string value = argv[++i];
      // Only the single digits 0 to 3 are accepted; "03" or "4" are refused.
      if (value.size() != 1 || value[0] < '0' || value[0] > '3')
        return fail("bad value '" + value + "' for --variant");
      variant = value[0] - '0';
    } else if (a == "--pid" && i + 1 < argc) {
      const std::string value = argv[++i];
      char* end = nullptr;
      pid = std::strtol(value.c_str(), &end, 10);
      // Refuses an empty value, any text after the digits (end does not point at the terminator)
      // and a number not above zero; pid stays 0 when --pid is not given.
      if (value.empty() || *end || pid <= 0)
        return fail("bad value '" + value + "' for --pid");
    } else if (a == "--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (a == "--seconds" && i + 1 < argc) {
      const std::string value = argv[++i];
      try {
        seconds = std::stod(value);
      } catch (const std::exception&) {
        seconds = -1;
      }
      // Written in negated form so that NaN, for which both comparisons are false, is refused too;
      // a value stod cannot read becomes -1 and is refused. The limit is 86400 seconds.
      if (!(seconds >= 0 && seconds <= 86400))
        return fail("bad value '" + value + "' for --seconds");
    } else {
      std::fprintf(stderr, "demo-screen: bad argument '%s'\n%s", a.c_str(), usage);
      return 2;
    }
  }

  s_x_display x;
  if (!x.is_open())
    return fail("no X display");
  // Returns 0 when no window drew a frame in time.
  const Window window = s_operator_hand::wait_for_window(x, pid);
  if (!window)
    return fail("the display program's window did not show a frame");
  const s_operator_hand hand(x, window);

  // The wait is needed only before presses; a run that only screenshots or closes skips it.
  if (ping || record || player || variant > 0)
    std::this_thread::sleep_for(starting);
  for (int i = 0; i < variant; ++i)
    hand.next_variant();
  if (ping && !hand.ping())
    return fail("the ping button did not take the press");
  // The record press is not checked for effect, unlike ping.
  if (record)
    hand.record();
  if (player && !hand.play_first_recording())
    return fail("the recording could not be played: the play button stayed greyed");
  // With --seconds absent, seconds is 0 and there is no wait.
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  if (!screenshot.empty()) {
    // The time is taken before the window is read, so the printed moment is when the capture
    // began, in milliseconds since the epoch.
    const auto taken = std::chrono::system_clock::now();
    std::string error;
    if (!hand.save(screenshot, error))
      return fail("the screen cannot be saved: " + error);
    std::printf(
        "demo-screen: %s taken at %lld ms\n", screenshot.c_str(),
        (long long)std::chrono::duration_cast<std::chrono::milliseconds>(taken.time_since_epoch()).count());
    // Flushed so that a program reading the output sees the line before close waits for the
    // confirmation.
    std::fflush(stdout);
  }
  // Closing comes last, after the screenshot, so the saved picture shows the program still
  // running.
  if (close && !hand.close())
    return fail("no exit confirmation came");
  return 0;
}
