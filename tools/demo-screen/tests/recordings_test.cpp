// Recordings after an accident, in the real program on the simulated vessel,
// as a skipper meets them: a recording whose display program was killed
// while it recorded, and one cut short by a full disk, play with their
// echograms (read off the screen); a file the player refuses and a disk that
// fills are told on the screen in the language pack's words; a large
// unfinished file is read while the window goes on answering, then plays;
// a tape file plays through the tape player, a zero-tailed one ends
// with the ship's data no longer current; marks set before a kill replay
// on their lines; damaged record heads mid-file, in unfinished and finished
// files, and a finished file cut short are told where the damage lies, each
// line of the notice in its font's size, and what follows plays; a
// recording made after a transceiver that was down at the start came up
// plays with its views; the docked
// chooser shows every row whole and lists what was copied into the folder,
// a long name among them.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devices/archdeck/reader/s_ktrb_file.h"
#include "devices/echodeck/damage_report.h"
#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/recorder/format/record_layout.h"
#include "language/english/s_english_lang.h"
#include "platform/utf16.h"
#include "tests/support/stored_index.h"
#include "tests/support/tape_writer.h"
#include "tools/demo-screen/tests/demo_station.h"
#include "tools/demo-screen/tests/screen_text.h"
#include "viewshell/core/notice_texts.h"

// Last: X's macros clash with other names.
#include "tools/demo-screen/operator_hand.h"
#include "tools/demo-screen/tests/notice_on_screen.h"
#include "tools/demo-screen/tests/window_ping.h"

using namespace s_core;
using namespace s_core::s_test;
using s_demo::s_operator_hand;
namespace fs = std::filesystem;

namespace {

struct s_releaser {
  void operator()(i_ref* p) const { p->i_ref::release(); }
};

std::vector<uint8_t> bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The record files of a folder, by name.
std::vector<fs::path> record_files(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".kvr")
      out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

class recordings : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(m_x.is_open()) << "no X display";
  }

  // The program started on the station, drawn and done with its start-up
  // (after its first frame it still applies the operator's profile, which
  // may undo a button pressed before); its hand.
  std::unique_ptr<s_operator_hand> start(s_demo_station& station,
                                         const std::vector<std::string>& wrapper = {}) {
    station.start_display(wrapper);
    const Window window = s_operator_hand::wait_for_window(m_x);
    EXPECT_NE(window, 0u) << station.log();
    if (!window)
      return nullptr;
    if (!station.log_says(s_demo_station::profile_applied, 90000)) {
      ADD_FAILURE() << "the program never finished its start-up\n" << station.log();
      return nullptr;
    }
    return std::make_unique<s_operator_hand>(m_x, window);
  }

  // The program started on the station, pinging and recording; its hand.
  std::unique_ptr<s_operator_hand> start_recording(s_demo_station& station,
                                                   const std::vector<std::string>& wrapper = {}) {
    std::unique_ptr<s_operator_hand> hand = start(station, wrapper);
    if (hand) {
      hand->ping();
      hand->record();
    }
    return hand;
  }

  // The one file being recorded once it holds 200 kB; empty when none does
  // within a minute.
  static fs::path recorded_file(const s_demo_station& station) {
    fs::path file;
    s_demo_station::wait_until(
        [&] {
          const auto files = record_files(station.records());
          std::error_code ec;
          if (files.size() != 1 || fs::file_size(files[0], ec) < 200000)
            return false;
          file = files[0];
          return true;
        },
        60000);
    return file;
  }

  // Closed as an operator closes it, ending with 0.
  void close(s_demo_station& station, const s_operator_hand& hand) {
    ASSERT_TRUE(hand.close()) << "no exit confirmation";
    EXPECT_EQ(station.wait_display(60000), 0) << station.log();
  }

  // The chooser's row chosen by a double click, tried again when a loaded
  // machine takes it for two clicks: true once the file is read.
  static bool choose(const s_operator_hand& hand, int row) {
    bool chosen = false;
    for (int attempt = 0; attempt < 3 && !chosen; ++attempt)
      chosen = hand.choose_row(row, std::chrono::seconds(10));
    return chosen;
  }

  static s_picture::s_png_image screen_of(const s_operator_hand& hand) {
    const s_screen_rect r = hand.on_screen();
    return {r.width, r.height, hand.pixels()};
  }

  // The echograms' runs of columns that echo lines filled, once there are
  // `views` of them at least `width` wide (or what there is at the limit):
  // from below the views' captions to above their depth readouts, or in the
  // band of rows given.
  static std::vector<s_column_run> echoes(const s_operator_hand& hand, size_t views, int width, int top = 60,
                                          int above_bottom = 130, int limit_ms = 30000) {
    std::vector<s_column_run> runs;
    s_demo_station::wait_until(
        [&] {
          const s_picture::s_png_image shot = screen_of(hand);
          runs = echo_columns(shot, top, shot.height - above_bottom, width);
          return runs.size() >= views;
        },
        limit_ms);
    return runs;
  }

  // The English pack's words, as the program says them.
  std::unique_ptr<s_resources::s_english_lang, s_releaser> m_english{new s_resources::s_english_lang()};
  s_x_display m_x;
  s_notice_on_screen m_notice;
};

} // namespace

// Recorded on the simulator, the program killed while it recorded: the
// file has no closing blocks; started again, the recording plays with its
// echograms in all three views.
TEST_F(recordings, a_recording_killed_with_its_program_plays_with_its_echograms) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  ASSERT_TRUE(station.start_simulator());
  {
    const auto hand = start_recording(station);
    ASSERT_TRUE(hand);
    ASSERT_FALSE(recorded_file(station).empty()) << station.log();
    station.kill_display();
  }
  const std::vector<fs::path> files = record_files(station.records());
  ASSERT_EQ(files.size(), 1u);
  const std::vector<uint8_t> head = bytes_of(files[0]);
  ASSERT_GE(head.size(), 40u);
  EXPECT_EQ(s_recorder::get_u32(&head[16]), 0u) << "no end block: its writer never finished it";

  const auto hand = start(station);
  ASSERT_TRUE(hand);
  ASSERT_TRUE(hand->play_first_recording()) << station.log();
  const std::vector<s_column_run> views = echoes(*hand, 3, 20);
  EXPECT_EQ(views.size(), 3u) << "three channel views with echo lines\n" << station.log();
  close(station, *hand);
}

