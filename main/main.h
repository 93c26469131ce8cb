#pragma once
#include "shared/export.h"
#include "shared/i_main.h"

namespace s_core {

// The display's main controller with reference count 1 and nothing created
// yet; null only when memory runs out. Also seeds the C library's random
// generator from the millisecond tick count.
KVR_EXPORT i_main* create_main_object();

} // namespace s_core
