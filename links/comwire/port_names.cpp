/*
 * Converts between a configured port number and its device node using one table of three ranges,
 * in both directions. Numbers are parsed strictly as plain decimals, so text with a sign, a blank
 * or a leading zero names no port.
 */
#include "links/comwire/port_names.h"

#include <cstdint>

namespace s_core::s_io {
namespace {

struct s_port_range {
  unsigned first;
  unsigned last;
  const char* prefix; // device node of the range's first number
};

constexpr s_port_range port_ranges[] = {
    {1, 99, "/dev/ttyS"},
    {100, 199, "/dev/ttyUSB"},
    {200, 299, "/dev/ttyACM"},
};

// Decimal digits only, no leading zero, at most `max_digits`; false otherwise.
template <class C>
bool read_plain_number(const std::basic_string<C>& text, unsigned max_digits, unsigned& value) {
  if (text.empty() || text.size() > max_digits || (text[0] == C('0') && text.size() > 1))
    return false;
  uint64_t v = 0;
  for (C c : text) {
    if (c < C('0') || c > C('9'))
      return false;
    // At most three digits are read, so v stays below 1000 and the unsigned conversion cannot
    // wrap.
    v = v * 10 + unsigned(c - C('0'));
  }
  value = unsigned(v);
  return true;
}

} // namespace

bool serial_device_path(const std::wstring& port, std::string& path) {
  unsigned number = 0;
  if (!read_plain_number(port, 3, number))
    return false;
  for (const auto& range : port_ranges) {
    if (number >= range.first && number <= range.last) {
      // Example: "100" falls in the second range, giving "/dev/ttyUSB" plus 0, so "/dev/ttyUSB0";
      // "1" gives "/dev/ttyS0".
      path = range.prefix + std::to_string(number - range.first);
      return true;
    }
  }
  return false;
}

bool serial_port_number(const std::string& device_path, unsigned& number) {
  for (const auto& range : port_ranges) {
    const std::string prefix = range.prefix;
    // "/dev/ttyS" is not a prefix of "/dev/ttyUSB…", since the characters differ after "tty", so
    // each node matches at most one range.
    if (device_path.compare(0, prefix.size(), prefix) != 0)
      continue;
    unsigned index = 0;
    // Example: "/dev/ttyS12" gives index 12 and number 13; "/dev/ttyS99" is refused because 99
    // exceeds 99 minus 1.
    if (!read_plain_number(device_path.substr(prefix.size()), 2, index) || index > range.last - range.first)
      return false;
    number = range.first + index;
    return true;
  }
  return false;
}

} // namespace s_core::s_io
