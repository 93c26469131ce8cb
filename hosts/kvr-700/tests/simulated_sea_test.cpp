// The display program with the real application library on the transceiver
// simulator's vessel: its transceivers run in this process, on loopback in
// the test's own network namespace, and write the journal of every ping's
// bottom. The operator works the program through the X server.
//
// Four transceivers (two sounders, two trawl sonars: six views) and the
// settings panel docked beside them: every view stays on the screen, no
// channel is switched off at its transceiver, and no echogram has a gap.
//
// A sounder's 200 kHz channel, the depth output, while a school passes at
// about half the depth: every depth it publishes (recorded as the record
// file keeps it) is a bottom the journal says the simulator sounded, from
// the start of pinging, with its view cut above the bottom, and after its
// tab was hidden and shown again.
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/pingnode/settings_body.h"
#include "devices/recorder/tests/record_scan.h"
#include "hosts/kvr-700/tests/frame_figures.h"
#include "hosts/kvr-700/tests/program_run.h"
#include "platform/utf16.h"
#include "shared/fourcc.h"
#include "shared/i_profile.h"
#include "shared/s_data_navigation.h"
#include "shared/s_result.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/x_display.h"
#include "tools/picture/png_writer.h"
#include "tools/sim/sim_unit.h"
#include "viewshell/core/default_blocks.h"
#include "viewshell/core/profile_blob.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

namespace fs = std::filesystem;
using t_clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true; // several times slower, beside other builds
#else
constexpr bool sanitized = false;
#endif

// The buttons of the main screen's side strip (210 pixels on the right), at
// their places from the window's bottom-right corner: the ping button in
// the second row's last place, the settings button in the third's.
struct s_spot {
  int from_right = 0, from_bottom = 0;
};
constexpr s_spot ping_button{31, 106}, settings_button{31, 57}, record_button{80, 155};
// The docked settings panel's close box, from the window's top-right corner.
constexpr s_spot close_box{14, 12};

// Indices of the echo views' depth table.
constexpr uint8_t range_20m = 3, range_100m = 8;

// The echograms of the views side by side in a window's pixels: runs of
// columns that hold a clear hue in most rows of a band across the upper
// views (an echogram's weakest samples are white, as the noise has them). The grey and white of frames and
// panels have none, and neither has an echogram's column without a line (white in the profile's colour
// scheme): a view that is not on the screen, or a gap in an echogram, breaks the runs. A view whose echogram
// is whole gives one run, its palette bar and the echogram beside it, from the view's dark frame.
struct s_run {
  int left = 0, width = 0;
  bool whole = false; // from the view's frame: no column without a line
};
std::vector<s_run> echograms(const std::vector<uint8_t>& rgba, int width, int height) {
  const int top = height / 10, bottom = height / 7;
  const auto at = [&](int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; };
  const auto hued = [&](int x, int y) {
    const uint8_t* p = at(x, y);
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) >= 40;
  };
  std::vector<s_run> found;
  s_run run;
  for (int x = 0; x <= width; ++x) {
    int coloured = 0;
    for (int y = top; x < width && y < bottom; ++y)
      coloured += hued(x, y);
    if (x < width && coloured * 2 >= bottom - top) {
      if (run.width++ == 0) {
        run.left = x;
        run.whole = x > 0 && at(x - 1, (top + bottom) / 2)[0] < 160;
      }
      continue;
    }
    if (run.width >= 12) // a palette bar at least
      found.push_back(run);
    run = {};
  }
  return found;
}

std::string described(const std::vector<s_run>& found) {
  std::string text;
  for (const s_run& r : found)
    text += " " + std::to_string(r.left) + "+" + std::to_string(r.width) + (r.whole ? "" : " (not whole)");
  return text;
}

