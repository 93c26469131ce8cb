/*
 * Turns packets into frames and frames back into packets. write measures the packet's archive
 * form, checks it against ridivi_max_payload, serializes it after the header slot of one reused
 * buffer, then fills the header. make_packet_from_frame and smallest_ridivi_payload use the packet
 * factory the same way: create a packet, serialize it through an archive, and release it on
 * failure.
 */
#include "devices/fleetcast/s_ridivi_writer.h"

#include "devices/fleetcast/ridivi_frame.h"
#include "shared/fourcc.h"
#include "shared/s_archive.h"
#include "shared/s_logger.h"

namespace s_core::s_devices {
namespace {

constexpr uint32_t first_capacity = 20000;

} // namespace

s_ridivi_writer::s_ridivi_writer() {
  m_frame.resize(first_capacity, 0);
}

void s_ridivi_writer::refuse(uint32_t type, uint32_t size) {
  // A set insert yields false for a type already present, so each refused type is logged at most
  // once.
  if (!m_refused.insert(type).second)
    return;
  const std::wstring name = fourcc_wtext(type);
  if (size == 0)
    s_logger::log_f(L"Packet '%s' has no archive form, it is not shared", L"", 0, s_logger::WARNING,
                    name.c_str());
  else
    s_logger::log_f(L"Packet '%s' of %u bytes does not fit a 'ridivi' frame, it is not shared", L"", 0,
                    s_logger::WARNING, name.c_str(), unsigned(size));
}

std::span<const uint8_t> s_ridivi_writer::write(s_proto::i_packet& packet) {
  const uint32_t type = packet.get_type();
  // An archive in measure mode with no buffer only counts bytes into limit; a zero limit is taken
  // to mean no archive form.
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  if (!packet.serialize(&measure, type) || measure.limit == 0) {
    refuse(type, 0);
    return {};
  }
  const uint32_t size = measure.limit;
  if (size > ridivi_max_payload) {
    refuse(type, size);
    return {};
  }
  const uint32_t total = size + uint32_t(ridivi_header_size);
  // A failed resize drops the packet without a log line.
  if (!m_frame.resize(total, 0))
    return {};
  s_proto::s_archive out{m_frame.data + ridivi_header_size, 0, size, s_proto::archive_write};
  // A payload that writes other than it measured would carry stale bytes.
  if (!packet.serialize(&out, type) || out.pos != size)
    return {};
  const std::span<const uint8_t> payload(m_frame.data + ridivi_header_size, size);
  // The header goes in last, into the slot left before the payload, because its checksum covers
  // the written payload bytes.
  encode_ridivi_header({ridivi_version, ridivi_checksum(payload), type, size}, m_frame.data);
  return {m_frame.data, total};
}

s_proto::i_packet* make_packet_from_frame(uint32_t type, std::span<const uint8_t> payload) {
  s_proto::i_packet* packet = s_proto::create_packet(type, s_proto::generate_timestamp(), nullptr, 0);
  if (!packet)
    return nullptr;
  // Read mode never writes through the buffer.
  s_proto::s_archive in{const_cast<uint8_t*>(payload.data()), 0, uint32_t(payload.size()),
                        s_proto::archive_read};
  if (!packet->serialize(&in, type)) {
    packet->release();
    return nullptr;
  }
  return packet;
}

uint32_t smallest_ridivi_payload(uint32_t type) {
  s_proto::i_packet* packet = s_proto::create_packet(type, 0, nullptr, 0);
  if (!packet)
    return 0;
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  const bool travels = packet->serialize(&measure, type);
  packet->release();
  // A type whose default packet measures 0 bytes also yields 0, which the reader takes to mean the
  // type cannot begin a frame.
  return travels ? measure.limit : 0;
}

} // namespace s_core::s_devices
