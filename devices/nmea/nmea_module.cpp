// The plain entry points of nmea.dev.
#include <new>

#include "devices/nmea/s_nmea_device.h"
#include "devices/nmea/s_nmea_device_tuner.h"
#include "shared/device_module.h"

using namespace s_core::s_devices;

KVR_DEVICE_EXPORT i_device* create_device_object() {
  return new (std::nothrow) s_nmea_device();
}

KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"NMEA";
}

// The tuner tells the configuration utility the sentence groups.
KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
  return new (std::nothrow) s_nmea_device_tuner();
}
