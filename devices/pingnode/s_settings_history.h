#pragma once
#include <cstdint>

#include "devices/pingnode/settings_body.h"

namespace s_core::s_devices::s_ktrb_network {

// The settings bodies the transceiver may still be pinging with: the current
// body and the last ten sent, each known by its sequence number. A body counts
// only once it was sent, so a sequence number that no settings frame carried
// finds nothing (a never-sent zero body would decode with range 0 and gain 0).
//
// Numbers go out in the order the bodies were stamped, and a transceiver
// pings with the newest it took: a frame carrying a body stamped before the
// newest one a frame carried is an old frame (captured and sent again, or
// repeated), not a new ping.
class s_settings_history {
public:
  static constexpr unsigned slot_count = 10;

  explicit s_settings_history(uint8_t first_sequence) : m_sequence(first_sequence) {}

  // Gives `body` the next sequence number and keeps a copy as sent. A body
  // that says the same as the last one stamped is a resend: it keeps that
  // number and takes no slot, so resending never walks the counter around
  // the history. Stamping the current body itself also makes it valid.
  void stamp(s_settings_body& body);

  // Replaces the current body; it counts again once stamped.
  void set_current(const s_settings_body& body);
  s_settings_body& current() { return m_current; }

  // The body in force for an echo frame with this sequence number: the
  // current one, else the first matching history slot, which then becomes
  // current. Null when no sent body carries the number, or when the body
  // that does was stamped before the newest one a frame carried (behind).
  const s_settings_body* settings_for(uint8_t sequence);
  // A sent body carries the number, stamped before the newest one a frame
  // carried.
  bool behind(uint8_t sequence) const;

  uint8_t next_sequence() const { return m_sequence; }

private:
  // The stamp order of the sent body carrying the number; false for none.
  bool stamp_of(uint8_t sequence, uint64_t& order) const;

  s_settings_body m_current{};
  bool m_current_valid = false;
  uint64_t m_current_order = 0;
  s_settings_body m_slots[slot_count] = {};
  bool m_slot_valid[slot_count] = {};
  uint64_t m_slot_order[slot_count] = {};
  unsigned m_slot = 0;
  uint8_t m_sequence;
  uint64_t m_stamps = 0;      // bodies given a number so far
  uint64_t m_newest_seen = 0; // the stamp order of the newest body a frame carried
};

} // namespace s_core::s_devices::s_ktrb_network