// Four transceivers, the second trawl sonar down when the display starts
// (its connect goes unanswered) and up again before pinging and recording:
// the recording holds its lines under its configuration, and plays with
// every transceiver's views, the six the installation shows live.
TEST_F(recordings, a_transceiver_down_at_the_start_plays_with_its_views_when_it_came_up_before_recording) {
  s_demo_station station("", "--count 4 --types sounder,trawl,sounder,trawl");
  ASSERT_TRUE(station.installed());
  ASSERT_TRUE(station.start_simulator({"--count", "3", "--types", "sounder,trawl,sounder"}));
  const auto hand = start(station);
  ASSERT_TRUE(hand);
  ASSERT_TRUE(station.start_transceiver(4, "trawl")) << station.log();
  ASSERT_TRUE(hand->ping());
  ASSERT_EQ(echoes(*hand, 6, 20).size(), 6u) << "six views with lines live\n" << station.log();
  hand->record();
  ASSERT_FALSE(recorded_file(station).empty()) << station.log();
  hand->ping();
  ASSERT_TRUE(hand->play_first_recording()) << station.log();
  const std::vector<s_column_run> views = echoes(*hand, 6, 20);
  EXPECT_EQ(views.size(), 6u) << "every transceiver's views with echo lines\n" << station.log();
  if (views.size() != 6) {
    std::string error;
    hand->save((station.root() / "played.png").string(), error);
  }
  close(station, *hand);
}

// Recording onto a disk that fills (a small file system of its own, in the
// program's private mount namespace): recording stops and the notice says
// so, naming the file, in the pack's words; pressed again, record says that
// no recording was started; the file, cut where the disk filled, then plays
// with its echograms.
TEST_F(recordings, a_recording_cut_by_a_full_disk_is_told_and_plays) {
  if (std::system("unshare -m true >/dev/null 2>&1") != 0 &&
      std::system("unshare -r -m true >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no private mount namespace here";
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  ASSERT_TRUE(station.start_simulator());
  const std::vector<std::string> small_disk = {"unshare",
                                               ::geteuid() == 0 ? "-m" : "-rm",
                                               "sh",
                                               "-c",
                                               "mount -t tmpfs -o size=320k tmpfs \"$0\" && exec \"$1\"",
                                               station.records().string()};
  const auto hand = start_recording(station, small_disk);
  ASSERT_TRUE(hand);
  const std::string cut = "|-ERROR-|\tCannot write record file '";
  std::string file;
  ASSERT_TRUE(s_demo_station::wait_until(
      [&] {
        const std::string log = station.log();
        const size_t at = log.find(cut);
        if (at == std::string::npos)
          return false;
        const size_t from = at + cut.size();
        file = log.substr(from, log.find('\'', from) - from);
        return true;
      },
      90000))
      << station.log();
  EXPECT_THAT(station.log(), testing::HasSubstr(file + "' (No space left on device)"));
  const std::wstring told = s_app::recording_stopped_text(m_english.get(), true, s_platform::from_utf8(file));
  EXPECT_THAT(s_platform::to_utf8(told), testing::HasSubstr("the disk is full"));
  EXPECT_TRUE(m_notice.shows(*hand, told)) << s_platform::to_utf8(told);
  // Pressed again on the full disk: no file can be started, and no file is
  // named.
  hand->record();
  const std::wstring not_started = s_app::recording_stopped_text(m_english.get(), true, L"");
  EXPECT_EQ(s_platform::to_utf8(not_started), "The disk is full: no recording was started.");
  EXPECT_TRUE(m_notice.shows(*hand, not_started)) << station.log();

  // The player button works once pinging stops.
  hand->ping();
  ASSERT_TRUE(hand->play_first_recording()) << station.log();
  EXPECT_EQ(echoes(*hand, 3, 20).size(), 3u) << "three channel views with echo lines\n" << station.log();
  close(station, *hand);
}

namespace {

// A record file of the simulated vessel, `seconds` long, made by the demo's
// recording tool for the station's configuration into `folder`.
fs::path demo_recording(const s_demo_station& station, unsigned seconds, const fs::path& folder) {
  fs::create_directories(folder);
  const std::string command =
      "'" + (fs::path(KVR_BIN_DIR).parent_path() / "tools/bin/demo-recording").string() + "' --seconds " +
      std::to_string(seconds) + " '" + (station.bin() / "configuration.xml").string() + "' '" +
      folder.string() + "/' >/dev/null";
  if (std::system(command.c_str()) != 0)
    return {};
  const std::vector<fs::path> made = record_files(folder);
  return made.empty() ? fs::path() : made[0];
}

// The header of a file whose writer never finished it: no blocks named.
std::vector<uint8_t> unfinished_header(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> head(file.begin(), file.begin() + s_recorder::file_header_size);
  for (size_t at : {16, 32, 36})
    s_recorder::put_u32(&head[at], 0);
  head[31] = 0;
  for (size_t at = 28; at < 31; ++at)
    head[at] = 0; // no stop time
  return head;
}

// The records of a file, from offset 40 to the first block behind them.
std::vector<uint8_t> records_of(const std::vector<uint8_t>& file) {
  uint64_t end = file.size();
  for (size_t at : {16, 32, 36})
    if (const uint32_t offset = s_recorder::get_u32(&file[at]))
      end = std::min<uint64_t>(end, offset);
  return std::vector<uint8_t>(file.begin() + s_recorder::file_header_size, file.begin() + long(end));
}

} // namespace

// Files the player refuses, chosen in the record chooser: one that holds no
// echo line (its lines lost), and one emptied after it was listed. Each is
// told on the screen with the file's name and the reason, in the pack's
// words.
TEST_F(recordings, a_file_the_player_refuses_is_told_on_the_screen) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  const fs::path made = demo_recording(station, 5, station.root() / "made");
  ASSERT_FALSE(made.empty());
  const std::vector<uint8_t> good = bytes_of(made);
  // The header and the leading configuration records, none of a line.
  std::vector<uint8_t> no_lines = unfinished_header(good);
  for (uint64_t at = s_recorder::file_header_size; at + s_recorder::record_head_size <= good.size();) {
    const s_recorder::s_record_head h = s_recorder::decode_record_head(&good[at]);
    if (h.type != fourcc("CFS1"))
      break;
    no_lines.insert(no_lines.end(), good.begin() + long(at),
                    good.begin() + long(at + s_recorder::record_head_size + h.stored_size()));
    at += s_recorder::record_head_size + h.stored_size();
  }
  ASSERT_GT(no_lines.size(), s_recorder::file_header_size) << "the recording begins with its configuration";

  struct s_case {
    const char* name;
    const std::vector<uint8_t>& bytes;
    bool emptied; // after the chooser listed it
    const char* reason;
  };
  const s_case cases[] = {
      {"0101-0000-01.kvr", no_lines, false, "loc_reason_no_lines"},
      {"0101-0000-02.kvr", good, true, "loc_reason_empty"},
  };
  const auto hand = start(station);
  ASSERT_TRUE(hand);
  hand->click(s_demo::settings_tab);
  for (const s_case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& old : record_files(station.records()))
      fs::remove(old);
    write_file(station.records() / c.name, c.bytes);
    hand->click(s_demo::player_button); // lists the folder
    hand->click(s_demo::choose_button);
    hand->hold_still(s_demo::play_button, s_demo::docked_width);
    if (c.emptied)
      fs::resize_file(station.records() / c.name, 0);
    hand->double_click_first_row();
    // "The recording '<name>' cannot be played:", and the reason.
    const std::wstring shown = s_app::play_refused_text(
        m_english.get(), (station.records() / c.name).wstring(), c.emptied ? fourcc("FSFO") : fourcc("EKVR"));
    EXPECT_NE(shown.find(m_english->get_text(c.reason)), std::wstring::npos);
    EXPECT_NE(shown.find(s_platform::from_utf8(c.name)), std::wstring::npos);
    EXPECT_TRUE(m_notice.shows(*hand, shown)) << s_platform::to_utf8(shown) << "\n" << station.log();
    hand->close_chooser();
    hand->click(s_demo::player_button); // the player list ends
  }
  close(station, *hand);
}

