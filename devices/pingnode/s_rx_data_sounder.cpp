#include "devices/pingnode/s_rx_data_sounder.h"

#include <algorithm>
#include <cstring>

#include "shared/s_logger.h"

namespace s_core::s_devices::s_ktrb_network {

s_rx_data_sounder::s_rx_data_sounder(uint32_t capacity)
    : m_buffer(new uint8_t[std::max<uint32_t>(capacity, echo_min_length + echo_header_size)]),
      m_capacity(std::max<uint32_t>(capacity, echo_min_length + echo_header_size)) {}

void s_rx_data_sounder::reset() {
  m_collected = 0;
  m_expected = 0;
  m_complete = false;
}

void s_rx_data_sounder::drop() {
  reset();
  m_skipping = true;
}

bool s_rx_data_sounder::start(const uint8_t* data) {
  reset();
  m_skipping = false;
  const uint64_t length = get_le32(data + echo_length_offset);
  if (length < echo_min_length || length + echo_header_size > m_capacity) {
    s_logger::log_f(L"Echo frame dropped: length %u outside 16..%u", L"", 0, s_logger::WARNING,
                    unsigned(length), unsigned(m_capacity - echo_header_size));
    drop();
    return false;
  }
  m_expected = uint32_t(length);
  return true;
}

bool s_rx_data_sounder::append(const uint8_t* data, size_t size) {
  if (m_complete || !data || size == 0)
    return false;
  if (is_echo_header(data, size)) {
    if (!start(data))
      return false;
  } else if (m_expected == 0) {
    if (!m_skipping)
      s_logger::log_s(L"Echo data without a frame start dropped", L"", 0, s_logger::DEBUG);
    m_skipping = true;
    return false;
  }
  // Bytes past the end of the frame belong to nothing and are dropped.
  const uint32_t wanted = m_expected + uint32_t(echo_header_size);
  const size_t take = std::min<size_t>(size, wanted - m_collected);
  std::memcpy(m_buffer.get() + m_collected, data, take);
  m_collected += uint32_t(take);
  if (m_collected < wanted)
    return false;
  if (!is_echo_end_marker(m_buffer.get() + wanted - 2)) {
    s_logger::log_s(L"Echo frame dropped: bad end marker", L"", 0, s_logger::WARNING);
    drop();
    return false;
  }
  m_complete = true;
  return true;
}

} // namespace s_core::s_devices::s_ktrb_network
