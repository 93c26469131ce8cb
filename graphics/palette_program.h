#pragma once

namespace s_core::s_graph {

// The "palette" fragment program: looks every echo texel (unit 0) up in the
// palette texture (unit 1). For an echo texel (r, g) and gain E (y of
// environment parameter 0): below g = 0.5 the palette is read at
// (r, 1 - clamp(2 g E, 0, 1)); from g = 0.5 on at (1, 2 (g - 0.5)), without gain.
extern const char palette_program_text[];

} // namespace s_core::s_graph
