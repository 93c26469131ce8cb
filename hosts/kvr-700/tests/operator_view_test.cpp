// The display program as an operator sees and works it: the real
// application library with the dialogs' library, the carbon theme and the
// English pack, two transceivers configured (their link neither listens nor
// sends), the player and the recorder. Buttons are found on the screen by their icons and pressed
// through the X server; what the docked panels, the screenshot and the view
// show is read back from the screen. KVR_TEST_PICTURES names a folder where
// the screens seen are kept as PNG files, to look at.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/kvr-700/tests/program_run.h"
#include "platform/gdi_bitmap.h"
#include "platform/utf16.h"
#include "shared/i_bitmap_resource.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/real_program_fixture.h"
#include "tests/support/screen_icons.h"
#include "tests/support/screen_tabs.h"
#include "tests/support/x_display.h"
#include "themes/pictures/picture_file.h"
#include "tools/picture/png_writer.h"

using namespace s_core;
using namespace s_core::s_test;
namespace fs = std::filesystem;

namespace {

// The big icons' cells (column, row) of the buttons pressed here.
struct s_icon {
  const char* name;
  int column, row;
  int size; // the button's side
};
constexpr s_icon settings_icon{"settings", 3, 1, 48};
constexpr s_icon camera_icon{"camera", 4, 4, 48};
constexpr s_icon player_icon{"player", 1, 1, 48};
constexpr s_icon slides_icon{"slides", 5, 2, 48};
constexpr s_icon profiles_icon{"profiles", 1, 4, 48};
constexpr s_icon choose_icon{"choose", 6, 4, 27}; // on the play panel

constexpr int docked_width = 361;
constexpr unsigned window_width = 1100, window_height = 860;

struct s_point {
  int x = 0, y = 0;
};

// Luma of the RGBA pixel at i.
int luma(const std::vector<uint8_t>& rgba, size_t i) {
  return (rgba[i] * 3 + rgba[i + 1] * 6 + rgba[i + 2]) / 10;
}

// Whether the pixels show a page of controls: several colours, dark text
// on light faces. A column the view covers is one colour (black).
std::string page_check(const std::vector<uint8_t>& rgba, size_t least_colours) {
  const size_t pixels = rgba.size() / 4;
  size_t dark = 0, light = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const int l = luma(rgba, i);
    dark += l < 90;
    light += l > 170;
  }
  const size_t colours = s_x_display::colours_in(rgba, 64);
  if (pixels == 0 || colours < least_colours || dark * 1000 < pixels * 2 || dark * 2 > pixels ||
      light * 5 < pixels)
    return std::to_string(colours) + " colours, " +
           std::to_string(dark * 1000 / std::max<size_t>(pixels, 1)) + "/1000 dark, " +
           std::to_string(light * 1000 / std::max<size_t>(pixels, 1)) + "/1000 light";
  return "";
}

// Pixels of two looks at the window that differ, leaving out the "no
// connection" banners: a transceiver that is not connected (as here) has
// its banner shown for a while and then hidden for a while, so it may be
// on in one look and off in the other. A banner's pixels are its red and
// what lies between red of its row (its text).
size_t layout_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
  if (a.size() != b.size() || width <= 0)
    return std::max(a.size(), b.size()) / 4;
  const auto red = [](const uint8_t* p) { return p[0] - std::max(p[1], p[2]) > 40; };
  constexpr int reach = 30; // wider than a gap between letters
  const size_t w = size_t(width), rows = a.size() / 4 / w;
  std::vector<int> last_red(w);
  size_t differing = 0;
  for (size_t y = 0; y < rows; ++y) {
    const uint8_t* ra = &a[y * w * 4];
    const uint8_t* rb = &b[y * w * 4];
    int seen = -reach - 1;
    for (size_t x = 0; x < w; ++x) {
      if (red(ra + x * 4) || red(rb + x * 4))
        seen = int(x);
      last_red[x] = seen;
    }
    int next = int(w) + reach;
    for (size_t x = w; x-- > 0;) {
      if (red(ra + x * 4) || red(rb + x * 4))
        next = int(x);
      const bool banner = int(x) - last_red[x] <= reach && next - int(x) <= reach;
      differing += !banner && !std::equal(ra + x * 4, ra + x * 4 + 3, rb + x * 4);
    }
  }
  return differing;
}

