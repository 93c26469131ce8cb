/*
 * Two checks on GL driver texts: check_driver rejects the generic software renderer by vendor and
 * any version number of 1.1 or lower, and software_rasteriser looks for processor-drawn renderer
 * names as substrings.
 */
#include "graphics/driver_check.h"

#include <charconv>
#include <cstring>
#include <initializer_list>

namespace s_core::s_graph {

e_driver_check check_driver(const char* vendor, const char* version_text, double* version) {
  *version = 0;
  if (vendor && std::strstr(vendor, "Microsoft Corporation"))
    return e_driver_check::software_renderer;
  if (version_text) {
    // The number ends at the first character that cannot continue it ("1.1.0" is 1.1).
    const char* end = version_text + std::strlen(version_text);
    std::from_chars(version_text, end, *version, std::chars_format::fixed);
  }
  // A null version text, or one not starting with a number, leaves 0, so it counts as old.
  return *version <= 1.1 ? e_driver_check::old_version : e_driver_check::accepted;
}

bool software_rasteriser(const char* renderer) {
  if (!renderer)
    return false;
  for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
    if (std::strstr(renderer, name))
      return true;
  return false;
}

} // namespace s_core::s_graph
