// The display program switched off rather than closed: the system sends
// SIGTERM (a shutdown), or the power goes (SIGKILL). The real application
// library with a transceiver on loopback (a fake, in the test's own network
// namespace) and the recorder; the operator pings, records, takes the next
// colour variant and a deeper range through the X server (XTEST). The same
// session shows the threads the program runs, each by its name.
#include <gmock/gmock.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "devices/pingnode/echo_restore_table.h"
#include "devices/recorder/format/record_layout.h"
#include "hosts/kvr-700/tests/program_run.h"
#include "panelset/echogram/freq_panel_scales.h"
#include "platform/utf16.h"
#include "tests/support/echo_synth.h"
#include "tests/support/fake_transceiver.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/profile_file.h"
#include "tests/support/real_program_fixture.h"
#include "tests/support/screen_icons.h"
#include "tests/support/x_display.h"

using namespace s_core;
using namespace s_core::s_test;
namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;

namespace {

constexpr uint16_t transceiver_port = 40500, pc_port = 40501;

// The big icons' cells (column, row) of the side strip's buttons pressed here.
struct s_icon {
  int column, row;
};
constexpr s_icon ping_icon{6, 1}, record_icon{6, 3}, palette_icon{5, 4};
constexpr int icon_size = 48;

// The 200 kHz channel's view at the left of a 1280 x 1024 window: its depth
// scale's label column just inside the view's right edge, the lower half
// stepping its range (as the echo display's test reads it).
constexpr int scale_x = 458, range_y = 750;

// A line as the transceiver thins it out: a school over the bottom.
std::vector<uint16_t> transceiver_samples() {
  s_synth_line scene;
  scene.range_m = 1200;
  scene.bottom_m = 37;
  scene.schools = {{24, 3, 800}};
  return s_test::transceiver_samples(scene);
}

// The depth in metres of a view's range index.
int metres(uint8_t range) {
  return range < s_gui::depth_range_count ? int(s_gui::depth_ranges[range]) : -1;
}

// The last line of a text that is not empty.
std::string last_line(const std::string& text) {
  std::istringstream lines(text);
  std::string line, last;
  while (std::getline(lines, line))
    if (!line.empty())
      last = line;
  return last;
}

// The names of a process's threads, as the kernel shows them.
std::multiset<std::string> thread_names(pid_t pid) {
  std::multiset<std::string> names;
  std::error_code ignored;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (std::getline(comm, name))
      names.insert(name);
  }
  return names;
}

class stop_signal : public s_real_program_test {
protected:
  void install() override {
    ASSERT_TRUE(m_icons.loaded());
    s_fake_echo_line line;
    line.channel0 = line.channel1 = transceiver_samples();
    start_transceiver(transceiver_port, pc_port, line);

    m_folder.install(KVR_KVR700, "kvr-700");
    install_real_program(m_folder, s_real_install()
                                       .talking(pc_port, transceiver_port)
                                       .module("devices/recorder.dev")
                                       .devices(recorder_group(true)));
  }

  fs::path profile_file() const { return m_folder.bin() / "profile.dat"; }

