// The relay program itself, switched off rather than closed: SIGTERM (a
// shutdown), SIGHUP (its terminal closed) or SIGINT (Ctrl+C) end it as Exit
// does. It runs from a program folder of its own with a sharing device and
// an NMEA device, on the suite's display, in the suite's network namespace.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/poll_until.h"

using namespace s_core::s_test;
namespace fs = std::filesystem;
using testing::HasSubstr;

namespace {

const char* const relay_configuration = R"(<?xml version="1.0" encoding="UTF-8"?>
<configuration>
  <devices>
    <device_group module="devices/fleetcast.dev">
      <device id="NET1">
        <role server="0" forced_start_server="0"/>
        <packs group_ip="239.255.43.215" group_port="43215"><packet id="NMA"/></packs>
      </device>
    </device_group>
    <device_group module="devices/nmea.dev">
      <device id="NMEA1">
        <nmea_out><sensor id="Sounder Depth"><DBT/></sensor></nmea_out>
      </device>
    </device_group>
  </devices>
</configuration>
)";

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class relay_program : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::path(KVR_BIN_DIR).parent_path() / "tests" / "relay-program" /
             (std::to_string(::getpid()) + "-" + test->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root / "bin" / "devices");
    fs::copy_file(KVR_RELAYTRAY, m_root / "bin" / "relaytray");
    for (const auto& entry : fs::directory_iterator(KVR_BIN_DIR))
      if (entry.path().extension() == ".so")
        fs::create_symlink(entry.path(), m_root / "bin" / entry.path().filename());
    for (const char* module : {"devices/fleetcast.dev", "devices/nmea.dev"})
      fs::copy_file(fs::path(KVR_BIN_DIR) / module, m_root / "bin" / module);
    std::ofstream(m_root / "bin" / "proxy_configuration.xml") << relay_configuration;
  }
  void TearDown() override {
    if (m_child > 0) {
      ::kill(m_child, SIGKILL);
      ::waitpid(m_child, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
  }

  void start() {
    fs::remove(m_root / "Logs" / "relaytray.log");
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
  // The exit code once it ended within the time, -1 otherwise.
  int wait(int timeout_ms) {
    int status = -1;
    poll_until([&] { return ::waitpid(m_child, &status, WNOHANG) == m_child; }, timeout_ms);
    if (status == -1)
      return -1;
    m_child = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string log() const {
    return text_of(m_root / "Logs" / "relaytray.log");
  }

  fs::path m_root;
  pid_t m_child = -1;
};

// Started, its devices loaded, then each stop signal: the program ends
// within 10 s with 0, its devices let go as at Exit, and the log's last line
// names the signal.
TEST_F(relay_program, a_stop_signal_ends_it_as_exit_does) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    start();
    ASSERT_TRUE(poll_until([&] { return log().find("Relay start-up OK") != std::string::npos; }, 60000))
        << log();
    ASSERT_EQ(::kill(m_child, signal), 0);
    // Its end within 10 s is its log's last line; a sanitizer build then
    // checks its leaks before the process goes.
    EXPECT_TRUE(poll_until([&] { return log().find("Ended on") != std::string::npos; }, 10000)) << log();
    EXPECT_EQ(wait(90000), 0) << log();
    const std::string text = log();
    const size_t last = text.rfind('\n', text.size() - 2);
    const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGINT";
    EXPECT_THAT(text.substr(last + 1), HasSubstr("| INFO  |\tEnded on " + name + " as on Exit"));
    // Both devices' modules went as the core let go of them.
    size_t unloaded = 0;
    for (size_t at = 0; (at = text.find("Unloaded library", at)) != std::string::npos; ++at)
      ++unloaded;
    EXPECT_EQ(unloaded, 2u) << text;
  }
}

} // namespace
