#pragma once
// A fresh demo installation as an installer finds it (tools/demo-install
// --installer: the display program, the configuration utility, the tray
// relay, every module, no configuration.xml), with the utility replaced by
// rigtune_probe (the utility with the operator's hand) and the serial module
// by one that lists ports 3, 5 and 100 whatever the machine has (it opens
// them as the real one does); an X server of its own; the simulator on a
// LAN of its own (tools/sim-lan) when a test asks. Needs KVR_SOURCE_DIR and
// KVR_BIN_DIR, and the suite's private network namespace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/s_config.h"
#include "platform/utf16.h"
#include "tests/support/poll_until.h"
#include "tests/support/virtual_display.h"

namespace s_core::s_test {

inline const std::string kvr_source = KVR_SOURCE_DIR;
inline const std::filesystem::path kvr_build = std::filesystem::path(KVR_BIN_DIR).parent_path();

inline std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a command run to its end printed, line by line, and its exit code.
struct s_ran {
  int status = -1;
  std::vector<std::string> lines;
};

class installer_fixture : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_FALSE(m_display.name().empty()) << "Xvfb did not start";
    m_folder =
        kvr_build / "tests" / "demo" /
        (std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_folder);
    m_runtime = std::filesystem::temp_directory_path() / ("kvr-installer-" + std::to_string(::getpid()));
    std::filesystem::remove_all(m_runtime);
    std::filesystem::create_directories(m_runtime);
    std::filesystem::permissions(m_runtime, std::filesystem::perms::owner_all);
    // A fresh installation; the utility with the operator's hand in its
    // place, and the serial module that lists ports 3, 5 and 100 whatever
    // the machine has (it opens them as the real one does).
    ASSERT_EQ(shell("tools/demo-install --installer '" + kvr_build.string() + "' '" + m_folder.string() +
                    "' english"),
              0);
    std::filesystem::copy_file(kvr_build / "tests" / "rigtune_probe", bin() / "rigtune",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(kvr_build / "bin" / "links" / "rigtune" / "comwire.lci",
                               bin() / "links" / "comwire.lci",
                               std::filesystem::copy_options::overwrite_existing);
    // Programs on the test's server, a test's own X hand too.
    ::setenv("DISPLAY", m_display.name().c_str(), 1);
    ::setenv("XAUTHORITY", m_display.authority().c_str(), 1);
  }

  // The simulator's LAN with two transceivers (192.168.250.11 and .12), and
  // a third address on it (.13) to which a transceiver can be moved.
  void make_lan() {
    const s_ran lan = run({kvr_source + "/tools/sim-lan", "3"});
    ASSERT_EQ(lan.status, 0);
    ASSERT_EQ(lan.lines.size(), 1u);
    m_addresses = lan.lines[0].substr(0, lan.lines[0].rfind(','));
  }
  void TearDown() override {
    stop_simulator();
    std::error_code ignored;
    std::filesystem::remove_all(m_runtime, ignored);
    if (!HasFailure())
      std::filesystem::remove_all(m_folder, ignored);
  }

  std::filesystem::path bin() const {
    return m_folder / "bin";
  }
  std::string log(const char* name) const {
    return file_text(m_folder / "Logs" / name);
  }

  // A command of the checkout, as a shell runs it, on the test's display
  // with nothing of the user's.
  int shell(const std::string& command) {
    // Lines of their own: a command that ends with & runs in the background
    // without taking the settings with it.
    const std::string line = "cd '" + kvr_source + "' || exit 1\nexport " + environment() + "\n" + command;
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string environment() const {
    return "DISPLAY='" + m_display.name() + "' XAUTHORITY='" + m_display.authority() + "' XDG_RUNTIME_DIR='" +
           m_runtime.string() + "' HOME='" + m_folder.string() +
           "' NO_AT_BRIDGE=1 ASAN_OPTIONS=\"${ASAN_OPTIONS}:detect_leaks=0\"";
  }

  s_ran run(const std::vector<std::string>& argv, const std::function<void(const std::string&)>& heard = {}) {
    int out[2];
    s_ran ran;
    if (::pipe(out) != 0)
      return ran;
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(out[1], 1);
      ::close(out[0]);
      ::close(out[1]);
      ::setenv("DISPLAY", m_display.name().c_str(), 1);
      ::setenv("XAUTHORITY", m_display.authority().c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
      ::setenv("HOME", m_folder.c_str(), 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      const char* asan = std::getenv("ASAN_OPTIONS");
      ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
      std::vector<char*> args{const_cast<char*>("timeout"), const_cast<char*>("120")};
      for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp("timeout", args.data());
      ::_exit(127);
    }
    ::close(out[1]);
    std::string pending;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
      pending.append(buffer, size_t(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        ran.lines.push_back(pending.substr(0, end));
        if (heard)
          heard(ran.lines.back());
      }
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
  }

  // The simulator on the LAN, in the background; it is listening once it
  // has said where the ship data goes.
  void start_simulator(const std::vector<std::string>& options) {
    const std::filesystem::path out = m_folder / "Logs" / "transceiver-sim.log";
    m_simulator = ::fork();
    if (m_simulator == 0) {
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      std::vector<std::string> argv{(kvr_build / "tools" / "bin" / "transceiver-sim").string(),
                                    "--lan",
                                    "kvrlan0",
                                    "--address",
                                    m_addresses,
                                    "--serial-base",
                                    "2101"};
      argv.insert(argv.end(), options.begin(), options.end());
      std::vector<char*> args;
      for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    // Listening once it has said where each transceiver answers (and where
    // the ship data goes, when it sends any).
    const bool ship_data = std::find(options.begin(), options.end(), "--nmea-port") == options.end();
    ASSERT_TRUE(poll_until(
        [&] {
          const std::string said = file_text(out);
          const size_t second = said.find("answers to", said.find("answers to") + 1);
          return second != std::string::npos && (!ship_data || said.find("ship data ") != std::string::npos);
        },
        30000))
        << file_text(out);
  }
  void stop_simulator() {
    if (m_simulator <= 0)
      return;
    ::kill(m_simulator, SIGTERM);
    ::waitpid(m_simulator, nullptr, 0);
    m_simulator = -1;
  }
  std::string simulator_says() const {
    return file_text(m_folder / "Logs" / "transceiver-sim.log");
  }

  // The operator's first profile as tools/demo --installer writes it once
  // the utility has saved: views deep enough for the simulated sea, the
  // data blocks of what the saved transceivers send.
  void write_first_profile() {
    ASSERT_EQ(shell("tools/demo-first-profile '" + kvr_build.string() + "' '" + bin().string() + "'"), 0);
  }

  // The configuration as the display program reads it.
  s_config_data saved() const {
    s_config reader(s_platform::from_utf8(bin().string() + "/").c_str());
    EXPECT_TRUE(reader.load_configuration(L"configuration.xml"));
    return reader.data();
  }

  s_virtual_display m_display{"-screen 0 1600x900x24"};
  std::filesystem::path m_folder;
  std::filesystem::path m_runtime;
  std::string m_addresses;
  pid_t m_simulator = -1;
};

} // namespace s_core::s_test
