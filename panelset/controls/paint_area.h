#pragma once
#include "shared/export.h"
#include "shared/graph_types.h"

namespace s_core::s_gui {

// The rectangle (window pixels, y down) a partial frame paints now, set by
// the frame painter around each pass; null while a frame is painted whole
// and outside frames. Controls wholly outside it are not painted, since
// every drawing there would be cut away. UI thread.
//
// One area for the process, not one per display: the displays of a process
// (embedded controls side by side) all paint on the UI thread, one pass at a
// time, so a pass never meets another's area. This state, the pass of
// paint_cover.h and drawing_thread.h rest on that one drawing thread.
KVR_EXPORT const s_graph::s_rect* paint_area();
KVR_EXPORT void set_paint_area(const s_graph::s_rect* rect);

// How far a control may draw outside its own rectangle (a view's frame
// does, by two pixels) and still be painted where it does.
constexpr int paint_overdraw = 8;

// Whether a control at `rect` (window pixels) is painted in the current pass.
KVR_EXPORT bool in_paint_area(const s_graph::s_rect& rect);
// Whether the current pass repaints all of `rect` (window pixels).
bool wholly_in_paint_area(const s_graph::s_rect& rect);
// Whether the current pass repaints any pixel of `rect` (window pixels).
bool meets_paint_area(const s_graph::s_rect& rect);

} // namespace s_core::s_gui
