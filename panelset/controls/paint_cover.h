#pragma once
#include <vector>

#include "panelset/controls/i_gui_ctrl.h"
#include "shared/export.h"
#include "shared/graph_types.h"
#include "shared/i_double_buffer.h"

namespace s_core::s_gui {

// A control that paints every pixel of its rectangle opaquely (an
// echogram). Whatever the tree paints before it inside that rectangle is
// painted over, so a partial frame draws nothing there until painting
// reaches it: the layers under an echogram cost the software rasteriser as
// much as the echogram itself.
class i_paint_cover {
public:
  // The control's window rectangle when painting `root`'s tree on
  // `surface` now would paint all of it opaquely; false when it would not
  // (hidden, in another tree, nothing to draw yet, a translucent palette).
  virtual bool opaque_rect(i_gui_ctrl* root, s_graph::i_double_buffer* surface, s_graph::s_rect* rect) = 0;
  virtual i_gui_ctrl* cover_ctrl() = 0;

protected:
  ~i_paint_cover() = default;
};

// Whether `ctrl` and every parent up to `root` are shown and have a size:
// painting `root` paints `ctrl`. False when `ctrl` is in another tree.
bool painted_with(i_gui_ctrl* ctrl, i_gui_ctrl* root);

// Covers are known while they live (their constructors and destructors),
// in one list for the process under a lock of its own; find_covers takes
// only those of the tree it is given, so several displays may share it.
KVR_EXPORT void add_paint_cover(i_paint_cover* cover);
KVR_EXPORT void remove_paint_cover(i_paint_cover* cover);

// A part of a frame's rectangle, and the cover that paints all of it
// opaquely (null for none).
struct s_paint_piece {
  s_graph::s_rect rect;
  i_paint_cover* cover = nullptr;
};

// A cover's rectangle as found for one frame.
struct s_cover_rect {
  s_graph::s_rect rect;
  i_paint_cover* cover = nullptr;
};

// Below this many pixels a cover's part is not cut out: another pass over
// the tree would cost more than the layers it saves.
constexpr int64_t min_cover_area = 64 * 64;

// `rect` cut into the parts that covers hide wholly (the first cover that
// hides a part takes it) and the parts no cover hides.
KVR_EXPORT void cut_by_covers(const s_graph::s_rect& rect, const std::vector<s_cover_rect>& covers,
                              std::vector<s_paint_piece>& out);
// The live covers of `root`'s tree that would paint opaquely now.
void find_covers(i_gui_ctrl* root, s_graph::i_double_buffer* surface, std::vector<s_cover_rect>& out);

// A pass over `rect` that `cover` hides wholly: nothing is drawn until the
// cover is about to draw its look (reach_paint_cover), which it does when it
// still paints opaquely there. UI thread. One pass for the process: every
// display of a process paints on the UI thread, one pass at a time.
void begin_covered_pass(s_graph::i_double_buffer* surface, i_gui_ctrl* root, const s_graph::s_rect& rect,
                        i_paint_cover* cover);
// Every control about to draw its look tells it; one pointer compare
// unless `ctrl` is the cover.
KVR_EXPORT void reach_paint_cover(const i_gui_ctrl* ctrl, s_graph::i_double_buffer* surface);
// Ends the pass: false when drawing was never opened (the cover was not
// painted, or no longer paints opaquely), and the part must be painted again
// plainly.
bool end_covered_pass();

} // namespace s_core::s_gui
