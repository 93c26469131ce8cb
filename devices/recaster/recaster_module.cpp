// The plain entry points of recaster.dev.
#include <new>

#include "devices/recaster/s_recaster_device.h"
#include "shared/device_module.h"

using namespace s_core::s_devices;

// Nothrow new returns null when allocation fails instead of throwing.
KVR_DEVICE_EXPORT i_device* create_device_object() {
  return new (std::nothrow) s_recaster_device();
}

KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"RECASTER";
}

// The converter has no tuner, so this entry point always answers null.
KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
  return nullptr;
}
