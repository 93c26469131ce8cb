#pragma once

#include "shared/export.h"

namespace s_core::s_gui {

// The thread that draws the controls: the one that last took a root's
// redraw requests. Before any frame, every thread counts as it (nothing
// draws yet, so nothing moves a control concurrently).
//
// One thread for the process, not one per display: every display of a
// process (embedded controls side by side) draws on the UI thread. A display
// drawn on a thread of its own would let that thread invalidate the other
// displays' controls directly while they draw.
KVR_EXPORT void note_drawing_thread();
KVR_EXPORT bool on_drawing_thread();

} // namespace s_core::s_gui
