#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace s_core::s_devices {

// How long a client goes without an echo line from its server before its
// loss is told: about three periods of the lines it was getting, as a local
// transceiver is judged by its own pings, within a floor (a fast pinger's
// lines pass a loaded machine in bursts) and a ceiling (a deep sounder's
// long pings). The period is the longest of the recent gaps between lines
// (several transceivers' lines come close together), but for a gap long
// enough to have been told a loss (a pulled cable): that one counts only
// when another such gap came just before it, the pinger having slowed down.
// A gap in which a frame was lost on the way is no period either: one lost
// line would double the limit for the gaps that follow.
//
// Times are the owner's clock. No lock of its own: the owner's guards it.
class s_line_pace {
public:
  static constexpr unsigned periods = 3;
  static constexpr unsigned floor_ms = 2000;
  static constexpr unsigned ceiling_ms = 12000;
  // Until the gaps known span this long, the limit is no shorter: the
  // limit a client held before it knew any.
  static constexpr unsigned unknown_ms = 3000;
  static constexpr size_t gaps_kept = 32;

  // A line came at `now_ms`; `frame_lost`: a frame was lost since the last.
  void line(uint64_t now_ms, bool frame_lost = false);
  // Lines from another server, or none yet: nothing is known.
  void reset() { *this = s_line_pace(); }
  unsigned loss_after_ms() const;
  // Whether any line has come since the last reset.
  bool any() const { return m_any; }

private:
  bool follows_loss(uint64_t gap) const;

  std::array<uint32_t, gaps_kept> m_gaps{};
  size_t m_count = 0;      // gaps kept, up to gaps_kept
  size_t m_next = 0;       // where the next gap goes
  unsigned m_known_ms = 0; // the gaps kept so far, in all, up to unknown_ms
  uint64_t m_last_ms = 0;
  bool m_any = false;  // a line has come
  bool m_lost = false; // a gap as long as a loss was left out, ending at m_lost_end_ms
  uint64_t m_lost_end_ms = 0;
};

} // namespace s_core::s_devices
