#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "shared/i_ref.h"
#include "shared/s_logger.h"

namespace s_core::s_logger {

class i_logger : public i_ref {
public:
  virtual void init(const wchar_t* path, uint16_t mask) = 0;
  virtual void write(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level) = 0;
  virtual bool is_enabled(e_log_levels level) const = 0;
  virtual const std::wstring& path() const = 0;
};

// The process-wide log file. Each line opens the file, appends and closes it,
// so the file is complete on disk after every line.
class s_logger_file final : public i_logger {
public:
  void init(const wchar_t* path, uint16_t mask) override;
  void write(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level) override;
  bool is_enabled(e_log_levels level) const override { return (uint32_t(level) & m_mask) != 0; }
  const std::wstring& path() const override { return m_path; }

  // The text of one line without its line feed; `when` gives the clock.
  static std::string format_line(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level,
                                 unsigned long pid, unsigned long tid, int hour, int minute, int second,
                                 int millis);
  static std::string banner(int day, int month, int year, int hour, int minute, int second);

private:
  void write_banner(bool truncate);

  std::wstring m_path;
  uint16_t m_mask = 0;
  std::mutex m_lock;
};

}  // namespace s_core::s_logger
