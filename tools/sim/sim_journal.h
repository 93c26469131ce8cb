#pragma once
#include <cstdio>
#include <mutex>
#include <string>

#include "tools/sim/ping_lines.h"
#include "tools/sim/ship_track.h"

// What a simulator sent, one line each, stamped with the wall clock in
// milliseconds since the epoch, for whoever checks what a display shows:
//
//   <ms> <device> bottom <metres> [up|down]   the bottom of a ping
//   <ms> fix <lat> <lon> <speed kn> <course> <heading> <water C> <depth m>
//
// Lines come from the transceivers' threads and the ship data's: each is
// written whole and flushed at once. The journal's lock is a leaf: the
// transceivers write under their fake's lock, and nothing is called while
// the journal's is held.
namespace s_core::s_sim {

class s_sim_journal {
public:
  s_sim_journal() = default;
  ~s_sim_journal();
  s_sim_journal(const s_sim_journal&) = delete;
  s_sim_journal& operator=(const s_sim_journal&) = delete;

  // Appends to `path`; false when it cannot be opened. Without a file,
  // nothing is written.
  bool open(const std::string& path);

  void ping(const std::wstring& device, e_sim_kind kind, const s_ping_result& result);
  void fix(const s_ship_fix& fix);

private:
  void write(const std::string& line);

  std::mutex m_lock; // over the file
  std::FILE* m_file = nullptr;
};

} // namespace s_core::s_sim
