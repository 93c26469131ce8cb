#pragma once
#include <cstdint>
#include <string>

namespace s_core::s_logger {

enum e_log_levels : int32_t {
  TRACE = 1,
  DEBUG = 2,
  INFO = 4,
  WARNING = 8,
  ERROR = 16,
  FATAL = 32,
};

constexpr uint16_t log_all_levels = 63;

// Opens (or switches) the process log. Every user pairs it with one log_done.
void log_init(const wchar_t* path, uint16_t mask);
void log_done();

// The open log's file, for telling a person where to look; empty when no
// log is open.
std::wstring log_path();

// One fixed line.
void log_s(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level);

// One formatted line, cut at 1024 wide characters. The format keeps the
// original meaning: %s is wide text, %S narrow text.
void log_f(const wchar_t* format, const wchar_t* file, unsigned line, e_log_levels level, ...);

} // namespace s_core::s_logger
