// Echo colour tables: amplitude levels on a decibel scale, gradient lookup
// in its three modes, and the built-in schemes. No GL.
#include <gmock/gmock.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "graphics/colors/level_table.h"
#include "shared/color_schemes.h"
#include "shared/i_dyn_color_tbl.h"
#include "tests/support/contrast.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_colors;
using s_test::s_log_capture;

namespace {

using rgba = tpl_s_color<uint8_t>;

struct s_release {
  void operator()(i_ref* p) const { p->release(); }
};
using table_ptr = std::unique_ptr<i_dyn_color_tbl, s_release>;

// A table as the echo display sets it up: 1024 amplitudes, `step` dB a level.
table_ptr echo_table(double step, int mode = 1) {
  table_ptr table(create_dyn_color_tbl());
  table->set_gradient_mode(mode);
  table->set_range(60.206);
  table->rebuild(step);
  return table;
}

rgba color_at(i_dyn_color_tbl* table, int level) {
  rgba out{1, 2, 3, 4}; // untouched shows as this
  table->color_at(&out, level);
  return out;
}

constexpr rgba untouched{1, 2, 3, 4};

} // namespace

TEST(graphics_color_table, level_tables_of_the_echo_range) {
  const struct {
    double step;
    int levels;
    int index, level; // one entry
    const char* why;
  } rows[] = {
      {1, 60, 1023, 59, "full scale"},
      {1, 60, 100, 39, "40 dB down"},
      {1, 60, 50, 33, "34 dB down"},
      {1, 60, 0, 0, "the ramp's foot"},
      {1, 60, 1, 1, "the ramp"},
      {1, 60, 15, 21, "the ramp's top"},
      {1, 60, 16, 24, "the first step above the ramp"},
      {3, 20, 100, 13, "40 dB down"},
      {3, 20, 1023, 19, "full scale"},
      {6, 10, 1, 1, "a ramp of two entries: entry 1 lifted to 1"},
  };
  for (const auto& r : rows) {
    const auto table = echo_table(r.step);
    ASSERT_EQ(table->size(), 1024) << r.step;
    EXPECT_EQ(table->levels(), r.levels) << r.step;
    EXPECT_EQ(table->index_at(r.index), r.level) << "step " << r.step << ": " << r.why;
    EXPECT_EQ(table->table()[r.index], r.level) << "step " << r.step << ": " << r.why;
  }
}

TEST(graphics_color_table, levels_never_fall_as_the_amplitude_grows_and_stay_in_range) {
  // The operator chooses 1, 3 or 6 dB. (With 5 dB the ramp is three entries
  // long and lifting entry 1 to level 1 leaves entry 2 at 0 below it.)
  for (const double step : {0.1, 0.25, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 6.0}) {
    const auto table = echo_table(step);
    const int* entries = table->table();
    int runs = 1;
    for (int i = 1; i < table->size(); ++i) {
      ASSERT_GE(entries[i], entries[i - 1]) << "step " << step << " entry " << i;
      runs += entries[i] != entries[i - 1];
    }
    EXPECT_EQ(entries[0], 0) << step;
    EXPECT_LT(entries[table->size() - 1], table->levels()) << step;
    EXPECT_EQ(table->distinct_levels(), runs + 1) << step;
  }
}

TEST(graphics_color_table, the_one_db_table_stays_while_the_level_step_changes) {
  const auto table = echo_table(1);
  table->rebuild(3);
  EXPECT_EQ(table->index_at(100), 13);
  EXPECT_EQ(table->index2_at(100), 39);
  EXPECT_EQ(table->index2_at(1023), 59);
  EXPECT_EQ(table->index2_at(1024), 0); // at the size and beyond
  EXPECT_EQ(table->index2_at(~0u), 0);
  EXPECT_EQ(table->index_at(5000), 19); // beyond the table: the top level
  EXPECT_DOUBLE_EQ(table->range(), 60.206);

  // A step given before the range is kept for it.
  table_ptr early(create_dyn_color_tbl());
  EXPECT_EQ(early->size(), 0);
  EXPECT_EQ(early->index_at(10), 0);
  EXPECT_EQ(early->index2_at(10), 0);
  early->rebuild(3);
  EXPECT_EQ(early->levels(), 0);
  early->set_range(60.206);
  EXPECT_EQ(early->levels(), 20);
}

