/*
 * Counts drawing work in atomic counters and writes them as text to the file named by the
 * environment. frame_begin stores plain start times, so it and frame_end must pair on one thread.
 * Each frame adds its thread and process processor time. publish rewrites the whole file with the
 * current totals.
 */
#include "viewshell/app/s_frame_stats.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/file_io.h"
#include "platform/utf16.h"

namespace s_core::s_app {
namespace {

// Converts the clock's reading to nanoseconds; for example, 2 s and 5 ns give 2000000005. A failed
// read leaves zero.
int64_t cpu_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

s_frame_stats::s_frame_stats() {
  if (const char* path = std::getenv(variable))
    m_path = path;
  // A value that is not a number parses as 0, which turns whole drawing off.
  if (const char* every = std::getenv(whole_variable))
    m_whole_every = unsigned(std::strtoul(every, nullptr, 10));
}

void s_frame_stats::frame_begin() {
  if (!enabled())
    return;
  m_begin_ns = cpu_ns(CLOCK_THREAD_CPUTIME_ID);
  m_begin_process_ns = cpu_ns(CLOCK_PROCESS_CPUTIME_ID);
}

void s_frame_stats::frame_end(bool whole, bool drawn_whole) {
  if (!enabled())
    return;
  // Process time is read once and added to both the frame and full-frame totals, so the two
  // figures agree.
  const auto process_ns = uint64_t(cpu_ns(CLOCK_PROCESS_CPUTIME_ID) - m_begin_process_ns);
  m_frame_cpu_ns.fetch_add(uint64_t(cpu_ns(CLOCK_THREAD_CPUTIME_ID) - m_begin_ns), std::memory_order_relaxed);
  m_frame_process_cpu_ns.fetch_add(process_ns, std::memory_order_relaxed);
  m_frames.fetch_add(1, std::memory_order_relaxed);
  if (drawn_whole)
    m_whole_frames.fetch_add(1, std::memory_order_relaxed);
  if (whole) {
    m_full_frame_process_cpu_ns.fetch_add(process_ns, std::memory_order_relaxed);
    m_full_frames.fetch_add(1, std::memory_order_relaxed);
  }
  // whole_due reads this count. With whole_every 3, counts 2, 5 and 8 match, so the third, sixth
  // and ninth frames are drawn whole.
  ++m_count;
}

std::string s_frame_stats::text() const {
  // Ten names with at most twenty digits each fit in 512 bytes.
  char text[512];
  std::snprintf(
      text, sizeof text,
      "ticks %" PRIu64 "\nframes %" PRIu64 "\nframe_cpu_ns %" PRIu64 "\nframe_process_cpu_ns %" PRIu64
      "\nfull_frames %" PRIu64 "\nfull_frame_process_cpu_ns %" PRIu64 "\necho_lines %" PRIu64
      "\necho_frames %" PRIu64 "\nwhole_frames %" PRIu64 "\nsettled_ticks %" PRIu64 "\n",
      m_ticks.load(std::memory_order_relaxed), m_frames.load(std::memory_order_relaxed),
      m_frame_cpu_ns.load(std::memory_order_relaxed), m_frame_process_cpu_ns.load(std::memory_order_relaxed),
      m_full_frames.load(std::memory_order_relaxed),
      m_full_frame_process_cpu_ns.load(std::memory_order_relaxed), m_lines.load(std::memory_order_relaxed),
      m_echo_frames.load(std::memory_order_relaxed), m_whole_frames.load(std::memory_order_relaxed),
      m_settled_ticks.load(std::memory_order_relaxed));
  return text;
}

void s_frame_stats::publish() const {
  if (!enabled())
    return;
  const std::string figures = text();
  std::wstring error;
  // Any write error is ignored; the file is replaced with mode 0644.
  s_platform::replace_file(s_platform::from_utf8(m_path), figures.data(), figures.size(), 0644, false, error);
}

} // namespace s_core::s_app
