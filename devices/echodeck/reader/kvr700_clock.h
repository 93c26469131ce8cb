#pragma once
#include <cstdint>

namespace s_core {

// The time of the records read so far, in hundredths of a second, as far as
// their stamps can be believed: a record head has no check, so a damaged
// stamp may be anything. A stamp counts when it does not run back and lies
// within a step of the time before, or within a step of the stamp read just
// before it (two records agreeing: the configurations a writer keeps before
// the start carry older stamps than the first line). Before two records
// agree the time is that of the start (0), or of the place jumped to.
class s_record_clock {
public:
  // Records come every second or so: a damaged stamp that still reads may
  // jump far, and is believed only once the next record agrees with it.
  static constexpr uint64_t max_step = 6000; // a minute
  // Far beyond any clock a recorder had: a stamp past it is damage.
  static constexpr uint64_t max_stamp = uint64_t(1) << 48;

  void reset(uint64_t time = 0) {
    m_time = time;
    m_previous = time;
    m_set = time != 0;
  }
  void read(uint64_t stamp) {
    if (!m_set || (stamp >= m_time &&
                   (stamp - m_time <= max_step || (stamp >= m_previous && stamp - m_previous <= max_step)))) {
      m_time = stamp;
      m_set = true;
    }
    m_previous = stamp;
  }
  uint64_t time() const { return m_time; }

private:
  uint64_t m_time = 0;
  uint64_t m_previous = 0;
  bool m_set = false;  // m_time is a stamp read
  bool m_read = false; // m_previous is
};

} // namespace s_core