TEST(graphics_color_table, steps_and_ranges_that_cannot_build_a_table_keep_the_old_one) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const auto table = echo_table(2);
  const std::vector<int> before(table->table(), table->table() + table->size());
  const int levels = table->levels(), distinct = table->distinct_levels();

  for (const double step : {0.0, -1.0, nan, inf, 1e-9, 1e-3}) {
    s_log_capture log;
    table->rebuild(step);
    EXPECT_EQ(log.count_lines("|WARNING|\tColour levels not rebuilt: step '"), 1u) << step << log.text();
  }
  for (const double range : {0.0, 5.0, -20.0, 96.4, 300.0, nan, inf}) {
    s_log_capture log;
    table->set_range(range);
    EXPECT_EQ(log.count_lines("|WARNING|\tColour table range not set: '"), 1u) << range << log.text();
  }
  EXPECT_EQ(std::vector<int>(table->table(), table->table() + table->size()), before);
  EXPECT_EQ(table->levels(), levels);
  EXPECT_EQ(table->distinct_levels(), distinct);
  EXPECT_DOUBLE_EQ(table->range(), 60.206);
  table->set_range(60.206); // the refused step was not kept
  EXPECT_EQ(table->levels(), levels);

  // The bounds themselves build: the smallest and the largest table, the
  // finest step.
  EXPECT_EQ(level_table_size(20 * std::log10(2.0) + 1e-9), 2u);
  EXPECT_EQ(level_table_size(20 * std::log10(65536.0) + 1e-9), 65536u);
  s_log_capture log;
  table->set_range(20 * std::log10(65536.0) + 1e-9);
  table->rebuild(0.0015);
  EXPECT_EQ(log.messages().size(), 0u) << log.text();
  EXPECT_EQ(table->size(), 65536);
  EXPECT_EQ(table->levels(), 64000);
  table->set_range(20 * std::log10(2.0) + 1e-9);
  EXPECT_EQ(table->size(), 2);
  EXPECT_EQ(table->index_at(1), 1);
}

TEST(graphics_color_table, colours_of_levels_in_each_gradient_mode) {
  // "white_theme" over 60 levels: level n is at position n / 59.
  const struct {
    int mode;
    int level;
    rgba want;
    const char* why;
  } rows[] = {
      {1, 0, {255, 255, 255, 255}, "first stop"},
      {1, 1, {149, 202, 254, 255}, "just past the light blue stop, towards stop 4"},
      {1, 23, {1, 129, 4, 255}, "blends across the blue and green stops"},
      {1, 30, {0, 204, 0, 255}, "blends on pos_b"},
      {1, 58, {159, 0, 0, 255}, "between the two reds"},
      {1, 59, {150, 0, 0, 255}, "last stop"},
      {2, 23, {28, 103, 196, 255}, "a hard step between groups: stop 4 unchanged"},
      {2, 30, {0, 189, 0, 255}, "blends on pos_a within a group"},
      {2, 35, {0, 230, 0, 255}, "last stop of group 2 up to group 3"},
      {2, 59, {150, 0, 0, 255}, "last stop"},
      {0, 0, {255, 255, 255, 255}, "first stop"},
      {0, 1, {28, 103, 196, 255}, "the next stop, no blend"},
      {0, 30, {0, 230, 0, 255}, "the next stop, no blend"},
      {3, 30, untouched, "no such mode"},
      {1, 60, untouched, "beyond every stop"},
  };
  for (const auto& r : rows) {
    const auto table = echo_table(1, r.mode);
    ASSERT_TRUE(table->select_scheme("white_theme"));
    ASSERT_EQ(table->levels(), 60);
    EXPECT_EQ(color_at(table.get(), r.level), r.want)
        << "mode " << r.mode << " level " << r.level << ": " << r.why;
  }
}

TEST(graphics_color_table, the_offset_moves_every_stop) {
  const auto table = echo_table(1, 0);
  table->select_scheme("white_theme");
  table->set_offset(-0.5f);
  EXPECT_EQ(color_at(table.get(), 0), (rgba{0, 230, 0, 255})); // stop 6 at 0.55 now at 0.05
  EXPECT_EQ(color_at(table.get(), 59), untouched);             // every stop now below 0.5
  table->set_offset(0);
  EXPECT_EQ(color_at(table.get(), 59), (rgba{150, 0, 0, 255}));
}

