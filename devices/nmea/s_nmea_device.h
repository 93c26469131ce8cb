#pragma once
#include "devices/nmea/s_nmea_input.h"
#include "devices/pingnode/s_device.h"

namespace s_core::s_devices {

// The NMEA input device behind the device contract: the work itself (reading
// sentences, the sensors, the outputs, the state gates) is the input's; this
// class hands it the configuration, the link and the store.
//
// Members are destroyed before the base, so the input unsubscribes and lets
// go of its link before the base releases the store.
class s_nmea_device final : public s_device {
public:
  // Looks the configured link up and hooks the input to it; the link stays
  // closed until the application's first state packet.
  void bind_links(s_io::i_wirehub* wirehub) override;
  void set_storage(s_proto::i_storage_packets* storage) override;
  // The device takes no parameters and answers no queries.
  bool set_param(const wchar_t* name, s_variant* value) override;
  bool get_param(const wchar_t* name, s_variant* value) override { return false; }
  void tick(unsigned elapsed_ms) override { m_input.tick(elapsed_ms); }
  void apply_config() override { m_input.configure(entry().node); }

private:
  s_nmea::s_nmea_input m_input;
};

} // namespace s_core::s_devices
