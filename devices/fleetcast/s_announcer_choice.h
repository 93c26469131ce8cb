#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace s_core::s_devices {

// Which announcers a client station that follows none tries, in which order. An
// announce proves no sender, so the client remembers who failed it (refused
// the connection, or sent no state on it) and goes first to one that has
// not; among those that all failed, to the one that failed longest ago, so
// none is taken again before the others were tried. Among equals it prefers
// one whose state ("SSS1") is seen on the group (a server that answers its
// clients), then one whose frames arrive there (a server that serves
// someone), then the one heard first. Only whole frames that pass their
// checks count: junk from an announcer's address ranks it nowhere.
//
// Time is what the owner's ticks say. Bounded: beyond `capacity` announcers
// one makes room (see heard). No lock of its own: the owner's guards it.
class s_announcer_choice {
public:
  static constexpr size_t capacity = 16;
  // Heard within this long: announcing now, and its frames arriving.
  static constexpr unsigned recent_ms = 7500;
  // Quiet for this long: forgotten, with its failures.
  static constexpr unsigned forget_ms = 60000;

  void heard(const std::string& address);
  // A whole, sound frame on the group, and one that is a server's state;
  // each counts only for a known announcer.
  void sent_frame(const std::string& address);
  void sent_state(const std::string& address);
  void failed(const std::string& address);
  // Whether it has failed this station since it last served it.
  bool has_failed(const std::string& address) const;
  void served(const std::string& address);
  void tick(unsigned elapsed_ms);
  // The announcers to try, announcing now, the most likely to serve first;
  // `untried_only`: none that has failed.
  std::vector<std::string> ranked(bool untried_only) const;

private:
  struct s_entry {
    std::string address;
    unsigned quiet_ms = 0;
    unsigned frames_quiet_ms = forget_ms; // none seen yet
    unsigned state_quiet_ms = forget_ms;  // none seen yet
    uint64_t failure = 0;                 // its latest failure's number; 0: none
    uint64_t arrival = 0;                 // when it was first heard, as a number
  };
  s_entry* find(const std::string& address);
  const s_entry* find(const std::string& address) const;

  std::vector<s_entry> m_entries;
  uint64_t m_failures = 0;
  uint64_t m_arrivals = 0;
};

} // namespace s_core::s_devices
