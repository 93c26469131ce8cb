#pragma once
#include "shared/export.h"
#include "shared/i_wirehub.h"

namespace s_core::s_io {

// A new link controller with reference count 1 and no modules or links; null
// only when memory runs out.
KVR_EXPORT i_wirehub* create_wirehub();

} // namespace s_core::s_io
