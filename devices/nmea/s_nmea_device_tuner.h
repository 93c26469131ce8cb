#pragma once
#include "devices/pingnode/s_device_tuner.h"

namespace s_core::s_devices {

// The NMEA module's tuner: it only tells the configuration utility which
// sentence groups the device reads and writes ("groups"). It sends no
// requests and ignores what its link receives.
class s_nmea_device_tuner final : public s_device_tuner {
public:
  bool get_param(const wchar_t* name, s_variant* value) override;
  void on_receive(unsigned char*, unsigned, unsigned) override {}
  bool request(const wchar_t*, s_variant*) override { return false; }
};

} // namespace s_core::s_devices