  // The program up, its main screen drawn; its window.
  s_screen_rect start(s_program_run& run) {
    Window window = 0;
    EXPECT_TRUE(poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
    EXPECT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, start_ms))
        << log();
    s_screen_rect area;
    EXPECT_TRUE(poll_until(
        [&] {
          area = m_x.geometry(window);
          return area.width >= 1000 && s_x_display::colours_in(m_x.pixels(area), 8) >= 8;
        },
        start_ms))
        << log();
    (void)run;
    return area;
  }

  // The side strip's button with this icon, found on the screen and
  // clicked; false when it is not there.
  bool press(const s_screen_rect& area, const s_icon& icon) {
    std::optional<s_icon_spot> spot;
    poll_until(
        [&] {
          spot = m_icons.find(m_x.pixels(area), area.width, area.height, icon.column, icon.row, icon_size);
          return spot.has_value();
        },
        action_ms);
    if (!spot)
      return false;
    m_x.move_pointer(area.x + spot->x, area.y + spot->y);
    m_x.click();
    m_x.move_pointer(area.x + 2, area.y + 2);
    return true;
  }

  // The deeper range: the wheel turned away from the operator over the
  // view's depth scale, a step a notch, until the transceiver is asked for
  // the range the last notch leads to. A loaded machine handles the notches
  // one by one, so a range asked for on the way is not the chosen one.
  void deeper_range(const s_screen_rect& area) {
    constexpr int notches = 3;
    const unsigned chosen = range_after(asked_range(), notches);
    ASSERT_NE(chosen, 0u) << "the 200 kHz channel asks for " << asked_range() << " m, not a view's range";
    m_x.move_pointer(area.x + scale_x, area.y + range_y);
    for (int k = 0; k < notches; ++k) {
      m_x.click(4);
      poll_until([] { return false; }, 30);
    }
    m_x.move_pointer(area.x + 2, area.y + 2);
    EXPECT_TRUE(poll_until([&] { return asked_range() == chosen; }, action_ms))
        << "asked for " << asked_range() << " m, not " << chosen << " m\n"
        << log();
    m_chosen_range = chosen;
  }
  // The range the 200 kHz channel asks the transceiver for, in metres.
  unsigned asked_range() const {
    const auto body = m_fake->heard().settings;
    const size_t at = s_devices::s_ktrb_network::body::ch1_range;
    return unsigned(body[at]) | unsigned(body[at + 1]) << 8;
  }
  // The view's range `steps` steps deeper than `from` metres; 0 when `from`
  // is none of the view's ranges.
  static unsigned range_after(unsigned from, int steps) {
    for (int k = 0; k < s_gui::depth_range_count; ++k)
      if (unsigned(s_gui::depth_ranges[k]) == from)
        return unsigned(s_gui::depth_ranges[std::min(k + steps, s_gui::depth_range_count - 1)]);
    return 0;
  }

  // The operator's session: pinging, the next colour variant, a deeper
  // range; with `record`, a recording running.
  void work(const s_screen_rect& area, bool record) {
    ASSERT_TRUE(press(area, ping_icon)) << log();
    ASSERT_TRUE(m_fake->wait_until([](const s_fake_heard& h) { return h.active && h.echo_frames > 5; },
                                   std::chrono::milliseconds(action_ms)))
        << "the ping button did not start the transceiver\n"
        << log();
    if (record) {
      ASSERT_TRUE(press(area, record_icon)) << log();

      ASSERT_TRUE(
          poll_until([&] { return !recording().empty() && fs::file_size(recording()) > 4096; }, action_ms))
          << log();
    }
    ASSERT_TRUE(press(area, palette_icon)) << log();
    deeper_range(area);
  }

  // The record file written, or an empty path.
  fs::path recording() const {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(m_folder.root() / "Data" / "EchoData", ignored))
      if (entry.path().extension() == ".kvr")
        return entry.path();
    return {};
  }

  // Whether the profile file holds the operator's session: the dusk
  // variant after the day one, and the 200 kHz view at the range the
  // transceiver was asked for (the program asks for other lines when it
  // ends).
  std::string holds_the_session() const {
    const std::optional<s_profile_settings> p = read_profile_file(profile_file());
    if (!p)
      return "no profile that reads";
    const int hf_metres = metres(p->sounders[0].hf.shift_byte);
    if (p->view.theme_variant != 1 || hf_metres != int(m_chosen_range))
      return "variant " + std::to_string(p->view.theme_variant) + ", 200 kHz view " +
             std::to_string(hf_metres) + " m, chosen " + std::to_string(m_chosen_range) + " m";
    return "";
  }

  s_screen_icons m_icons{KVR_SOURCE_DIR "/themes/carbon/art/alpha_icon_big.bmp"};
  unsigned m_chosen_range = 0; // metres
};

