#pragma once
#include <string>

#include "hosts/chartbridge/component/s_registry_store.h"

namespace s_core::s_chartbridge {

// What the control library writes into the component store for the
// library file `module` (its own file): both ProgIDs, the class with its
// server, and the application identifier. Earlier entries of these keys are
// replaced. False when the store cannot hold the path (nothing is added).
bool add_registration(s_component::s_registry_store& store, const std::wstring& module);
// Takes them out again; every other entry stays.
void remove_registration(s_component::s_registry_store& store);

} // namespace s_core::s_chartbridge
