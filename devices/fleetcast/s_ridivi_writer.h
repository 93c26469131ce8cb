#pragma once
#include <cstdint>
#include <set>
#include <span>

#include "shared/i_packet.h"
#include "shared/tpl_buff_dynamic_resize.h"

namespace s_core::s_devices {

// Writes packets as frames through one reusable buffer. Not synchronised: the
// sharing device uses it under its lock.
class s_ridivi_writer {
public:
  s_ridivi_writer();

  // The frame of `packet`, valid until the next call. Empty when the type has
  // no archive form or its payload would not fit a frame: such a packet is not
  // shared, and the first one of each type is logged.
  std::span<const uint8_t> write(s_proto::i_packet& packet);

private:
  void refuse(uint32_t type, uint32_t size);

  tpl_buff_dynamic_resize<uint8_t> m_frame;
  std::set<uint32_t> m_refused; // types already logged; only local types come here
};

// A new packet (count 1, stamped now) of `type` read from a frame's payload.
// Null when the factory does not make the type or the type has no archive
// form. A payload that ends early leaves the remaining fields at their
// defaults.
s_proto::i_packet* make_packet_from_frame(uint32_t type, std::span<const uint8_t> payload);

// The payload size of the type's default packet, the smallest that a frame of
// it can hold (texts and samples only add to it); 0 when the type does not
// travel in frames.
uint32_t smallest_ridivi_payload(uint32_t type);

} // namespace s_core::s_devices
