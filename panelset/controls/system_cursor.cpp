/*
 * Forwards shape requests to the single installed host; with none installed, a request is dropped.
 */
#include "panelset/controls/system_cursor.h"

namespace s_core::s_gui {

namespace {
i_cursor_host* g_host = nullptr; // UI thread only
}

void set_cursor_host(i_cursor_host* host) {
  g_host = host;
}

void set_system_cursor(e_system_cursor cursor) {
  if (g_host)
    g_host->set_cursor(cursor);
}

} // namespace s_core::s_gui
