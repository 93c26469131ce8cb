// The alarm banner: which entry it shows, its 5-second rotation, the
// lockout of a shown entry, the text it draws, and alarms raised on other
// threads while the UI thread ticks and draws.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "panelset/controls/s_gui_ctrl.h"
#include "panelset/echogram/s_gui_alarm.h"
#include "tests/support/fake_bitmap.h"
#include "tests/support/fixed_font.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace {

struct s_shown_ids final : i_alarm_listener {
  std::vector<int> ids;
  void on_alarm_shown(int id) override { ids.push_back(id); }
};

// The sounder frequency panel's entries: (id, lockout) in priority order.
struct banner_fixture {
  s_shown_ids shown;
  s_gui_alarm banner{&shown};
  banner_fixture() {
    for (const auto& [id, lockout] : {std::pair{1, 0}, {0, 0}, {2, 10000}, {3, 2000}, {4, 5000}}) {
      banner.add_entry(id, lockout);
      banner.set_entry_text(id, (L"alarm " + std::to_wstring(id)).c_str());
    }
    banner.set_size(150, 60);
  }
};

} // namespace

TEST(alarm_banner, the_first_raised_entry_shows_for_five_seconds_then_the_next) {
  banner_fixture f;
  f.banner.raise(4);
  f.banner.raise(0);
  EXPECT_EQ(f.banner.shown_id(), 4) << "nothing was shown: the first raised comes up";
  f.banner.tick(4999);
  EXPECT_EQ(f.banner.shown_id(), 4);
  f.banner.tick(1);
  EXPECT_EQ(f.banner.shown_id(), 0) << "retired after 5 s; 0 was waiting";
  f.banner.tick(5000);
  EXPECT_EQ(f.banner.shown_id(), s_alarm_entries::none);
  EXPECT_EQ(f.shown.ids, (std::vector<int>{4, 0}));

  // Raised together, the entry added first wins; a shown entry (lockout 5 s)
  // is ignored until its lockout has run out, one of lockout 0 is not.
  f.shown.ids.clear();
  f.banner.raise(0);
  f.banner.raise(4);
  f.banner.raise(1);
  EXPECT_EQ(f.banner.shown_id(), 0);
  f.banner.tick(5000);
  EXPECT_EQ(f.banner.shown_id(), 1);
  f.banner.tick(5000);
  EXPECT_EQ(f.banner.shown_id(), 4);
  f.banner.tick(5000);
  EXPECT_EQ(f.banner.shown_id(), s_alarm_entries::none);
  f.banner.raise(4);
  f.banner.tick(4000);
  f.banner.raise(4);
  EXPECT_EQ(f.banner.shown_id(), s_alarm_entries::none) << "4 s of its 5 s lockout";
  f.banner.tick(1000);
  f.banner.raise(4);
  f.banner.raise(0);
  EXPECT_EQ(f.banner.shown_id(), 4);
  EXPECT_EQ(f.shown.ids, (std::vector<int>{0, 1, 4, 4}));

  // Ids never added change nothing.
  f.banner.raise(77);
  f.banner.clear(77);
  f.banner.set_entry_text(77, L"none");
  EXPECT_EQ(f.banner.shown_id(), 4);
}

// A held entry (no connection, while the transceiver stays lost) is never
// put away by its time: alone it stays shown, tick after tick; with another
// raised, each takes its 5 s in turn, the other retired as ever. Let go, it
// is retired at its next turn's end.
TEST(alarm_banner, a_held_entry_stays_shown_and_takes_turns_with_others) {
  banner_fixture f;
  f.banner.hold(3, true);
  f.banner.raise(3);
  for (int second = 0; second < 30; ++second) {
    f.banner.tick(1000);
    ASSERT_EQ(f.banner.shown_id(), 3) << "after " << second + 1 << " s";
  }
  f.banner.raise(2);
  f.banner.tick(5000);
  EXPECT_EQ(f.banner.shown_id(), 2) << "the other's turn";
  f.banner.tick(5000);
  EXPECT_EQ(f.banner.shown_id(), 3) << "back at once, never locked out";
  f.banner.raise(2);
  f.banner.tick(5000);
  EXPECT_EQ(f.banner.shown_id(), 3) << "the other is locked out (10 s)";
  EXPECT_EQ(f.shown.ids, (std::vector<int>{3, 2, 3}));

  f.banner.hold(3, false);
  f.banner.tick(5000);
  EXPECT_EQ(f.banner.shown_id(), s_alarm_entries::none);
  f.banner.raise(3);
  EXPECT_EQ(f.banner.shown_id(), s_alarm_entries::none) << "its own lockout, as any entry";
}

