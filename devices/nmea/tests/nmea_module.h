#pragma once
#include "tests/support/device_modules.h"

// nmea.dev loaded by the device controller from the program folder, as the
// programs load it; other device modules beside it on request.
class s_nmea_module : public s_core::s_test::s_device_modules {
public:
  static constexpr const wchar_t* path = L"devices/nmea.dev";

  s_core::s_devices::i_device* create(const s_core::s_config_node& node, const wchar_t* module = path) {
    return s_device_modules::create(node, module);
  }
};
