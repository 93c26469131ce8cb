#pragma once
// The drawing figures the program writes once a second when KVR_FRAME_STATS
// names a file: "name value" lines.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/poll_until.h"

namespace s_core::s_test {

class s_figures {
public:
  explicit s_figures(std::filesystem::path file) : m_file(std::move(file)) {}
  // The figures just after the program rewrote them.
  std::string fresh() const {
    const std::string before = text();
    std::string now = before;
    poll_until(
        [&] {
          now = text();
          return !now.empty() && now != before;
        },
        5000);
    return now;
  }
  static long value(const std::string& text, const std::string& name) {
    const size_t at = text.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + name.size() + 2);
  }
  // Waits for figures that show `ready`, then for a drawing tick that left
  // nothing to draw after figures written later still, with the figure
  // `unchanged` (when named) the same from the first figures to the tick:
  // everything the program was asked to draw when `ready` held is on the
  // screen, and nothing more came in meanwhile (else it waits again). A
  // still screen says less: on a loaded machine one frame may take seconds.
  template <class F> bool drawn_after(F ready, int timeout_ms, const char* unchanged = nullptr) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    const auto left = [&] {
      return int(std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                 .count()));
    };
    while (left() > 0) {
      std::string first, last;
      if (!poll_until([&] { return ready(first = text()); }, left()))
        return false;
      const long settled = value(fresh(), "settled_ticks");
      if (!poll_until([&] { return value(last = text(), "settled_ticks") > settled; }, left()))
        return false;
      if (!unchanged || value(first, unchanged) == value(last, unchanged))
        return true;
    }
    return false;
  }

private:
  std::string text() const {
    std::ifstream in(m_file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::path m_file;
};

} // namespace s_core::s_test
