#pragma once
#include "shared/i_bitmap_resource.h"

namespace s_core::s_resources {

// The frame last shown in the window whose main context is current on the
// calling thread (the UI thread), width x height pixels from its upper-left
// corner, as a picture: the front buffer of a double-buffered window, the
// only buffer of a single-buffered one. Null (logged) when the size is no
// picture's, GL cannot read it or memory runs out.
i_bitmap_resource* capture_frame(int width, int height);

} // namespace s_core::s_resources