// What keeps the tab rows along the bottom from reading, one fault a line:
// a caption wrapped (rows without text between its lines), one that runs
// over its tab's upper or lower edge or out of every tab, one that stands
// out from its tab by less than 4.5 : 1 (the day skin's least), the last
// tab running off the window's right edge.
std::string tab_faults(const s_tab_band& band, int width) {
  if (band.upper < 0)
    return "no row of tabs along the bottom";
  std::string faults;
  const auto fault = [&](const std::string& what) { faults += what + "\n"; };
  if (band.stray > 0)
    fault(std::to_string(band.stray) + " text pixels outside every tab");
  for (const s_tab_caption& c : band.captions) {
    const std::string caption =
        "the caption at x " + std::to_string(c.left) + " to " + std::to_string(c.right);
    if (c.blank_rows > 0)
      fault(caption + ": wrapped, " + std::to_string(c.blank_rows) + " rows between its lines");
    if (c.on_outline > 0)
      fault(caption + ": " + std::to_string(c.on_outline) + " text pixels on the tab's edge");
    if (c.contrast < 4.5)
      fault(caption + ": " + std::to_string(c.contrast) + " : 1 against its tab");
  }
  if (band.sides.empty() || band.sides.back() > width - 2)
    fault("the last tab's right side lies off the window");
  return faults;
}

