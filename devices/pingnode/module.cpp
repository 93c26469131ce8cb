// The entry points of the sounder device module.
#include "devices/pingnode/s_snd_device_tuner.h"
#include "devices/pingnode/s_sounder_device.h"
#include "shared/device_module.h"

using namespace s_core::s_devices;

KVR_DEVICE_EXPORT i_device* create_device_object() {
  return new s_ktrb_network::s_sounder_device();
}

KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"KTRBn";
}

// The tuner comes with the transceiver search and service commands.
KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
  return new s_ktrb_network::s_snd_device_tuner();
}
