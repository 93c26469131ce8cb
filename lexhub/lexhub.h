#pragma once
#include "shared/export.h"
#include "shared/i_lang_controller.h"

namespace s_core::s_resources {

// A new language controller with reference count 1 and no pack loaded; null
// only when memory runs out. Its packs lie in the language/ folder beside
// this library.
KVR_EXPORT i_lang_controller* create_lexhub();

} // namespace s_core::s_resources
