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
//
// A formatter can keep arriving with nothing in it for this sensor: a
// receiver without a fix sends GGA with empty fields beside a ZDA that has
// the time. When the sensor has published nothing for its loss period and
// its formatter's sentences still carry no value, that formatter is set
// aside as barren and the search goes on below it; a barren formatter takes
// no part in the choice until one of its sentences carries a value again,
// and then it is taken back if it stands above the one in use.
//
// A value two listed formatters carry is not lost while one of them comes:
// once the sensor has published nothing for half its loss period (its
// formatter stopped, or comes with nothing in it), the next listed
// formatter that carries a value is taken at once, and the one that lapsed
// is set aside as barren.
class s_actual_data {
public:
  enum e_answer { reject_searching = 0, reject_locked = 1, accepted = 2 };

  virtual ~s_actual_data() = default;

  // Appends a formatter (its first four characters at most), least preferred last.
  void add(std::string_view formatter);
  bool empty() const { return m_list.empty(); }
  size_t size() const { return m_list.size(); }

  // Whether a sentence of this formatter is to be converted. `carries`: the
  // sentence holds a valid value for this sensor; `silent`: the sensor has
  // published nothing for longer than its loss period; `overdue`: the sensor
  // spoke, then published nothing for half its loss period.
  int accept(std::string_view formatter, bool carries = true, bool silent = false, bool overdue = false);

private:
  int streak(std::string_view p);
  void restart_count();
  int reject() const { return m_searching ? reject_searching : reject_locked; }
  void lock_on(size_t at);

  std::vector<std::string> m_list;
  std::vector<bool> m_barren; // beside m_list
  size_t m_index = 0;
  std::string m_current; // listed formatter being counted; short, so never allocates
  uint8_t m_run = 0;     // its sentences in a row
  uint8_t m_miss = 0;    // other listed sentences in a row since its last one
  bool m_searching = true;
};

} // namespace s_core::s_nmea
