#pragma once
#include "devices/pingnode/s_device.h"
#include "devices/time/local_clock.h"
#include "devices/time/s_time_gate.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_navigation.h"

namespace s_core::s_devices {

// The fallback source of time and date: once a second, while told to work
// and no external time source is active, publishes the PC's local clock as
// "TME1" and "DAT1" with formatter "LOC" and talker "SD". No link, no
// settings.
//
// Ticks come from the housekeeping thread (the payloads are used there
// alone), packets from the dispatcher thread, commands from the UI thread;
// the gate between them is atomic. No lock.
class s_time_device final : public s_device, public s_proto::i_listener_event_packet {
public:
  explicit s_time_device(t_local_clock clock = read_local_time);
  ~s_time_device() override;

  void bind_links(s_io::i_wirehub*) override {}
  // Keeps the store and listens for "TME1" and "MES1".
  void set_storage(s_proto::i_storage_packets* storage) override;
  // "begin_work" and "stop"; the value is not used.
  bool set_param(const wchar_t* name, s_variant* value) override;
  bool get_param(const wchar_t* name, s_variant* value) override;
  void tick(unsigned elapsed_ms) override;
  void apply_config() override {}

  void on_packet(s_proto::i_packet* packet) override;

private:
  void unsubscribe();

  t_local_clock m_clock;
  s_time_gate m_gate;
  s_data::s_time_struct m_time;
  s_data::s_date_struct m_date;
  bool m_subscribed = false;
};

} // namespace s_core::s_devices
