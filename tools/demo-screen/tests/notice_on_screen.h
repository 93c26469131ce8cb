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
    return reads_as(hand, text, text, limit_ms);
  }

  // Whether `text` shows as `shows` finds it and, where `misread` (the same
  // lines with some glyphs in others' places, as wide) differs from it, the
  // pixels are `text`'s glyphs: the text's colour where its glyph covers and
  // `misread`'s does not, the ground's where the other way round; a line of
  // `misread` drawn as its line of `text` is (the font stands one glyph in
  // for another) reads as neither. Finding a line lets a few pixels be off,
  // as many as a small glyph's difference.
  bool reads_as(const s_demo::s_operator_hand& hand, const std::wstring& text, const std::wstring& misread,
                int limit_ms = 30000) {
    load();
    s_graph::i_font* font = m_theme.get_font(L"sns_font_18");
    if (!font)
      return false;
    const std::vector<std::vector<s_text_shape>> lines = line_shapes(font, text);
    const std::vector<std::vector<s_text_shape>> others =
        misread == text ? lines : line_shapes(font, misread);
    if (lines.empty() || others.size() != lines.size())
      return false;
    const auto colour = m_theme.get_color(L"windows_text");
    const auto pixel = [](const s_picture::s_png_image& shot, int x, int y) {
      return &shot.rgba[(size_t(y) * size_t(shot.width) + size_t(x)) * 4];
    };
    const auto distance = [](const uint8_t* a, const uint8_t* b) {
      return std::abs(int(a[0]) - int(b[0])) + std::abs(int(a[1]) - int(b[1])) +
             std::abs(int(a[2]) - int(b[2]));
    };
    const auto in_colour = [&](const s_picture::s_png_image& shot, const s_text_shape& shape, s_spot_xy at) {
      const uint8_t ink[] = {colour.r, colour.g, colour.b};
      return distance(pixel(shot, at.x + shape.core.x, at.y + shape.core.y), ink) <= 48;
    };
    // Where the two lines' glyphs differ, the screen is nearer `text`'s.
    // Both are drawn in frames of one size: their boxes are laid over each
    // other where the frames put them.
    const auto own_glyphs = [&](const s_picture::s_png_image& shot, const s_text_shape& shape,
                                const s_text_shape& other, s_spot_xy at) {
      const auto cover = [](const s_text_shape& t, int fx, int fy) {
        const int x = fx - t.origin.x, y = fy - t.origin.y;
        return x >= 0 && y >= 0 && x < t.width && y < t.height ? t.at(x, y) : 0.0f;
      };
      const uint8_t* ink = pixel(shot, at.x + shape.core.x, at.y + shape.core.y);
      const uint8_t* ground = pixel(shot, at.x, at.y); // the margin clear of the glyphs
      size_t differing = 0, own = 0;
      const int left = std::min(shape.origin.x, other.origin.x),
                top = std::min(shape.origin.y, other.origin.y);
      const int right = std::max(shape.origin.x + shape.width, other.origin.x + other.width);
      const int bottom = std::max(shape.origin.y + shape.height, other.origin.y + other.height);
      for (int fy = top; fy < bottom; ++fy)
        for (int fx = left; fx < right; ++fx) {
          const float mine = cover(shape, fx, fy), theirs = cover(other, fx, fy);
          const int sx = at.x + fx - shape.origin.x, sy = at.y + fy - shape.origin.y;
          if (std::abs(mine - theirs) < 0.5f || sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height)
            continue;
          const uint8_t* seen = pixel(shot, sx, sy);
          const uint8_t* nearer = mine > theirs ? ink : ground;
          const uint8_t* farther = mine > theirs ? ground : ink;
          ++differing;
          own += distance(seen, nearer) < distance(seen, farther);
        }
      // Texts that differ and draw alike: a glyph stands in for another.
      return differing == 0 ? shape.text == other.text : own * 10 >= differing * 9;
    };
    const int line_height = int(font->line_height());
    return s_demo::wait_for(
        [&] {
          const s_screen_rect r = hand.on_screen();
          const s_picture::s_png_image shot{r.width, r.height, hand.pixels()};
          // The first line anywhere, each next one in the rows below it.
          s_area area{0, 0, shot.width, shot.height};
          for (size_t l = 0; l < lines.size(); ++l) {
            const std::vector<s_text_shape>& variants = lines[l];
            bool found = false;
            for (size_t v = 0; v < variants.size() && !found; ++v)
              for (const s_spot_xy& at : find_text(shot, variants[v], area))
                if (in_colour(shot, variants[v], at) && own_glyphs(shot, variants[v], others[l][v], at)) {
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
          variants.back().text = line;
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
