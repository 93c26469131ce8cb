// The application's plain parts: folders, the housekeeping loop, the places
// of the frequency panels, the button sets, the dialogs' loader and the
// drawing figures.
#include <gmock/gmock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "language/english/s_english_lang.h"
#include "language/russian/s_russian_lang.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "viewshell/app/app_buttons.h"
#include "viewshell/app/s_echosounder_panels_mapper.h"
#include "viewshell/app/s_frame_stats.h"
#include "viewshell/app/s_housekeeping.h"
#include "viewshell/app/s_windows_gui_mgr.h"
#include "viewshell/core/app_folders.h"
#include "viewshell/tests/app/app_fixture.h"

using namespace s_core;
using namespace s_core::s_app;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

TEST(app_folders, derive_from_the_program_folder_and_the_user_data_folder) {
  const std::wstring bin = L"/opt/kvr/bin/";
  const std::wstring root = root_folder_of(bin);
  EXPECT_EQ(root, L"/opt/kvr/");
  EXPECT_EQ(profile_file_of(bin, false), L"/opt/kvr/bin/profile.dat");
  EXPECT_EQ(profile_file_of(bin, true), L"/opt/kvr/bin/profiles.dat");
  EXPECT_EQ(pictures_folder_of(root, L""), L"/opt/kvr/Data/Pictures/");
  EXPECT_EQ(records_folder_of(root, L""), L"/opt/kvr/Data/EchoData/");
  // A configured folder takes both, as a folder whether or not it was
  // written with its separator: files go into it, never beside it.
  for (const wchar_t* configured : {L"/srv/catch/", L"/srv/catch"}) {
    EXPECT_EQ(pictures_folder_of(root, configured), L"/srv/catch/") << configured;
    EXPECT_EQ(records_folder_of(root, configured), L"/srv/catch/") << configured;
  }
  EXPECT_EQ(records_folder_of(root, L"D:\\catch\\"), L"D:\\catch\\");
  EXPECT_EQ(profiles_folder_of(root), L"/opt/kvr/Profiles/");
  EXPECT_EQ(screenshot_name_of(3, 11, 7, 5, 9), L"0311-0705-09.jpg");
  EXPECT_EQ(root_folder_of(L"ab"), L"");
}

// A bare installation has no data folders: they are made when first needed,
// and one that cannot be made is named in the log.
TEST(app_folders, a_missing_data_folder_is_made_and_one_that_cannot_be_is_logged) {
  const std::filesystem::path base =
      std::filesystem::path(KVR_BIN_DIR).parent_path() / "tests" / "app-folders";
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  const std::wstring root = s_platform::from_utf8(base.string() + "/");
  s_test::s_log_capture log;
  EXPECT_TRUE(make_folder(records_folder_of(root, L"")));
  EXPECT_TRUE(std::filesystem::is_directory(base / "Data" / "EchoData"));
  EXPECT_TRUE(make_folder(records_folder_of(root, L""))); // there already
  { std::ofstream(base / "plain-file") << "x"; }
  EXPECT_FALSE(make_folder(root + L"plain-file/Pictures/"));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot create folder '" + base.string() + "/plain-file/Pictures/' ("),
            1u)
      << log.text();
  std::filesystem::remove_all(base);
}

TEST(app_housekeeping, the_next_wait_is_the_period_less_the_work) {
  struct s_case {
    int64_t work;
    unsigned wait;
  };
  for (const s_case& c : {s_case{0, 1000}, {300, 700}, {999, 1}, {1000, 0}, {1200, 0}, {-5, 1000}})
    EXPECT_EQ(s_housekeeping::next_wait_ms(1000, c.work), c.wait) << c.work;
}

TEST(app_housekeeping, passes_keep_their_rhythm_and_stop_joins_at_once) {
  std::atomic<int> passes{0};
  std::atomic<int64_t> now{0};
  std::vector<int64_t> starts;
  std::vector<unsigned> told; // the clock's time since the pass before, as each pass is told it
  std::mutex lock;
  // Each pass "takes" 30 of its 40 ms on the injected clock.
  s_housekeeping loop(
      [&](unsigned elapsed_ms) {
        std::lock_guard<std::mutex> l(lock);
        starts.push_back(now.load());
        told.push_back(elapsed_ms);
        now += 30;
        ++passes;
      },
      40, [&] { return now.load(); });
  ASSERT_TRUE(loop.start());
  EXPECT_FALSE(loop.start()) << "one loop at a time";
  ASSERT_TRUE(s_test::poll_until([&] { return passes >= 3; }, 10000));
  const auto before = std::chrono::steady_clock::now();
  loop.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
  EXPECT_FALSE(loop.running());
  const int after_stop = passes;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(passes, after_stop);
  loop.stop(); // a second stop is harmless
  for (size_t i = 1; i < starts.size(); ++i)
    EXPECT_EQ(int64_t(told[i]), starts[i] - starts[i - 1]) << "pass " << i;
}

