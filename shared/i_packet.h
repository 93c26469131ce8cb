#pragma once
#include <cstdint>

#include "shared/export.h"
#include "shared/i_ref.h"
#include "shared/s_archive.h"

// Typed, timestamped packets and the factory exported by `protocol`.
namespace s_core::s_proto {

// A reference-counted payload with its four-letter type, a timestamp
// (hundredths of a second since 2010-02-01 00:00 UTC) and a free tag. Packets
// carry no lock; the packet store decides when one may be overwritten.
class i_packet : public i_ref {
public:
  // Same type and, for "CFS1", SC1n and TC1n, the same transceiver serial number.
  virtual bool is_same_kind(const i_packet* other) const = 0;
  // Same type, timestamp and a copy of the payload; tag 0, count 1. Null
  // when memory runs out.
  virtual i_packet* clone() const = 0;
  // Takes payload and timestamp of a packet of the same type (any channel of
  // the same echo family); anything else is ignored. Type and tag stay.
  virtual void assign(const i_packet* other) = 0;
  // The payload structure of the type; lives as long as the packet.
  virtual void* get_data() = 0;
  virtual uint32_t get_type() const = 0;
  virtual uint64_t get_timestamp() const = 0;
  // Runs the payload's archive form in the archive's mode. False when `type`
  // belongs to another payload family, and always for "SCN1" and "SIS1".
  virtual bool serialize(s_archive* ar, uint32_t type) = 0;
  virtual void set_tag(int32_t tag) = 0;
  virtual int32_t get_tag() const = 0;
};

// A new packet with count 1 and tag 0: a copy of `data` (whose size must be
// the type's payload size exactly) or, with null data, the type's default
// payload. Null for a type the factory does not make or a wrong size.
KVR_EXPORT i_packet* create_packet(uint32_t type, uint64_t timestamp, const void* data, uint16_t size);

// Overwrites the payload and timestamp of `packet` with a copy of `data` and
// returns it, or returns null and leaves it untouched when the size is not
// its payload size, memory runs out or someone besides the caller still holds
// it. The copy is made aside and swapped in whole, so the payload may move to
// another address: nobody but the caller holds the packet then.
KVR_EXPORT i_packet* reuse_packet(i_packet* packet, uint64_t timestamp, const void* data, uint16_t size);

// The current time as a timestamp, never less than an earlier one of this
// process. Stamps taken within the same hundredth of a second are equal.
KVR_EXPORT uint64_t generate_timestamp();

} // namespace s_core::s_proto
