#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "devices/pingnode/input_log_limiter.h"
#include "devices/pingnode/ms_clock.h"

namespace s_core::s_nmea {

// The warnings for values refused as out of range, a log limiter for each
// sentence and quantity: the first refusal of each pair is written at once,
// naming both ("'GPVTG' sentence refused, its speed is out of range"), and
// its repeats are counted once a minute on a line of its own. So a latitude
// refused each second never hides a speed refused later. The sentences'
// addresses come from outside: `kinds` pairs are told apart, the refusals of
// any further pairs share one limiter that counts them together.
//
// Threads: refused on the receive thread, flush on the housekeeping thread.
// m_lock guards the list of pairs (a pair's limiter is made the first time
// it is refused, at most `kinds` times); lock order: m_lock, then a
// limiter's, then the logger's.
class s_refusal_log {
public:
  static constexpr size_t kinds = 16;

  explicit s_refusal_log(const s_devices::i_ms_clock& clock);
  s_refusal_log(const s_refusal_log&) = delete;
  s_refusal_log& operator=(const s_refusal_log&) = delete;

  // The device the lines name; before the input starts.
  void set_subject(const std::wstring& device_id);
  // A sentence (its address, "GPRMC") refused for the value of `quantity`
  // (a constant text of the decoders, "latitude").
  void refused(std::string_view address, const wchar_t* quantity);
  // The counts due.
  void flush();

private:
  struct s_kind {
    std::string address;
    std::wstring quantity;
    std::unique_ptr<s_devices::s_input_log_limiter> limiter;
  };
  s_devices::s_input_log_limiter& limiter_locked(std::string_view address, const wchar_t* quantity);

  const s_devices::i_ms_clock& m_clock;
  std::wstring m_device_id;
  std::mutex m_lock; // guards m_kinds
  std::vector<s_kind> m_kinds;
  s_devices::s_input_log_limiter m_others;
};

} // namespace s_core::s_nmea
