#pragma once
// Reading the display program's notice off the screen, line by line: each
// line of the text drawn as the notice draws a line (the theme's font at
// its own size, centred in a frame as large as the display makes it for
// that line), found in the window's pixels in the notice's text colour on a
// ground that stands apart from it, each line below the one before.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "panelset/panels/i_gui_title_panel.h"
#include "platform/utf16.h"
#include "shared/i_font.h"
#include "tests/support/fake_theme_mgr.h"
#include "tests/support/theme_module.h"
#include "tools/demo-screen/tests/screen_text.h"
#include "viewshell/core/notice_texts.h"

// Last: X's macros clash with other names.
#include "tools/demo-screen/operator_hand.h"

namespace s_core::s_test {

class s_notice_on_screen {
public:
  // Whether every line of `text` shows in the window as the notice draws it
  // (the lines of a notice that fits the echograms keep the font's size);
  // waits for them.
  bool shows(const s_demo::s_operator_hand& hand, const std::wstring& text, int limit_ms = 30000) {
    load();
    s_graph::i_font* font = m_theme.get_font(L"sns_font_18");
    if (!font)
      return false;
    const std::vector<std::vector<s_text_shape>> lines = line_shapes(font, text);
    if (lines.empty())
      return false;
    const auto colour = m_theme.get_color(L"windows_text");
    const auto in_colour = [&](const s_picture::s_png_image& shot, const s_text_shape& shape, s_spot_xy at) {
      const uint8_t* ink =
          &shot.rgba[(size_t(at.y + shape.core.y) * size_t(shot.width) + size_t(at.x + shape.core.x)) * 4];
      return std::abs(int(ink[0]) - int(colour.r)) + std::abs(int(ink[1]) - int(colour.g)) +
                 std::abs(int(ink[2]) - int(colour.b)) <=
             48;
    };
    const int line_height = int(font->line_height());
    return s_demo::wait_for(
        [&] {
          const s_screen_rect r = hand.on_screen();
          const s_picture::s_png_image shot{r.width, r.height, hand.pixels()};
          // The first line anywhere, each next one in the rows below it.
          s_area area{0, 0, shot.width, shot.height};
          for (const std::vector<s_text_shape>& variants : lines) {
            bool found = false;
            for (size_t v = 0; v < variants.size() && !found; ++v)
              for (const s_spot_xy& at : find_text(shot, variants[v], area))
                if (in_colour(shot, variants[v], at)) {
                  area.top = at.y + line_height / 2;
                  area.bottom = std::min(shot.height, at.y + variants[v].height + 2 * line_height);
                  found = true;
                  break;
                }
            if (!found)
              return false;
          }
          return true;
        },
        std::chrono::milliseconds(limit_ms));
  }

  // The theme's font and colours, loaded before a notice that passes in
  // seconds is looked for (a loaded machine takes seconds to load them).
  void load() {
    if (m_loaded)
      return;
    std::wstring error;
    m_loaded = m_shapes.ready() &&
               fill_from_theme_module(m_theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                      {{L"bmp_groupbox"}, {L"sns_font_18"}, {L"windows_text"}}, error);
    EXPECT_TRUE(m_loaded) << s_platform::to_utf8(error);
  }

private:
  struct s_releaser {
    void operator()(i_ref* p) const { p->i_ref::release(); }
  };

  // Each line that holds a glyph, drawn as a notice of that line alone.
  // The fonts' metrics are whole pixels, and the notice centres its lines:
  // a line lies on whole or half pixels, as the notice's width and height
  // fall, so each is drawn in frames one pixel wider and higher too.
  std::vector<std::vector<s_text_shape>> line_shapes(s_graph::i_font* font, const std::wstring& text) {
    std::vector<std::vector<s_text_shape>> lines;
    std::unique_ptr<s_gui::i_gui_title_panel, s_releaser> panel(s_gui::create_title_panel());
    panel->set_font(font);
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find(L'\n', start);
      if (end == std::wstring::npos)
        end = text.size();
      const std::wstring line = text.substr(start, end - start);
      start = end + 1;
      if (line.find_first_not_of(L' ') == std::wstring::npos)
        continue;
      panel->set_text(line.c_str());
      const s_app::s_notice_size size = s_app::notice_size(font, line);
      std::vector<s_text_shape> variants;
      for (int wider : {0, 1})
        for (int higher : {0, 1}) {
          variants.push_back(m_shapes.panel_texts(panel.get(), size.width + wider, size.height + higher));
          EXPECT_GT(variants.back().width, 0) << s_platform::to_utf8(line);
          if (variants.back().width == 0)
            return {};
        }
      lines.push_back(std::move(variants));
    }
    return lines;
  }

  s_fake_theme_mgr m_theme;
  s_text_shapes m_shapes;
  bool m_loaded = false;
};

} // namespace s_core::s_test
