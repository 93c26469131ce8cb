#include "panelset/echogram/ground_echoes.h"

#include <algorithm>

namespace s_core::s_sounder {
namespace {

// A seabed's echo reaches half its peak within 4 cm near the top, and within
// one more centimetre per 100 m of depth, as the restore steps grow (2 cm at
// the top, 13 cm at 1000 m): within one step.
constexpr int64_t rise_allowance = 4;
constexpr int64_t rise_per_depth = 10000;
constexpr int64_t shortest_tail = 8; // cm a seabed's echo stays above a quarter of its peak
constexpr int multiples[] = {2, 3};
constexpr int64_t multiple_tolerance = 10; // a multiple lies within a tenth of its range

} // namespace

void s_ground_echoes::add(const s_ground_echo& echo) {
  if (m_count < capacity) {
    m_echoes[size_t(m_count++)] = echo;
    return;
  }
  auto weakest =
      std::min_element(m_echoes.begin(), m_echoes.end(),
                       [](const s_ground_echo& a, const s_ground_echo& b) { return a.sum < b.sum; });
  if (weakest->sum < echo.sum)
    *weakest = echo;
}

bool s_ground_echoes::bottom_shaped(const s_ground_echo& echo, const uint16_t* samples, uint32_t count,
                                    int high) {
  // Past its body an echo stays at or below the high threshold: a quarter of
  // a peak above four times that lies within the body.
  const int64_t end = std::min<int64_t>(echo.peak > 4 * high ? echo.body_end : echo.end, count);
  if (echo.start < 0 || echo.start >= end || echo.peak <= 0)
    return false;
  // The echo's foot: where it rose above a quarter of its peak, which may lie
  // before it opened above the high threshold (an echo whose peak is under
  // twice the threshold opens above half of it).
  const int64_t allowance = rise_allowance + echo.start / rise_per_depth;
  int64_t foot = echo.start;
  while (foot > 0 && echo.start - foot <= allowance && 4 * int(samples[foot - 1]) >= echo.peak)
    --foot;
  int64_t half_at = echo.peak_at;
  for (int64_t i = echo.start; i < echo.peak_at; ++i)
    if (2 * int(samples[i]) >= echo.peak) {
      half_at = i;
      break;
    }
  int64_t quarter_until = echo.peak_at;
  for (int64_t i = end - 1; i > echo.peak_at; --i)
    if (4 * int(samples[i]) >= echo.peak) {
      quarter_until = i;
      break;
    }
  const int64_t rise = half_at - foot;
  const int64_t tail = quarter_until - echo.peak_at;
  return rise <= allowance && tail >= shortest_tail && tail >= 2 * rise;
}

int s_ground_echoes::choose_bottom(const uint16_t* samples, uint32_t count, int high,
                                   bool shaped_only) const {
  if (m_count == 0 || (m_count == 1 && !shaped_only))
    return m_count - 1; // alone, a bottom followed is the bottom whatever its shape
  std::array<bool, capacity> shaped{};
  for (int i = 0; i < m_count; ++i)
    shaped[size_t(i)] = bottom_shaped(m_echoes[size_t(i)], samples, count, high);

  const auto is_multiple = [&](const s_ground_echo& echo) {
    for (int k = 0; k < m_count; ++k) {
      const s_ground_echo& first = m_echoes[size_t(k)];
      if (!shaped[size_t(k)] || first.start <= 0 || first.start >= echo.start || 2 * first.peak < echo.peak)
        continue;
      for (const int n : multiples) {
        const int64_t at = n * first.start;
        if (std::abs(echo.start - at) * multiple_tolerance <= at)
          return true;
      }
    }
    return false;
  };

  int best = -1, best_shaped = -1;
  for (int i = 0; i < m_count; ++i) {
    const s_ground_echo& echo = m_echoes[size_t(i)];
    if (is_multiple(echo))
      continue;
    if (best < 0 || echo.sum > m_echoes[size_t(best)].sum)
      best = i;
    if (shaped[size_t(i)] && (best_shaped < 0 || echo.sum > m_echoes[size_t(best_shaped)].sum))
      best_shaped = i;
  }
  return best_shaped >= 0 || shaped_only ? best_shaped : best;
}

} // namespace s_core::s_sounder