// A large file whose writer never finished it (1 GiB of the simulated
// vessel's records behind an open header) has its index rebuilt when it is
// chosen: meanwhile the window answers pings (an input, handled on the UI
// thread), from two seconds after the choice (the switch to the player, which
// draws whole frames meanwhile: within 3 s on a loaded machine) until it is
// read, nine in ten within half a second and none after two (a file read on
// the UI thread holds it for seconds); then the file plays. The file is made in the
// test's folder and removed after, whatever the result.
TEST_F(recordings, a_large_unfinished_file_is_read_while_the_window_answers) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  const fs::path made = demo_recording(station, 60, station.root() / "made");
  ASSERT_FALSE(made.empty());
  const std::vector<uint8_t> good = bytes_of(made);
  const std::vector<uint8_t> records = records_of(good);
  const fs::path large = station.records() / "0101-0000-03.kvr";
  struct s_remove {
    fs::path file;
    ~s_remove() {
      std::error_code ignored;
      fs::remove(file, ignored);
    }
  } remove_after{large};
  {
    std::ofstream out(large, std::ios::binary | std::ios::trunc);
    const std::vector<uint8_t> head = unfinished_header(good);
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    for (uint64_t written = head.size(); written < (1ull << 30); written += records.size())
      out.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size()));
    ASSERT_TRUE(out.good()) << "the large file could not be written";
  }

  const auto hand = start(station);
  ASSERT_TRUE(hand);
  s_window_ping ping;
  ASSERT_TRUE(ping.is_open());
  const Window window = m_x.find_window("kvr-700");
  ASSERT_GE(ping.round_trip_ms(window, 5000), 0) << "the window answers pings";
  hand->open_chooser();
  hand->double_click_first_row();
  const auto chosen = std::chrono::steady_clock::now();
  constexpr auto switching = std::chrono::seconds(2);
  // A sanitizer build draws its frames several times slower: its limits
  // still catch a file read on the UI thread, which holds it for seconds.
  // Both leave room for a loaded machine's scheduler.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int64_t answer_limit_ms = 1500, slowest_limit_ms = 4000, switch_limit_ms = 5000;
#else
  constexpr int64_t answer_limit_ms = 500, slowest_limit_ms = 2000, switch_limit_ms = 3000;
#endif
  std::vector<int64_t> answers; // after the switch
  int pings = 0;
  bool read = false;
  int64_t slowest_switch = 0;
  std::string late; // when pings were answered late, for the failure's message
  while (!read && std::chrono::steady_clock::now() - chosen < std::chrono::minutes(5)) {
    const auto at = std::chrono::steady_clock::now() - chosen;
    const int64_t ms = ping.round_trip_ms(window, 5000);
    ASSERT_GE(ms, 0) << "no answer within 5 s";
    // The first two seconds the display switches to the player: its views
    // are made and drawn whole, the window's size is set again and the
    // frames of the next second are whole too (they settle the size).
    if (at < switching)
      slowest_switch = std::max(slowest_switch, ms);
    else
      answers.push_back(ms);
    if (ms > 100)
      late += " " + std::to_string(ms) + " ms at " +
              std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(at).count()) + " ms;";
    ++pings;
    read = hand->enabled(s_demo::play_button, s_demo::docked_width);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto reading =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - chosen)
          .count();
  ASSERT_TRUE(read) << "the file was not read within 5 minutes\n" << station.log();
  std::sort(answers.begin(), answers.end());
  // Nine in ten: one stall of a loaded machine's scheduler is not the
  // program's.
  const int64_t ninth = answers.empty() ? 0 : answers[(answers.size() * 9 + 9) / 10 - 1];
  const int64_t slowest = answers.empty() ? 0 : answers.back();
  std::printf("read in %lld ms; %d pings, nine in ten answered within %lld ms, the slowest in %lld ms (%lld "
              "ms while switching)\n",
              (long long)reading, pings, (long long)ninth, (long long)slowest, (long long)slowest_switch);
  EXPECT_LE(ninth, answer_limit_ms) << "the window answered pings late while the file was read:" << late;
  EXPECT_LE(slowest, slowest_limit_ms) << "the window was held while the file was read:" << late;
  EXPECT_LE(slowest_switch, switch_limit_ms)
      << "the window answered late while switching to the player:" << late;
  EXPECT_GE(pings, 3) << "the reading took too short a time to show anything";

  hand->close_chooser();
  ASSERT_TRUE(hand->play());
  EXPECT_EQ(echoes(*hand, 3, 20).size(), 3u) << "three channel views with echo lines\n" << station.log();
  close(station, *hand);
}

