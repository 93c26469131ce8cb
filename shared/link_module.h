#pragma once
#include "shared/i_link_enumerator.h"

// The plain C entry points of a link module (*.lci), looked up by name by the
// link controller. A module defines all three; only init_link and
// create_link_enumerator are required.
#define KVR_LINK_EXPORT extern "C" __attribute__((visibility("default")))

// Prepares the module's platform services; false refuses the module.
KVR_LINK_EXPORT bool init_link();
// Undoes init_link; called once before the module is unloaded.
KVR_LINK_EXPORT void done_link();
// A new enumerator with reference count 1; null only when memory runs out.
KVR_LINK_EXPORT s_core::s_io::i_link_enumerator* create_link_enumerator();

namespace s_core::s_io {

using init_link_fn = bool (*)();
using done_link_fn = void (*)();
using create_link_enumerator_fn = i_link_enumerator* (*)();

} // namespace s_core::s_io
