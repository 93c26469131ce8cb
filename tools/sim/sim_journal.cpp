/*
 * Formats ping bottoms and fixes as text lines and appends them to one file; ping and fix build
 * the text, and write stamps, locks, prints and flushes it.
 */
#include "tools/sim/sim_journal.h"

#include <chrono>
#include <cinttypes>

#include "platform/utf16.h"

namespace s_core::s_sim {

s_sim_journal::~s_sim_journal() {
  if (m_file)
    std::fclose(m_file);
}

bool s_sim_journal::open(const std::string& path) {
  // "a" appends; glibc's "e" sets close-on-exec.
  m_file = std::fopen(path.c_str(), "ae");
  return m_file != nullptr;
}

void s_sim_journal::write(const std::string& line) {
  if (!m_file)
    return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::lock_guard<std::mutex> lock(m_lock);
  std::fprintf(m_file, "%" PRId64 " %s\n", int64_t(ms), line.c_str());
  // Flushing each line lets a reader see it while the simulator runs.
  std::fflush(m_file);
}

void s_sim_journal::ping(const std::wstring& device, e_sim_kind kind, const s_ping_result& result) {
  if (!m_file)
    return;
  char text[64];
  // Sounder lines carry no direction; trawl lines end " down" or " up" from result.down, e.g. "
  // bottom 12.345 down".
  std::snprintf(text, sizeof text, " bottom %.3f%s", result.bottom_m,
                kind == e_sim_kind::sounder ? ""
                : result.down               ? " down"
                                            : " up");
  write(s_platform::to_utf8(device) + text);
}

void s_sim_journal::fix(const s_ship_fix& f) {
  if (!m_file)
    return;
  char text[192];
  // Seven decimals of a degree are about a centimetre.
  std::snprintf(text, sizeof text, "fix %.7f %.7f %.2f %.2f %.2f %.2f %.3f", f.latitude, f.longitude,
                f.speed_kn, f.course_deg, f.heading_deg, f.water_celsius, f.depth_m);
  write(text);
}

} // namespace s_core::s_sim