// The tape player of a demo installation (tools/demo --tape) plays the tape
// file the demo's tool makes: chosen in the chooser like a recording, both
// channels of the tape's sounder show its echo lines. Its sounder ("KTR1")
// is none of the profile's: its views take the ranges of the profile's
// views of their kind (100 m), and its lines are looked for in the band of
// the transmit ringing at their top, which the pale noise of its 200 kHz
// water column does not fill. A tape is played from its first frame only:
// the play button is the one to press, the moves are disabled, and nothing
// the program asks of the tape player is logged as a parameter it cannot
// find. A tape whose header says it lasted a minute but that holds no frame
// is told as holding nothing.
TEST_F(recordings, a_tape_file_plays_through_the_tape_player) {
  s_demo_station station("--tape");
  ASSERT_TRUE(station.installed());
  const std::string command = "'" + (fs::path(KVR_BIN_DIR).parent_path() / "tools/bin/demo-tape").string() +
                              "' --seconds 30 '" + station.records().string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(fs::exists(station.records() / "1206-0530-00.ech"));
  s_test::s_tape header_only;
  header_only.start[0] = 6, header_only.start[1] = 0;
  header_only.stop[0] = 6, header_only.stop[1] = 1;
  s_test::write_tape_file(station.records() / "1206-0600-00.ech", header_only);
  const auto hand = start(station);
  ASSERT_TRUE(hand);
  ASSERT_TRUE(hand->play_first_recording()) << station.log();
  const int top = 12;
  const std::vector<s_column_run> views = echoes(*hand, 2, 60, top, hand->on_screen().height - 18);
  EXPECT_EQ(views.size(), 2u) << "both channels of the tape's sounder\n" << station.log();
  EXPECT_FALSE(hand->enabled(s_demo::to_start_button, 0)) << "a tape is not navigated";
  EXPECT_FALSE(hand->enabled(s_demo::to_end_button, 0)) << "a tape is not navigated";

  // The chooser again (the player is on), the tape of nothing chosen.
  hand->click(s_demo::choose_button);
  hand->hold_still(s_demo::play_button, s_demo::docked_width);
  hand->double_click_row(1);
  EXPECT_TRUE(
      m_notice.shows(*hand, L"The recording '1206-0600-00.ech' cannot be played:\nit holds no echo lines."))
      << station.log();
  EXPECT_THAT(station.log(),
              testing::HasSubstr("Tape file '" + (station.records() / "1206-0600-00.ech").string() +
                                 "' holds nothing to play"));
  EXPECT_THAT(station.log(), testing::Not(testing::HasSubstr("Cannot find param")));
  hand->close_chooser();
  close(station, *hand);
}

namespace {

// Whether the side strip shows the ship's clock and position as current:
// their values in the strip's dark value colour, right of the captions
// (the top panels: the clock, then the position). Values no longer
// current are drawn grey.
bool ship_data_current(const s_picture::s_png_image& shot) {
  int dark = 0;
  for (const auto& [top, bottom] : {std::pair{45, 75}, std::pair{90, 160}})
    for (int y = top; y < bottom && y < shot.height; ++y)
      for (int x = shot.width - 165; x < shot.width - 3; ++x) {
        const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
        dark += std::max({p[0], p[1], p[2]}) < 70;
      }
  return dark > 40;
}

} // namespace

// A tape cut and filled up with 4 MB of zeros: the notice tells where its
// data ends, play ends with its last frame rather than running on over the
// zeros, and then the position it gave last no longer shows as current.
TEST_F(recordings, a_zero_tailed_tape_ends_play_with_the_ship_data_no_longer_current) {
  s_demo_station station("--tape");
  ASSERT_TRUE(station.installed());
  const fs::path made = station.root() / "made-tape";
  fs::create_directories(made);
  const std::string command = "'" + (fs::path(KVR_BIN_DIR).parent_path() / "tools/bin/demo-tape").string() +
                              "' --seconds 40 '" + made.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<uint8_t> bytes = bytes_of(made / "1206-0530-00.ech");
  ASSERT_FALSE(bytes.empty());
  const uint32_t data_end = uint32_t(bytes.size());
  bytes.resize(bytes.size() + 4 * 1024 * 1024, 0);
  const fs::path file = station.records() / "1206-0530-00.ech";
  write_file(file, bytes);
  // How far into the tape its last frame lies, as its reader finds it.
  uint32_t seconds = 0;
  {
    s_recorder::s_io_file io;
    ASSERT_TRUE(io.open_read(file.wstring()));
    s_ktrb_file reader;
    s_result r;
    ASSERT_TRUE(reader.open(io, r));
    reader.scan(r);
    ASSERT_EQ(reader.data_end(), data_end);
    ASSERT_TRUE(reader.seconds_to_end(seconds));
  }

  const auto hand = start(station);
  ASSERT_TRUE(hand);
  ASSERT_TRUE(hand->play_first_recording()) << station.log();
  const auto keep_shot = [&](const char* name) {
    std::string error;
    hand->save((station.root() / name).string(), error);
    return "(" + (station.root() / name).string() + ")\n" + station.log();
  };
  EXPECT_TRUE(s_demo_station::wait_until([&] { return ship_data_current(screen_of(*hand)); }, 30000))
      << "the tape's time and position shown as current while it plays " << keep_shot("playing.png");
  const std::wstring told = s_app::play_cut_text(m_english.get(), file.wstring(), seconds, data_end);
  EXPECT_TRUE(m_notice.shows(*hand, told)) << s_platform::to_utf8(told) << "\n" << station.log();
  EXPECT_THAT(station.log(), testing::HasSubstr("its frames end at byte " + std::to_string(data_end)));
  EXPECT_TRUE(s_demo_station::wait_until([&] { return !ship_data_current(screen_of(*hand)); }, 60000))
      << "the last time and position still show as current " << keep_shot("ended.png");
  close(station, *hand);
}

namespace {

// The event marks on a screenshot (left of the side strip): dark lines
// down the whole height of a view, over its echo lines (coloured on either
// side, where a view's border has white or grey). The x of each, left to
// right (a mark drawn in two views counts twice).
std::vector<int> mark_lines(const s_picture::s_png_image& shot) {
  const auto at = [&](int x, int y) { return &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4]; };
  const auto coloured = [&](int x, int y) {
    const uint8_t* p = at(x, y);
    return std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 30;
  };
  const auto dark = [&](int x, int y) {
    const uint8_t* p = at(x, y);
    return std::max({p[0], p[1], p[2]}) < 80;
  };
  constexpr int side_strip = 250, top = 60, above_bottom = 150;
  const int bottom = shot.height - above_bottom, middle = (top + bottom) / 2;
  std::vector<int> found;
  for (int x = 3; x + side_strip < shot.width; ++x) {
    int rows = 0;
    for (int y = top; y < bottom; ++y)
      rows += dark(x, y);
    if (rows * 10 >= (bottom - top) * 9 && coloured(x - 2, middle) && coloured(x + 2, middle) &&
        (found.empty() || found.back() < x - 1))
      found.push_back(x);
  }
  return found;
}