class operator_view : public s_real_program_test {
protected:
  void install() override {
    ASSERT_TRUE(m_icons.loaded());
    m_folder.install(KVR_KVR700, "kvr-700");
    install_real_program(m_folder, s_real_install()
                                       .module("devices/echodeck.dev")
                                       .module("devices/recorder.dev")
                                       .with({{}, {"KTRB2", 4712, 196, 120000, 38000}})
                                       .devices(R"(    <device_group module="devices/echodeck.dev">
      <device id="PLY1">
        <samples ext="kvr" name="ECHO_T" sampled="50"/>
      </device>
    </device_group>
)" + recorder_group()));
  }

  // The program started, its main screen drawn and steady, its window
  // smaller than the screen so that the pointer can rest beside it.
  void start() {
    m_run.emplace(m_folder, "");
    ASSERT_TRUE(poll_until([&] { return (m_window = m_x.find_window("kvr-700")) != 0; }, start_ms)) << log();
    ASSERT_TRUE(poll_until([&] { return log().find("Init Gui ... OK") != std::string::npos; }, start_ms))
        << log();
    ASSERT_TRUE(poll_until([&] { return s_x_display::colours_in(window_pixels(), 8) >= 8; }, start_ms))
        << log();
    XMoveResizeWindow(m_x.display(), m_window, 0, 0, window_width, window_height);
    XFlush(m_x.display());
    const Screen* screen = DefaultScreenOfDisplay(m_x.display());
    m_aside = {WidthOfScreen(screen) - 2, HeightOfScreen(screen) - 2};
    m_rest = {2, 2};
    m_x.move_pointer(m_rest.x, m_rest.y);
    ASSERT_TRUE(poll_until([&] { return window_area().width == int(window_width); }, action_ms));
    // Drawn at the new size (until then the screen keeps the larger frame,
    // cut): the side strip's settings button stands in the lower right
    // corner of the window.
    ASSERT_TRUE(poll_until(
        [&] {
          const s_screen_rect area = window_area();
          const std::optional<s_icon_spot> gear =
              m_icons.find(m_x.pixels(area), area.width, area.height, settings_icon.column, settings_icon.row,
                           settings_icon.size);
          return gear && gear->x > area.width - 120 && gear->y > area.height - 120;
        },
        action_ms))
        << log();
    steady();
  }

  // The view draws on for a while: while the pointer is outside the window,
  // each tick draws a frame (it closes the tooltip of a pointer that left),
  // as it does while echo lines stream in. What the screen shows must hold
  // while the view draws.
  void draw_on() const {
    m_x.move_pointer(m_aside.x, m_aside.y);
    poll_until([] { return false; }, 300);
    m_x.move_pointer(m_rest.x, m_rest.y);
  }

  s_screen_rect window_area() const { return m_x.geometry(m_window); }
  std::vector<uint8_t> window_pixels() const { return m_x.pixels(window_area()); }
  s_screen_rect docked_area() const {
    const s_screen_rect w = window_area();
    return {w.x + w.width - docked_width, w.y, docked_width, w.height};
  }

  // The window's pixels once two looks agree.
  std::vector<uint8_t> steady() const {
    std::vector<uint8_t> last, now = window_pixels();
    poll_until(
        [&] {
          last = std::exchange(now, window_pixels());
          return last == now;
        },
        action_ms);
    return now;
  }

  // Kept for a person to look at, when asked for.
  void keep(const std::string& name, const s_screen_rect& area, const std::vector<uint8_t>& rgba) const {
    const char* folder = std::getenv("KVR_TEST_PICTURES");
    if (!folder || rgba.size() != size_t(area.width) * size_t(area.height) * 4)
      return;
    std::wstring error;
    s_picture::write_png(s_platform::from_utf8((fs::path(folder) / (name + ".png")).string()), area.width,
                         area.height, rgba.data(), error);
  }

  // The icon's button found in the window and clicked; where it was (on the
  // screen), none when it is not on the screen.
  std::optional<s_point> press(const s_icon& icon) {
    const s_screen_rect area = window_area();
    std::optional<s_icon_spot> spot;
    poll_until(
        [&] {
          spot = m_icons.find(m_x.pixels(area), area.width, area.height, icon.column, icon.row, icon.size);
          return spot.has_value();
        },
        action_ms);
    if (!spot) {
      keep(std::string("no-") + icon.name, area, m_x.pixels(area));
      return std::nullopt;
    }
    const s_point at{area.x + spot->x, area.y + spot->y};
    click(at.x, at.y);
    return at;
  }
  // A click, after which the pointer rests in the window's corner, where no
  // button waits to show its tooltip.
  void click(int x, int y) const {
    m_x.move_pointer(x, y);
    m_x.click();
    m_x.move_pointer(m_rest.x, m_rest.y);
  }

  // The side strip's "Settings" tab, found as an operator finds it: the
  // row of tabs below the buttons is tried from its right end (the tab
  // shown, "Main", is the first) until the options page shows.
  bool open_options_page() {
    // Long enough for a loaded machine to draw the page; the tab is among
    // the first places tried.
    constexpr int page_ms = 2000;
    const s_screen_rect area = window_area();
    std::optional<s_icon_spot> gear;
    poll_until(
        [&] {
          gear = m_icons.find(m_x.pixels(area), area.width, area.height, settings_icon.column,
                              settings_icon.row, settings_icon.size);
          return gear.has_value();
        },
        action_ms);
    if (!gear) {
      keep("no-gear", area, m_x.pixels(area));
      return false;
    }
    const int y = area.y + gear->y + settings_icon.size / 2 + 20;
    for (int x = area.x + gear->x + 20; x >= area.x + gear->x - 170; x -= 10) {
      click(x, y);
      if (poll_until(
              [&] {
                return m_icons
                    .find(m_x.pixels(area), area.width, area.height, player_icon.column, player_icon.row,
                          player_icon.size)
                    .has_value();
              },
              page_ms))
        return true;
    }
    keep("no-options-page", area, m_x.pixels(area));
    return false;
  }

  // The docked panel's close box, at the right end of its caption.
  void close_docked() const {
    const s_screen_rect docked = docked_area();
    click(docked.x + docked.width - 14, docked.y + 12);
  }

  // Waits for the docked column to show a page in place of what the window
  // showed there before (`before`, the whole window); the last check's
  // failure.
  std::string docked_page(const std::string& name, const std::vector<uint8_t>& before,
                          size_t least_colours) const {
    const s_screen_rect window = window_area(), docked = docked_area();
    draw_on();
    std::string failure;
    std::vector<uint8_t> column;
    poll_until(
        [&] {
          column = m_x.pixels(docked);
          size_t same = 0;
          for (int y = 0; y < docked.height; ++y)
            for (int x = 0; x < docked.width; ++x) {
              const size_t c = (size_t(y) * size_t(docked.width) + size_t(x)) * 4;
              const size_t w = (size_t(y) * size_t(window.width) + size_t(docked.x - window.x + x)) * 4;
              same += w + 3 < before.size() && std::equal(&column[c], &column[c] + 3, &before[w]);
            }
          failure = same * 2 > column.size() / 4 ? "the column shows what it showed before"
                                                 : page_check(column, least_colours);
          return failure.empty();
        },
        action_ms);
    keep(name, docked_area(), column);
    return failure;
  }

  s_screen_icons m_icons{KVR_SOURCE_DIR "/themes/carbon/art/alpha_icon_big.bmp"};
  std::optional<s_program_run> m_run;
  Window m_window = 0;
  s_point m_rest;  // where the pointer rests, inside the window
  s_point m_aside; // outside the window
};

TEST_F(operator_view, the_settings_panel_shows_its_page_and_gives_the_layout_back) {
  start();
  const std::vector<uint8_t> found = steady();
  keep("main-screen", window_area(), found);

  ASSERT_TRUE(press(settings_icon)) << log();
  EXPECT_EQ(docked_page("settings", found, 12), "") << "the settings panel";
  keep("settings-open", window_area(), steady());
  close_docked();
  std::vector<uint8_t> back;
  size_t differing = 0;
  poll_until(
      [&] { return (differing = layout_difference(back = steady(), found, window_area().width)) == 0; },
      action_ms);
  keep("settings-closed", window_area(), back);
  EXPECT_EQ(differing, 0u) << "pixels that differ from the layout before the panel opened";
}

// The choosers, from the options page: the record files (player, then its
// choose button), the screenshots (slides, then choose) and the profiles.
TEST_F(operator_view, each_chooser_shows_its_page_and_gives_the_layout_back) {
  start();
  ASSERT_TRUE(open_options_page()) << log();
  struct s_chooser {
    const char* name;
    s_icon mode; // pressed first
    bool through_choose;
  };
  for (const s_chooser& c :
       {s_chooser{"record-files", player_icon, true}, s_chooser{"screenshots", slides_icon, true},
        s_chooser{"profiles", profiles_icon, false}}) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> before = steady();
    const std::optional<s_point> mode = press(c.mode);
    ASSERT_TRUE(mode) << log();
    if (c.through_choose) {
      ASSERT_TRUE(press(choose_icon)) << log();
    }
    EXPECT_EQ(docked_page(c.name, before, 4), "");
    // Its close box; then the mode's button, back where it was, leaves the
    // mode.
    close_docked();
    if (c.through_choose) {
      steady();
      click(mode->x, mode->y);
    }
    std::vector<uint8_t> after;
    size_t differing = 0;
    poll_until(
        [&] { return (differing = layout_difference(after = steady(), before, window_area().width)) == 0; },
        action_ms);
    EXPECT_EQ(differing, 0u) << "pixels that differ, closed, from the layout before";
    keep(std::string(c.name) + "-before", window_area(), before);
    keep(std::string(c.name) + "-closed", window_area(), after);
  }
}

