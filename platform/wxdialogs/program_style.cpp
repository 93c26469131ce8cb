#include "platform/wxdialogs/program_style.h"

#include <gtk/gtk.h>

namespace s_core::s_dialogs {
namespace {

// The providers of the program's style, on the default screen while set:
// the colours of the toolkit's parts, and the disabled look above the
// colours the toolkit gives a window of its own (which would otherwise
// draw a disabled control as an enabled one).
GtkCssProvider* g_provider = nullptr;          // UI thread only
GtkCssProvider* g_disabled_provider = nullptr; // UI thread only

void drop(GdkScreen* screen, GtkCssProvider*& provider) {
  if (!provider)
    return;
  if (screen)
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider));
  g_object_unref(provider);
  provider = nullptr;
}

GtkCssProvider* added(GdkScreen* screen, const std::string& css, guint priority) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider), priority);
  return provider;
}

} // namespace

void set_program_style(const s_system_colours* colours) {
  GdkScreen* screen = gdk_screen_get_default();
  drop(screen, g_provider);
  drop(screen, g_disabled_provider);
  if (!colours || !screen)
    return;
  g_provider = added(screen, program_style_css(*colours), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Above the user's priority, at which the toolkit gives a window its own
  // colours.
  g_disabled_provider = added(screen, disabled_style_css(*colours), GTK_STYLE_PROVIDER_PRIORITY_USER + 1);
}

} // namespace s_core::s_dialogs