// The event-mark button: the main page's row 2, column 3.
constexpr s_demo::s_spot event_mark_button{80, 106};

// The marks a recorder keeps beside a file it writes: the count that leads
// the companion file.
uint32_t marks_kept_beside(const fs::path& record_file) {
  const std::vector<uint8_t> bytes = bytes_of(record_file.string() + ".marks");
  return bytes.size() >= 4 ? s_recorder::get_u32(bytes.data()) : 0;
}

} // namespace

// Pinging a while before recording starts, then recording: a mark set on
// a line shown before the start is told on the screen (the file cannot keep
// it) and in the log; two event marks set on lines of the recording, then
// the program killed (kill -9) before the file is finished: started again,
// the recording plays and both marks are drawn on the lines they were set
// on.
TEST_F(recordings, marks_set_while_recording_replay_after_a_kill) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  ASSERT_TRUE(station.start_simulator());
  {
    const auto hand = start(station);
    ASSERT_TRUE(hand);
    hand->ping();
    ASSERT_EQ(echoes(*hand, 3, 20).size(), 3u) << "lines shown before recording\n" << station.log();
    hand->record();
    const fs::path file = recorded_file(station);
    ASSERT_FALSE(file.empty()) << station.log();
    hand->click(event_mark_button);
    m_notice.load();
    // Clicks on the first view's echogram: on its oldest line (the left end
    // of its run of lines, shown before recording started), then on two of
    // its latest lines (the right end, left of the A-scope).
    const std::vector<s_column_run> views = echoes(*hand, 3, 20);
    ASSERT_FALSE(views.empty()) << station.log();
    const s_screen_rect r = hand->on_screen();
    hand->click({r.width - (views[0].left + 1), 150});
    const std::wstring not_kept = s_app::mark_not_kept_text(m_english.get(), file.wstring());
    EXPECT_TRUE(m_notice.shows(*hand, not_kept)) << s_platform::to_utf8(not_kept) << "\n" << station.log();
    EXPECT_THAT(station.log(), testing::HasSubstr("is not kept in record file '" + file.string() + "'"));
    const int newest = views[0].left + views[0].width - 1;
    hand->click({r.width - (newest - 3), 150});
    std::this_thread::sleep_for(std::chrono::seconds(1));
    hand->click({r.width - (newest - 30), 150});
    EXPECT_TRUE(s_demo_station::wait_until([&] { return marks_kept_beside(file) == 2; }, 15000))
        << "two marks on the disk beside the file, not " << marks_kept_beside(file) << "\n"
        << station.log();
    station.kill_display();
  }
  const auto hand = start(station);
  ASSERT_TRUE(hand);
  EXPECT_TRUE(mark_lines(screen_of(*hand)).empty()) << "no mark before the recording plays";
  ASSERT_TRUE(hand->play_first_recording()) << station.log();
  std::vector<int> marks;
  EXPECT_TRUE(s_demo_station::wait_until(
      [&] {
        marks = mark_lines(screen_of(*hand));
        return marks.size() >= 2;
      },
      30000))
      << "marks drawn: " << marks.size() << "\n"
      << station.log();
  close(station, *hand);
}

namespace {

// The offsets of the records of a file, from offset 40 up to `end`.
std::vector<uint64_t> record_starts(const std::vector<uint8_t>& file, uint64_t end) {
  std::vector<uint64_t> starts;
  for (uint64_t at = s_recorder::file_header_size; at + s_recorder::record_head_size <= end;) {
    starts.push_back(at);
    at += s_recorder::record_head_size + s_recorder::decode_record_head(&file[at]).stored_size();
  }
  return starts;
}

// What the player finds in a file as the program plays it from the start:
// read, then stepped to its end; the report names the place found last.
s_devices::s_damage_report damage_played(const fs::path& file) {
  s_recorder::s_io_file io;
  s_kvr700_file reader;
  s_result r;
  if (!io.open_read(file.wstring()) || !reader.open_header(r, io))
    return {};
  reader.select(100);
  if (!reader.load(r, nullptr))
    return {};
  while (reader.step(r, nullptr) == s_kvr700_file::step_played) {
  }
  return s_devices::damage_of(reader, reader.gaps().empty() ? nullptr : &reader.gaps().back());
}

} // namespace

