#include "panelset/controls/s_frame_painter.h"

#include "panelset/controls/paint_area.h"

namespace s_core::s_gui {

// One part of a partial frame, cut out of the kept frame. Under a cover
// nothing is drawn until the cover is; should it not be drawn after all,
// the part is painted again plainly.
void s_frame_painter::paint_piece(s_graph::i_double_buffer* surface, i_gui_ctrl* root, i_gui_ctrl* tooltip,
                                  const s_paint_piece& piece) {
  surface->begin_region(&piece.rect);
  set_paint_area(&piece.rect);
  if (piece.cover)
    begin_covered_pass(surface, root, piece.rect, piece.cover);
  bool cleared = surface->clear();
  if (cleared && root)
    root->paint(surface);
  if (piece.cover && !end_covered_pass()) {
    surface->begin_region(&piece.rect);
    cleared = surface->clear();
    if (cleared && root)
      root->paint(surface);
  }
  if (cleared && tooltip)
    tooltip->paint(surface);
  set_paint_area(nullptr);
  surface->end_region();
}

bool s_frame_painter::cut(s_graph::i_double_buffer* surface, i_gui_ctrl* root) {
  if (root)
    find_covers(root, surface, m_covers);
  else
    m_covers.clear();
  m_pieces.clear();
  for (const s_graph::s_rect& rect : m_region.rects()) {
    cut_by_covers(rect, m_covers, m_cut);
    m_pieces.insert(m_pieces.end(), m_cut.begin(), m_cut.end());
    if (m_pieces.size() > max_cut_passes)
      return false;
  }
  return true;
}

bool s_frame_painter::paint(s_graph::i_double_buffer* surface, i_gui_ctrl* root, i_gui_ctrl* tooltip,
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
    return false;
  if (!m_region.all() && !cut(surface, root))
    m_region.add_all();
  const std::vector<s_graph::s_rect>& rects = m_region.rects();
  // A frame drawn whole is drawn in one pass: cut round the echograms it
  // would take a pass for every strip between them, and each pass walks
  // the tree and issues its drawing again, which costs the UI thread more
  // than the layers it saves.
  if (m_region.all()) {
    if (surface->clear()) {
      if (root)
        root->paint(surface);
      if (tooltip)
        tooltip->paint(surface);
    }
  } else {
    for (const s_paint_piece& piece : m_pieces)
      paint_piece(surface, root, tooltip, piece);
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
  return m_region.all();
}

} // namespace s_core::s_gui
