#pragma once
#include <wx/window.h>

namespace s_core::s_viewhost {

// Makes a child window of the GL view one that the view's frames cannot
// cover: the application docks its settings panel and file choosers on the
// view, and GL draws over the whole X window of the view, painted-in
// children included. The child gets an X window of its own once it is
// realised (the X server then keeps GL out of it), and since the toolkit
// paints the background of a window only through its top-level window, the
// child's own background is painted under its contents (its colour as it is
// then, themes change it).
void keep_above_gl(wxWindow* child);

} // namespace s_core::s_viewhost
