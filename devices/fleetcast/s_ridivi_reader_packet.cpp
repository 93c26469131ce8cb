#include "devices/fleetcast/s_ridivi_reader_packet.h"

#include <algorithm>
#include <cstring>

namespace s_core::s_devices {
namespace {

constexpr uint32_t first_capacity = 10000;

} // namespace

s_ridivi_reader_packet::s_ridivi_reader_packet(e_ridivi_stream stream, s_input_log_limiter& log,
                                               const i_ms_clock& clock)
    : m_stream(stream), m_log(log), m_clock(clock) {
  m_payload.resize(first_capacity, 0);
}

void s_ridivi_reader_packet::reset() {
  m_in_frame = false;
  m_received = 0;
  m_header_fill = 0;
  m_searching = false;
}

void s_ridivi_reader_packet::report(e_ridivi_fault fault) {
  switch (fault) {
  case e_ridivi_fault::version:
    m_log.log_f(s_logger::WARNING, L"Illegal protocol version 'ridivi', dropped. rcd:'%d' must '%d'",
                int(m_header.version), int(ridivi_version));
    return;
  case e_ridivi_fault::empty: m_log.log_s(s_logger::WARNING, L"Null size packet'ridivi', dropped."); return;
  case e_ridivi_fault::too_large:
    m_log.log_s(s_logger::WARNING, L"Size packet more 100000 bytes 'ridivi', dropped.");
    return;
  case e_ridivi_fault::none: return;
  }
}

bool s_ridivi_reader_packet::feed(std::span<const uint8_t>& rest) {
  // A datagram always arrives here whole while a frame is in progress: it
  // either continues that frame or replaces it.
  if (m_in_frame && m_stream == e_ridivi_stream::datagrams && !rest.empty()) {
    if (m_clock.now_ms() - m_last_piece_ms > piece_gap_limit_ms)
      give_up_frame(L"its next piece came too late");
    else if (starts_frame(rest))
      give_up_frame(L"the next frame began");
  }
  while (!rest.empty()) {
    if (!m_in_frame && !start_frame(rest))
      continue;
    if (take_payload_bytes(rest))
      return true;
  }
  return false;
}

// Whether a datagram begins with a good header and holds no more than that
// header's frame, as every first piece does. A piece from within a frame
// whose bytes happen to pass for a header seldom also fits its size.
bool s_ridivi_reader_packet::starts_frame(std::span<const uint8_t> datagram) const {
  if (datagram.size() < ridivi_header_size)
    return false;
  const s_ridivi_header header = decode_ridivi_header(datagram.data());
  return ridivi_header_fault(header) == e_ridivi_fault::none &&
         datagram.size() <= ridivi_header_size + uint64_t(header.size);
}

void s_ridivi_reader_packet::give_up_frame(const wchar_t* why) {
  m_log.log_f(s_logger::WARNING, L"Incomplete frame 'ridivi' dropped (%u of %u bytes came): %s", m_received,
              m_header.size, why);
  m_in_frame = false;
  m_received = 0;
}

// Takes a header off the front of `rest`: true once a good one starts a
// frame. A datagram that cannot start one is dropped whole.
bool s_ridivi_reader_packet::start_frame(std::span<const uint8_t>& rest) {
  if (m_stream == e_ridivi_stream::datagrams) {
    if (rest.size() < ridivi_header_size) {
      rest = {};
      return false;
    }
    std::memcpy(m_header_bytes, rest.data(), ridivi_header_size);
    rest = rest.subspan(ridivi_header_size);
  } else if (!take_header_bytes(rest)) {
    return false;
  }
  m_header = decode_ridivi_header(m_header_bytes);
  const e_ridivi_fault fault = ridivi_header_fault(m_header);
  // A datagram longer than the frame its header announces is a piece from
  // within a frame whose bytes pass for a header.
  if (m_stream == e_ridivi_stream::datagrams && fault == e_ridivi_fault::none &&
      rest.size() > m_header.size) {
    rest = {};
    return false;
  }
  if (fault != e_ridivi_fault::none) {
    if (!m_searching)
      report(fault);
    if (m_stream == e_ridivi_stream::datagrams) {
      rest = {};
    } else {
      // Slide one byte: the next header may begin anywhere in these bytes.
      m_searching = true;
      std::memmove(m_header_bytes, m_header_bytes + 1, ridivi_header_size - 1);
      m_header_fill = ridivi_header_size - 1;
    }
    return false;
  }
  m_searching = false;
  m_header_fill = 0;
  if (!m_payload.resize(m_header.size, 0)) {
    m_log.log_s(s_logger::ERROR, L"No memory for a 'ridivi' frame, dropped.");
    rest = {};
    return false;
  }
  m_received = 0;
  m_in_frame = true;
  m_last_piece_ms = m_clock.now_ms();
  // A datagram that holds a header and nothing else starts no frame.
  if (m_stream == e_ridivi_stream::datagrams && rest.empty())
    m_in_frame = false;
  return m_in_frame;
}

bool s_ridivi_reader_packet::take_header_bytes(std::span<const uint8_t>& rest) {
  const size_t take = std::min<size_t>(rest.size(), ridivi_header_size - m_header_fill);
  std::memcpy(m_header_bytes + m_header_fill, rest.data(), take);
  m_header_fill += uint32_t(take);
  rest = rest.subspan(take);
  return m_header_fill == ridivi_header_size;
}

// Appends what the frame in progress still needs: true when it is complete
// and its checksum holds.
bool s_ridivi_reader_packet::take_payload_bytes(std::span<const uint8_t>& rest) {
  const size_t take = std::min<size_t>(rest.size(), m_header.size - m_received);
  std::memcpy(m_payload.data + m_received, rest.data(), take);
  m_received += uint32_t(take);
  rest = rest.subspan(take);
  if (m_received < m_header.size) {
    m_last_piece_ms = m_clock.now_ms();
    return false;
  }
  m_in_frame = false;
  m_received = 0;
  if (m_stream == e_ridivi_stream::datagrams)
    rest = {};
  if (ridivi_checksum(payload()) == m_header.checksum)
    return true;
  m_log.log_s(s_logger::INFO, L"Error crc packet 'ridivi', dropped");
  return false;
}

} // namespace s_core::s_devices