TEST(graphics_color_table, a_scheme_of_ones_own) {
  const auto table = echo_table(1);
  table->add_scheme("grey");
  ASSERT_TRUE(table->select_scheme("grey"));
  EXPECT_EQ(color_at(table.get(), 10), untouched); // no stops yet
  table->add_stop(0, 0, 0, 255, 0, 0, 1);
  table->add_stop(255, 255, 255, 55, 1, 1, 1);
  EXPECT_EQ(color_at(table.get(), 29), (rgba{125, 125, 125, 157})); // 29/59 of the way, truncated
  table->clear_stops();
  EXPECT_EQ(color_at(table.get(), 29), untouched);

  table->set_named_color(L"bkg", 1, 2, 3, 4);
  table->set_named_color(L"bkg", 5, 6, 7, 8); // replaces
  rgba out = untouched;
  table->named_color(L"bkg", &out);
  EXPECT_EQ(out, (rgba{5, 6, 7, 8}));
  out = untouched;
  table->named_color(L"text", &out); // only in the built-in schemes
  EXPECT_EQ(out, untouched);
}

TEST(graphics_color_table, scheme_names_that_exist_or_not) {
  const auto table = echo_table(1);
  const auto named = [&](const wchar_t* name) {
    rgba out = untouched;
    table->named_color(name, &out);
    return out;
  };
  // After creation the last built-in scheme is current.
  EXPECT_EQ(named(L"line"), (rgba{76, 76, 76, 255}));

  EXPECT_FALSE(table->select_scheme("no_theme"));
  EXPECT_FALSE(table->select_scheme(nullptr));
  EXPECT_EQ(named(L"line"), (rgba{76, 76, 76, 255})); // still black_night_theme
  EXPECT_EQ(named(L"no_colour"), untouched);
  EXPECT_EQ(named(nullptr), untouched);

  table->add_scheme("white_theme"); // exists: kept as it is
  ASSERT_TRUE(table->select_scheme("white_theme"));
  EXPECT_EQ(named(L"bkg"), (rgba{255, 255, 255, 255}));
  EXPECT_EQ(color_at(table.get(), 59), (rgba{150, 0, 0, 255}));
}

// The colours the display draws with by name.
constexpr const wchar_t* drawn_names[] = {
    L"bkg",          L"line", L"graph_1",    L"conture_graph_1",    L"graph_2",          L"graph_3",
    L"conture_text", L"text", L"text_alarm", L"conture_text_alarm", L"alarm_background",
};

// Every scheme the application, the display page and profiles name is built
// in, whole: a ramp and every named colour; the last one is current at first.
TEST(graphics_color_table, every_scheme_of_the_schemes_table_is_built_in) {
  const auto table = echo_table(1, 0);
  const auto named = [&](const wchar_t* name) {
    rgba out = untouched;
    table->named_color(name, &out);
    return out;
  };
  std::vector<rgba> first;
  for (const wchar_t* name : drawn_names)
    first.push_back(named(name));
  for (const s_color_scheme& scheme : color_schemes) {
    ASSERT_TRUE(table->select_scheme(scheme.name)) << scheme.name;
    for (int level = 0; level < table->levels(); ++level)
      EXPECT_NE(color_at(table.get(), level), untouched) << scheme.name << " level " << level;
    for (const wchar_t* name : drawn_names)
      EXPECT_NE(named(name), untouched) << scheme.name << " " << std::string(name, name + std::wcslen(name));
  }
  std::vector<rgba> last;
  for (const wchar_t* name : drawn_names)
    last.push_back(named(name));
  EXPECT_EQ(first, last);
  EXPECT_STREQ(color_schemes[color_scheme_count - 1].name, "black_night_theme");
}

