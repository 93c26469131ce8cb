// The plain entry points of archdeck.dev.
#include <new>

#include "devices/archdeck/s_player_device.h"
#include "shared/device_module.h"

using namespace s_core::s_devices;

// The device starts its play thread: a thread that cannot be made leaves no
// device.
KVR_DEVICE_EXPORT i_device* create_device_object() {
  try {
    return new s_tape_deck::s_player_device();
  } catch (...) {
    return nullptr;
  }
}

KVR_DEVICE_EXPORT const wchar_t* get_device_guid() {
  return L"PLAYER";
}

KVR_DEVICE_EXPORT i_device_tuner* create_tuner_device_object() {
  return nullptr;
}
