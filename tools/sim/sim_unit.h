#pragma once
#include <chrono>
#include <memory>

#include "tests/support/fake_transceiver.h"
#include "tools/sim/ping_lines.h"
#include "tools/sim/sim_journal.h"
#include "tools/sim/sim_transceivers.h"

// One transceiver of the simulator: the fake transceiver that speaks the
// protocol (connect, search, service and settings frames, pinging at the
// period the display asks for), each ping's line made from the sea at that
// moment of the run and written to the journal. Like hardware, it stops
// pinging when the display falls silent for 10 s.
namespace s_core::s_sim {

class s_sim_unit {
public:
  using t_clock = std::chrono::steady_clock;

  // The sea and the journal outlive the unit; `start` is the run's start.
  s_sim_unit(const s_sim_transceiver& transceiver, const s_sea_scene& sea, uint64_t seed,
             t_clock::time_point start, s_sim_journal& journal);
  ~s_sim_unit();
  s_sim_unit(const s_sim_unit&) = delete;
  s_sim_unit& operator=(const s_sim_unit&) = delete;

  // False when its address and port cannot be bound.
  bool start();
  void stop();

  const s_sim_transceiver& transceiver() const { return m_transceiver; }
  s_test::s_fake_heard heard() const { return m_fake->heard(); }

private:
  const s_sim_transceiver m_transceiver;
  const t_clock::time_point m_start;
  s_sim_journal& m_journal;
  s_ping_lines m_lines; // used on the fake's thread only
  std::unique_ptr<s_test::s_fake_transceiver> m_fake;
};

} // namespace s_core::s_sim
