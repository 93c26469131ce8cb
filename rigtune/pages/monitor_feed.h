#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "devices/nmea/s_buffer_nmea.h"

namespace s_core::s_rigtune {

// The port monitor's side on the link's receive thread: cuts the bytes into
// sentences, makes each into a line (with the local time in front when asked
// for), appends it to the log file when asked for, and hands copies of the
// lines to the user-interface thread through a bounded queue. Nothing here
// waits for the user-interface thread.
//
// Sentences longer than the sentence buffer, and lines that arrive while the
// queue is full, are dropped and counted.
//
// Threads: receive runs on the link's thread, one call at a time; take_lines
// and the setters on the user-interface thread. m_lock guards the queue
// alone and is taken alone.
class s_monitor_feed {
public:
  static constexpr uint32_t sentence_capacity = 1024;
  static constexpr size_t max_line = 1062;   // bytes of a line that are shown
  static constexpr size_t max_pending = 256; // lines waiting for the user-interface thread

  using t_clock = std::function<std::chrono::system_clock::time_point()>;

  // `wake` is called, on the receiving thread, when lines wait and none did
  // before; it must only hand work to the user-interface thread.
  explicit s_monitor_feed(std::function<void()> wake, t_clock clock = std::chrono::system_clock::now)
      : m_wake(std::move(wake)), m_clock(std::move(clock)) {}

  // Before the link is opened: forgets the bytes and lines of the last run.
  void reset();
  void set_show_time(bool on) { m_show_time.store(on, std::memory_order_relaxed); }
  void set_log(bool on) { m_log.store(on, std::memory_order_relaxed); }
  // Set before the first start; "nmea_log.txt" in the current folder.
  void set_log_file(std::string path) { m_log_file = std::move(path); }

  void receive(const uint8_t* data, size_t size);

  // The lines waiting, oldest first.
  std::vector<std::wstring> take_lines();

  // Since the last reset.
  uint64_t dropped_long() const { return m_dropped_long.load(std::memory_order_relaxed); }
  uint64_t dropped_full() const { return m_dropped_full.load(std::memory_order_relaxed); }

private:
  void on_sentence(const uint8_t* sentence, int length);
  void append_to_log(const std::string& line) const;

  const std::function<void()> m_wake;
  const t_clock m_clock;
  std::string m_log_file = "nmea_log.txt";
  std::atomic<bool> m_show_time{false};
  std::atomic<bool> m_log{false};
  std::atomic<uint64_t> m_dropped_long{0};
  std::atomic<uint64_t> m_dropped_full{0};

  // The receiving thread's own.
  s_nmea::s_buffer_nmea m_buffer;
  uint8_t m_sentence[sentence_capacity] = {};

  std::mutex m_lock; // guards m_pending
  std::deque<std::wstring> m_pending;
};

} // namespace s_core::s_rigtune
