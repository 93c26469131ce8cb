/*
 * Builds record file names from a prefix and a broken-down local time, and creates the first of
 * them that does not exist yet.
 */
#include "devices/recorder/record_file_name.h"

#include <cerrno>

#include "platform/wformat.h"

namespace s_core::s_recorder {
namespace {

// "_1" to "_99" after the plain name.
constexpr unsigned max_attempts = 100;

} // namespace

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  // localtime_r fills the caller's struct instead of a shared static one.
  localtime_r(&now, &t);
  return t;
}

std::wstring record_file_name(const std::wstring& prefix, const std::tm& t, const std::wstring& ext,
                              unsigned attempt) {
  // Example: prefix "rec" on 5 March at 14:07:09 gives "rec0503-1407-09"; attempt 3 then names
  // "rec0503-1407-09_3.ext".
  const std::wstring stem = s_platform::format_wide(4096, L"%s%.2d%.2d-%.2d%.2d-%.2d", prefix.c_str(),
                                                    t.tm_mday, t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec);
  if (attempt == 0)
    return stem + L"." + ext;
  return stem + L"_" + std::to_wstring(attempt) + L"." + ext;
}

bool create_record_file(s_io_file& file, const std::wstring& prefix, const std::tm& t,
                        const std::wstring& ext, std::wstring& name) {
  for (unsigned attempt = 0; attempt < max_attempts; ++attempt) {
    name = record_file_name(prefix, t, ext, attempt);
    if (file.create_new(name))
      return true;
    // Only a taken name moves on to the next attempt; after 100 taken names, the last EEXIST stays
    // in file.error().
    if (file.error() != EEXIST)
      return false;
  }
  return false;
}

} // namespace s_core::s_recorder
