#pragma once
#include <wx/image.h>

namespace s_core::s_platform {
struct s_dib;
}

namespace s_core::s_dialogs {

// A picture of ours as the toolkit takes it (RGB, rows top-down).
wxImage image_of(const s_platform::s_dib& picture);

} // namespace s_core::s_dialogs