// Damaged recordings, chosen one after another in one player session as a
// skipper meets them, each told on the screen in the pack's words and in the
// log where its damage lies: one whose writer never finished it with a
// record head in its middle damaged (read past at once); a finished one
// (its stored index used) with one damaged head, told as play meets the
// place and played on; a second finished one with two, chosen in the same
// minute; and a finished one cut short, which says so.
TEST_F(recordings, damaged_recordings_are_told_where_the_damage_is_and_play_on) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  const fs::path made = demo_recording(station, 20, station.root() / "made");
  ASSERT_FALSE(made.empty());
  const std::vector<uint8_t> good = bytes_of(made);
  const std::vector<uint8_t> records = records_of(good);
  const std::vector<uint64_t> starts =
      record_starts(good, s_recorder::file_header_size + uint64_t(records.size()));
  ASSERT_GT(starts.size(), 30u);
  const auto record_at = [&](size_t n, size_t of) { return starts[starts.size() * n / of]; };

  // An unfinished file: its index is rebuilt when it is read.
  std::vector<uint8_t> unfinished = unfinished_header(good);
  unfinished.insert(unfinished.end(), records.begin(), records.end());
  const uint64_t unfinished_at = record_at(1, 2);
  unfinished[unfinished_at] ^= 0xFF;
  // Finished files: their index is read as stored.
  std::vector<uint8_t> one = good, two = good;
  const uint64_t one_at = record_at(1, 2), two_at[] = {record_at(1, 3), record_at(2, 3)};
  one[one_at] ^= 0xFF;
  for (uint64_t at : two_at)
    two[at] ^= 0xFF;
  const std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() * 6 / 10));
  const fs::path files[] = {station.records() / "0101-0000-04.kvr", station.records() / "0101-0000-05.kvr",
                            station.records() / "0101-0000-06.kvr", station.records() / "0101-0000-07.kvr"};
  write_file(files[0], unfinished);
  write_file(files[1], one);
  write_file(files[2], two);
  write_file(files[3], cut);

  // What the reader finds: the places (the unfinished file's as it is read,
  // the finished files' as they play), and where the cut file ends.
  s_devices::s_damage_report found[3];
  for (size_t i = 0; i < 3; ++i)
    found[i] = damage_played(files[i]);
  ASSERT_EQ(found[0].places, 1u);
  ASSERT_EQ(found[0].offset, unfinished_at);
  ASSERT_EQ(found[1].places, 1u);
  ASSERT_EQ(found[1].offset, one_at);
  ASSERT_EQ(found[2].places, 2u);
  ASSERT_EQ(found[2].offset, two_at[1]);
  const s_devices::s_damage_report cut_found = damage_played(files[3]);
  ASSERT_EQ(cut_found.cut_offset, cut.size());
  // Each place, and the cut, lies within the recording's 20 seconds.
  for (const s_devices::s_damage_report& d : found)
    ASSERT_LT(d.seconds, 20u);
  ASSERT_LT(cut_found.cut_seconds, 20u);
  const auto skipped_told = [&](size_t i) {
    const s_devices::s_damage_report& d = found[i];
    return s_app::play_skipped_text(m_english.get(), files[i].wstring(),
                                    {d.seconds, d.offset, d.skipped, d.places});
  };
  const std::string log_line = "|-ERROR-|\tFile '";

  const auto hand = start(station);
  ASSERT_TRUE(hand);
  hand->open_chooser();
  ASSERT_TRUE(choose(*hand, 0)) << station.log();
  EXPECT_THAT(station.log(), testing::HasSubstr(log_line + files[0].string() + "' is damaged at byte " +
                                                std::to_string(unfinished_at)));
  // The chooser closed, the notice has the echograms' width: each of its
  // lines in its font's size and colours.
  hand->close_chooser();
  EXPECT_TRUE(m_notice.shows(*hand, skipped_told(0))) << s_platform::to_utf8(skipped_told(0)) << "\n"
                                                      << station.log();
  ASSERT_TRUE(hand->play());
  EXPECT_EQ(echoes(*hand, 3, 20).size(), 3u) << "three channel views with echo lines\n" << station.log();

  // The finished files, one after the other: each place told as play meets
  // it, the notice naming the place found last.
  for (size_t i : {1, 2}) {
    SCOPED_TRACE(files[i].string());
    hand->click(s_demo::choose_button);
    hand->hold_still(s_demo::play_button, s_demo::docked_width);
    ASSERT_TRUE(choose(*hand, int(i))) << station.log();
    hand->close_chooser();
    ASSERT_TRUE(hand->play());
    EXPECT_TRUE(m_notice.shows(*hand, skipped_told(i))) << s_platform::to_utf8(skipped_told(i)) << "\n"
                                                        << station.log();
    const std::vector<uint64_t> places =
        i == 1 ? std::vector<uint64_t>{one_at} : std::vector<uint64_t>{two_at[0], two_at[1]};
    for (uint64_t at : places)
      EXPECT_THAT(station.log(), testing::HasSubstr(log_line + files[i].string() + "' is damaged at byte " +
                                                    std::to_string(at)));
  }

  // Cut short: said so, where it ends, and that what came before plays.
  hand->click(s_demo::choose_button);
  hand->hold_still(s_demo::play_button, s_demo::docked_width);
  ASSERT_TRUE(choose(*hand, 3)) << station.log();
  hand->close_chooser();
  // The cut took the finished file's mark table with it: its marks, if it
  // had any, may be lost, and that is said too.
  const std::wstring cut_told =
      s_app::play_cut_text(m_english.get(), files[3].wstring(), cut_found.cut_seconds, cut_found.cut_offset) +
      L"\n" + s_app::marks_unread_text(m_english.get(), files[3].wstring());
  EXPECT_THAT(s_platform::to_utf8(cut_told), testing::HasSubstr("is cut short"));
  EXPECT_TRUE(m_notice.shows(*hand, cut_told)) << s_platform::to_utf8(cut_told) << "\n" << station.log();
  EXPECT_THAT(station.log(),
              testing::HasSubstr(log_line + files[3].string() + "' is cut short: it ends at byte " +
                                 std::to_string(cut.size())));
  close(station, *hand);
}

// A finished recording whose stored index unpacks but lies, its second
// half pointing back at the first: the reader rebuilds it and plays every
// entry once, in order; on the screen the notice says the index was damaged
// and rebuilt, in the pack's words, the log says so, no damaged place is
// told, and the recording plays with its echograms.
TEST_F(recordings, a_stored_index_pointing_back_is_told_and_plays_in_order) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  const fs::path made = demo_recording(station, 20, station.root() / "made");
  ASSERT_FALSE(made.empty());
  const std::vector<uint8_t> good = bytes_of(made);
  s_recorder::s_index_tables_sample tables;
  std::vector<s_recorder::s_index_entry> sound;
  {
    s_recorder::s_io_file io;
    s_kvr700_file reader;
    s_result r;
    ASSERT_TRUE(io.open_read(made.wstring()) && reader.open_header(r, io));
    reader.select(100);
    ASSERT_TRUE(reader.load(r, nullptr));
    for (const auto& [id, table] : reader.index().tables()) {
      tables.add_table(id, table.has_times());
      for (size_t i = 0; i < table.entries.size(); ++i) {
        const size_t from = id == 100 && i >= table.entries.size() / 2 ? i - table.entries.size() / 2 : i;
        tables.add_entry(id, table.entries[from].timestamp, table.entries[from].offset);
      }
    }
    sound = reader.index().table(100)->entries;
  }
  ASSERT_GT(sound.size(), 50u);
  const fs::path file = station.records() / "0101-0000-04.kvr";
  write_file(file, recorder_test::with_stored_index(good, recorder_test::archived_index(tables)));

  // The reader: told, rebuilt as the records lie, no place passed over.
  {
    s_recorder::s_io_file io;
    s_kvr700_file reader;
    s_result r;
    ASSERT_TRUE(io.open_read(file.wstring()) && reader.open_header(r, io));
    reader.select(100);
    ASSERT_TRUE(reader.load(r, nullptr));
    EXPECT_EQ(r.code, s_kvr700_file::code_bad_index);
    const auto& rebuilt = reader.index().table(100)->entries;
    ASSERT_EQ(rebuilt.size(), sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
      EXPECT_EQ(rebuilt[i].offset, sound[i].offset) << "entry " << i;
    size_t steps = 0;
    while (reader.step(r, nullptr) == s_kvr700_file::step_played)
      ++steps;
    EXPECT_EQ(steps + 1, sound.size());
    EXPECT_EQ(reader.gap_count(), 0u);
  }

  const auto hand = start(station);
  ASSERT_TRUE(hand);
  hand->open_chooser();
  ASSERT_TRUE(choose(*hand, 0)) << station.log();
  hand->close_chooser();
  const std::wstring told =
      s_app::play_damaged_text(m_english.get(), file.wstring(), s_kvr700_file::code_bad_index);
  EXPECT_THAT(s_platform::to_utf8(told), testing::HasSubstr("index"));
  EXPECT_TRUE(m_notice.shows(*hand, told)) << s_platform::to_utf8(told) << "\n" << station.log();
  EXPECT_THAT(station.log(), testing::HasSubstr("File '" + file.string() +
                                                "': its stored index does not lead to "
                                                "its records"));
  ASSERT_TRUE(hand->play());
  EXPECT_EQ(echoes(*hand, 3, 20).size(), 3u) << "three channel views with echo lines\n" << station.log();
  EXPECT_THAT(station.log(), testing::Not(testing::HasSubstr("' is damaged at byte")));
  close(station, *hand);
}

