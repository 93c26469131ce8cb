// The plain entry points of fleetcast.dev.
#include <new>

#include "devices/fleetcast/s_ridivi_device.h"
#include "shared/device_module.h"

using namespace s_core::s_devices;

KVR_DEVICE_EXPORT i_device* create_device_object() {
  try {
    return new s_ridivi_device();
  } catch (const std::exception&) {
    return nullptr; // no memory, or no thread for its I/O
  }
}

KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"RIDIVI";
}

KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
  return nullptr;
}
