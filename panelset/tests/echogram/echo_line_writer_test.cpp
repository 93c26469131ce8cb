// How a frequency panel restores an echo line into its views, by view mode:
// the window restored, what is blanked around the bottom and what reaches
// the holder, over a recording holder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "devices/pingnode/echo_restore_table.h"
#include "panelset/echogram/freq_panel_scales.h"
#include "panelset/echogram/restore_echo_line.h"
#include "panelset/echogram/s_echo_line_writer.h"
#include "panelset/tests/echogram/fake_textures.h"
#include "panelset/tests/echogram/recording_holder.h"
#include "tests/support/echo_synth.h"
#include "tests/support/heap_count.h"

using namespace s_core;
using namespace s_core::s_gui;
using s_test::s_recording_holder;

namespace {

using ops = std::vector<std::string>;

// An echo line of one sample per centimetre, each the metre it lies in
// plus 1 (1000 m, so any window). A sample's span rises from the sample
// before, so with a step of 1 position k restores sample k - 1: the first
// centimetre of a metre has the metre before.
struct s_metre_line {
  std::vector<uint16_t> samples;
  s_sounder::s_table_restore_echodata table;
  s_echo_source source;

  explicit s_metre_line(uint32_t metres = 1000) {
    for (uint32_t k = 0; k < metres * 100; ++k)
      samples.push_back(uint16_t(k / 100 + 1));
    const s_sounder::s_restore_echodata_row row{0, uint32_t(samples.size()), 1, 0};
    table.assign(1, &row);
    source = {&table, samples.data(), samples.size(), metres * 100};
  }
};

// A main view (timeline 5) over a recording holder with the depth scale.
struct s_view_fixture {
  s_test::s_fake_textures textures;
  s_recording_holder* holder = new s_recording_holder();
  s_test::s_one_holder_pool pool{holder};
  s_gui_snd_ch view{&pool, 5, textures.factory()};
  s_echo_line_writer writer;
  s_metre_line line;

  explicit s_view_fixture(const s_scale_config& config = depth_scale_config(nullptr)) {
    view.add_depth_scale(config, 0);
    view.set_size(400, 300);
  }
  ~s_view_fixture() { holder->i_ref::release(); }

  void window(uint8_t range_index, double shift) {
    view.grid()->set_range_index(range_index);
    view.grid()->set_shift(shift);
    holder->start_line();
  }
};

} // namespace

// Mode 0 draws the window as it is, mode 2 blanks the water above the bottom
// (all of it without a bottom or with the bottom at or below the window's
// end), mode 1 puts the band under the bottom, mode 3 only the bottom line.
TEST(echo_line_writer, main_views_draw_their_window_by_mode) {
  const struct {
    const char* name;
    uint8_t range_index;
    double shift;
    int mode;
    double bottom;
    ops calls;
    int blank_rows; // rows 0 .. blank_rows - 1 blank, the others the echo
  } cases[] = {
      {"plain", 5, 0, 0, 30, {"put_line(1000)", "commit_line()"}, 0},
      {"bottom at 30 of 0..40", 5, 0, 2, 30, {"put_line(1000)", "commit_line()"}, 750},
      {"bottom at 30 of 10..50", 5, 10, 2, 30, {"put_line(1000)", "commit_line()"}, 500},
      {"bottom above the window", 5, 10, 2, 5, {"put_line(1000)", "commit_line()"}, 0},
      {"bottom at the window's end", 5, 0, 2, 40, {"put_line(1000)", "commit_line()"}, 1000},
      {"no bottom yet", 5, 0, 2, 0, {"put_line(1000)", "commit_line()"}, 1000},
      {"contour", 5, 0, 3, 30, {"clear_line()", "fill_line_part(750, 1, 5)", "commit_line()"}, -1},
      {"contour without a bottom", 5, 0, 3, 0, {"clear_line()", "commit_line()"}, -1},
      {"white line without a bottom", 5, 0, 1, 0, {"clear_line()", "commit_line()"}, -1},
      {"white line",
       5,
       0,
       1,
       30,
       {"put_line_part(0, 750)", "fill_line_part(750, 0, 15)", "put_line_part(765, 235)",
        "fill_line_part(750, 1, 2)", "commit_line()"},
       -1},
  };
  s_view_fixture f;
  for (const auto& c : cases) {
    f.window(c.range_index, c.shift);
    f.writer.draw_main(f.view, c.mode, c.bottom, f.line.source);
    EXPECT_EQ(f.holder->ops, c.calls) << c.name;
    if (c.blank_rows < 0)
      continue;
    const std::vector<int>& drawn = f.holder->committed.back();
    for (int r = 0; r < 1000; ++r) {
      // 4000 centimetres to 1000 rows: row r is the metre shift + r / 25
      // (rows that begin a metre also hold the last centimetre before it).
      const int echo = int(c.shift) + r / 25 + 1;
      if (r < c.blank_rows) {
        ASSERT_EQ(drawn[size_t(r)], 0) << c.name << ", row " << r;
      } else if (r % 25 != 0) {
        ASSERT_EQ(drawn[size_t(r)], echo) << c.name << ", row " << r;
      }
    }
  }
}

