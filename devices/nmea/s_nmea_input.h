#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "devices/nmea/nmea_settings.h"
#include "devices/nmea/refusal_log.h"
#include "devices/nmea/s_buffer_nmea.h"
#include "devices/nmea/s_nmea_outputs.h"
#include "devices/nmea/s_nmea_sensors.h"
#include "devices/nmea/s_nmea_sentence.h"
#include "devices/pingnode/input_log_limiter.h"
#include "devices/pingnode/link_peer.h"
#include "devices/pingnode/ms_clock.h"
#include "shared/config_records.h"
#include "shared/i_link.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_navigation.h"

namespace s_core::s_nmea {

// The work of the NMEA input device behind its device contract: reads
// sentences from its link, publishes each valid one as "NMA1" and offers it to
// the sensor converters; writes the "NMA1" sentences of its output formatters
// back out on the link once per output period; opens and closes the link and
// gates the input as the application's state packet "SSS1" says. While the
// station replays a record, nothing is written out either: recorded depths
// must not reach a chart plotter as live ones.
//
// What the line spoils (no line end, over-long lines, wrong checksums, bytes
// that form no sentence), values outside what their quantity can be (a
// water temperature of 999999.9: the sensors take nothing of them) and
// sentence packets that are not fit to write are logged the first time, then
// counted once a minute; a refused value once for each sentence and quantity.
//
// Threads: the link's receive thread (on_receive), the packet dispatcher
// (on_packet) and the housekeeping thread (tick). Locks of its own: the
// converters', the output list's and the log limiters' (see there). None is held
// while the store is called; the output list's is held while the link is
// written, as documented there.
class s_nmea_input : public s_proto::i_listener_event_packet {
public:
  // The work buffer for one candidate sentence.
  static constexpr uint32_t work_capacity = 1024;

  s_nmea_input();
  // Unsubscribes from the store, then closes the link, unhooks from it and
  // releases it.
  virtual ~s_nmea_input();
  s_nmea_input(const s_nmea_input&) = delete;
  s_nmea_input& operator=(const s_nmea_input&) = delete;

  // Takes the device element's settings: link id, output period, the sensors'
  // formatters and the output formatters.
  void configure(const s_config_node& device);
  const std::wstring& link_id() const { return m_settings.link_id; }

  // Holds the link (taking over the caller's reference) and hooks the receive
  // handler to it; the link stays closed until the first "SSS1". A link that
  // names the sender of each datagram (LAN) is read only from the sender its
  // filter names or the host it sends to: a stranger on the ship's LAN puts
  // no position or depth on the screen. A link that names neither is said
  // at once.
  void bind(s_io::i_link* link);

  // Keeps the store (with a reference) and subscribes to "SSS1", and to
  // "NMA1" when there are output formatters. Once, before the link opens.
  void set_storage(s_proto::i_storage_packets* store, const std::wstring& device_id);

  // Housekeeping: the sensors' loss check every tick, the outputs every
  // output period (unless the station replays), the warnings' counts. The
  // ticks are also the device's clock.
  void tick(uint32_t elapsed_ms);

  // The link's receive handler.
  void on_receive(unsigned char* data, unsigned size, unsigned source);

  void on_packet(s_proto::i_packet* packet) override;

  s_nmea_sensors& sensors() { return m_sensors; }

private:
  void on_sentence(const uint8_t* bytes, int length);
  void on_server_state(const void* payload);
  // `own`: composed from the station's own measurement (the packet's tag).
  void on_output_sentence(const s_data::s_nmea_message_struct& m, bool own);
  void report_losses(const s_buffer_losses& losses);
  void unbind();
  std::array<s_devices::s_input_log_limiter*, 7> limiters() {
    return {&m_no_line_end,  &m_too_long,       &m_bad_checksum, &m_no_sentence,
            &m_unfit_output, &m_refused_output, &m_stranger};
  }

  s_nmea_settings m_settings;
  s_nmea_sensors m_sensors;
  s_nmea_outputs m_outputs;

  s_io::i_link* m_link = nullptr; // set before the store, released last
  s_devices::s_link_peer m_peer;  // who may send on it; set with the link
  std::atomic<s_proto::i_storage_packets*> m_store{nullptr};
  std::wstring m_device_id;
  bool m_outputs_enabled = false;

  // Written on the dispatcher thread, read on the receive and housekeeping threads.
  std::atomic<uint8_t> m_start_gate{1}; // closed until the first "SSS1"
  std::atomic<uint8_t> m_state_gate{0}; // closed while the station replays a record
  // Set when the input opens again: what was held before belongs to another stream.
  std::atomic<bool> m_restart_input{false};

  // Stepped by the ticks on the housekeeping thread, read by the limiters.
  s_devices::s_stepped_ms_clock m_clock;
  // Housekeeping thread only.
  uint32_t m_since_output_ms = 0;

  using s_limiter = s_devices::s_input_log_limiter;
  s_limiter m_no_line_end{L"NMEA device '%s': %u more times no line end, bytes discarded", m_clock};
  s_limiter m_too_long{L"NMEA device '%s': %u more over-long sentences dropped", m_clock};
  s_limiter m_bad_checksum{L"NMEA device '%s': %u more sentences with a wrong checksum dropped", m_clock};
  s_limiter m_no_sentence{L"NMEA device '%s': %u more lines that form no sentence dropped", m_clock};
  s_refusal_log m_out_of_range{m_clock};
  s_limiter m_unfit_output{L"NMEA device '%s': %u more sentence packets unfit to write out dropped", m_clock};
  s_limiter m_stranger{L"NMEA device '%s': %u more datagrams from senders not its link's dropped", m_clock};
  s_limiter m_refused_output{L"NMEA device '%s': %u more sentences with a value out of range not written out",
                             m_clock};

  // Receive thread only: nothing here allocates per sentence.
  s_buffer_nmea m_buffer;
  s_nmea_sentence m_sentence;
  uint8_t m_work[work_capacity] = {};
  s_data::s_nmea_message_struct m_message; // its bytes point into m_work
};

} // namespace s_core::s_nmea