TEST_F(operator_view, the_camera_button_saves_the_screen_as_it_shows) {
  start();
  const std::vector<uint8_t> shown = steady();
  const s_screen_rect area = window_area();
  ASSERT_TRUE(press(camera_icon)) << log();
  const fs::path pictures = m_folder.root() / "Data" / "Pictures";
  fs::path file;
  ASSERT_TRUE(poll_until(
      [&] {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(pictures, ignored))
          if (entry.path().extension() == ".jpg" && entry.file_size() > 0)
            file = entry.path();
        return !file.empty();
      },
      action_ms))
      << log();

  s_resources::s_bitmap_error error;
  s_resources::i_bitmap_resource* picture =
      s_resources::load_picture(s_platform::from_utf8(file.string()).c_str(), 0, 0, &error);
  ASSERT_NE(picture, nullptr) << error.code;
  ASSERT_EQ(picture->width(), area.width);
  ASSERT_EQ(picture->height(), area.height);
  std::vector<uint8_t> saved;
  uint64_t difference = 0;
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) {
      const s_platform::s_rgb p = picture->hbitmap()->pixel(x, y);
      const size_t i = (size_t(y) * size_t(area.width) + size_t(x)) * 4;
      saved.insert(saved.end(), {p.r, p.g, p.b, 255});
      difference +=
          uint64_t(std::abs(p.r - shown[i]) + std::abs(p.g - shown[i + 1]) + std::abs(p.b - shown[i + 2]));
    }
  picture->release();
  keep("screenshot-shown", area, shown);
  keep("screenshot-saved", area, saved);
  EXPECT_GE(s_x_display::colours_in(saved, 16), 16u) << "not one colour (black)";
  // JPEG at quality 75: close to the screen, pixel for pixel.
  const uint64_t mean = difference / (uint64_t(area.width) * uint64_t(area.height) * 3);
  EXPECT_LE(mean, 4u) << "mean difference a channel";
  EXPECT_THAT(log(), testing::Not(testing::HasSubstr("Cannot save")));
}

