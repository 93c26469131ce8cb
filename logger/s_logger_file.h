#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "shared/export.h"
#include "shared/i_ref.h"
#include "shared/s_logger.h"

namespace s_core::s_logger {

class i_logger : public i_ref {
public:
  virtual void init(const wchar_t* path, uint16_t mask) = 0;
  virtual void write(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level) = 0;
  virtual bool is_enabled(e_log_levels level) const = 0;
  virtual const std::wstring& path() const = 0;
  // A new mask for the open file, which is kept as it is.
  virtual void set_mask(uint16_t mask) = 0;
};

// The process-wide log file. Each line opens the file, appends and closes it,
// so the file is complete on disk after every line. The file is never opened
// through a symbolic link (one planted at its path would have the log truncate
// whatever it points to), nor anything but a regular file (a FIFO would hold
// the program until someone reads it), and its descriptor is not inherited
// by children.
// Opening the log makes its folder when it is missing. A log that cannot be
// written is said on standard error, with its path and why: once when it is
// opened, and again after a line that failed once lines had gone in again.
class KVR_EXPORT s_logger_file final : public i_logger {
public:
  void init(const wchar_t* path, uint16_t mask) override;
  void write(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level) override;
  bool is_enabled(e_log_levels level) const override {
    return (uint32_t(level) & m_mask.load(std::memory_order_relaxed)) != 0;
  }
  const std::wstring& path() const override { return m_path; }
  void set_mask(uint16_t mask) override { m_mask.store(mask, std::memory_order_relaxed); }

  // The text of one line without its line feed. Control characters of the
  // text and the file name are escaped ("\n", "\x1B"), so that no text can
  // start a line of its own.
  static std::string format_line(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level,
                                 unsigned long pid, unsigned long tid, int hour, int minute, int second,
                                 int millis);
  static std::string banner(int day, int month, int year, int hour, int minute, int second);

private:
  std::string write_banner(bool truncate); // empty, or why it failed
  void report_failure(const std::string& reason);

  std::wstring m_path;
  bool m_failing = false;          // m_lock: the last write failed and was reported
  std::atomic<uint16_t> m_mask{0}; // read without the lock by every logging thread
  std::mutex m_lock;               // guards m_path's change, m_failing; one line at a time
};

} // namespace s_core::s_logger
