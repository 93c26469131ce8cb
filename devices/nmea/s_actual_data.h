#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace s_core::s_nmea {

// The formatter choice of one sensor: which of the sentence types it may come
// from is in use. It locks on the most preferred formatter that arrives, stays
// on it while it keeps coming, and searches again once another formatter has
// arrived n + 2 times in a row.
class s_actual_data {
public:
  enum e_answer { reject_searching = 0, reject_locked = 1, accepted = 2 };

  virtual ~s_actual_data() = default;

  // Appends a formatter (its first four characters at most), least preferred last.
  void add(std::string_view formatter);
  bool empty() const { return m_list.empty(); }
  size_t size() const { return m_list.size(); }

  // Whether a sentence of this formatter is to be converted.
  int accept(std::string_view formatter);

private:
  int streak(std::string_view p);

  std::vector<std::string> m_list;
  size_t m_index = 0;
  std::string m_current; // formatter being counted; short, so never allocates
  uint8_t m_run = 0;     // consecutive sentences equal to m_current
  uint8_t m_miss = 0;    // consecutive sentences different from m_current
  bool m_searching = true;
};

} // namespace s_core::s_nmea
