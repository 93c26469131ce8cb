#include "panelset/echogram/s_ground_search.h"

#include <algorithm>
#include <array>

#include "platform/stoppable_thread.h"

namespace s_core::s_sounder {
namespace {

constexpr int surface_zone = 200;           // cm: transmit ringing is looked for in the first 2 m only
constexpr int tail_window = 80;             // cm searched below the last bottom while tracking
constexpr int tracking_tail = 160;          // samples that decide whether an echo has ended, tracking
constexpr int searching_tail = 40;          // the same while searching
constexpr int strength_target = 90;         // automatic gain keeps the bottom echo near this
constexpr int strong_echo = 192;            // gain goes down only after a run of echoes above this
constexpr int64_t stop_check_every = 65536; // samples scanned between looks at the stop flag
constexpr int noise_samples = 63;           // water-column samples the noise level is read from
constexpr int noise_margin = 3;             // the adaptive high threshold stays this many medians up
constexpr int highest_adaptive = 64;        // and never above what it is held to anyway

} // namespace

void s_ground_search::apply(const s_ground_request& request) {
  if (request.go_idle)
    m_state = idle;
  if (request.new_type) {
    m_type = request.type;
    m_previous_bottom = 0;
  }
  if (request.new_levels) {
    m_high = request.high;
    m_low = request.low;
  }
  m_restart = m_restart || request.restart;
  m_change = m_change || request.change;
  m_settings = request.settings;
}

void s_ground_search::process(const s_ground_request& request, const uint16_t* samples, uint32_t count,
                              i_ground_listener* listener, const s_platform::s_stoppable_thread* worker) {
  apply(request);
  m_samples = samples;
  m_count = samples ? std::min(count, ground_max_samples) : 0;
  m_worker = worker;

  if (m_restart) {
    m_misses = 2;
    m_state = searching;
    m_restart = false;
  }
  if (m_change) {
    m_captured_gain = m_settings.gain;
    m_captured_automatic = m_settings.automatic;
    m_misses = 4;
    m_confirms = 4;
    m_change = false;
    if (m_state == tracking) {
      // The gain has just moved: this line's echo is not comparable.
      find_surface_end();
      return;
    }
  }

  switch (m_state) {
  case idle:
    if (--m_misses <= 0) {
      m_state = searching;
      m_misses = 2;
      m_confirms = 4;
    } else {
      find_surface_end();
    }
    return;
  case searching:
    if (m_misses <= 0) {
      m_state = idle;
      m_misses = 2;
      // Nothing found for a while: the echo may be too weak.
      if (m_captured_automatic && m_captured_gain < m_gain_limit && listener)
        listener->on_gain(uint8_t(m_captured_gain + 1));
    } else {
      find_surface_end();
      const e_found found = search();
      if (found == e_found::stopped)
        return;
      if (found == e_found::no) {
        --m_misses;
      } else if (m_confirms == 0) {
        m_state = tracking;
        m_misses = 2;
        m_confirms = 4;
        m_previous_strength = m_strength;
      } else {
        --m_confirms;
      }
    }
    break;
  case tracking:
    if (m_misses <= 0) {
      m_state = searching;
      m_misses = 2;
      m_confirms = 4;
    } else {
      const e_found found = search();
      if (found == e_found::stopped)
        return;
      if (found == e_found::no) {
        find_surface_end();
        --m_misses;
      } else if (m_captured_automatic) {
        adjust_gain(listener);
      }
    }
    break;
  }

  m_depth = m_bottom != 0 && m_state != idle ? m_bottom * 0.01 : 0;
  if (listener)
    listener->on_depth(m_depth);
}

void s_ground_search::find_surface_end() {
  const int start = m_settings.start;
  if (start >= surface_zone) {
    m_surface_end = start + 1;
    return;
  }
  int last = -1;
  for (int k = start; k < surface_zone;) {
    if (at(k) > m_low) {
      last = k++;
    } else if (at(k + 1) < m_low && at(k + 2) < m_low && at(k + 3) < m_low) {
      break;
    } else {
      k += 4; // a short dip inside the ringing
    }
  }
  m_surface_end = (last >= 0 ? last : start) + 1;
}

s_ground_search::e_found s_ground_search::search() {
  const bool adaptive = m_type == 0;
  int tail;
  int64_t start, end;
  if (m_state == tracking) {
    tail = tracking_tail;
    if (adaptive) {
      // Half the mean of the bottom echo's body, and never low enough for
      // the noise to open an echo or hold one open.
      m_high = m_echo_length ? std::clamp(int(m_echo_sum / m_echo_length) / 2, 8, highest_adaptive) : 47;
      if (m_high < highest_adaptive)
        m_high = std::max(m_high, noise_floor());
      m_low = m_high / 2;
    }
    m_echo_length = std::min(m_echo_length, m_bottom / 2);
    int64_t p = m_bottom;
    if (m_bottom > surface_zone) {
      // Up the echo in growing steps while it stays strong, so a bottom that
      // rose is still caught from its top. Stops before reading above 0.
      for (int i = 1; i < tail_window && p >= i && at(p - i) > m_high; ++i) {
        p -= i;
        ++m_echo_length;
      }
      start = p;
    } else {
      find_surface_end();
      start = m_surface_end;
    }
    end = std::min<int64_t>(tail_window + m_echo_length + p, m_count);
  } else {
    tail = searching_tail;
    if (adaptive) {
      m_high = 63;
      m_low = 31;
    }
    start = m_surface_end;
    end = m_count;
    m_bottom = 0;
    m_strength = 0;
  }

  // Every echo in [start, end) is a candidate. An echo opens above the high
  // threshold and ends when more than half of `tail` samples after it fall
  // below the low one; the samples at or above it count to the echo. Which
  // echo is the bottom is s_ground_echoes' rule.
  m_echo_sum = 0;
  m_echo_length = 0;
  m_echoes.clear();
  // Read once: the scan calls out (the stop flag, the candidates). The open
  // echo is kept in plain variables, so they stay in registers.
  const uint16_t* const samples = m_samples;
  const int64_t count = m_count;
  const int high = m_high, low = m_low;
  bool open = false;
  int64_t last_opened = -1;
  int64_t opened = 0, sum = 0, body_sum = 0, body_end = 0, peak_at = 0;
  int length = 0, body_length = 0, peak = 0;
  int64_t next_check = start + stop_check_every;
  for (int64_t i = start; i < end;) {
    if (i >= next_check) {
      if (stop_asked())
        return e_found::stopped;
      next_check = i + stop_check_every;
    }
    if (!open) {
      // The water between echoes, up to the next look at the stop flag.
      const int64_t stop = std::min(end, next_check);
      while (i < stop && samples[i] <= high)
        ++i;
      if (i == stop)
        continue;
      open = true;
      opened = last_opened = i;
      sum = body_sum = peak = 0;
      length = body_length = 0;
    }
    // A sample at or above the low threshold counts to the echo; one above
    // the high threshold also extends its body.
    const int v = samples[i];
    if (v > high) {
      sum += v;
      ++length;
      if (v > peak) {
        peak = v;
        peak_at = i;
      }
      body_sum = sum;
      body_length = length;
      body_end = ++i;
      continue;
    }
    // An open echo's tail; positions past the line count as low.
    int64_t j = i;
    int lows = 0;
    for (int t = 0; t < tail; ++t, ++j) {
      const int w = j < count ? samples[j] : 0;
      if (j < count && w >= low) {
        sum += w;
        ++length;
        if (w > peak) {
          peak = w;
          peak_at = j;
        }
        if (w > high) {
          body_sum = sum;
          body_length = length;
          body_end = j + 1;
        }
      } else if (++lows > tail / 2) {
        m_echoes.add({opened, j, sum, length, body_sum, body_length, body_end, peak, peak_at});
        open = false;
        break;
      }
    }
    // After a close the scan goes on behind the closing sample; after a
    // tail that kept the echo open, one beyond the sample that follows it.
    i = j + 1;
  }
  if (open)
    m_echoes.add(
        {opened, std::min<int64_t>(end, count), sum, length, body_sum, body_length, body_end, peak, peak_at});

  const int chosen = m_echoes.choose_bottom(m_samples, m_count, m_high, m_state != tracking);
  bool found = chosen >= 0;
  if (found) {
    const s_ground_echo& bottom = m_echoes[chosen];
    m_bottom = int(bottom.start);
    m_strength = at(bottom.start + 2);
    m_echo_length = bottom.body_length;
    m_echo_sum = bottom.body_sum;
    if (m_bottom > m_surface_end) {
      if (m_state == tracking && last_opened > surface_zone)
        m_bottom = (m_previous_bottom + m_bottom) / 2;
    } else {
      m_bottom = 0; // inside the ringing: not a bottom
      found = false;
    }
  }
  m_previous_bottom = m_bottom;
  return found ? e_found::yes : e_found::no;
}

void s_ground_search::adjust_gain(i_ground_listener* listener) {
  const int s = m_strength;
  if (s < strength_target && m_captured_gain < m_gain_limit) {
    if (m_confirms == 0) {
      if (listener)
        listener->on_gain(uint8_t(m_captured_gain + 1));
      m_confirms = 4;
    } else if (m_previous_strength >= strong_echo) {
      m_confirms = 4;
    } else {
      --m_confirms;
    }
  } else if (s > strength_target && m_captured_gain > 0) {
    if (m_confirms == 0) {
      if (listener)
        listener->on_gain(uint8_t(m_captured_gain - 1));
      m_confirms = 4;
    } else if (m_previous_strength <= strong_echo) {
      m_confirms = 4;
    } else {
      --m_confirms;
    }
  }
  m_previous_strength = s;
}

// The median of the water column between the surface end and the last
// bottom, read at evenly spread positions, is its noise (schools fill less
// than half of it); the floor is a few times that, held to the adaptive
// threshold's top. 0 with too little water to read.
int s_ground_search::noise_floor() const {
  const int64_t from = m_surface_end, to = std::min<int64_t>(m_bottom, m_count);
  if (to - from < noise_samples)
    return 0;
  std::array<uint16_t, noise_samples> values;
  for (int k = 0; k < noise_samples; ++k)
    values[size_t(k)] = m_samples[from + (to - from) * k / noise_samples];
  std::nth_element(values.begin(), values.begin() + noise_samples / 2, values.end());
  return std::min(noise_margin * int(values[noise_samples / 2]), highest_adaptive);
}

bool s_ground_search::stop_asked() const {
  return m_worker && m_worker->stop_requested();
}

} // namespace s_core::s_sounder
