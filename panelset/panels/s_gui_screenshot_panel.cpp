#include "panelset/panels/s_gui_screenshot_panel.h"

#include "panelset/panels/make_panel.h"
#include "shared/i_bitmap_resource.h"

namespace s_core::s_gui {

s_gui_screenshot_panel::~s_gui_screenshot_panel() {
  safe_release(m_theme);
}

void s_gui_screenshot_panel::set_theme_mgr(s_resources::i_theme_mgr* theme) {
  if (m_theme || !theme)
    return;
  theme->add_ref();
  m_theme = theme;
}

void s_gui_screenshot_panel::show_picture(const wchar_t* path) {
  if (!m_theme)
    return;
  std::wstring shown = path ? path : L"";
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_picture = nullptr;
    m_path.swap(shown);
  }
  // `shown` now holds the path asked for before (empty the first time).
  m_theme->clear_union_bitmap(shown.c_str());
  m_theme->request_picture(path ? path : L"", this, 0, 0);
}

void s_gui_screenshot_panel::on_bitmap_loaded(const wchar_t* path, s_resources::i_bitmap_resource* picture,
                                              int, int, const s_resources::s_bitmap_error* error) {
  if ((error && error->code != 0) || !m_theme)
    return;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_path != (path ? path : L""))
      return; // a request that was overtaken
    m_picture = m_theme->get_union_bitmap(m_path.c_str(), picture);
  }
  invalidate();
}

void s_gui_screenshot_panel::draw(i_double_buffer* surface) {
  static const tpl_s_color<uint8_t> opaque{255, 255, 255, 255};
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_picture)
    return;
  const s_rect whole{0, 0, get_width(), get_height()};
  surface->draw_union(m_picture, &whole, &opaque);
}

s_graph::i_bitmap_union* s_gui_screenshot_panel::picture() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_picture;
}

i_gui_screenshot_panel* create_screenshot_panel() {
  return make_panel<s_gui_screenshot_panel>();
}

} // namespace s_core::s_gui
