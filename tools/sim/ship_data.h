#pragma once
#include <cstdint>
#include <string>

#include "tools/sim/loopback_sender.h"
#include "tools/sim/pty_sender.h"
#include "tools/sim/sea_scene.h"
#include "tools/sim/ship_track.h"
#include "tools/sim/sim_journal.h"

// The vessel's NMEA 0183 bus on loopback UDP (or on a pseudo-terminal): each
// call sends the sentences of the fix at that moment of the run, one datagram
// a sentence, and writes the fix to the journal.
namespace s_core::s_sim {

class s_ship_data {
public:
  s_ship_data(const s_sea_scene& sea, uint64_t seed, s_sim_journal& journal)
      : m_sea(sea), m_track(seed), m_journal(journal) {}

  // To 127.0.0.1:port; false, with the reason, when no socket opens.
  bool open(uint16_t port, std::string& error) { return m_sender.open("127.0.0.1", port, error); }
  // On a new pseudo-terminal instead, whose far end is `pty_path()`.
  bool open_pty(std::string& error) { return m_pty.open(error); }
  const std::string& pty_path() const { return m_pty.path(); }
  // The fix `seconds` into the run, stamped with the wall clock's `utc`
  // (milliseconds since the epoch).
  void send(double seconds, int64_t utc_ms);

private:
  const s_sea_scene& m_sea;
  s_ship_track m_track;
  s_sim_journal& m_journal;
  s_loopback_sender m_sender;
  s_pty_sender m_pty;
};

} // namespace s_core::s_sim
