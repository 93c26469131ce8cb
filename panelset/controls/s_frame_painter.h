#pragma once
#include <chrono>
#include <functional>

#include "panelset/controls/i_gui_ctrl.h"
#include "panelset/controls/paint_cover.h"
#include "panelset/controls/s_dirty_region.h"
#include "shared/export.h"

namespace s_core::s_gui {

// Draws the frames of the control tree with the tooltip over it. When the
// surface keeps the frame it showed, a frame repaints and shows only what
// the controls asked for (each rectangle cut out of the kept frame and
// painted over); otherwise, and after anything that loses the kept frame,
// the whole window. In a partial frame, the parts that an echogram paints
// opaquely get nothing drawn under it (see paint_cover.h). UI thread.
class KVR_EXPORT s_frame_painter {
public:
  // The next frame is drawn whole (the window changed size, or was exposed),
  // and so is every frame of the settling time after: the software driver
  // may take the drawable's new size only some swaps later, and a frame
  // drawn at the old size would stay on the screen until something else
  // asks for one.
  void forget_frame() {
    m_kept = false;
    m_resized = true;
    m_settle_until = std::chrono::steady_clock::now() + settle_time;
    m_settle_frames = settle_frames;
  }
  // The next frame is drawn whole, taking the requests as any frame does
  // (for measuring a full repaint against the frames it saves).
  void repaint_whole() { m_kept = false; }
  // Settling lasts this long and this many frames, whichever ends later.
  static constexpr std::chrono::milliseconds settle_time{1000};
  static constexpr int settle_frames = 3;
  // A partial frame cut into more passes than this is drawn whole, in one
  // plain pass: each pass walks the tree and issues its drawing again. On
  // the software rasteriser at 1280x1024 four transceivers' echo frames cut
  // into 32 passes over three quarters of the window still cost a fifth
  // less than plain passes (18.3 against 22.6 % of a core), so the limit
  // lies above what the display cuts into.
  static constexpr size_t max_cut_passes = 64;
  // Takes the roots' requests and draws them; `whole` draws the whole window
  // and leaves the root's requests (the host wants it redrawn every tick).
  // `before_present` runs with the complete frame in the back buffer. True
  // when a frame was drawn whole.
  bool paint(s_graph::i_double_buffer* surface, i_gui_ctrl* root, i_gui_ctrl* tooltip, bool whole,
             const std::function<void()>& before_present);

private:
  void paint_piece(s_graph::i_double_buffer* surface, i_gui_ctrl* root, i_gui_ctrl* tooltip,
                   const s_paint_piece& piece);
  // The passes of a partial frame into m_pieces; false past max_cut_passes.
  bool cut(s_graph::i_double_buffer* surface, i_gui_ctrl* root);

  s_dirty_region m_region;
  std::vector<s_cover_rect> m_covers;
  std::vector<s_paint_piece> m_pieces;
  std::vector<s_paint_piece> m_cut;
  bool m_kept = false;
  bool m_resized = true;
  std::chrono::steady_clock::time_point m_settle_until{};
  int m_settle_frames = 0;
};

} // namespace s_core::s_gui
