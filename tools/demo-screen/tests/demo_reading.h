#pragma once
// What the demo's runs are read against beside the journal and the theme's
// look: the bottom depths a view may show, and the depth readouts over the
// channel views found in a screenshot.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tools/demo-screen/tests/screen_text.h"
#include "tools/demo-screen/tests/ship_checks.h"

namespace s_core::s_test {

std::string text_of(const std::filesystem::path& file);

// A test of the real programs with a folder of its own under the build's
// tests/demo/, made afresh, kept for a look when the test failed. GTK is
// not built for ThreadSanitizer: such a test is skipped there.
class s_demo_folder_test : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::filesystem::path m_folder;
};

// The bottoms a view of the device may show at `at_ms`: those of the
// `span_ms` before, in hundredths of a metre, a sample (2 cm at these
// depths) either side.
std::set<long> hundredths_near(const std::vector<s_sent>& pings, const std::string& device, bool down_only,
                               int64_t at_ms, int64_t span_ms = 3000);

// The depth readouts over channel views that show one of the values: the
// view's echogram width (which sets the readout's room and so its scale) is
// tried from `widest` down until a value is found; the values found, with
// where and at which width.
struct s_readout {
  long hundredths;
  s_spot_xy at;
  int width;
};
std::vector<s_readout> readouts(s_theme_look& look, const s_picture::s_png_image& screen,
                                const std::set<long>& values, const s_area& area, int widest = 390,
                                int narrowest = 300);

// Columns between two side lines, from the left one to the right one.
struct s_span {
  int left = 0, right = 0;
};

// The view tabs along the bottom of the echogram area, left to right:
// spans between the dark side lines of the tabs, read on the row just under
// their top edge, left of the side strip (its own two tabs lie beyond).
std::vector<s_span> view_tabs(const s_picture::s_png_image& shot);

} // namespace s_core::s_test
