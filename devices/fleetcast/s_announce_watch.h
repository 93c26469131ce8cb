#pragma once
#include <cstdint>
#include <string>

namespace s_core::s_devices {

// Whose announce a station goes by, and when another announcer may take its
// place. An announce carries no proof of its sender, so one from a new
// address is believed only once that address has announced for several
// periods in a row and accepted a connection on the sessions port (the owner
// probes it when tick() says so). A running server yields so; a client waits
// besides until its own server has fallen silent, so that two servers on one
// LAN do not pull it to and fro; a forced server never yields.
//
// Time is what the owner's ticks say. No lock of its own: the owner's guards it.
class s_announce_watch {
public:
  static constexpr unsigned announce_period_ms = 3000;
  // An announcer not heard for this long has stopped; one lost announce is
  // no gap.
  static constexpr unsigned gap_limit_ms = announce_period_ms * 5 / 2;
  // How long from its first announce to its latest a new announcer must have
  // kept announcing before it is probed: four announces in a row.
  static constexpr unsigned streak_needed_ms = announce_period_ms * 3;

  enum class e_role : uint8_t { client, server, forced_server };
  enum class e_heard : uint8_t {
    followed,  // the announcer gone by
    first,     // none was gone by: this one is from now on
    newcomer,  // another address: the candidate from now on
    candidate, // the candidate again
  };

  const std::string& followed() const { return m_followed; }
  const std::string& candidate() const { return m_candidate; }

  // Goes by `address` from now on (empty: by none); the candidate is forgotten.
  void follow(const std::string& address);
  e_heard heard(const std::string& address);
  // Time passes; true when the candidate is to be probed now, once for each
  // unbroken streak of its announces.
  bool tick(unsigned elapsed_ms, e_role role);
  // The probe of `address` has answered: true when the owner is to follow
  // it now (it then calls follow). A refusal starts its streak anew; an
  // answer about another address than the candidate's is stale.
  bool probed(const std::string& address, bool accepted);

private:
  void forget_candidate();

  std::string m_followed;
  std::string m_candidate;
  unsigned m_followed_quiet_ms = 0;
  unsigned m_candidate_quiet_ms = 0;
  unsigned m_since_first_ms = 0; // since the candidate's streak began
  unsigned m_streak_ms = 0;      // from its first announce to its latest
  bool m_probing = false;
};

} // namespace s_core::s_devices
