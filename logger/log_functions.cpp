#include <cstdarg>

#include "logger/s_logger_file.h"
#include "platform/wformat.h"

namespace s_core::s_logger {
namespace {

// Set by log_init and cleared by log_done, which the programs call while no
// other thread logs. Each log_init user holds one reference, so two embedded
// controls in one process do not close each other's log.
i_logger* g_log = nullptr;

constexpr size_t line_limit = 1023; // 1024 with the terminator

} // namespace

void log_init(const wchar_t* path, uint16_t mask) {
  const std::wstring wanted = path ? path : L"";
  if (!g_log) {
    g_log = new s_logger_file();
    g_log->init(path, mask);
    return;
  }
  g_log->add_ref();
  // A second user of the same file must not wipe what the first one wrote,
  // but its mask applies.
  if (g_log->path() != wanted)
    g_log->init(path, mask);
  else
    g_log->set_mask(mask);
}

void log_done() {
  if (!g_log)
    return;
  if (g_log->release() == 0)
    g_log = nullptr;
}

void log_s(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level) {
  if (g_log)
    g_log->write(text, file, line, level);
}

void log_f(const wchar_t* format, const wchar_t* file, unsigned line, e_log_levels level, ...) {
  if (!g_log || !g_log->is_enabled(level))
    return;
  va_list args;
  va_start(args, level);
  const std::wstring text = s_platform::vformat_wide(line_limit, format, args);
  va_end(args);
  g_log->write(text.c_str(), file, line, level);
}

} // namespace s_core::s_logger
