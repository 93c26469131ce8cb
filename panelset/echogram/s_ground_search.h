#pragma once
#include <cstdint>

#include "panelset/echogram/ground_echoes.h"
#include "panelset/echogram/i_ground.h"
#include "panelset/echogram/s_ground_requests.h"
#include "shared/export.h"

namespace s_core::s_platform {
class s_stoppable_thread;
}

namespace s_core::s_sounder {

// The most samples one line may have: 4010 m at one per centimetre.
constexpr uint32_t ground_max_samples = 401000;

// The bottom search itself, line by line and synchronous: finds the echo
// of the bottom below the transmit ringing (by its shape, never a multiple:
// s_ground_echoes), confirms it over five lines,
// then follows it in a window around the last bottom, smooths its depth and,
// with automatic gain on, asks for the gain step that keeps the bottom echo
// near 90. Runs on the thread that calls it; s_ground runs it on a worker.
class KVR_EXPORT s_ground_search {
public:
  enum e_state : int { idle = 0, searching = 1, tracking = 2 };

  // Mode 1 limits the gain step to 7, any other to 15.
  explicit s_ground_search(int mode = 0) { set_mode(mode); }
  void set_mode(int mode) { m_gain_limit = mode == 1 ? 7 : 15; }

  // One line, after applying the requests made since the last one. Reports
  // to the listener (when there is one) unless the line ends idle or
  // waiting. With a worker given, a stop asked of it abandons the line.
  void process(const s_ground_request& request, const uint16_t* samples, uint32_t count,
               i_ground_listener* listener, const s_platform::s_stoppable_thread* worker = nullptr);

  // For tests and diagnostics.
  e_state state() const { return m_state; }
  int high() const { return m_high; }
  int low() const { return m_low; }
  double depth() const { return m_depth; }

private:
  enum class e_found { no, yes, stopped };

  void apply(const s_ground_request& request);
  void find_surface_end();
  e_found search();
  void adjust_gain(i_ground_listener* listener);
  int noise_floor() const;
  bool stop_asked() const;
  uint16_t at(int64_t i) const { return i >= 0 && i < int64_t(m_count) ? m_samples[i] : 0; }

  // The line being processed.
  const uint16_t* m_samples = nullptr;
  uint32_t m_count = 0;
  const s_platform::s_stoppable_thread* m_worker = nullptr;

  bool m_restart = false, m_change = false;
  s_ground_settings m_settings;
  uint8_t m_captured_gain = 0, m_captured_automatic = 0;
  int m_gain_limit = 15;
  int m_type = 1; // e_type_search
  e_state m_state = idle;

  int m_misses = 4;   // lines that may still miss before the state falls back
  int m_confirms = 4; // found lines still needed (searching) or since the last gain step (tracking)
  int m_surface_end = 0;
  int m_high = 0, m_low = 0;
  int m_bottom = 0, m_previous_bottom = 0;
  int m_strength = 0, m_previous_strength = 0;
  int m_echo_length = 0;  // the bottom echo's body, for the adaptive thresholds
  int64_t m_echo_sum = 0; // and the tracking window
  s_ground_echoes m_echoes;
  double m_depth = 0;
};

} // namespace s_core::s_sounder
