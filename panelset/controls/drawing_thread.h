#pragma once

namespace s_core::s_gui {

// The thread that draws the controls: the one that last took a root's
// redraw requests. Before any frame, every thread counts as it (nothing
// draws yet, so nothing moves a control concurrently).
void note_drawing_thread();
bool on_drawing_thread();

} // namespace s_core::s_gui