TEST(app_panels_mapper, channels_keep_their_rows_and_the_seventh_gets_none) {
  s_gui::s_echosounder_panels_mapper mapper;
  s_gui::s_freq_panel_place place;
  std::vector<int> rows;
  for (const wchar_t* id : {L"KTRB1", L"KTRB2", L"KTRB3", L"KTRB4"})
    for (uint8_t ch : {1, 0}) {
      mapper.place_of(id, ch, place);
      rows.push_back(place.row);
    }
  // Six rows; the last sounder's two channels keep the sixth place.
  EXPECT_THAT(rows, ElementsAre(1, 2, 3, 4, 5, 6, 6, 6));
  mapper.place_of(L"KTRB2", 0, place);
  EXPECT_EQ(place.row, 4) << "found again";
  EXPECT_EQ(place.pos, 1);
  mapper.clear_first_group();
  mapper.place_of(L"KTRB4", 0, place);
  EXPECT_EQ(place.row, 1) << "cleared entries are free again";
}

// What the operator reads over a button is in both language packs (a key
// in neither shows "Not finded"), and no panel shows one icon for two of its
// buttons. The play and control panels are apart: their arrows are alike.
TEST(app_buttons, every_tooltip_is_in_both_packs_and_no_panel_shows_an_icon_twice) {
  for (std::span<const s_resources::s_lang_row> pack :
       {s_resources::english_rows(), s_resources::russian_rows()}) {
    std::set<std::string> keys;
    for (const s_resources::s_lang_row& row : pack)
      keys.insert(row.key);
    for (const s_button_row& r : button_rows)
      for (const char* key : {r.def.tooltip, r.def.tooltip_down})
        if (key) {
          EXPECT_TRUE(keys.count(key)) << "button " << r.def.id << ": " << key << " is missing from a pack";
        }
  }

  const auto no_cell_twice = [](const std::vector<s_button_def>& panel, const std::string& name) {
    std::map<std::pair<int, int>, unsigned> cells;
    for (const s_button_def& b : panel) {
      const auto [at, fresh] = cells.emplace(std::pair{b.column, b.row}, b.id);
      EXPECT_TRUE(fresh) << name << ": buttons " << at->second << " and " << b.id << " share the icon at "
                         << b.column << "," << b.row;
    }
  };
  for (const bool embedded : {false, true})
    for (const e_button_set set : {e_button_set::main_page, e_button_set::main_column,
                                   e_button_set::options_page, e_button_set::options_column}) {
      std::vector<s_button_def> panel;
      for (const s_button_def& b : button_table)
        if (button_in_set(b, set, embedded))
          panel.push_back(b);
      no_cell_twice(panel, "button set " + std::to_string(int(set)) + (embedded ? " embedded" : ""));
    }
  no_cell_twice({play_buttons.begin(), play_buttons.end()}, "play panel");
  no_cell_twice({control_buttons.begin(), control_buttons.end()}, "control panel");

  // A button of the four button panels that none of them carries is dead.
  for (const s_button_def& b : button_table) {
    bool carried = false;
    for (const e_button_set set : {e_button_set::main_page, e_button_set::main_column,
                                   e_button_set::options_page, e_button_set::options_column})
      carried = carried || button_in_set(b, set, false);
    EXPECT_TRUE(carried) << "button " << b.id;
  }
}

namespace {

// Which cells of the theme's 6 x 6 icon sheet hold a picture: any pixel of
// the cell's alpha mask (an uncompressed 24-bit BMP) not black.
std::set<std::pair<int, int>> drawn_icon_cells() {
  std::ifstream in(KVR_SOURCE_DIR "/themes/carbon/art/alpha_icon_big.bmp", std::ios::binary);
  const std::vector<uint8_t> bmp{std::istreambuf_iterator<char>(in), {}};
  std::set<std::pair<int, int>> drawn;
  if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M')
    return drawn;
  const auto u32 = [&](size_t at) {
    return uint32_t(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24);
  };
  const uint32_t offset = u32(10), width = u32(18), height = u32(22), stride = (width * 3 + 3) / 4 * 4;
  if (bmp[28] != 24 || bmp.size() < offset + size_t(stride) * height)
    return drawn;
  const uint32_t cell_w = width / 6, cell_h = height / 6;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width * 3; ++x)
      if (bmp[offset + size_t(y) * stride + x]) // rows stored bottom first
        drawn.insert({int(x / 3 / cell_w) + 1, int((height - 1 - y) / cell_h) + 1});
  return drawn;
}

} // namespace

