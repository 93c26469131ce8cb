#pragma once
#include <atomic>
#include <vector>

#include "devices/pingnode/s_device.h"
#include "devices/recaster/packet_filter.h"
#include "devices/recaster/s_nmea_composer.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_navigation.h"

namespace s_core::s_devices {

// Turns the sounder's measurements back into NMEA sentences: subscribes to the
// configured packet ids, composes one sentence per packet and publishes it as
// "NMA1" for the NMEA device to write out. It has no link.
//
// Everything but set-up runs on the packet store's dispatcher thread; the
// sentence record and the "NMA1" payload are used there alone. No lock.
class s_recaster_device final : public s_device, public s_proto::i_listener_event_packet {
public:
  ~s_recaster_device() override;

  void bind_links(s_io::i_wirehub*) override {}
  // Keeps the store, then subscribes every filter entry in configured order.
  void set_storage(s_proto::i_storage_packets* storage) override;
  bool set_param(const wchar_t* name, s_variant* value) override;
  bool get_param(const wchar_t* name, s_variant* value) override;
  void apply_config() override;

  void on_packet(s_proto::i_packet* packet) override;

private:
  void unsubscribe();

  std::vector<s_packet_filter_entry> m_filter;
  // What the store was given, so a later configuration cannot leave a
  // subscription behind.
  std::vector<s_packet_filter_entry> m_subscribed;
  std::atomic<bool> m_disabled{false};
  s_nmea::s_nmea_composer m_composer;
  s_data::s_nmea_message_struct m_message;
};

} // namespace s_core::s_devices
