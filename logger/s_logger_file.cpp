#include "logger/s_logger_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/paths.h"

namespace s_core::s_logger {
namespace {

const char* const version_text = "1.00.033";

// The file is 8-bit text: codes below 256 keep their byte, others become '?'.
// Control characters are written as escapes.
void append_narrow(std::string& out, const wchar_t* text) {
  if (!text)
    return;
  for (; *text; ++text) {
    const auto c = static_cast<uint32_t>(*text);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(c));
      out += escape;
    } else {
      out.push_back(c < 256 ? char(c) : '?');
    }
  }
}

// Appends `text` to the file, creating it, or replaces its content. A file
// that cannot be opened loses the text; a symbolic link at the path is refused,
// and so is anything but a regular file: a FIFO would block the writer until
// someone reads it (the program before its window), a device is no log.
// Empty, or why the text is lost.
std::string put(const std::wstring& path, const std::string& text, bool truncate) {
  const int fd = ::open(
      s_platform::native_path(path).c_str(),
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (truncate ? O_TRUNC : O_APPEND), 0666);
  if (fd < 0)
    return errno == ENXIO ? "it is not a regular file" : std::system_category().message(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return "it is not a regular file";
  }
  std::string error;
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      error = std::system_category().message(n < 0 ? errno : ENOSPC);
      break;
    }
    done += size_t(n);
  }
  ::close(fd);
  return error;
}

// Makes the folder the log goes into, with the folders above it, when it is
// missing (a fresh installation has no "Logs"). The reason when it cannot.
std::string make_folder_of(const std::wstring& path) {
  const std::filesystem::path folder = std::filesystem::path(s_platform::native_path(path)).parent_path();
  std::error_code error;
  if (folder.empty() || std::filesystem::is_directory(folder, error))
    return {};
  std::filesystem::create_directories(folder, error);
  return error ? "cannot make the folder '" + folder.string() + "': " + error.message() : std::string();
}

// The runs kept beside the log: "<path>.1" the one before this, up to
// "<path>.5" the oldest.
constexpr int kept_runs = 5;

// What an earlier run wrote goes aside as "<path>.1" before the log starts
// afresh, the older ones each moved one number up and the fifth dropped, so
// that after a crash and a few restarts the lines of the run that ended are
// still there. Only a regular file with something in it is kept; a kept
// generation that is not a regular file (a link planted there) is never
// moved or written through.
void keep_previous(const std::wstring& path) {
  const std::string file = s_platform::native_path(path);
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0)
    return;
  const auto kept = [&](int n) { return file + "." + std::to_string(n); };
  for (int n = kept_runs - 1; n >= 1; --n) {
    struct stat older {};
    if (::lstat(kept(n).c_str(), &older) == 0 && S_ISREG(older.st_mode))
      ::rename(kept(n).c_str(), kept(n + 1).c_str());
  }
  ::rename(file.c_str(), kept(1).c_str());
}

const char* level_tag(e_log_levels level) {
  switch (level) {
  case TRACE: return "| TRACE |";
  case DEBUG: return "| DEBUG |";
  case INFO: return "| INFO  |";
  case WARNING: return "|WARNING|";
  case ERROR: return "|-ERROR-|";
  case FATAL: return "|!FATAL!|";
  }
  return nullptr;
}

struct s_clock {
  tm local{};
  int millis = 0;
};

s_clock now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  s_clock c;
  localtime_r(&ts.tv_sec, &c.local);
  c.millis = int(ts.tv_nsec / 1000000);
  return c;
}

} // namespace

std::string s_logger_file::format_line(const wchar_t* text, const wchar_t* file, unsigned line,
                                       e_log_levels level, unsigned long pid, unsigned long tid, int hour,
                                       int minute, int second, int millis) {
  std::string out;
  char head[96];
  // HH:MM:SS.mmm: "9:7:3.27" would read as 27 hundredths and sort wrongly.
  std::snprintf(head, sizeof head, "pid(%lu.%lu) %02d:%02d:%02d.%03d\t", pid, tid, hour, minute, second,
                millis);
  out += head;
  if (const char* tag = level_tag(level)) {
    out += tag;
  } else {
    std::snprintf(head, sizeof head, "|UNKN(%d)|", int32_t(level));
    out += head;
  }
  out += '\t';
  append_narrow(out, text);
  if (file && *file) {
    out += "\t\tFile name: '";
    append_narrow(out, file);
    std::snprintf(head, sizeof head, "' Line: '%u'", line);
    out += head;
  }
  return out;
}

std::string s_logger_file::banner(int day, int month, int year, int hour, int minute, int second) {
  const std::string stars(57, '*');
  char mid[128];
  std::snprintf(mid, sizeof mid, "** Begin at:  %d.%d.%d(%02d:%02d:%02d) %s", day, month, year, hour, minute,
                second, version_text);
  return stars + "\n" + mid + "\n" + stars + "\n\n";
}

void s_logger_file::init(const wchar_t* path, uint16_t mask) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_path = path ? path : L"";
  m_mask.store(mask, std::memory_order_relaxed);
  m_failing = false;
  const std::string folder_error = make_folder_of(m_path);
  keep_previous(m_path);
  const std::string error = write_banner(true);
  if (!error.empty())
    report_failure(folder_error.empty() ? error : folder_error);
}

std::string s_logger_file::write_banner(bool truncate) {
  const s_clock c = now();
  return put(m_path,
             banner(c.local.tm_mday, c.local.tm_mon + 1, c.local.tm_year + 1900, c.local.tm_hour,
                    c.local.tm_min, c.local.tm_sec),
             truncate);
}

void s_logger_file::report_failure(const std::string& reason) {
  if (m_failing)
    return;
  m_failing = true;
  // Every message box says "see log file": whoever looks must learn where it
  // should be and why it is not.
  std::fprintf(stderr, "%s: cannot write the log file '%s': %s\n", program_invocation_short_name,
               s_platform::native_path(m_path).c_str(), reason.c_str());
}

void s_logger_file::write(const wchar_t* text, const wchar_t* file, unsigned line, e_log_levels level) {
  if (!is_enabled(level))
    return;
  const s_clock c = now();
  std::string out =
      format_line(text, file, line, level, (unsigned long)::getpid(), (unsigned long)::syscall(SYS_gettid),
                  c.local.tm_hour, c.local.tm_min, c.local.tm_sec, c.millis);
  out += '\n';
  std::lock_guard<std::mutex> lock(m_lock);
  if (const std::string error = put(m_path, out, false); !error.empty())
    report_failure(error);
  else
    m_failing = false;
}

} // namespace s_core::s_logger
