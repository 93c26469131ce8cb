#pragma once

#include "shared/export.h"

namespace s_core::s_graph {

enum class e_driver_check {
  accepted,
  software_renderer, // the vendor text names the generic software renderer
  old_version,       // version 1.1 or lower
};

// Decides on the GL vendor and version texts whether the driver can draw the
// display. `version` gets the leading number of the version text (0 when
// there is none).
KVR_EXPORT e_driver_check check_driver(const char* vendor, const char* version_text, double* version);

// Whether the GL_RENDERER text names a rasteriser that draws on the
// processor (Mesa's llvmpipe, softpipe or swrast): there each frame costs
// the processor every pixel it fills.
KVR_EXPORT bool software_rasteriser(const char* renderer);

} // namespace s_core::s_graph
