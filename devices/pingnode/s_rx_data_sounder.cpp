/*
 * Reassembles echo frames: a header datagram sets the expected length, following datagrams fill
 * the buffer up to header plus length, and a complete frame must end with the end marker.
 * Completion then blocks further data until reset().
 */
#include "devices/pingnode/s_rx_data_sounder.h"

#include <algorithm>
#include <cstring>

#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {

s_rx_data_sounder::s_rx_data_sounder(uint32_t capacity, const i_ms_clock& clock)
    : m_buffer(new uint8_t[std::max<uint32_t>(capacity, echo_min_length + echo_header_size)]),
      m_capacity(std::max<uint32_t>(capacity, echo_min_length + echo_header_size)), m_length_log(clock),
      m_end_marker_log(clock), m_stray_log(clock) {}

void s_rx_data_sounder::reset() {
  m_collected = 0;
  m_expected = 0;
  m_complete = false;
}

void s_rx_data_sounder::flush_logs() {
  m_length_log.flush();
  m_end_marker_log.flush();
  m_stray_log.flush();
}

bool s_rx_data_sounder::start(const uint8_t* data) {
  reset();
  // Held as 64 bits, so length + header cannot wrap past the capacity check.
  const uint64_t length = get_le32(data + echo_length_offset);
  if (length < echo_min_length || length + echo_header_size > m_capacity) {
    m_length_log.log_f(s_logger::WARNING, L"Echo frame dropped: length %u outside 16..%u", unsigned(length),
                       unsigned(m_capacity - echo_header_size));
    return false;
  }
  m_expected = uint32_t(length);
  return true;
}

bool s_rx_data_sounder::append(const uint8_t* data, size_t size) {
  if (m_complete || !data || size == 0)
    return false;
  // A header datagram restarts collection even when a frame is half collected.
  if (is_echo_header(data, size)) {
    if (!start(data))
      return false;
  } else if (m_expected == 0) {
    m_stray_log.log_s(s_logger::DEBUG, L"Echo data without a frame start dropped");
    return false;
  }
  // Bytes past the end of the frame belong to nothing and are dropped.
  const uint32_t wanted = m_expected + uint32_t(echo_header_size);
  // Example: with 100 bytes wanted and 90 collected, a 30-byte datagram contributes 10.
  const size_t take = std::min<size_t>(size, wanted - m_collected);
  std::memcpy(m_buffer.get() + m_collected, data, take);
  m_collected += uint32_t(take);
  if (m_collected < wanted)
    return false;
  // The last two bytes of the whole frame must be the end marker.
  if (!is_echo_end_marker(m_buffer.get() + wanted - 2)) {
    m_end_marker_log.log_s(s_logger::WARNING, L"Echo frame dropped: bad end marker");
    reset();
    return false;
  }
  m_complete = true;
  return true;
}

} // namespace s_core::s_devices::s_ktrb_network
