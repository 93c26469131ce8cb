#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace s_core::s_sounder {

// One echo the bottom search's scan found in a line (positions in
// centimetres from the transducer): where it opened (the first sample above
// the high threshold) and where the scan closed it, its sum and length as
// the scan counts them (every sample at or above the low threshold), the
// same up to its last sample above the high threshold (its body, without
// the weak tail the scan reads before closing it), and its strongest sample.
struct s_ground_echo {
  int64_t start = 0;
  int64_t end = 0; // one past the last sample the scan gave it
  int64_t sum = 0;
  int length = 0;
  int64_t body_sum = 0;
  int body_length = 0;
  int64_t body_end = 0; // one past its last sample above the high threshold
  int peak = 0;
  int64_t peak_at = 0;
};

// The echoes of one line, at most `capacity`: when more are found, the one
// with the smallest sum goes, so the strongest are kept. No allocation.
class s_ground_echoes {
public:
  static constexpr int capacity = 32;

  void clear() { m_count = 0; }
  void add(const s_ground_echo& echo);
  int count() const { return m_count; }
  const s_ground_echo& operator[](int i) const { return m_echoes[size_t(i)]; }

  // The echo that is the bottom, or -1 when there is none:
  //
  // - The bottom's shape: a seabed echoes at once (the echo reaches half its
  //   peak within a few centimetres of rising above a quarter of it, one
  //   restore step at depth) and its echo then fades slowly (it stays above a quarter of its peak
  //   for at least 8 cm after it, and for at least twice as long as it took
  //   to rise). A fish school swells and fades over its height; a spike or
  //   a crumb of noise has no tail.
  // - Multiples: an echo that opens at about two or three times the range
  //   of a shallower echo of the bottom's shape (within a tenth, which also
  //   covers the transducer's draft), where that one is at least half as
  //   strong, is its second or third echo and is never the bottom.
  // - Of the echoes of the bottom's shape that are not multiples, the one
  //   with the largest sum. When none has the bottom's shape: none when
  //   `shaped_only` (a bottom is found by its shape, so a school in a line
  //   that does not reach the bottom is never taken for it), otherwise the
  //   largest sum of all (a bottom being followed keeps being followed
  //   where its echo loses its shape).
  //
  // `samples` (count values) is the line the echoes were found in, `high`
  // the high threshold they were found with.
  int choose_bottom(const uint16_t* samples, uint32_t count, int high, bool shaped_only) const;

  // Whether an echo has the bottom's shape, read from the line.
  static bool bottom_shaped(const s_ground_echo& echo, const uint16_t* samples, uint32_t count, int high);

private:
  std::array<s_ground_echo, capacity> m_echoes{};
  int m_count = 0;
};

} // namespace s_core::s_sounder
