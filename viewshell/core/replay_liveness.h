#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace s_core {

// Which sounders a recording shows lost, on the recording's own clock: the
// stamps of the lines played (hundredths of a second), never the wall
// clock, so a paused player loses nobody and every play speed loses the
// same sounders at the same places. A sounder is lost once the clock stands
// more than the limit past its last line (past the clock's start, for one
// with no line yet), as a live one is after a whole check window without a
// line, and back with its next line (or its next report).
//
// The clock follows the latest line. A line stamped more than the limit
// before it or after it starts the clock again there, every sounder judged
// from that line: the recording was jumped in, or nothing at all was
// recorded in between, and no moment of that stretch is played.
//
// Not locked: its owner guards it.
class s_replay_liveness {
public:
  // The live check window: two liveness periods, in the stamps' hundredths.
  static constexpr uint64_t limit = 1000;
  // The sounders a display shows; further ones are not watched.
  static constexpr size_t max_sounders = 4;

  struct s_change {
    std::wstring id;
    bool lost = false;
  };

  // A report of `id` played: watched from the clock's reading now, not lost.
  void heard(const std::wstring& id);
  // A line of `id` stamped `stamp` played: the sounders whose state changed,
  // in order.
  std::vector<s_change> line(const std::wstring& id, uint64_t stamp);
  // Forgets every sounder and the clock (another recording).
  void clear();

private:
  struct s_sounder {
    std::wstring id;
    std::optional<uint64_t> since; // its last line, or the clock's start
    bool lost = false;
    // A line of its own since the clock's start: before its first, a line
    // stamped before that start still counts as its last.
    bool has_line = false;
  };
  s_sounder* find(const std::wstring& id);
  // The clock starts again at `stamp`: everyone is judged from there.
  void restart(uint64_t stamp, std::vector<s_change>& changes);

  std::vector<s_sounder> m_sounders;
  std::optional<uint64_t> m_clock;
};

} // namespace s_core
