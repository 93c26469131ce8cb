#pragma once
#include "shared/i_device.h"
#include "shared/i_device_tuner.h"

// The plain C entry points of a device module (*.dev), looked up by name by
// the device controller. Every module defines all three.
#define KVR_DEVICE_EXPORT extern "C" __attribute__((visibility("default")))

// A new device with reference count 1; null when it cannot be made.
KVR_DEVICE_EXPORT s_core::s_devices::i_device* create_device_object();
// The module's device-type id ("KTRBn", "PLAYER", ...): a constant text valid
// while the module is loaded.
KVR_DEVICE_EXPORT const wchar_t* get_device_guid();
// A new tuner with reference count 1; null for a module without a tuner.
KVR_DEVICE_EXPORT s_core::s_devices::i_device_tuner* create_tuner_device_object();

namespace s_core::s_devices {

using create_device_object_fn = i_device* (*)();
using get_device_guid_fn = const wchar_t* (*)();
using create_tuner_device_object_fn = i_device_tuner* (*)();

} // namespace s_core::s_devices
