#pragma once
#include "shared/export.h"
#include "shared/i_unitmaster.h"
#include "unitmaster/s_unitmaster_exeption.h"

namespace s_core::s_devices {

// A new device controller with reference count 1 and no modules or devices;
// null only when memory runs out. Its modules lie in the devices/ folder
// beside this library. Its last release throws s_unitmaster_exeption when a
// device is still held elsewhere.
KVR_EXPORT i_unitmaster* create_unitmaster();

} // namespace s_core::s_devices
