#include "panelset/controls/s_frame_painter.h"

#include "panelset/controls/paint_area.h"

namespace s_core::s_gui {

void s_frame_painter::paint(s_graph::i_double_buffer* surface, i_gui_ctrl* root, i_gui_ctrl* tooltip,
                            bool whole, const std::function<void()>& before_present) {
  m_region.reset(surface->width(), surface->height());
  const bool keeps = surface->keeps_frame();
  if (whole || !keeps || !m_kept)
    m_region.add_all();
  if (root && !whole)
    root->take_dirty(&m_region);
  if (tooltip)
    tooltip->take_dirty(&m_region);
  if (m_region.empty())
    return;
  const std::vector<s_graph::s_rect>& rects = m_region.rects();
  const bool all = m_region.all();
  for (const s_graph::s_rect& rect : rects) {
    if (!all) {
      surface->begin_region(&rect);
      set_paint_area(&rect);
    }
    if (surface->clear()) {
      if (root)
        root->paint(surface);
      if (tooltip)
        tooltip->paint(surface);
    }
    if (!all) {
      set_paint_area(nullptr);
      surface->end_region();
    }
  }
  before_present();
  // The first frame after a resize is swapped: the window system hands the
  // drawable its new size at a swap. The next frame is drawn whole and kept.
  const bool settling = m_settle_frames > 0 || std::chrono::steady_clock::now() < m_settle_until;
  if (m_settle_frames > 0)
    --m_settle_frames;
  if (keeps && !m_resized && !settling) {
    m_kept = surface->present_region(rects.data(), int(rects.size()));
    // Not shown by region: the frame drawn is whole in the back buffer.
    if (!m_kept)
      surface->present();
  } else {
    surface->present();
    m_kept = false;
    // Drawn at the size the drawable had before the swap: again, now that
    // the drawable has the window's size (whether frames are kept or not:
    // nothing else may ask for a frame soon).
    if ((m_resized || settling) && root)
      root->invalidate();
  }
  m_resized = false;
}

} // namespace s_core::s_gui