class simulated_sea : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
    m_folder.use_real_application();
    m_folder.install(KVR_KVR700, "kvr-700");
    for (const char* file : {"links/ipwire.lci", "devices/pingnode.dev"})
      m_folder.link_built(file);
    ::setenv("XDG_RUNTIME_DIR", m_folder.runtime().c_str(), 1);
  }
  void TearDown() override {
    for (auto& unit : m_units)
      unit->stop();
  }

  // The vessel's transceivers, of these kinds, ping the sea as it is
  // `into_run` seconds into its run, and the display's configuration names
  // them.
  void sail(const std::vector<s_sim::e_sim_kind>& kinds, uint64_t seed, std::chrono::seconds into_run) {
    m_sea = std::make_unique<s_sim::s_sea_scene>(seed);
    ASSERT_TRUE(m_journal.open((m_folder.root() / "sea-journal.txt").string()));
    m_transceivers =
        s_sim::sim_transceivers(kinds, std::vector<std::string>(kinds.size(), "127.0.0.1"), 40500);
    const t_clock::time_point start = t_clock::now() - into_run;
    for (const s_sim::s_sim_transceiver& t : m_transceivers) {
      m_units.push_back(std::make_unique<s_sim::s_sim_unit>(t, *m_sea, seed, start, m_journal));
      ASSERT_TRUE(m_units.back()->start());
    }
    m_folder.write_configuration(
        "  <links>\n" + s_sim::links_configuration(m_transceivers, 0) + "  </links>\n  <devices>\n" +
        s_sim::devices_configuration(m_transceivers, 0) + m_more_devices + "  </devices>\n");
  }

  std::string log() const {
    return m_folder.log_text("sounder.log");
  }

  // The operator's profile as a fresh installation has it (every view on
  // screen), with echo views of 100 m, no a-scope and the window on the whole
  // screen, changed by `change`.
  template <class F> void profile(F change) {
    s_profile_settings record;
    for (s_sounder_profile& sounder : record.sounders) {
      sounder.hf.shift_byte = sounder.lf.shift_byte = range_100m;
      sounder.trawl.shift_byte_up = range_100m;
      sounder.trawl.shift_byte_down = range_20m;
      sounder.trawl.trawl_mode = s_sounder::e_trawl_mode::upper_lower;
    }
    record.dlt_pingrate = 0;
    record.view.active_tab = all_views_tab;
    record.view.ascope_on = false;
    const Screen* screen = DefaultScreenOfDisplay(m_x.display());
    record.view.window_rect = {0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    change(record);
    i_profile* store = create_profile_object();
    ASSERT_NE(store, nullptr);
    const std::vector<uint8_t> blob = write_profile_blob(record);
    s_result result;
    store->save(&result, s_platform::from_utf8((m_folder.bin() / "profile.dat").string()).c_str(), L"",
                blob.data(), int(blob.size()));
    store->release();
    ASSERT_TRUE(result.ok());
  }

  // The program up, its main screen drawn.
  void start() {
    m_run.emplace(m_folder, "");
    ASSERT_TRUE(poll_until([&] { return (m_window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
    ASSERT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, start_ms))
        << log();
    ASSERT_TRUE(poll_until([&] { return area().width >= 1000; }, start_ms));
    // Drawn, so that the operator's hand finds the buttons in their place.
    ASSERT_TRUE(poll_until([&] { return s_x_display::colours_in(pixels(), 8) >= 8; }, start_ms)) << log();
  }

  // The part of the window that lies on the screen.
  s_screen_rect area() const {
    return m_x.on_screen(m_window);
  }
  std::vector<uint8_t> pixels() const {
    return m_x.pixels(area());
  }

  // A click on a spot counted from the window's bottom-right corner (or its
  // top-right one), the pointer then left at the window's top left, away
  // from the buttons and their hints.
  void press(s_spot spot, bool from_top = false) {
    const s_screen_rect a = area();
    m_x.move_pointer(a.x + a.width - spot.from_right,
                     from_top ? a.y + spot.from_bottom : a.y + a.height - spot.from_bottom);
    m_x.click(1);
    m_x.move_pointer(a.x + 2, a.y + 2);
  }

  // Each sounder's last settings frame asks for both its channels.
  std::string channels_off() const {
    std::string off;
    for (const auto& unit : m_units) {
      const s_fake_heard heard = unit->heard();
      if (unit->transceiver().kind == s_sim::e_sim_kind::sounder &&
          heard.settings[s_devices::s_ktrb_network::body::ping_mode] != 2)
        off += s_platform::to_utf8(unit->transceiver().id) + " pings mode " +
               std::to_string(heard.settings[s_devices::s_ktrb_network::body::ping_mode]) + "; ";
    }
    return off;
  }

  // Kept for a person to look at when KVR_TEST_PICTURES names a folder, and
  // always when a test failed.
  void keep(const std::string& name, const std::vector<uint8_t>& rgba) const {
    const char* folder = std::getenv("KVR_TEST_PICTURES");
    const fs::path file = fs::path(folder ? folder : m_folder.root().string()) / (name + ".png");
    const s_screen_rect a = area();
    if (rgba.size() != size_t(a.width) * size_t(a.height) * 4)
      return;
    std::wstring error;
    s_picture::write_png(s_platform::from_utf8(file.string()), a.width, a.height, rgba.data(), error);
  }

  s_host_install m_folder;
  s_x_display m_x;
  std::unique_ptr<s_sim::s_sea_scene> m_sea;
  s_sim::s_sim_journal m_journal;
  std::vector<s_sim::s_sim_transceiver> m_transceivers;
  std::vector<std::unique_ptr<s_sim::s_sim_unit>> m_units;
  std::string m_more_devices;
  std::optional<s_program_run> m_run;
  Window m_window = 0;
};

} // namespace

// The settings panel takes the right 361 pixels of the window: the six
// views share what is left, each on the screen and narrower than before;
// none is switched off at its transceiver, and the lines drawn while the
// panel was open are in every echogram when it closes.
TEST_F(simulated_sea, four_transceivers_keep_every_view_and_channel_beside_the_settings_panel) {
  using s_sim::e_sim_kind;
  sail({e_sim_kind::sounder, e_sim_kind::trawl, e_sim_kind::sounder, e_sim_kind::trawl}, 1,
       std::chrono::seconds(0));
  // Views of 20 m: the transceivers ping fast, the echograms fill soon.
  profile([](s_profile_settings& record) {
    for (s_sounder_profile& sounder : record.sounders)
      sounder.hf.shift_byte = sounder.lf.shift_byte = sounder.trawl.shift_byte_up = range_20m;
  });
  start();
  press(ping_button);
  ASSERT_TRUE(poll_until(
      [&] {
        return std::all_of(m_units.begin(), m_units.end(),
                           [](const auto& unit) { return unit->heard().echo_frames > 5; });
      },
      action_ms))
      << "the ping button did not start the transceivers\n"
      << log();
  // Every echogram filled with lines from its left edge.
  std::vector<s_run> shown;
  const auto whole = [&](int least_width) {
    const s_screen_rect a = area();
    shown = echograms(pixels(), a.width, a.height);
    return shown.size() == 6 && std::all_of(shown.begin(), shown.end(), [&](const s_run& r) {
             return r.whole && r.width >= least_width;
           });
  };
  const bool filled = poll_until([&] { return whole(24); }, 6 * action_ms);
  keep("four-transceivers", pixels());
  ASSERT_TRUE(filled) << "echograms:" << described(shown);
  const int wide = shown.front().width;

  // Open: narrower views, all of them, and both channels of each sounder on.
  press(settings_button);
  ASSERT_TRUE(poll_until(
      [&] {
        whole(24);
        return !shown.empty() && shown.front().width < wide;
      },
      action_ms))
      << "the settings panel did not narrow the views:" << described(shown);
  const auto open_until = t_clock::now() + std::chrono::seconds(6);
  std::string faults;
  while (t_clock::now() < open_until && faults.empty()) {
    const s_screen_rect a = area();
    const std::vector<uint8_t> look = pixels();
    const std::vector<s_run> now = echograms(look, a.width, a.height);
    if (now.size() != 6 || !std::all_of(now.begin(), now.end(), [](const s_run& r) { return r.whole; })) {
      faults += "views on the screen:" + described(now) + "; ";
      keep("four-transceivers-settings", look);
    }
    faults += channels_off();
    poll_until([] { return false; }, 200);
  }
  EXPECT_EQ(faults, "");

  // Closed: the views as wide as before, every column of every echogram
  // holding a line, those of the time the panel was open among them.
  press(close_box, true);
  const bool back = poll_until([&] { return whole(wide - 2); }, action_ms);
  keep("four-transceivers-closed", pixels());
  EXPECT_TRUE(back) << "echograms:" << described(shown);
  EXPECT_EQ(channels_off(), "");
}

// Xvfb's GL is Mesa's software rasteriser: four sounders pinging ten times a
// second have their lines drawn in at most five frames a second, every line
// taken into the echograms as it comes, and they ping as fast as ever (the
// display's frames never hold a transceiver back). Rates over the test's
// clock measure the machine as well: the plain tree alone runs this, with
// room for a loaded machine (a sanitizer's frames are several times slower).
TEST_F(simulated_sea, four_transceivers_lines_are_drawn_in_paced_frames_at_the_sounders_rate) {
  if (sanitized) {
    GTEST_SKIP() << "rates are measured in the plain tree";
  }
  using s_sim::e_sim_kind;
  sail({e_sim_kind::sounder, e_sim_kind::sounder, e_sim_kind::sounder, e_sim_kind::sounder}, 1,
       std::chrono::seconds(0));
  profile([](s_profile_settings& record) {
    for (s_sounder_profile& sounder : record.sounders)
      sounder.hf.shift_byte = sounder.lf.shift_byte = range_20m;
  });
  const s_figures figures(m_folder.root() / "figures.txt");
  ::setenv("KVR_FRAME_STATS", (m_folder.root() / "figures.txt").c_str(), 1);
  start();
  ::unsetenv("KVR_FRAME_STATS");
  ASSERT_THAT(log(), testing::HasSubstr("draws on the processor")) << log();
  press(ping_button);
  const auto pings = [&] {
    long sum = 0;
    for (const auto& unit : m_units)
      sum += long(unit->heard().echo_frames);
    return sum;
  };
  ASSERT_TRUE(poll_until([&] { return pings() > 4 * 20; }, start_ms)) << log();

  const std::string first = figures.fresh();
  const long first_pings = pings();
  const auto from = t_clock::now();
  poll_until([] { return false; }, 15000);
  const std::string last = figures.fresh();
  const long sent = pings() - first_pings;
  const double seconds = std::chrono::duration<double>(t_clock::now() - from).count();
  const long frames = s_figures::value(last, "echo_frames") - s_figures::value(first, "echo_frames");
  const long all_frames = s_figures::value(last, "frames") - s_figures::value(first, "frames");
  const long taken = s_figures::value(last, "echo_lines") - s_figures::value(first, "echo_lines");
  EXPECT_GE(sent / seconds, 4 * 7.0) << "the transceivers' pings a second";
  EXPECT_LE(frames / seconds, 5.5) << "echo frames a second";
  EXPECT_GE(frames / seconds, 2.0) << "echo frames a second";
  // The readings that come with every line (the water temperature) are
  // drawn when they change, not at each line: besides the echo frames come
  // a few a second (the clock's), far fewer than the lines.
  EXPECT_LE(all_frames / seconds, frames / seconds + 4.0) << "frames a second";
  // Both channels of every ping, less those on their way at either end.
  EXPECT_GE(taken, 2 * sent - 2 * 4 * 6) << "lines taken into the echograms of " << sent << " pings";
}

namespace {

// The left view's depth scale at 1280 x 1024 (two views, the a-scope shown):
// its label column just inside the view's right edge, the lower half
// stepping its range.
constexpr int left_scale_x = 458, left_range_y = 750;
// The tabs along the window's bottom edge, from its left: "200 kHz", then
// "38 kHz".
constexpr int tab_200khz_x = 53, tab_38khz_x = 141, tab_from_bottom = 12;

// A time of the journal's clock: milliseconds since 1970.
int64_t epoch_ms(t_clock::time_point at) {
  const auto since = std::chrono::system_clock::now() -
                     std::chrono::duration_cast<std::chrono::system_clock::duration>(t_clock::now() - at);
  return std::chrono::duration_cast<std::chrono::milliseconds>(since.time_since_epoch()).count();
}

// A packet's timestamp (hundredths of a second since 1 February 2010) on the
// journal's clock.
int64_t stamp_ms(uint64_t stamp) {
  using namespace std::chrono;
  constexpr sys_days since{year{2010} / February / 1};
  return duration_cast<milliseconds>(since.time_since_epoch()).count() + int64_t(stamp / 100) * 1000 +
         int64_t(stamp % 100) * 10;
}

struct s_sounded {
  int64_t ms = 0;
  double bottom = 0;
};

} // namespace

TEST_F(simulated_sea, the_depth_is_the_bottom_from_the_start_with_the_view_cut_and_after_a_hidden_tab) {
  m_folder.link_built("devices/recorder.dev");
  m_more_devices = R"(    <device_group module="devices/recorder.dev">
      <device id="REC1">
        <samples ext="kvr" name="ECHO_T" can_use_limit="0">
          <sample id="100" idx_tbl="1"><packet id="SC" packed="1"/></sample>
          <sample id="0"><packet id="DPH"/></sample>
        </samples>
      </device>
    </device_group>
)";
  profile([](s_profile_settings& record) {
    record.sounders[0].hf.depth_out_channel = 1;
    record.view.ascope_on = true;
  });
  // The sea a school passes through for 40 s: it began to pass a few
  // seconds before the pinging starts.
  constexpr uint64_t seed = 1;
  const s_sim::s_sea_scene sea(seed);
  const auto passing = [&](double t) { return sea.sounder(t, true, 100).schools[1].amplitude > 0; };
  double school = 0;
  while (passing(school) || !passing(school + 1))
    school += 1;
  // The program connects to the transceiver at its start; the transceiver
  // is then started again (as after a power cut) on the sea as it is when
  // the pinging starts, the program none the wiser.
  sail({s_sim::e_sim_kind::sounder}, seed, std::chrono::seconds(0));
  start();
  ASSERT_TRUE(poll_until([&] { return m_units.front()->heard().connects > 0; }, action_ms)) << log();
  m_units.front()->stop();
  m_units.clear();
  const t_clock::time_point sea_start = t_clock::now() - std::chrono::seconds(int(school) + 3);
  m_units.push_back(
      std::make_unique<s_sim::s_sim_unit>(m_transceivers.front(), sea, seed, sea_start, m_journal));
  ASSERT_TRUE(m_units.front()->start());

  press(ping_button);
  ASSERT_TRUE(poll_until([&] { return m_units.front()->heard().echo_frames > 0; }, action_ms)) << log();
  const t_clock::time_point pinging = t_clock::now();
  const fs::path records = m_folder.root() / "Data" / "EchoData";
  const auto record_file = [&] {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(records, ignored))
      if (entry.path().extension() == ".kvr")
        return entry.path();
    return fs::path();
  };
  // The record button may still be off just after the start (the recorder
  // is made known to the screen in a while): pressed again as an operator
  // would, each time once it made no file.
  bool recording = false;
  for (int press_count = 0; press_count < 3 && !recording; ++press_count) {
    press(record_button);
    recording = poll_until([&] { return !record_file().empty(); }, 3000);
  }
  ASSERT_TRUE(recording) << "not recording\n" << log();
  const auto during = [](int seconds) { poll_until([] { return false; }, seconds * 1000); };
  during(8);

  // The 200 kHz view cut to 40 m, above the bottom.
  const t_clock::time_point cut = t_clock::now();
  const s_screen_rect a = area();
  m_x.move_pointer(a.x + left_scale_x, a.y + left_range_y);
  for (int k = 0; k < 3; ++k) {
    m_x.click(5);
    poll_until([] { return false; }, 100);
  }
  m_x.move_pointer(a.x + 2, a.y + 2);
  during(8);

  // Its tab left for the 38 kHz one (the channel then pings nothing), and
  // taken again: each click takes, as the sounder then pings the chosen
  // tab's channel alone (0: the 38 kHz, 1: the 200 kHz).
  const auto click_tab = [&](int x) {
    m_x.move_pointer(a.x + x, a.y + a.height - tab_from_bottom);
    m_x.click(1);
    m_x.move_pointer(a.x + 2, a.y + 2);
  };
  const auto pings_alone = [&](int mode) {
    return poll_until(
        [&] { return m_units.front()->heard().settings[s_devices::s_ktrb_network::body::ping_mode] == mode; },
        action_ms);
  };
  const t_clock::time_point hidden = t_clock::now();
  click_tab(tab_38khz_x);
  EXPECT_TRUE(pings_alone(0)) << "the 38 kHz tab not taken";
  during(5);
  click_tab(tab_200khz_x);
  const t_clock::time_point shown = t_clock::now();
  EXPECT_TRUE(pings_alone(1)) << "the 200 kHz tab not taken";
  during(8);
  press(record_button);
  const t_clock::time_point end = t_clock::now();
  keep("sea-bottom", pixels());

  // What the simulator sounded, and what the display published.
  std::vector<s_sounded> sounded;
  {
    std::ifstream in(m_folder.root() / "sea-journal.txt");
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      s_sounded p;
      std::string device, word;
      fields >> p.ms >> device >> word >> p.bottom;
      if (device == "KTRB1" && word == "bottom")
        sounded.push_back(p);
    }
  }
  recorder_test::s_scanned_file file;
  ASSERT_TRUE(poll_until(
      [&] {
        file = recorder_test::scan_record_file(record_file().wstring());
        return file.finished;
      },
      action_ms))
      << file.problem << "\n"
      << log();
  int depths = 0, wrong = 0;
  std::string first;
  const int64_t ping_ms = epoch_ms(pinging), hidden_ms = epoch_ms(hidden), shown_ms = epoch_ms(shown),
                end_ms = epoch_ms(end);
  for (const recorder_test::s_scanned_record& r : file.records) {
    if (r.head.type != fourcc("DPH1"))
      continue;
    s_proto::i_packet* packet = r.packet();
    ASSERT_NE(packet, nullptr);
    const double depth = static_cast<const s_data::s_depth_struct*>(packet->get_data())->depth;
    const int64_t ms = stamp_ms(packet->get_timestamp());
    packet->release();
    // After the first second of pinging and of the tab shown again.
    if (ms < ping_ms + 1000 || (ms >= hidden_ms && ms < shown_ms + 1000) || ms > end_ms)
      continue;
    ++depths;
    const bool sounded_then = std::any_of(sounded.begin(), sounded.end(), [&](const s_sounded& p) {
      return p.ms <= ms && p.ms >= ms - 2000 && std::fabs(p.bottom - depth) <= 0.5;
    });
    if (!sounded_then && wrong++ < 5)
      first += std::to_string((ms - ping_ms) / 1000.0) + " s: " + std::to_string(depth) + " m; ";
  }
  EXPECT_GT(depths, 60) << "depths published";
  EXPECT_EQ(wrong, 0) << "of " << depths << " depths, none a bottom the simulator sounded then: " << first;
  const auto sea_time = [&](t_clock::time_point at) {
    return std::chrono::duration<double>(at - sea_start).count();
  };
  EXPECT_TRUE(passing(sea_time(pinging)) && passing(sea_time(cut))) << "the school passed";
}
