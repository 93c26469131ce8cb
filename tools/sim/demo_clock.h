#pragma once
#include <ctime>

namespace s_core::s_sim {

// The morning the demo's recording and tape begin (12 June 2024, 05:30:00
// local time), so that their files and names are the same every time.
inline std::tm demo_morning() {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 12;
  t.tm_hour = 5;
  t.tm_min = 30;
  t.tm_isdst = -1;
  return t;
}

} // namespace s_core::s_sim