// The extended view locked to the bottom shows R - S above the bottom and S
// below it: bottom 700 m, range 20 m, shift 2 m restore 68200 .. 70200.
TEST(echo_line_writer, the_bottom_window_of_an_extended_view_follows_the_bottom) {
  s_view_fixture f(extended_scale_config(nullptr, 1));
  f.window(3, 2);
  ASSERT_EQ(f.view.grid()->range(), 20);
  f.writer.draw_extended(f.view, 1, 700, f.line.source);
  ASSERT_EQ(f.holder->ops, (ops{"put_line(1000)", "commit_line()"}));
  const std::vector<int>& drawn = f.holder->committed.back();
  EXPECT_EQ(drawn[1], 682 + 1);   // centimetres 68202 and 68203
  EXPECT_EQ(drawn[999], 701 + 1); // 70198 and 70199
  EXPECT_EQ(f.holder->committed.back().size(), 1000u);

  f.holder->start_line();
  f.writer.draw_extended(f.view, 1, 0, f.line.source);
  EXPECT_EQ(f.holder->ops, (ops{"clear_line()", "commit_line()"})) << "no bottom, nothing to follow";

  f.holder->start_line();
  f.writer.draw_extended(f.view, 1, 10, f.line.source);
  EXPECT_EQ(f.holder->committed.back()[0], 0) << "above the surface reads as nothing";
}

// A window past the end of a short line, or a table that stops short, reads
// as zeros: no value is left from the line before.
TEST(echo_line_writer, a_short_line_leaves_zeros_not_the_line_before) {
  s_view_fixture f;
  f.window(5, 0); // 0..40 m
  f.writer.draw_main(f.view, 0, 0, f.line.source);
  s_metre_line short_line(20);
  f.holder->start_line();
  f.writer.draw_main(f.view, 0, 0, short_line.source);
  const std::vector<int>& drawn = f.holder->committed.back();
  EXPECT_EQ(drawn[499], 20);
  EXPECT_EQ(drawn[500], 0);
  EXPECT_EQ(drawn[999], 0);

  s_sounder::s_table_restore_echodata half;
  const s_sounder::s_restore_echodata_row row{0, 2000, 1, 0};
  half.assign(1, &row);
  const s_echo_source cut{&half, f.line.samples.data(), f.line.samples.size(), 4000};
  f.holder->start_line();
  f.writer.draw_main(f.view, 0, 0, cut);
  EXPECT_EQ(f.holder->committed.back()[499], 20);
  EXPECT_EQ(f.holder->committed.back()[500], 0);
}

// A window holds what the whole line holds at its positions, whether it is
// cut from the line restored for the bottom search or restored by itself,
// also where it starts inside a sample's span and across the table's rows
// (2 cm steps to 99.5 m, 3 cm below).
TEST(echo_line_writer, a_window_holds_what_the_whole_line_holds_there) {
  s_test::s_synth_line scene;
  scene.range_m = 150;
  scene.bottom_m = 99.1;
  scene.noise = 300; // every position different
  const std::vector<uint16_t> cm = s_test::s_echo_synth(2).line(scene, 0);
  s_sounder::s_table_restore_echodata table;
  table.assign(s_devices::s_ktrb_network::echo_restore_rows, s_devices::s_ktrb_network::echo_restore_table);
  s_data::s_sounder_struct payload;
  s_test::fill_echo_payload(cm, table, payload);
  const s_echo_source line{&payload.restore, payload.samples.data, payload.samples.count, 15000};
  std::vector<uint16_t> whole(15000 + 32);
  restore_echo_line(payload.restore, 0, 15000, whole.data(), whole.size(), 15000, payload.samples.data,
                    payload.samples.count);

  s_view_fixture f(extended_scale_config(nullptr, 1));
  f.window(1, 0); // 10 m ending at the bottom
  s_echo_line_writer cutting;
  const uint16_t* restored = cutting.restore_whole(line);
  ASSERT_NE(restored, nullptr);
  ASSERT_TRUE(std::equal(whole.begin(), whole.begin() + 15000, restored));
  // The bottoms put the window's first position in every place of a span.
  for (const double bottom : {37.0, 37.01, 50.23, 99.5, 100.03, 104.57, 105.01, 150.0, 155.0, 5.0}) {
    const int64_t from = std::llround(bottom * 100) - 1000;
    std::vector<uint16_t> expected(1000, 0);
    for (int64_t p = std::max<int64_t>(from, 0); p < std::min<int64_t>(from + 1000, 15000); ++p)
      expected[size_t(p - from)] = whole[size_t(p)];
    f.holder->start_line();
    f.view.put_line(1000, expected.data());
    f.view.commit_line();
    const std::vector<int> reference = f.holder->committed.back();
    f.holder->start_line();
    f.writer.draw_extended(f.view, 1, bottom, line);
    EXPECT_EQ(f.holder->committed.back(), reference) << "restored by itself, bottom " << bottom;
    f.holder->start_line();
    cutting.draw_extended(f.view, 1, bottom, line, restored);
    EXPECT_EQ(f.holder->committed.back(), reference) << "cut from the whole line, bottom " << bottom;
  }
}

TEST(echo_line_writer, restoring_a_whole_line_allocates_nothing) {
  if (!s_test::heap_counted())
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
  s_echo_line_writer writer;
  const s_metre_line line;
  writer.restore_whole(line.source);
  const uint64_t before = s_test::heap_allocations();
  const uint16_t* whole = writer.restore_whole(line.source);
  EXPECT_EQ(s_test::heap_allocations(), before);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole[99999], 1000);
}
