#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "links/comwire/custom_speed.h"
#include "links/comwire/serial_system.h"

namespace s_core::s_test {

// Points port numbers at test devices and records what the link asks of the
// modem lines and the line settings (which a pseudo-terminal partly drops).
// A test may point a port at another device while a link looks for it.
class s_fake_serial_system final : public s_io::i_serial_system {
public:
  struct s_line_call {
    s_io::e_modem_line line;
    bool raised;
  };

  void map(const std::wstring& port, const std::string& path) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_paths[port] = path;
  }

  bool device_path(const std::wstring& port, std::string& path) override {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_paths.find(port);
    if (it == m_paths.end())
      return false;
    path = it->second;
    return true;
  }

  // Like a pseudo-terminal: no modem lines.
  bool set_modem_line(int fd, s_io::e_modem_line line, bool raised) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.push_back({line, raised});
    return false;
  }

  bool write_settings(int fd, const termios& settings) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_settings = settings;
    return ::tcsetattr(fd, TCSANOW, &settings) == 0;
  }

  bool set_custom_speed(int fd, uint32_t baud) override {
    std::lock_guard<std::mutex> lock(m_lock);
    m_custom_speeds.push_back(baud);
    return s_io::set_custom_speed(fd, baud);
  }

  std::vector<s_line_call> lines() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines;
  }
  std::optional<termios> settings() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_settings;
  }
  std::vector<uint32_t> custom_speeds() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_custom_speeds;
  }

private:
  std::mutex m_lock;
  std::map<std::wstring, std::string> m_paths;
  std::vector<s_line_call> m_lines;
  std::optional<termios> m_settings;
  std::vector<uint32_t> m_custom_speeds;
};

} // namespace s_core::s_test
