#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace s_core::s_devices {

// How many sessions each address has opened lately. A full server makes room
// for a newcomer from the address that comes and goes the most, so peers
// that reconnect every second push out one another, not a client that
// connected once and has not yet been served long enough to be safe.
//
// Time is what the owner's ticks say. Bounded: beyond `capacity` addresses
// the one quiet longest makes room. No lock of its own: the owner's guards it.
class s_session_openings {
public:
  static constexpr size_t capacity = 64;
  // Nothing opened for this long: forgotten.
  static constexpr unsigned forget_ms = 10000;

  void opened(const std::string& address);
  unsigned count(const std::string& address) const;
  void tick(unsigned elapsed_ms);

private:
  struct s_entry {
    std::string address;
    unsigned count = 0;
    unsigned quiet_ms = 0;
  };
  std::vector<s_entry> m_entries;
};

} // namespace s_core::s_devices
