#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "devices/pingnode/echo_frame.h"
#include "devices/pingnode/input_log_limiter.h"

namespace s_core::s_devices::s_ktrb_network {

// Reassembles one echo frame from the datagrams a transceiver splits it into.
// Collection starts only at a header datagram whose length fits the buffer;
// anything else is dropped, so no byte of a frame is ever read from a
// previous one. The buffer is allocated once. Drops are logged by the
// clock's minute.
class s_rx_data_sounder {
public:
  static constexpr uint32_t default_capacity = 500000;

  explicit s_rx_data_sounder(uint32_t capacity = default_capacity,
                             const i_ms_clock& clock = monotonic_ms_clock());

  // Takes one datagram; true when it completed a frame. While a frame is
  // held, further data is refused until reset().
  bool append(const uint8_t* data, size_t size);

  void reset();
  // Writes the counts of drop lines left out, once their minute is over.
  void flush_logs();

  bool complete() const { return m_complete; }
  // Valid while complete(): L, the samples and the trailer of the frame.
  uint32_t echo_length() const { return m_expected; }
  const uint8_t* samples() const { return m_buffer.get() + echo_header_size; }
  size_t sample_count() const { return (size_t(m_expected) - echo_min_length) / 2; }
  const uint8_t* trailer() const { return m_buffer.get() + m_expected - echo_header_size; }

private:
  bool start(const uint8_t* data);

  std::unique_ptr<uint8_t[]> m_buffer;
  uint32_t m_capacity;
  uint32_t m_collected = 0;
  uint32_t m_expected = 0; // L of the frame being collected, 0 when none
  bool m_complete = false;
  s_input_log_limiter m_length_log;
  s_input_log_limiter m_end_marker_log;
  s_input_log_limiter m_stray_log;
};

} // namespace s_core::s_devices::s_ktrb_network
