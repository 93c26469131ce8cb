#pragma once

#include "shared/export.h"

namespace s_core::s_gui {

// The pointer shapes a control may ask the window for.
enum class e_system_cursor {
  arrow,
  size_ns, // vertical resize: over a bar between stacked items
  size_we, // horizontal resize: over a bar between rows side by side
};

// The host's side: it shows the shape on its window until asked for another.
class i_cursor_host {
public:
  virtual void set_cursor(e_system_cursor cursor) = 0;

protected:
  ~i_cursor_host() = default;
};

// The host installs itself once its window exists and removes itself (null)
// before the window goes; without a host shapes are not shown. UI thread only.
KVR_EXPORT void set_cursor_host(i_cursor_host* host);
void set_system_cursor(e_system_cursor cursor);

} // namespace s_core::s_gui