namespace {

int colour_distance(const uint8_t* a, const uint8_t* b) {
  return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) + std::abs(int(a[2]) - int(b[2]));
}

const uint8_t* pixel(const s_picture::s_png_image& shot, int x, int y) {
  return &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
}

// The text's pixels; the rows' grounds are light.
bool dark(const s_picture::s_png_image& shot, int x, int y) {
  const uint8_t* p = pixel(shot, x, y);
  return int(p[0]) + int(p[1]) + int(p[2]) < 3 * 128;
}

// Whether a pixel row is the grid's rule between two rows rather than text:
// dark across nearly all of [left, right), as no line of letters is. The
// rules take the theme's colours, dark in some variants and light in others.
bool rule_across(const s_picture::s_png_image& shot, int left, int right, int y) {
  int dark_pixels = 0;
  for (int x = left; x < right; ++x)
    dark_pixels += dark(shot, x, y);
  return right > left && dark_pixels * 10 >= (right - left) * 8;
}

// The docked chooser's list on a screenshot: its left edge, and the column
// rules of its heading, left to right (a rule crosses the heading, a row
// above the first row, from top to bottom in a colour apart from its
// ground). No rules: no list found.
struct s_list_columns {
  int left = 0;
  std::vector<int> rules;
};

s_list_columns list_columns(const s_picture::s_png_image& shot) {
  s_list_columns columns;
  columns.left = shot.width - s_demo::docked_width + 8;
  const int heading = s_demo::first_row_from_top - s_demo::row_height;
  const uint8_t* ground = pixel(shot, columns.left, heading - 6);
  // Within the list's border, as far from the window's edge as its left one.
  for (int x = columns.left + 10; x < shot.width - 8; ++x) {
    bool rule = true;
    for (int y = heading - 6; y < heading + 6 && rule; ++y)
      rule = colour_distance(pixel(shot, x, y), ground) >= 20;
    if (rule && (columns.rules.empty() || columns.rules.back() < x - 1))
      columns.rules.push_back(x);
  }
  return columns;
}

// The rows listed, top down, as the text of their first column shows them:
// a run of pixel rows with dark pixels is one name, kept as a mask of them.
struct s_row_shown {
  int top = 0, bottom = 0;
  std::vector<bool> name;
  bool operator==(const s_row_shown&) const = default;
};

std::vector<s_row_shown> rows_shown(const s_picture::s_png_image& shot, const s_list_columns& columns) {
  std::vector<s_row_shown> rows;
  s_row_shown row;
  // From below the heading's lower edge.
  for (int y = s_demo::first_row_from_top - s_demo::row_height / 2 + 2; y < shot.height; ++y) {
    std::vector<bool> line;
    const bool rule = rule_across(shot, columns.left, columns.rules.front() - 1, y);
    for (int x = columns.left; x < columns.rules.front() - 1; ++x)
      line.push_back(!rule && dark(shot, x, y));
    if (std::find(line.begin(), line.end(), true) != line.end()) {
      if (row.name.empty())
        row.top = y;
      row.bottom = y;
      row.name.insert(row.name.end(), line.begin(), line.end());
    } else if (!row.name.empty()) {
      rows.push_back(std::move(row));
      row = {};
    }
  }
  return rows;
}

// Whether a cell's text ends in dots, as the list cuts a text too wide for
// its column: its last two marks (runs of pixel columns with dark pixels)
// are each at most 3 pixels wide and high. No whole text of the chooser
// ends in a dot. An empty cell is cut too: every row has a text in each.
bool cut_in_cell(const s_picture::s_png_image& shot, int left, int right, const s_row_shown& row) {
  struct s_mark {
    int width = 0, top = 1 << 30, bottom = -1;
  };
  std::vector<s_mark> marks;
  bool in_mark = false;
  std::vector<int> lines;
  for (int y = row.top - 2; y <= row.bottom + 2; ++y)
    if (!rule_across(shot, left + 1, right - 1, y))
      lines.push_back(y);
  for (int x = left + 1; x < right - 1; ++x) {
    s_mark column;
    for (const int y : lines)
      if (dark(shot, x, y)) {
        column.top = std::min(column.top, y);
        column.bottom = std::max(column.bottom, y);
      }
    if (column.bottom < 0) {
      in_mark = false;
      continue;
    }
    if (!in_mark)
      marks.push_back({});
    in_mark = true;
    s_mark& m = marks.back();
    ++m.width;
    m.top = std::min(m.top, column.top);
    m.bottom = std::max(m.bottom, column.bottom);
  }
  const auto dot = [](const s_mark& m) { return m.width <= 3 && m.bottom - m.top < 3; };
  return marks.size() < 2 || (dot(marks.back()) && dot(marks[marks.size() - 2]));
}

// How many rows the list holds: the grid's rules under its rows, each a
// pixel row of one colour across the second column, apart from the pixel
// rows above and below it (a selected row's ground is as wide but taller,
// its focus frame dotted), one below the other a row apart. The rules take
// the theme's colours, so their colour is not asked.
size_t row_count(const s_picture::s_png_image& shot, const s_list_columns& columns) {
  if (columns.rules.size() < 2)
    return 0;
  const int left = columns.rules[0] + 2, right = columns.rules[1] - 2;
  const auto rule = [&](int y) {
    if (y < 1 || y + 1 >= shot.height)
      return false;
    const uint8_t* first = pixel(shot, left, y);
    if (colour_distance(pixel(shot, left, y - 1), first) < 20 ||
        colour_distance(pixel(shot, left, y + 1), first) < 20)
      return false;
    for (int x = left; x < right; x += 4)
      if (colour_distance(pixel(shot, x, y), first) > 12)
        return false;
    return true;
  };
  size_t rows = 0;
  int last = s_demo::first_row_from_top - s_demo::row_height / 2;
  for (int y = last + 1; y < shot.height && y - last <= s_demo::row_height + 2; ++y)
    if (rule(y) && !rule(y - 1)) {
      ++rows;
      last = y;
    }
  return rows;
}

