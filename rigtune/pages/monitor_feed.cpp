/*
 * Turns bytes from the link's thread into display lines for the user-interface thread. receive
 * feeds m_buffer, which cuts sentences into m_sentence and calls on_sentence for each. on_sentence
 * adds the time, appends the line to the log, trims it and queues it under m_lock. take_lines then
 * empties the queue.
 */
#include "rigtune/pages/monitor_feed.h"

#include <cstdio>
#include <ctime>

namespace s_core::s_rigtune {

void s_monitor_feed::reset() {
  m_buffer.clear();
  // Taking the losses zeroes the buffer's count, so the next receive reports only new losses.
  m_buffer.take_losses();
  m_dropped_long = 0;
  m_dropped_full = 0;
  std::lock_guard<std::mutex> lock(m_lock);
  m_pending.clear();
}

void s_monitor_feed::receive(const uint8_t* data, size_t size) {
  m_buffer.consume(data, size, m_sentence, sentence_capacity,
                   [this](const uint8_t* sentence, int length) { on_sentence(sentence, length); });
  const s_nmea::s_buffer_losses losses = m_buffer.take_losses();
  if (losses.any())
    m_dropped_long.fetch_add(uint64_t(losses.overflows) + losses.too_long, std::memory_order_relaxed);
}

void s_monitor_feed::on_sentence(const uint8_t* sentence, int length) {
  std::string line;
  if (m_show_time.load(std::memory_order_relaxed)) {
    const auto now = m_clock();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char prefix[32];
    // A local time of 14:03:07.045 gives "14:03:07:045 "; before the epoch the remainder is
    // negative, so 1000 is added.
    std::snprintf(prefix, sizeof prefix, "%.2d:%.2d:%.2d:%.3d ", local.tm_hour, local.tm_min, local.tm_sec,
                  int(ms < 0 ? ms + 1000 : ms));
    line = prefix;
  }
  line.append(reinterpret_cast<const char*>(sentence), size_t(length));
  if (m_log.load(std::memory_order_relaxed))
    append_to_log(line);

  std::wstring shown;
  // The limit counts the time prefix too, and CR and LF are skipped within it, so a line shows at
  // most max_line characters.
  for (size_t i = 0; i < line.size() && i < max_line; ++i)
    if (line[i] != '\r' && line[i] != '\n')
      shown += wchar_t(uint8_t(line[i])); // each byte one character
  bool first;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // A full queue drops a line that has already been logged.
    if (m_pending.size() >= max_pending) {
      m_dropped_full.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    first = m_pending.empty();
    m_pending.push_back(std::move(shown));
  }
  // Only the first line into an empty queue wakes the user-interface thread, and the wake happens
  // outside the lock, so one take_lines collects a whole burst.
  if (first && m_wake)
    m_wake();
}

void s_monitor_feed::append_to_log(const std::string& line) const {
  // Opened for every line, so the file can be read or moved while the
  // monitor runs; a file that cannot be opened loses only the log line.
  if (std::FILE* file = std::fopen(m_log_file.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }
}

std::vector<std::wstring> s_monitor_feed::take_lines() {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<std::wstring> lines(std::make_move_iterator(m_pending.begin()),
                                  std::make_move_iterator(m_pending.end()));
  m_pending.clear();
  return lines;
}

} // namespace s_core::s_rigtune
