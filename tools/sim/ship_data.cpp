/*
 * Each send moves the track to the run time, builds one fix, sends its sentences, then journals
 * the fix.
 */
#include "tools/sim/ship_data.h"

#include "tools/sim/nmea_sentences.h"

namespace s_core::s_sim {

void s_ship_data::send(double seconds, int64_t utc_ms) {
  m_track.advance(seconds - m_track.elapsed());
  // E.g. utc_ms 5678 gives utc 5 and centiseconds 67.
  const s_ship_fix fix = m_track.fix(m_sea, std::time_t(utc_ms / 1000), unsigned(utc_ms % 1000 / 10));
  for (const std::string& sentence : ship_sentences(fix))
    m_pty.path().empty() ? m_sender.send(sentence) : m_pty.send(sentence);
  m_journal.fix(fix);
}

} // namespace s_core::s_sim
