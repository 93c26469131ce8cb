#include "panelset/panels/s_gui_screenshot_panel.h"

#include "panelset/panels/make_panel.h"
#include "shared/i_bitmap_resource.h"

namespace s_core::s_gui {

// A load still running would call into the panel once it is gone: the
// request is withdrawn (which waits for a delivery under way) and its tiles
// let go before the manager is.
s_gui_screenshot_panel::~s_gui_screenshot_panel() {
  if (m_theme) {
    std::wstring path;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_picture = nullptr;
      path.swap(m_path);
    }
    withdraw(path);
  }
  safe_release(m_theme);
}

// UI thread, without m_lock: a delivery of the path may be waiting for it.
void s_gui_screenshot_panel::withdraw(const std::wstring& path) {
  if (path.empty())
    return;
  m_theme->release_picture(path.c_str());
  // After the release: tiles a delivery built meanwhile go too.
  m_theme->clear_union_bitmap(path.c_str());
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
  // Its request and decoded picture go too, unless it is asked for again;
  // then its tiles (after the release: also those a delivery under way
  // builds).
  if (!shown.empty() && shown != (path ? path : L""))
    m_theme->release_picture(shown.c_str());
  m_theme->clear_union_bitmap(shown.c_str());
  m_theme->request_picture(path ? path : L"", this, 0, 0);
}

void s_gui_screenshot_panel::on_bitmap_loaded(const wchar_t* path, s_resources::i_bitmap_resource* picture,
                                              int, int, const s_resources::s_bitmap_error* error) {
  if ((error && error->code != 0) || !m_theme)
    return;
  const std::wstring delivered = path ? path : L"";
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_path != delivered)
      return; // a request that was overtaken
  }
  // Tiles of a large picture take a while to build: drawing goes on
  // meanwhile. A newer request that overtakes this one withdraws the path,
  // which waits for this delivery and then lets its tiles go.
  s_graph::i_bitmap_union* tiles = m_theme->get_union_bitmap(delivered.c_str(), picture);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_path != delivered)
      return;
    m_picture = tiles;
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
