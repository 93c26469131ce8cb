#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace s_core::s_devices {

// Which announcers a client station that follows none tries, in which order. An
// announce proves no sender, so the client remembers who failed it (refused
// the connection, sent no state on it, closed it before its state again and
// again, or served no echo line) and goes first to one that has not; among
// those that all failed, to the one that failed longest ago, so none is
// taken again before the others were tried. Among equals it prefers one
// whose echo lines are seen on the group (a server that serves lines now),
// then one whose state ("SSS1") is seen there (a server that answers its
// clients), then one whose frames arrive there (a server that serves
// someone), then the one heard first. Only whole frames that pass their
// checks count: junk from an announcer's address ranks it nowhere.
//
// Time is what the owner's ticks say. Bounded: beyond `capacity` announcers
// one makes room (see heard), and what is known of the failures of those
// pushed out is kept beside them, as bounded.
// No lock of its own: the owner's guards it.
class s_announcer_choice {
public:
  static constexpr size_t capacity = 128;
  // Failures of announcers pushed out of the list, kept for their return.
  static constexpr size_t remembered_capacity = 256;
  // Heard within this long: announcing now, and its frames arriving.
  static constexpr unsigned recent_ms = 7500;
  // Quiet for this long: forgotten, with its failures.
  static constexpr unsigned forget_ms = 60000;
  // One given up for sending no echo line is not tried again for this long
  // while others announce: it would win the next race with its state alone.
  static constexpr unsigned lineless_hold_ms = 30000;
  // Closes before the state in a row that make a failure: one is a full
  // server turning a newcomer away, more a peer that never serves.
  static constexpr unsigned closes_to_fail = 2;

  void heard(const std::string& address);
  // A whole, sound frame on the group, one that is a server's state, and
  // one that is an echo line; each counts only for a known announcer.
  void sent_frame(const std::string& address);
  void sent_state(const std::string& address);
  void sent_line(const std::string& address);
  void failed(const std::string& address);
  // Its connection closed before its state: true when that makes a failure.
  bool closed_early(const std::string& address);
  // Given up for sending no echo line: failed, and held back (lineless_hold_ms).
  void sent_no_lines(const std::string& address);
  // Whether it has failed this station since it last served it.
  bool has_failed(const std::string& address) const;
  void served(const std::string& address);
  void tick(unsigned elapsed_ms);
  // The announcers to try, announcing now, the most likely to serve first;
  // `untried_only`: none that has failed. One held back for sending no
  // line is left out while any other is there.
  std::vector<std::string> ranked(bool untried_only) const;
  // Whether an announcer other than `followed` is likely to serve echo
  // lines: its lines are seen on the group, or, when `followed` has sent
  // none at all, it is one that has not failed this station.
  bool another_serves_lines(const std::string& followed, bool followed_sent_none) const;

private:
  struct s_entry {
    std::string address;
    unsigned quiet_ms = 0;
    unsigned frames_quiet_ms = forget_ms;    // none seen yet
    unsigned state_quiet_ms = forget_ms;     // none seen yet
    unsigned lines_quiet_ms = forget_ms;     // none seen yet
    unsigned lineless_ms = lineless_hold_ms; // since it was given up for no lines
    uint64_t failure = 0;                    // its latest failure's number; 0: none
    uint64_t arrival = 0;                    // when it was first heard, as a number
    uint8_t early_closes = 0;                // closes before its state in a row
    bool remembered() const { return failure != 0 || early_closes != 0 || lineless_ms < lineless_hold_ms; }
  };
  s_entry* find(const std::string& address);
  const s_entry* find(const std::string& address) const;
  std::vector<s_entry>::iterator find_remembered(const std::string& address);
  // Pushes out the entry least likely to serve for `entry`; false when it
  // is less likely than each of them (it is only remembered then).
  bool make_room(s_entry& entry);
  void remember(s_entry entry);

  std::vector<s_entry> m_entries;
  std::vector<s_entry> m_remembered; // pushed out with failures, the oldest first
  uint64_t m_failures = 0;
  uint64_t m_arrivals = 0;
};

} // namespace s_core::s_devices
