#pragma once
#include "shared/export.h"
#include "shared/i_bitmap_resource.h"

namespace s_core::s_resources {

// The frame being drawn with the main context current on the calling thread
// (the UI thread), width x height pixels from its upper-left corner, as a
// picture: read from the buffer the frame is drawn into (the back buffer of a
// double-buffered window, the frame buffer object bound, the only buffer of a
// single-buffered window), so it is taken after the frame is drawn and before
// it is presented: once swapped, a double-buffered window gives nothing back.
// Null (logged) when the size is no picture's, GL cannot read it, memory runs
// out, or the frame reads back all black, which a drawn frame never is.
KVR_EXPORT i_bitmap_resource* capture_frame(int width, int height);

} // namespace s_core::s_resources