// The window made smaller and larger again, the pointer left beside it (as
// after dragging its corner), so that the view draws at every tick: the view
// follows every size.
TEST_F(operator_view, the_view_fills_the_window_through_every_resize) {
  start();
  m_x.move_pointer(m_aside.x, m_aside.y);
  const s_screen_rect full = window_area();
  struct s_size {
    int width, height;
  };
  const s_size sizes[] = {
      {700, 500},        {full.width, full.height}, {500, 400},         {full.width, full.height},
      {full.width, 600}, {full.width, full.height}, {900, full.height}, {full.width, full.height}};
  for (const s_size& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    XResizeWindow(m_x.display(), m_window, unsigned(size.width), unsigned(size.height));
    XFlush(m_x.display());
    // Drawn to the right and bottom edges: the side strip at the right, the
    // tabs at the bottom, never the black of a window the view left.
    std::vector<uint8_t> rgba;
    s_screen_rect area;
    const bool filled = poll_until(
        [&] {
          area = window_area();
          if (area.width != size.width || area.height != size.height)
            return false;
          rgba = m_x.pixels(area);
          const auto black = [&](int x, int y) {
            const size_t i = (size_t(y) * size_t(area.width) + size_t(x)) * 4;
            return rgba[i] == 0 && rgba[i + 1] == 0 && rgba[i + 2] == 0;
          };
          int black_edge = 0, edge = 0;
          for (int y = 0; y < area.height; y += 4, ++edge)
            black_edge += black(area.width - 6, y);
          for (int x = 0; x < area.width; x += 4, ++edge)
            black_edge += black(x, area.height - 6);
          return black_edge * 10 < edge;
        },
        action_ms);
    keep("resized-" + name, area, rgba);
    EXPECT_TRUE(filled) << name << ": the view left part of the window black";
  }
}