// What every scheme's echo ramp shows: no echo in the scheme's background,
// then the weak echoes in blue, the middle ones green, the strong ones yellow
// to the strongest in red; the alarm banner is red. The dusk and night
// schemes are dimmer than the day scheme they come from.
TEST(graphics_color_table, every_scheme_ramps_from_its_background_through_blue_green_yellow_to_red) {
  const auto table = echo_table(1, 0);
  const auto named = [&](const wchar_t* name) {
    rgba out = untouched;
    table->named_color(name, &out);
    return out;
  };
  const auto mostly = [](const rgba& c, char hue) {
    switch (hue) {
    case 'b': return c.b > c.r && c.b >= c.g;
    case 'g': return c.g > c.r && c.g > c.b;
    case 'y': return c.r > c.b && c.g > c.b && c.r > 2 * c.g / 3;
    default: return c.r > c.g && c.r > c.b;
    }
  };
  const auto brightness = [](const rgba& c) { return c.r + c.g + c.b; };
  // Levels of 60 at the stops' own positions (mode 0): 0 foot, 1 weak,
  // 23 (0.39) green, 36 (0.6) yellow, 59 strongest.
  const struct {
    int level;
    char hue;
  } points[] = {{1, 'b'}, {23, 'g'}, {36, 'y'}, {59, 'r'}};
  int day_top = 0; // the brightest top of the day schemes before
  for (const s_color_scheme& scheme : color_schemes) {
    ASSERT_TRUE(table->select_scheme(scheme.name)) << scheme.name;
    EXPECT_EQ(color_at(table.get(), 0), named(L"bkg")) << scheme.name;
    for (const auto& p : points) {
      const rgba c = color_at(table.get(), p.level);
      EXPECT_TRUE(mostly(c, p.hue)) << scheme.name << " level " << p.level << " is not " << p.hue << ": "
                                    << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    EXPECT_TRUE(mostly(named(L"alarm_background"), 'r')) << scheme.name;
    EXPECT_LT(named(L"alarm_background").a, 255) << scheme.name << ": the banner lets the echoes show";
    const int top = brightness(color_at(table.get(), 59));
    if (scheme.variant == 0) {
      day_top = std::max(day_top, top);
    } else {
      EXPECT_LT(top, day_top) << scheme.name << " is no dimmer than the day";
    }
  }
}

// Every text drawn over an echogram stands out, by its fill or its outline,
// from what it stands on: the scheme's background and its weakest echoes
// (the alarm banner's text from the banner laid over them), by 4.5 : 1 in the
// day and dusk schemes and 3 : 1 in the night one.
TEST(graphics_color_table, texts_over_an_echogram_stand_out_in_every_scheme) {
  const auto table = echo_table(1, 0);
  const auto named = [&](const wchar_t* name) {
    rgba out{};
    table->named_color(name, &out);
    return out;
  };
  const auto luminance = [](const rgba& c) {
    const uint8_t rgb[3] = {c.r, c.g, c.b};
    return s_test::relative_luminance(rgb);
  };
  const auto over = [](const rgba& top, const rgba& under) {
    const auto mix = [&](uint8_t a, uint8_t b) {
      return uint8_t(std::lround((a * top.a + b * (255 - top.a)) / 255.0));
    };
    return rgba{mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), 255};
  };
  const auto standing_out = [&](const rgba& fill, const rgba& outline, const rgba& under) {
    return std::max(s_test::contrast_ratio(luminance(fill), luminance(under)),
                    s_test::contrast_ratio(luminance(outline), luminance(under)));
  };
  for (const s_color_scheme& each : color_schemes) {
    const char* const scheme = each.name;
    ASSERT_TRUE(table->select_scheme(scheme));
    const double least = each.variant == 2 ? 3.0 : 4.5;
    for (const rgba& under : {named(L"bkg"), color_at(table.get(), 1)}) {
      const std::string at = std::string(scheme) + " over " + std::to_string(under.r) + "," +
                             std::to_string(under.g) + "," + std::to_string(under.b);
      EXPECT_GE(standing_out(named(L"text"), named(L"conture_text"), under), least)
          << "caption, depth: " << at;
      EXPECT_GE(standing_out(named(L"graph_1"), named(L"conture_graph_1"), under), least) << "scale: " << at;
      EXPECT_GE(standing_out(named(L"text_alarm"), named(L"conture_text_alarm"),
                             over(named(L"alarm_background"), under)),
                least)
          << "banner: " << at;
    }
  }
}
