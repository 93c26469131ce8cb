#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace s_core::s_nmea {

// The formatter choice of one sensor: which of the sentence types it may come
// from is in use. Only the listed formatters take part; whatever else a bus
// or a receiver sends between them (headings at 10 Hz, two dozen satellite
// views a second) neither breaks nor makes a run.
//
// Locked, it stays on its formatter while that keeps coming: each arrival
// starts the count of the others afresh. Once another listed formatter has
// arrived n + 2 times in a row without it, the locked one counts as silent
// and a search begins at the most preferred entry; every two sentences in a
// row of a formatter further down move the search one entry down, and the
// first listed formatter at or above the search's position is taken. So a
// search always settles on a listed formatter that keeps arriving.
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
  void restart_count();

  std::vector<std::string> m_list;
  size_t m_index = 0;
  std::string m_current; // listed formatter being counted; short, so never allocates
  uint8_t m_run = 0;     // its sentences in a row
  uint8_t m_miss = 0;    // other listed sentences in a row since its last one
  bool m_searching = true;
};

} // namespace s_core::s_nmea