// The title panel on an X server without a window manager (a dedicated
// display PC): a click (no drag) leaves the window where it was however the
// pointer moves on after it; a drag carries the window with the pointer and
// never past the screen's edges.
TEST_F(operator_view, a_click_on_the_title_moves_nothing_and_a_drag_keeps_the_window_on_the_screen) {
  start();
  const Screen* screen = DefaultScreenOfDisplay(m_x.display());
  const int screen_width = WidthOfScreen(screen), screen_height = HeightOfScreen(screen);
  // The title stands at the top of the side strip, on the right.
  const auto title = [&] {
    const s_screen_rect w = window_area();
    return s_point{w.x + w.width - 105, w.y + 18};
  };
  const auto at = [&](int x, int y) {
    const s_screen_rect w = window_area();
    return w.x == x && w.y == y;
  };
  const auto drag = [&](s_point from, int dx, int dy) {
    m_x.move_pointer(from.x, from.y);
    m_x.button(1, true);
    // The move begins once the program took the press (it then holds the
    // pointer), however long a loaded machine makes that.
    poll_until([&] { return !m_x.pointer_is_free(); }, action_ms);
    for (int step = 1; step <= 10; ++step) {
      poll_until([] { return false; }, 30);
      m_x.move_pointer(from.x + dx * step / 10, from.y + dy * step / 10);
    }
    poll_until([] { return false; }, 100);
    m_x.button(1, false);
  };
  const s_screen_rect before = window_area();

  // A click, then the pointer wanders off as a hand does.
  const s_point t = title();
  click(t.x, t.y);
  for (int step = 1; step <= 10; ++step) {
    poll_until([] { return false; }, 30);
    m_x.move_pointer(t.x - 40 * step, t.y + 30 * step);
  }
  EXPECT_FALSE(poll_until([&] { return !at(before.x, before.y); }, 1500))
      << "moved to " << window_area().x << "," << window_area().y << " by a click";
  EXPECT_TRUE(m_x.pointer_is_free()) << "the pointer is still held after the click";

  // A drag moves it by as much as the pointer went.
  drag(title(), 60, 40);
  EXPECT_TRUE(poll_until([&] { return at(before.x + 60, before.y + 40); }, action_ms))
      << "at " << window_area().x << "," << window_area().y;
  EXPECT_TRUE(poll_until([&] { return m_x.pointer_is_free(); }, action_ms));

  // Dragged far up and to the right, it stops at the screen's edges.
  drag(title(), 600, -500);
  EXPECT_TRUE(poll_until([&] { return at(screen_width - before.width, 0); }, action_ms))
      << "at " << window_area().x << "," << window_area().y << " on a screen " << screen_width << " wide";
  EXPECT_TRUE(poll_until([&] { return m_x.pointer_is_free(); }, action_ms));
  // And down and left.
  drag(title(), -900, 900);
  EXPECT_TRUE(poll_until([&] { return at(0, screen_height - before.height); }, action_ms))
      << "at " << window_area().x << "," << window_area().y << " on a screen " << screen_height << " high";
}

// The program in Russian, with a sounder and a trawl transceiver looking
// down and up: the trawl's tab caption, "ТЗ Низ и Верх", is the longest of
// the sounder tabs, and the side strip's "Настройки" the longest of its two.
class operator_view_in_russian : public operator_view {
protected:
  void install() override {
    operator_view::install();
    if (HasFatalFailure())
      return;
    m_folder.use_language("russian");
    m_folder.write_configuration(links_and_devices(
        s_real_install().with({{"KTRB1", 4711, 196, 200000, 38000}, {"KTRB2", 4712, 66, 0, 120000, 4}})));
  }
};

// Every caption of the tab rows along the bottom lies on one line inside
// its tab, clear of the tab's edges, and reads against it (4.5 : 1 on the
// day skin); the strip's "Настройки" tab lies whole in the window and opens
// the options page.
TEST_F(operator_view_in_russian, every_tab_caption_reads_on_one_line_inside_its_tab) {
  start();
  const s_screen_rect area = window_area();
  std::vector<uint8_t> shown;
  s_tab_band band;
  std::string faults;
  // Looked at until it reads, for a loaded machine that draws slowly.
  poll_until(
      [&] {
        band = read_tab_band(shown = window_pixels(), area.width, area.height);
        faults = tab_faults(band, area.width);
        return faults.empty() && band.captions.size() == 6;
      },
      action_ms);
  keep("russian-main-screen", area, shown);
  // The sounder tabs (200 and 38 kHz, the trawl's, the user's panel), then
  // the strip's two.
  EXPECT_EQ(band.captions.size(), 6u);
  EXPECT_EQ(faults, "");
  ASSERT_GE(band.captions.size(), 2u);

  // The profiles button is on the options page only.
  const auto options_page = [&] {
    return m_icons
        .find(m_x.pixels(area), area.width, area.height, profiles_icon.column, profiles_icon.row,
              profiles_icon.size)
        .has_value();
  };
  ASSERT_FALSE(options_page());
  const s_tab_caption& settings = band.captions.back();
  click(area.x + (settings.left + settings.right) / 2, area.y + (settings.top + settings.bottom) / 2);
  EXPECT_TRUE(poll_until(options_page, action_ms)) << "the options page did not show";
  keep("russian-options-page", area, m_x.pixels(area));
}

} // namespace
