// Stands in for a device module the tree does not build yet, so that the
// utility's start-up, which loads every device module it knows, can run in
// tests. The utility never creates a device, and asks tuners only of the
// sounder and NMEA modules.
#include "shared/device_module.h"

KVR_DEVICE_EXPORT s_core::s_devices::i_device* create_device_object() {
  return nullptr;
}

KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"STANDIN";
}

KVR_DEVICE_EXPORT s_core::s_devices::i_device_tuner* create_tuner_device_object() {
  return nullptr;
}
