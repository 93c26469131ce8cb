#include "devices/fleetcast/s_ridivi_reader_packet.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "devices/fleetcast/s_ridivi_writer.h"

namespace s_core::s_devices {
namespace {

constexpr uint32_t first_capacity = 10000;

} // namespace

s_ridivi_reader_packet::s_ridivi_reader_packet(e_ridivi_stream stream, s_ridivi_fault_logs& logs,
                                               const i_ms_clock& clock)
    : m_stream(stream), m_logs(logs), m_clock(clock) {
  m_first->payload.resize(first_capacity, 0);
}

void s_ridivi_reader_packet::reset() {
  for (s_assembly& frame : m_frames) {
    frame.active = false;
    frame.received = 0;
  }
  m_header_fill = 0;
  m_searching = false;
}

void s_ridivi_reader_packet::report(e_ridivi_fault fault, const s_ridivi_header& header) {
  switch (fault) {
  case e_ridivi_fault::version:
    m_logs.version.log_f(s_logger::WARNING, L"Illegal protocol version 'ridivi', dropped. rcd:'%d' must '%d'",
                         int(header.version), int(ridivi_version));
    return;
  case e_ridivi_fault::empty:
    m_logs.empty.log_s(s_logger::WARNING, L"Null size packet'ridivi', dropped.");
    return;
  case e_ridivi_fault::too_large:
    m_logs.too_large.log_s(s_logger::WARNING, L"Size packet more 100000 bytes 'ridivi', dropped.");
    return;
  case e_ridivi_fault::none: return;
  }
}

bool s_ridivi_reader_packet::feed(std::span<const uint8_t>& rest) {
  if (m_stream == e_ridivi_stream::bytes)
    return feed_bytes(rest);
  const std::span<const uint8_t> datagram = std::exchange(rest, {});
  return !datagram.empty() && feed_datagram(datagram);
}

// Whether the datagram can be the first piece of a frame: a header as every
// writer writes it, for a type that travels, with a size the type allows,
// some payload and no more bytes than its frame.
bool s_ridivi_reader_packet::can_begin_frame(std::span<const uint8_t> datagram) const {
  if (datagram.size() <= ridivi_header_size || !ridivi_reserved_clear(datagram.data()))
    return false;
  const s_ridivi_header header = decode_ridivi_header(datagram.data());
  if (ridivi_header_fault(header) != e_ridivi_fault::none ||
      datagram.size() - ridivi_header_size > header.size)
    return false;
  const uint32_t smallest = smallest_ridivi_payload(header.type);
  return smallest != 0 && header.size >= smallest;
}

bool s_ridivi_reader_packet::feed_datagram(std::span<const uint8_t> datagram) {
  const uint64_t now = m_clock.now_ms();
  for (s_assembly& frame : m_frames)
    if (frame.active && now - frame.last_ms > piece_gap_limit_ms)
      give_up(frame, L"its next piece came too late");
  promote();

  s_assembly& first = *m_first;
  s_assembly& beside = *m_beside;
  const bool continues_first = first.active && first.next_piece_fits(datagram.size());
  const bool continues_beside = beside.active && beside.next_piece_fits(datagram.size());
  const bool begins = can_begin_frame(datagram);
  if (!continues_first && !continues_beside && !begins) {
    // With no frame in progress it should have begun one: say why not.
    if (!first.active && datagram.size() >= ridivi_header_size) {
      const s_ridivi_header header = decode_ridivi_header(datagram.data());
      report(ridivi_header_fault(header), header);
    }
    return false;
  }
  // A frame the datagram cannot continue has lost the rest of its pieces;
  // one begun beside the frame in progress was one of that frame's pieces.
  if (!continues_first)
    give_up(first, L"the next frame began");
  if (!continues_beside)
    beside.active = false;
  for (s_assembly& frame : m_frames)
    if (frame.active)
      append(frame, datagram);
  promote();
  // A datagram that can begin a frame does, beside a frame it continues.
  if (begins && !m_beside->active) {
    s_assembly& frame = m_first->active ? *m_beside : *m_first;
    if (begin(frame, decode_ridivi_header(datagram.data()))) {
      frame.piece = uint32_t(datagram.size());
      append(frame, datagram.subspan(ridivi_header_size));
    }
  }

  // The frame in progress first: the one begun beside it by one of its
  // pieces completes with a good checksum as well only by chance.
  for (s_assembly* frame : {m_first, m_beside}) {
    s_assembly* other = frame == m_first ? m_beside : m_first;
    if (!frame->active || frame->received < frame->header.size)
      continue;
    if (!complete(*frame, frame == m_first && !other->active))
      continue;
    if (frame == m_beside)
      give_up(*other, L"the next frame began");
    other->active = false;
    m_done = frame;
    return true;
  }
  promote();
  return false;
}

void s_ridivi_reader_packet::promote() {
  if (!m_first->active && m_beside->active)
    std::swap(m_first, m_beside);
}

bool s_ridivi_reader_packet::feed_bytes(std::span<const uint8_t>& rest) {
  s_assembly& frame = *m_first;
  while (!rest.empty()) {
    if (!frame.active) {
      if (!take_header_bytes(rest))
        continue;
      const s_ridivi_header header = decode_ridivi_header(m_header_bytes);
      const e_ridivi_fault fault = ridivi_header_fault(header);
      if (fault != e_ridivi_fault::none) {
        if (!m_searching)
          report(fault, header);
        // Slide one byte: the next header may begin anywhere in these bytes.
        m_searching = true;
        std::memmove(m_header_bytes, m_header_bytes + 1, ridivi_header_size - 1);
        m_header_fill = ridivi_header_size - 1;
        continue;
      }
      m_searching = false;
      m_header_fill = 0;
      if (!begin(frame, header)) {
        rest = {};
        return false;
      }
    }
    const size_t take = std::min<size_t>(rest.size(), frame.needed());
    append(frame, rest.first(take));
    rest = rest.subspan(take);
    if (frame.received == frame.header.size && complete(frame, true)) {
      m_done = &frame;
      return true;
    }
  }
  return false;
}

bool s_ridivi_reader_packet::begin(s_assembly& frame, const s_ridivi_header& header) {
  frame.active = false;
  frame.received = 0;
  if (!frame.payload.resize(header.size, 0)) {
    m_logs.memory.log_s(s_logger::ERROR, L"No memory for a 'ridivi' frame, dropped.");
    return false;
  }
  frame.header = header;
  frame.piece = 0;
  frame.last_ms = m_clock.now_ms();
  frame.active = true;
  return true;
}

bool s_ridivi_reader_packet::append(s_assembly& frame, std::span<const uint8_t> bytes) {
  const size_t take = std::min<size_t>(bytes.size(), frame.needed());
  std::memcpy(frame.payload.data + frame.received, bytes.data(), take);
  frame.received += uint32_t(take);
  frame.last_ms = m_clock.now_ms();
  return frame.received == frame.header.size;
}

// A frame whose bytes have all come: true when its checksum holds.
bool s_ridivi_reader_packet::complete(s_assembly& frame, bool log_checksum) {
  frame.active = false;
  frame.received = 0;
  if (ridivi_checksum({frame.payload.data, frame.header.size}) == frame.header.checksum)
    return true;
  if (log_checksum)
    m_logs.checksum.log_s(s_logger::INFO, L"Error crc packet 'ridivi', dropped");
  return false;
}

void s_ridivi_reader_packet::give_up(s_assembly& frame, const wchar_t* why) {
  if (!frame.active)
    return;
  m_logs.incomplete.log_f(s_logger::WARNING, L"Incomplete frame 'ridivi' dropped (%u of %u bytes came): %s",
                          frame.received, frame.header.size, why);
  frame.active = false;
  frame.received = 0;
}

bool s_ridivi_reader_packet::take_header_bytes(std::span<const uint8_t>& rest) {
  const size_t take = std::min<size_t>(rest.size(), ridivi_header_size - m_header_fill);
  std::memcpy(m_header_bytes + m_header_fill, rest.data(), take);
  m_header_fill += uint32_t(take);
  rest = rest.subspan(take);
  return m_header_fill == ridivi_header_size;
}

} // namespace s_core::s_devices