// SIGTERM while the operator's changes are fresh and a recording runs: the
// program ends within 10 s as the operator's exit ends it (no confirmation
// asked): code 0 (in a sanitizer build: and nothing of ours leaked), the
// profile holds the changes, the record file is finished, and the log's
// last line names the signal.
TEST_F(stop_signal, sigterm_ends_the_program_as_the_operators_exit) {
  s_program_run run(m_folder, "", 120, true);
  const s_screen_rect area = start(run);
  work(area, true);
  if (HasFatalFailure())
    return;

  ASSERT_EQ(::kill(run.program(), SIGTERM), 0);
  // Its end within 10 s is its log's last line; a sanitizer build then
  // checks its leaks before the process goes.
  EXPECT_TRUE(poll_until([&] { return log().find("Ended on SIGTERM") != std::string::npos; }, 10000))
      << log();
  EXPECT_EQ(run.wait(start_ms), 0) << log();

  EXPECT_EQ(holds_the_session(), "");
  EXPECT_THAT(last_line(log()),
              HasSubstr("| INFO  |\tEnded on SIGTERM as on the operator's exit, without the confirmation"));
  const fs::path file = recording();
  ASSERT_FALSE(file.empty());
  std::ifstream in(file, std::ios::binary);
  std::array<uint8_t, s_recorder::file_header_size> header{};
  ASSERT_TRUE(in.read(reinterpret_cast<char*>(header.data()), header.size()));
  const s_recorder::s_file_header h = s_recorder::decode_file_header(header.data());
  EXPECT_NE(h.end_offset, 0u) << "the record file was not finished";
  EXPECT_LT(h.end_offset, fs::file_size(file));
}

// The power goes (SIGKILL) a few seconds after the operator's changes: the
// profile written meanwhile holds them, and the next start keeps the log of
// the run that ended beside its own.
TEST_F(stop_signal, after_sigkill_the_changes_saved_meanwhile_and_the_last_runs_log_remain) {
  pid_t first = -1;
  {
    s_program_run run(m_folder, "");
    const s_screen_rect area = start(run);
    work(area, false);
    if (HasFatalFailure())
      return;
    std::string held;
    EXPECT_TRUE(poll_until([&] { return (held = holds_the_session()).empty(); }, action_ms)) << held;
    first = run.program();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    EXPECT_NE(run.wait(action_ms), 0);
  }
  EXPECT_EQ(holds_the_session(), "");

  s_program_run again(m_folder, "");
  start(again);
  const std::string previous = m_folder.log_text("sounder.log.1");
  EXPECT_THAT(previous, HasSubstr("pid(" + std::to_string(first) + "."));
  EXPECT_THAT(previous, HasSubstr("Init Gui ... OK"));
  EXPECT_THAT(log(), Not(HasSubstr("pid(" + std::to_string(first) + ".")));
  ASSERT_EQ(::kill(again.program(), SIGTERM), 0);
  EXPECT_EQ(again.wait(action_ms), 0) << log();
}

// Every thread the program starts carries a name of its own, which ps, top
// and gdb show: while it pings and records, only the UI thread goes by the
// program's name, and the workers of that session are there by theirs.
TEST_F(stop_signal, every_thread_the_program_starts_is_named) {
  // Mesa's software renderer starts helper threads that it leaves unnamed;
  // drawing on the UI thread alone, it starts none.
  ::setenv("LP_NUM_THREADS", "0", 1);
  s_program_run run(m_folder, "");
  ::unsetenv("LP_NUM_THREADS");
  const s_screen_rect area = start(run);
  work(area, true);
  if (HasFatalFailure())
    return;
  const std::multiset<std::string> names = thread_names(run.program());
  std::string all;
  for (const std::string& name : names)
    all += name + " ";
  EXPECT_EQ(names.count("kvr-700"), 1u) << all;
  for (const char* worker : {"stop-signals", "dispatcher", "housekeeping", "ipwire-rx", "ipwire-tx",
                             "bottom-search", "record-writer", "picture-loader"})
    EXPECT_TRUE(names.count(worker) > 0) << worker << " is not among: " << all;
  ASSERT_EQ(::kill(run.program(), SIGTERM), 0);
  EXPECT_EQ(run.wait(start_ms), 0) << log();
}

} // namespace
