#pragma once
#include <cstdint>
#include <memory>
#include <new>

#include "protocol/serialize_payload.h"
#include "shared/i_packet.h"

namespace s_core::s_proto {

// Payloads whose packets of one type are different kinds per transceiver.
template <class T> inline constexpr bool keyed_by_serial = false;
template <> inline constexpr bool keyed_by_serial<s_data::s_cfg_sounder_struct> = true;
template <> inline constexpr bool keyed_by_serial<s_data::s_sounder_struct> = true;
template <> inline constexpr bool keyed_by_serial<s_data::s_trawl_struct> = true;

// Echo payloads: one structure for every channel byte of the type.
template <class T> inline constexpr bool per_channel = false;
template <> inline constexpr bool per_channel<s_data::s_sounder_struct> = true;
template <> inline constexpr bool per_channel<s_data::s_trawl_struct> = true;

// The one packet class, once per payload structure. The payload is never
// null; its copies follow the structure's own copy rule, and allocation
// failures surface as std::bad_alloc to the factory.
template <class T> class tpl_s_packet final : public i_packet {
public:
  tpl_s_packet(uint32_t type, uint64_t timestamp, const T* payload)
      : m_timestamp(timestamp), m_payload(payload ? std::make_unique<T>(*payload) : std::make_unique<T>()),
        m_type(type) {}

  bool is_same_kind(const i_packet* other) const override {
    if (!other || other->get_type() != m_type)
      return false;
    const auto* same = dynamic_cast<const tpl_s_packet*>(other);
    if constexpr (keyed_by_serial<T>)
      return same && same->m_payload->serial_number == m_payload->serial_number;
    return same != nullptr;
  }

  i_packet* clone() const override {
    try {
      return new tpl_s_packet(m_type, m_timestamp, m_payload.get());
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }

  void assign(const i_packet* other) override {
    constexpr uint32_t mask = per_channel<T> ? 0xFFFFFF00 : 0xFFFFFFFF;
    if (!other || other == this || (other->get_type() & mask) != (m_type & mask))
      return;
    if (const auto* same = dynamic_cast<const tpl_s_packet*>(other)) {
      try {
        overwrite(same->m_timestamp, *same->m_payload);
      } catch (const std::bad_alloc&) {
        // The payload stays whole, with empty buffers where memory ran out.
      }
    }
  }

  void* get_data() override { return m_payload.get(); }
  uint32_t get_type() const override { return m_type; }
  uint64_t get_timestamp() const override { return m_timestamp; }

  bool serialize(s_archive* ar, uint32_t type) override {
    return ar && serialize_payload(type, *ar, *m_payload);
  }

  void set_tag(int32_t tag) override { m_tag = tag; }
  int32_t get_tag() const override { return m_tag; }

  // Copies `payload` in with T's copy rule and takes the timestamp; type and
  // tag stay. Throws std::bad_alloc when memory runs out.
  void overwrite(uint64_t timestamp, const T& payload) {
    *m_payload = payload;
    m_timestamp = timestamp;
  }

  // Takes a whole payload made elsewhere and the timestamp, and hands the
  // previous payload back in its place; type and tag stay. Cannot fail.
  void exchange(uint64_t timestamp, std::unique_ptr<T>& payload) noexcept {
    if (payload) {
      m_payload.swap(payload);
      m_timestamp = timestamp;
    }
  }

private:
  uint64_t m_timestamp;
  std::unique_ptr<T> m_payload;
  uint32_t m_type;
  int32_t m_tag = 0;
};

} // namespace s_core::s_proto