TEST(alarm_banner, clearing_the_shown_entry_shows_the_next_at_once_and_locks_it_out) {
  banner_fixture f;
  f.banner.raise(2);
  f.banner.raise(3);
  f.banner.tick(3000);
  f.banner.clear(2);
  EXPECT_EQ(f.banner.shown_id(), 3);
  f.banner.raise(2);
  EXPECT_EQ(f.banner.shown_id(), 3) << "2 is locked out for 10 s";
  f.banner.tick(2000); // 3's shown time starts again with it: not retired yet
  EXPECT_EQ(f.banner.shown_id(), 3);
  f.banner.clear(4); // not raised: nothing
  f.banner.clear(3);
  EXPECT_EQ(f.banner.shown_id(), s_alarm_entries::none);
  f.banner.tick(8000);
  f.banner.raise(2);
  EXPECT_EQ(f.banner.shown_id(), 2) << "10 s after it was cleared";
  EXPECT_EQ(f.shown.ids, (std::vector<int>{2, 3, 2}));

  // Going offline drops everything, lockouts included.
  f.banner.raise(3);
  f.banner.clear(2);
  f.banner.clear_all();
  EXPECT_EQ(f.banner.shown_id(), s_alarm_entries::none);
  f.banner.raise(2);
  EXPECT_EQ(f.banner.shown_id(), 2);
}

// While an entry is shown, a red ground under its text; a new text for the
// shown entry is drawn at once.
TEST(alarm_banner, it_draws_the_shown_text_on_its_ground) {
  s_test::s_fake_bitmap atlas(512, 16); // outlives the banner, which keeps the font on it
  banner_fixture f;
  s_graph::i_font* font = s_test::create_fixed_font(L"abcdefghijklmnopqrstuvwxyz0123456789", 8, 16, &atlas);
  f.banner.set_font(font);
  f.banner.set_background_color({200, 0, 0, 180});
  s_test::s_recording_surface surface;
  const auto draw = [&] {
    surface.forget();
    f.banner.draw(&surface);
    return surface.lines({s_test::e_surface_op::fill_gradient_rect});
  };
  EXPECT_TRUE(draw().empty());
  EXPECT_EQ(f.banner.text(), L"");
  f.banner.raise(0);
  EXPECT_EQ(draw(), std::vector<std::string>{
                        "fill_gradient_rect(rect 2 2 145 30, rgba 200 0 0 180, rgba 200 0 0 180)"});
  EXPECT_EQ(f.banner.text(), L"alarm 0");
  f.banner.set_entry_text(0, L"depth 50");
  f.banner.set_entry_text(1, L"other");
  draw();
  EXPECT_EQ(f.banner.text(), L"depth 50");
  ASSERT_EQ(surface.count(s_test::e_surface_op::draw_quads), 1u);
  EXPECT_EQ(surface.quads(surface.calls().back().args[1]).size(), 8u);
  f.banner.tick(5000);
  EXPECT_TRUE(draw().empty());
  EXPECT_EQ(f.banner.text(), L"");
  font->release();
}

// The text is taken at a draw: every change of what the banner shows asks
// for one (from the thread that raised, or the tick), and nothing else does,
// since no other redraw may come soon (a transceiver lost sends no lines).
TEST(alarm_banner, a_change_of_what_it_shows_asks_for_a_frame) {
  banner_fixture f;
  s_gui_ctrl<i_gui_ctrl> root;
  f.banner.set_parent(&root);
  s_test::s_recording_surface surface;
  const auto asked = [&] {
    const bool invalidated = root.is_invalidated();
    root.reset_invalidated();
    f.banner.draw(&surface);
    return invalidated;
  };
  EXPECT_FALSE(asked());
  f.banner.raise(3);
  EXPECT_TRUE(asked()) << "raised";
  f.banner.raise(3);
  f.banner.tick(1000);
  EXPECT_FALSE(asked()) << "still the same";
  f.banner.raise(0);
  EXPECT_FALSE(asked()) << "the shown entry keeps its five seconds";
  f.banner.tick(4000);
  EXPECT_TRUE(asked()) << "shown long enough: the next";
  f.banner.clear(0);
  EXPECT_TRUE(asked()) << "the shown one cleared";
  f.banner.raise(4);
  EXPECT_TRUE(asked());
  f.banner.clear_all();
  EXPECT_TRUE(asked()) << "all cleared";
  f.banner.set_parent(nullptr);
}

// The bottom search and the dispatcher raise and clear while the UI thread
// ticks and draws; the listener hears on whichever thread put an entry up.
TEST(alarm_banner, alarms_from_other_threads_meet_ticks_and_drawing) {
  struct s_counted final : i_alarm_listener {
    std::atomic<int> shown{0};
    void on_alarm_shown(int) override { ++shown; }
  } listener;
  s_gui_alarm banner(&listener);
  for (int id = 0; id < 5; ++id)
    banner.add_entry(id, id * 100);
  banner.set_size(150, 60);
  std::atomic<int> done{0};
  const auto checker = [&](int a, int b) {
    for (int k = 0; k < 4000; ++k) {
      banner.raise(k % 2 ? a : b);
      if (k % 3 == 0)
        banner.clear(a);
      if (k % 500 == 0)
        banner.set_entry_text(b, k % 1000 ? L"x" : L"y");
    }
    ++done;
  };
  std::thread search(checker, 0, 1), dispatcher(checker, 2, 4);
  s_test::s_recording_surface surface;
  // At least one round even when both are through before this thread runs.
  do {
    banner.tick(700);
    surface.forget();
    banner.draw(&surface);
  } while (done.load() < 2);
  search.join();
  dispatcher.join();
  EXPECT_GT(listener.shown.load(), 0);
}
