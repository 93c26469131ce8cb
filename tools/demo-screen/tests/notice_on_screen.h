#pragma once
// Reading the display program's notice off the screen: the text as the
// notice draws it (the theme's font in a frame as large as the display makes
// it, the lines centred), found in the window's pixels.
#include <memory>
#include <string>

#include "panelset/panels/i_gui_title_panel.h"
#include "platform/utf16.h"
#include "shared/i_font.h"
#include "tests/support/fake_theme_mgr.h"
#include "tests/support/poll_until.h"
#include "tests/support/theme_module.h"
#include "tools/demo-screen/tests/screen_text.h"
#include "viewshell/core/notice_texts.h"

// Last: X's macros clash with other names.
#include "tools/demo-screen/operator_hand.h"

namespace s_core::s_test {

class s_notice_on_screen {
public:
  // Whether `text` shows in the window as the notice draws it; waits for it.
  bool shows(const s_demo::s_operator_hand& hand, const std::wstring& text, int limit_ms = 30000) {
    if (!m_loaded) {
      std::wstring error;
      m_loaded = m_shapes.ready() &&
                 fill_from_theme_module(m_theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                        {{L"bmp_groupbox"}, {L"sns_font_18"}, {}}, error);
      EXPECT_TRUE(m_loaded) << s_platform::to_utf8(error);
    }
    s_graph::i_font* font = m_theme.get_font(L"sns_font_18");
    if (!font)
      return false;
    std::unique_ptr<s_gui::i_gui_title_panel, s_releaser> panel(s_gui::create_title_panel());
    panel->set_font(font);
    panel->set_text(text.c_str());
    const s_app::s_notice_size size = s_app::notice_size(font, text);
    const s_text_shape shape = m_shapes.panel_texts(panel.get(), size.width, size.height);
    EXPECT_GT(shape.width, 0);
    return shape.width > 0 && poll_until(
                                  [&] {
                                    const s_screen_rect r = hand.on_screen();
                                    const s_picture::s_png_image shot{r.width, r.height, hand.pixels()};
                                    return !find_text(shot, shape, {0, 0, shot.width, shot.height}).empty();
                                  },
                                  limit_ms);
  }

private:
  struct s_releaser {
    void operator()(i_ref* p) const { p->i_ref::release(); }
  };
  s_fake_theme_mgr m_theme;
  s_text_shapes m_shapes;
  bool m_loaded = false;
};

} // namespace s_core::s_test