// The list once it holds `count` rows and has held still a moment (its
// columns fitted to every row): its rows as their names show them (none
// when it does not; a selected row's name is not dark), its columns and the
// screen.
std::vector<s_row_shown> listed(const s_operator_hand& hand, size_t count, s_list_columns& columns,
                                s_picture::s_png_image& shot) {
  std::vector<s_row_shown> rows, before;
  const bool held = s_demo_station::wait_until(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const s_screen_rect r = hand.on_screen();
        shot = {r.width, r.height, hand.pixels()};
        columns = list_columns(shot);
        before = std::move(rows);
        rows = columns.rules.empty() ? std::vector<s_row_shown>{} : rows_shown(shot, columns);
        return row_count(shot, columns) == count && rows == before;
      },
      30000);
  return held ? rows : std::vector<s_row_shown>{};
}

} // namespace

// The chooser docked beside the side strip at 1280x1024, its folder holding
// a file of 4 GB (sparse) beside short ones and an unfinished one whose
// length cannot be told: every column of every row reads whole (the start
// time, the duration or the word for an unfinished file, the version, the
// size in GB), and the names of recordings that differ only in their last
// figure read apart. A file copied into the folder while in player mode is
// listed when the chooser opens again, and the file chosen before plays.
TEST_F(recordings, the_docked_chooser_shows_every_row_whole_and_what_the_folder_holds) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  const fs::path made = demo_recording(station, 20, station.root() / "made");
  ASSERT_FALSE(made.empty());
  const std::vector<uint8_t> good = bytes_of(made);
  for (const char* name : {"1612-1930-01.kvr", "1612-1930-02.kvr", "1612-1930-03.kvr"})
    write_file(station.records() / name, good);
  // Sparse: it takes no room on the disk.
  fs::resize_file(station.records() / "1612-1930-03.kvr", 4000000000ull);
  // Unfinished, cut inside its last record: how long it lasted cannot be told.
  std::vector<uint8_t> unfinished = unfinished_header(good);
  const std::vector<uint8_t> records = records_of(good);
  unfinished.insert(unfinished.end(), records.begin(), records.end() - 10);
  write_file(station.records() / "1612-1930-04.kvr", unfinished);

  const auto hand = start(station);
  ASSERT_TRUE(hand);
  hand->open_chooser();
  s_list_columns columns;
  s_picture::s_png_image shot;
  const std::vector<s_row_shown> rows = listed(*hand, 4, columns, shot);
  // On a failure the screen is kept beside the station's log.
  const auto keep_shot = [&] {
    std::string error;
    hand->save((station.root() / "chooser.png").string(), error);
    return "(" + station.root().string() + "/chooser.png)\n" + station.log();
  };
  ASSERT_EQ(rows.size(), 4u) << "four rows listed " << keep_shot();
  ASSERT_EQ(columns.rules.size(), 5u) << "five columns " << keep_shot();
  EXPECT_TRUE(rows[0].name != rows[1].name && rows[1].name != rows[2].name && rows[2].name != rows[3].name)
      << "names read alike " << keep_shot();
  const char* const headings[] = {"start time", "duration", "version", "size"};
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 1; c < columns.rules.size(); ++c)
      EXPECT_FALSE(cut_in_cell(shot, columns.rules[c - 1], columns.rules[c], rows[r]))
          << "row " << r << ": the " << headings[c - 1] << " is cut " << keep_shot();

  // The first file chosen, then a recording copied in: listed when the
  // chooser opens again, and the chosen file still plays.
  ASSERT_TRUE(choose(*hand, 0)) << station.log();
  hand->close_chooser();
  fs::copy_file(made, station.records() / "1612-1930-05.kvr");
  hand->click(s_demo::choose_button);
  EXPECT_FALSE(listed(*hand, 5, columns, shot).empty()) << "the copied file listed " << keep_shot();
  hand->close_chooser();
  ASSERT_TRUE(hand->play());
  EXPECT_EQ(echoes(*hand, 3, 20).size(), 3u) << "three channel views with echo lines\n" << station.log();
  close(station, *hand);
}

// A name of 91 characters beside the usual ones, at 1280x1024: the long
// name is shortened, and every row's duration, version and size read whole
// (the start time, which the names hold too, gives up room first).
TEST_F(recordings, a_long_name_in_the_docked_chooser_leaves_every_rows_columns_whole) {
  s_demo_station station;
  ASSERT_TRUE(station.installed());
  const fs::path made = demo_recording(station, 20, station.root() / "made");
  ASSERT_FALSE(made.empty());
  const std::string long_name = std::string(79, 'w') + "-1612-1930";
  ASSERT_EQ(long_name.size() + 4, 93u); // 91 characters and ".kvr"
  for (const std::string& name :
       {std::string("1612-1930-01.kvr"), std::string("1612-1930-02.kvr"), long_name + ".kvr"})
    fs::copy_file(made, station.records() / name);

  const auto hand = start(station);
  ASSERT_TRUE(hand);
  hand->open_chooser();
  s_list_columns columns;
  s_picture::s_png_image shot;
  const std::vector<s_row_shown> rows = listed(*hand, 3, columns, shot);
  const auto keep_shot = [&] {
    std::string error;
    hand->save((station.root() / "chooser.png").string(), error);
    return "(" + station.root().string() + "/chooser.png)\n" + station.log();
  };
  ASSERT_EQ(rows.size(), 3u) << "three rows listed " << keep_shot();
  ASSERT_EQ(columns.rules.size(), 5u) << "five columns " << keep_shot();
  const char* const headings[] = {"start time", "duration", "version", "size"};
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 2; c < columns.rules.size(); ++c)
      EXPECT_FALSE(cut_in_cell(shot, columns.rules[c - 1], columns.rules[c], rows[r]))
          << "row " << r << ": the " << headings[c - 1] << " is cut " << keep_shot();
  hand->close_chooser();
  close(station, *hand);
}
