// The plain entry points of recorder.dev.
#include <new>

#include "devices/recorder/s_recorder_device.h"
#include "shared/device_module.h"

using namespace s_core::s_devices;

// Gives null when allocation fails instead of throwing.
KVR_DEVICE_EXPORT i_device* create_device_object() {
  return new (std::nothrow) s_recorder_device();
}

// The fixed identifier of this device module.
KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"RECORDER";
}

// The recorder has no tuner, so this is always null.
KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
  return nullptr;
}
