#include "platform/wxdialogs/program_style.h"

#include <gtk/gtk.h>

namespace s_core::s_dialogs {
namespace {

// The one provider of the program's style, on the default screen while set.
GtkCssProvider* g_provider = nullptr; // UI thread only

} // namespace

void set_program_style(const s_system_colours* colours) {
  GdkScreen* screen = gdk_screen_get_default();
  if (g_provider) {
    if (screen)
      gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_provider));
    g_object_unref(g_provider);
    g_provider = nullptr;
  }
  if (!colours || !screen)
    return;
  g_provider = gtk_css_provider_new();
  const std::string css = program_style_css(*colours);
  gtk_css_provider_load_from_data(g_provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

} // namespace s_core::s_dialogs
