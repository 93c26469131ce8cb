// The plain entry points of kosval.dev.
#include <new>

#include "devices/kosval/s_kosval_device.h"
#include "shared/device_module.h"

using namespace s_core::s_devices;

// The nothrow new yields null when allocation fails, so no exception leaves the exported function.
KVR_DEVICE_EXPORT i_device* create_device_object() {
  return new (std::nothrow) s_kosval_device();
}

KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"KOSVAL";
}

// This device offers no tuner object.
KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
  return nullptr;
}
