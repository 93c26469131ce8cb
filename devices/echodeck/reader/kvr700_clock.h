#pragma once
#include <algorithm>
#include <cstdint>

namespace s_core {

// The time of the records read so far, in hundredths of a second, as far as
// their stamps can be believed: a record head has no check, so a damaged
// stamp may be anything. Once two records agree (the second within a step
// after the first), a stamp counts when it does not run back and lies within
// a step of the time before, or within a step of the stamp read just before
// it (two records agreeing again: the configurations a writer keeps before
// the start carry older stamps than the first line). Until then a stamp
// counts only with the next one agreeing, so a damaged first stamp neither
// holds the time for the rest of the file nor is told: the time is that of
// the start (0), or of the place jumped to, which counts as agreed.
class s_record_clock {
public:
  // Records come every second or so: a damaged stamp that still reads may
  // jump far, and is believed only once the next record agrees with it.
  static constexpr uint64_t max_step = 6000; // a minute
  // Records of several sources come a little out of order; a record
  // stamped further back than this from the time was moved there.
  static constexpr uint64_t max_back = 500; // 5 s
  // Far beyond any clock a recorder had: a stamp past it is damage.
  static constexpr uint64_t max_stamp = uint64_t(1) << 48;

  void reset(uint64_t time = 0) {
    m_time = time;
    m_previous = time;
    m_confirmed = time;
    m_agreed = time != 0;
    m_read = false;
  }
  void read(uint64_t stamp) {
    const bool follows = m_read && stamp >= m_previous && stamp - m_previous <= max_step;
    if (m_read && stamp + max_back >= m_previous && stamp <= m_previous + max_step)
      m_confirmed = std::max(m_confirmed, std::min(stamp, m_previous));
    if (!m_agreed) {
      if (follows)
        m_time = stamp;
      m_agreed = follows;
    } else if (stamp >= m_time && (stamp - m_time <= max_step || follows)) {
      m_time = stamp;
    }
    m_previous = stamp;
    m_read = true;
  }
  uint64_t time() const { return m_time; }
  // Whether the time was agreed on by two records (or is a place jumped to).
  bool agreed() const { return m_agreed; }
  // The latest time two records in a row agreed on: what a record stamped
  // back is measured against, so that one damaged stamp ahead does not make
  // the records behind it look moved.
  uint64_t confirmed() const { return m_confirmed; }
  // Whether a stamp was read since the reset, and the last one.
  bool read_any() const { return m_read; }
  uint64_t previous() const { return m_previous; }

private:
  uint64_t m_time = 0;
  uint64_t m_previous = 0;
  uint64_t m_confirmed = 0;
  bool m_agreed = false; // m_time is believed
  bool m_read = false;   // m_previous is a stamp read
};

} // namespace s_core