// Every button's icon cell holds a picture: a cell left empty in the sheet
// shows a button with nothing on it.
TEST(app_buttons, every_buttons_icon_cell_holds_a_picture) {
  const std::set<std::pair<int, int>> drawn = drawn_icon_cells();
  ASSERT_FALSE(drawn.empty()) << "the icon sheet could not be read";
  for (const s_button_row& r : button_rows)
    EXPECT_TRUE(drawn.count({r.def.column, r.def.row}))
        << "button " << r.def.id << ": its icon cell " << r.def.column << "," << r.def.row << " is empty";
}

// A button the panels carry without an action is dead to the operator; an
// action for an id no panel carries is a typo.
TEST(app_buttons, every_button_carried_acts_but_the_blank_icon_and_the_control_panels_steps) {
  std::vector<unsigned> carried, idle;
  auto note = [&](const s_button_def& b) {
    carried.push_back(b.id);
    if (!s_viewshell::button_action(b.id))
      idle.push_back(b.id);
  };
  for (const s_button_def& b : button_table)
    note(b);
  for (const s_button_def& b : play_buttons)
    note(b);
  for (const s_button_def& b : control_buttons)
    note(b);
  EXPECT_THAT(idle, ElementsAre(button_id(e_button::blank), button_id(e_button::to_min),
                                button_id(e_button::step_down), button_id(e_button::step_up),
                                button_id(e_button::to_max)));
  for (unsigned id = 0; id < 2000; ++id)
    if (const s_viewshell::s_button_action* a = s_viewshell::button_action(id)) {
      EXPECT_EQ(button_id(a->id), id);
      EXPECT_NE(std::find(carried.begin(), carried.end(), id), carried.end()) << id;
    }
}

class app_dialogs : public s_test::app_fixture {};

TEST_F(app_dialogs, the_library_is_loaded_from_the_program_folder_and_destroyed_before_unloading) {
  install_dialogs();
  {
    s_windows_gui_mgr dialogs;
    ASSERT_TRUE(dialogs.load(bin(), nullptr, true));
    EXPECT_NE(dialogs.settings(), nullptr);
    EXPECT_NE(dialogs.listfiles(), nullptr);
    EXPECT_NE(dialogs.screenshots(), nullptr);
    EXPECT_NE(dialogs.profiles(), nullptr);
    EXPECT_TRUE(dialogs.has_exit_confirmation());
    EXPECT_EQ(dialogs.exit_confirmation(), 1);
  }
  EXPECT_THAT(dialogs(), ElementsAre("create settings embedded", "exit confirmation", "destroy"));
}

TEST_F(app_dialogs, a_library_without_one_entry_point_fails_and_is_still_destroyed) {
  install_dialogs(KVR_FAKE_DLGPACK_NO_EXIT);
  s_test::s_log_capture log;
  {
    s_windows_gui_mgr dialogs;
    EXPECT_FALSE(dialogs.load(bin(), nullptr, false));
    EXPECT_FALSE(dialogs.has_exit_confirmation());
  }
  EXPECT_THAT(log.text(), HasSubstr("Cannot find library func: 'create_dlg_exit_file'"));
  EXPECT_THAT(dialogs(), ElementsAre("create settings", "destroy"));
}

TEST_F(app_dialogs, a_missing_library_is_logged_with_the_system_error) {
  s_test::s_log_capture log;
  s_windows_gui_mgr dialogs;
  EXPECT_FALSE(dialogs.load(bin(), nullptr, false));
  EXPECT_THAT(log.text(), HasSubstr("Not loaded 'dlgpack.so', Err:'2'"));
  EXPECT_EQ(dialogs.settings(), nullptr);
}

} // namespace

// The drawing figures the benchmark reads: every frame, and every n-th one
// drawn whole counted apart as well; nothing is asked for while counting is
// off.
TEST(app_frame_stats, every_nth_frame_is_drawn_whole_and_counted_apart) {
  s_app::s_frame_stats stats("unused", 3);
  std::string due;
  for (int frame = 0; frame < 7; ++frame) {
    const bool whole = stats.whole_due();
    due += whole ? 'W' : '.';
    stats.frame_begin();
    stats.frame_end(whole);
  }
  EXPECT_EQ(due, "..W..W.");
  const std::string text = stats.text();
  EXPECT_NE(text.find("\nframes 7\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nfull_frames 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nframe_process_cpu_ns "), std::string::npos) << text;

  s_app::s_frame_stats never("unused");
  s_app::s_frame_stats off("", 3);
  for (int frame = 0; frame < 4; ++frame) {
    EXPECT_FALSE(never.whole_due());
    EXPECT_FALSE(off.whole_due());
    never.frame_end(false);
  }
  // Echo lines the echograms took in, counted from any thread.
  std::thread dispatcher([&] {
    for (int line = 0; line < 5; ++line)
      stats.count_line();
  });
  dispatcher.join();
  EXPECT_NE(stats.text().find("\necho_lines 5\n"), std::string::npos) << stats.text();
  off.count_line();
  EXPECT_NE(off.text().find("\necho_lines 0\n"), std::string::npos) << off.text();
}
