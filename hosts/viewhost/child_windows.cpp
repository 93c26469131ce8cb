/*
 * Gives a wx child window's GTK widget a native X window once it is realised, and paints the
 * child's background colour under its contents on each draw.
 */
#include "hosts/viewhost/child_windows.h"

#include <gtk/gtk.h>

namespace s_core::s_viewhost {
namespace {

void own_x_window(GtkWidget* widget, gpointer) {
  if (GdkWindow* window = gtk_widget_get_window(widget))
    gdk_window_ensure_native(window);
}

// Before the window's contents; they paint over it.
gboolean paint_background(GtkWidget*, cairo_t* cr, gpointer child) {
  const wxColour c = static_cast<wxWindow*>(child)->GetBackgroundColour();
  cairo_set_source_rgb(cr, c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0);
  cairo_paint(cr);
  // FALSE lets the widget's own draw handlers run after this one and paint the contents.
  return FALSE;
}

} // namespace

void keep_above_gl(wxWindow* child) {
  GtkWidget* widget = child->GetHandle();
  if (!widget)
    return;
  // A widget that is already realised will not see the realize signal again, so it gets its native
  // window now.
  if (gtk_widget_get_realized(widget))
    own_x_window(widget, nullptr);
  g_signal_connect_after(widget, "realize", G_CALLBACK(own_x_window), nullptr);
  g_signal_connect(widget, "draw", G_CALLBACK(paint_background), child);
}

} // namespace s_core::s_viewhost
