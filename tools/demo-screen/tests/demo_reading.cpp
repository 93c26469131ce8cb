/*
 * Helpers the demo tests read results with. Each test gets a fresh folder of its own, kept when
 * the test fails. Journal pings become the set of bottom depths a view may show, in hundredths of
 * a metre. Those values are then looked for as depth readouts drawn with the theme's own shapes,
 * at echogram widths tried downward. The tabs under the views are found from the dark side lines
 * on one pixel row.
 */
#include "tools/demo-screen/tests/demo_reading.h"

#include <unistd.h>

#include <cmath>
#include <fstream>

#include "panelset/echogram/s_gui_digit_panel.h"
#include "panelset/echogram/view_overlays.h"

namespace s_core::s_test {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void s_demo_folder_test::SetUp() {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
  // The folder is named by process id and test name, so parallel test processes and the tests
  // within one never share a folder.
  m_folder =
      std::filesystem::path(KVR_BIN_DIR).parent_path() / "tests" / "demo" /
      (std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(m_folder);
  std::filesystem::create_directories(m_folder);
}

void s_demo_folder_test::TearDown() {
  std::error_code ignored;
  if (!HasFailure())
    std::filesystem::remove_all(m_folder, ignored);
}

std::set<long> hundredths_near(const std::vector<s_sent>& pings, const std::string& device, bool down_only,
                               int64_t at_ms, int64_t span_ms) {
  std::set<long> values;
  // Only pings in the window from at_ms - span_ms to at_ms count; each bottom is rounded to
  // hundredths and widened by ±2, e.g. 12.345 m gives 1235 and so 1233 to 1237.
  for (const s_sent& p : pings)
    if (p.device == device && (!down_only || p.down) && p.ms <= at_ms && p.ms >= at_ms - span_ms)
      for (long d = -2; d <= 2; ++d)
        values.insert(std::lround(p.bottom * 100) + d);
  return values;
}

std::vector<s_readout> readouts(s_theme_look& look, const s_picture::s_png_image& screen,
                                const std::set<long>& values, const s_area& area, int widest, int narrowest) {
  std::vector<s_readout> found;
  // Widths step down by one and the loop stops at the first width where any value is found, so
  // every readout returned shares one width.
  for (int width = widest; width >= narrowest && found.empty(); --width) {
    s_gui::s_overlay_room room;
    room.width = width;
    room.label_column = s_gui::s_gui_digit_panel::label_column;
    // The readout's right edge at this width, as place_overlays lays it out, is where
    // depth_readout draws the text being searched for.
    const int right = s_gui::place_overlays(room).readout_right;
    for (long v : values)
      for (const s_spot_xy& at :
           find_text(screen,
                     look.shapes.depth_readout(look.font(L"sns_font_72"), look.font(L"sns_font_36"),
                                               v / 100.0, right),
                     area))
        found.push_back({v, at, width});
  }
  return found;
}

std::vector<s_span> view_tabs(const s_picture::s_png_image& shot) {
  // The row 20 pixels above the bottom, stopping 210 columns before the right edge so the side
  // strip's tabs are left out.
  const int y = shot.height - 20, end = shot.width - 210;
  std::vector<int> sides;
  for (int x = 0; x < end; ++x) {
    const uint8_t* p = &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
    // A pixel is dark when R+G+B is below 360; it starts a new side only more than two columns
    // right of the last side recorded, so a line up to three pixels wide counts once.
    if (p[0] + p[1] + p[2] < 3 * 120 && (sides.empty() || x > sides.back() + 2))
      sides.push_back(x);
  }
  std::vector<s_span> tabs;
  // Each neighbouring pair of sides makes one span, so n sides give n-1 tabs and fewer than two
  // give none.
  for (size_t i = 0; i + 1 < sides.size(); ++i)
    tabs.push_back({sides[i], sides[i + 1]});
  return tabs;
}

} // namespace s_core::s_test
