#include "platform/program_start.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace s_core::s_platform {

std::string missing_display(const char* program) {
  const char* name = std::getenv("DISPLAY");
  if (name && *name) {
    if (Display* display = XOpenDisplay(nullptr)) {
      XCloseDisplay(display);
      return {};
    }
  }
  const std::string which = name && *name ? "the X display " + std::string(name) + " does not answer"
                                          : "no X display was found (DISPLAY is not set)";
  return std::string(program) + ": " + which +
         ": run it in a desktop session, or under a virtual X server (xvfb-run, or tools/xvfb-session of "
         "the source tree)";
}

} // namespace s_core::s_platform
