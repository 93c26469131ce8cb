#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shared/s_logger.h"

namespace s_core::s_test {

// Opens the process log in a private temporary file for one test and reads
// back what was written. Lines are compared by their message text.
class s_log_capture {
public:
  s_log_capture() {
    static std::atomic<unsigned> serial{0};
    m_path = std::filesystem::temp_directory_path() /
             ("kvr-test-log-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".log");
    s_logger::log_init(m_path.wstring().c_str(), s_logger::log_all_levels);
  }
  ~s_log_capture() {
    s_logger::log_done();
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
  }
  s_log_capture(const s_log_capture&) = delete;
  s_log_capture& operator=(const s_log_capture&) = delete;

  // Whole lines written since the log was opened, level tag included
  // ("...\t|-ERROR-|\tmessage"), without the file's banner.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::ifstream in(m_path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("pid(", 0) == 0 && line.find("|\t") != std::string::npos)
        out.push_back(line);
    return out;
  }

  // Message texts of the lines written since the log was opened.
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& line : lines())
      out.push_back(line.substr(line.find("|\t") + 2));
    return out;
  }

  size_t count(const std::string& fragment) const { return count_in(messages(), fragment); }

  // Counts whole lines, so a fragment may name the level: "|-ERROR-|\tCannot ...".
  size_t count_lines(const std::string& fragment) const { return count_in(lines(), fragment); }

  // Everything written, for a failure message.
  std::string text() const {
    std::string out;
    for (const auto& line : lines())
      out += line + "\n";
    return out;
  }

private:
  static size_t count_in(const std::vector<std::string>& texts, const std::string& fragment) {
    size_t n = 0;
    for (const auto& t : texts)
      n += t.find(fragment) != std::string::npos;
    return n;
  }

  std::filesystem::path m_path;
};

} // namespace s_core::s_test
