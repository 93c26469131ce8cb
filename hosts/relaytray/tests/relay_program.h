#pragma once
// The relay program itself, bin/relaytray, run from a program folder of its
// own below the build's tests folder (the build's core libraries linked, the
// modules its configuration names copied), on the suite's display and in
// the suite's network namespace, with nothing of the user's. Its log is
// read back; it is killed at the end if the test did not end it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "tests/support/poll_until.h"

namespace relaytray_test {

class s_relay_program {
public:
  // `modules`: the plug-ins below the build's program folder the
  // configuration needs ("devices/fleetcast.dev").
  s_relay_program(const std::string& configuration, std::initializer_list<const char*> modules) {
    namespace fs = std::filesystem;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::path(KVR_BIN_DIR).parent_path() / "tests" / "relay-program" /
             (std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root / "bin");
    fs::copy_file(KVR_RELAYTRAY, m_root / "bin" / "relaytray");
    for (const auto& entry : fs::directory_iterator(KVR_BIN_DIR))
      if (entry.path().extension() == ".so")
        fs::create_symlink(entry.path(), m_root / "bin" / entry.path().filename());
    for (const char* module : modules) {
      fs::create_directories((m_root / "bin" / module).parent_path());
      fs::copy_file(fs::path(KVR_BIN_DIR) / module, m_root / "bin" / module);
    }
    std::ofstream(m_root / "bin" / "proxy_configuration.xml") << configuration;
  }
  ~s_relay_program() {
    kill(SIGKILL);
    if (!testing::Test::HasFailure()) {
      std::error_code ignored;
      std::filesystem::remove_all(m_root, ignored);
    }
  }
  s_relay_program(const s_relay_program&) = delete;
  s_relay_program& operator=(const s_relay_program&) = delete;

  // The folder bin/ and Logs/ lie in; the program's home.
  std::filesystem::path root() const { return m_root; }

  // Started anew, with a log of its own.
  void start() {
    std::filesystem::remove(m_root / "Logs" / "relaytray.log");
    m_child = ::fork();
    if (m_child == 0) {
      // Nothing of the user's: settings, desktop bus.
      ::setenv("HOME", m_root.c_str(), 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      const std::string program = (m_root / "bin" / "relaytray").string();
      ::execl(program.c_str(), program.c_str(), nullptr);
      ::_exit(127);
    }
  }
  // A signal to the program while it runs; SIGKILL also waits for its end.
  void kill(int signal) {
    if (m_child <= 0)
      return;
    ::kill(m_child, signal);
    if (signal == SIGKILL) {
      ::waitpid(m_child, nullptr, 0);
      m_child = -1;
    }
  }
  // The exit code once it ended within the time, -1 otherwise.
  int wait(int timeout_ms) {
    int status = -1;
    s_core::s_test::poll_until([&] { return ::waitpid(m_child, &status, WNOHANG) == m_child; }, timeout_ms);
    if (status == -1)
      return -1;
    m_child = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string log() const {
    std::ifstream in(m_root / "Logs" / "relaytray.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

private:
  std::filesystem::path m_root;
  pid_t m_child = -1;
};

} // namespace relaytray_test
