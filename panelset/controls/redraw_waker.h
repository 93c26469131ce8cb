#pragma once

#include "shared/export.h"

namespace s_core::s_gui {

// Who hears that the display needs a frame. The host's drawing tick sleeps
// while nothing is to be drawn; a control without a parent (the root frame,
// the tooltip) that becomes invalidated wakes it through the waker, on
// whichever thread invalidated it. One waker for the process: the host's
// wakes the drawing tick of every display in it, so several displays share
// it; whoever sets it again sets the same.
using redraw_waker = void (*)();

// Any thread; null: nobody hears.
KVR_EXPORT void set_redraw_waker(redraw_waker waker);
// Calls the waker set, if any.
KVR_EXPORT void wake_redraw();

} // namespace s_core::s_gui
