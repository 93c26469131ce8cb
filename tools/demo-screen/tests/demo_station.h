#pragma once
// A demo installation for a real-program test, as tools/demo makes it (its
// own bin/ with the built program and plug-ins, a configuration of the
// simulated vessel, the operator's first profile), with the transceiver
// simulator and the display program started and ended by the test, on the
// suite's X server. Ports and message slots are the test's own, so runs
// side by side do not meet. The programs' output goes to Logs/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/poll_until.h"

namespace s_core::s_test {

class s_demo_station {
public:
  // `install_options` go to tools/demo-install before its arguments
  // ("--tape" installs the tape player); `transceivers` are the simulator's
  // options the installation is made for (count and types); `name` tells
  // apart the stations of one test (their folders and runtime folders).
  explicit s_demo_station(const std::string& install_options = "",
                          const std::string& transceivers = "--count 2", const std::string& name = "")
      : m_transceivers(transceivers) {
    namespace fs = std::filesystem;
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    m_root = fs::path(KVR_BIN_DIR).parent_path() / "tests" / "demo-station" /
             (std::to_string(::getpid()) + "-" + test->name() + (name.empty() ? "" : "-" + name));
    fs::remove_all(m_root);
    fs::create_directories(m_root);
    m_runtime = fs::temp_directory_path() /
                ("kvr-station-" + std::to_string(::getpid()) + (name.empty() ? "" : "-" + name));
    fs::remove_all(m_runtime);
    fs::create_directories(m_runtime);
    fs::permissions(m_runtime, fs::perms::owner_all);
    m_port = 24000 + int(::getpid() % 1500) * 16;
    const std::string build = fs::path(KVR_BIN_DIR).parent_path().string();
    const std::string command = "'" KVR_SOURCE_DIR "/tools/demo-install' " + install_options + " '" + build +
                                "' '" + m_root.string() + "' english " + simulator_options() + " >'" +
                                (m_root / "install.txt").string() + "' 2>&1 && '" + build +
                                "/tools/bin/demo-profile' '" + (bin() / "profile.dat").string() +
                                "' >/dev/null";
    m_installed = std::system(command.c_str()) == 0;
  }
  ~s_demo_station() {
    stop_display();
    for (size_t i = 0; i < m_simulators.size(); ++i)
      stop_simulator(i);
    std::error_code ignored;
    std::filesystem::remove_all(m_runtime, ignored);
    if (!testing::Test::HasFailure())
      std::filesystem::remove_all(m_root, ignored);
  }
  s_demo_station(const s_demo_station&) = delete;
  s_demo_station& operator=(const s_demo_station&) = delete;

  bool installed() const { return m_installed; }
  // The first of the station's ports: transceiver i (0 the first) listens
  // at port() + 2i and answers the display at port() + 2i + 1.
  int port() const { return m_port; }
  std::filesystem::path root() const { return m_root; }
  std::filesystem::path bin() const { return m_root / "bin"; }
  std::filesystem::path records() const { return m_root / "Data" / "EchoData"; }
  std::string log() const { return text_of(m_root / "Logs" / "sounder.log"); }
  // Whether the program's log says `line` within the time. The display
  // program logs `profile_applied` once its start-up, the operator's profile
  // applied, is done: a button pressed after it stays as pressed.
  static constexpr const char* profile_applied = "Settings window ... OK";
  bool log_says(const std::string& line, int timeout_ms) const {
    return wait_until([&] { return log().find(line) != std::string::npos; }, timeout_ms);
  }

  // The simulator, listening once it says where; `extra` options go after
  // the station's own.
  bool start_simulator(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {
        "--count", "2", "--port", std::to_string(m_port), "--nmea-port", std::to_string(m_port + 100)};
    args.insert(args.end(), extra.begin(), extra.end());
    return start_simulator_process(args, "transceiver-sim.log", "ship data to");
  }
  // One more simulator, of the station's transceiver `number` (1 for the
  // first) alone, without ship data: one that comes up later than the rest.
  bool start_transceiver(int number, const std::string& type) {
    return start_transceiver_at(number, type, uint32_t(1000 + number));
  }
  // A simulator of one transceiver of this serial number at the port of the
  // station's transceiver `number` (another one fitted there, when the
  // serial number is not that one's); `extra` options go after these.
  bool start_transceiver_at(int number, const std::string& type, uint32_t serial,
                            const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--count",       "1",
                                     "--types",       type,
                                     "--port",        std::to_string(m_port + 2 * (number - 1)),
                                     "--serial-base", std::to_string(serial),
                                     "--nmea-port",   "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    return start_simulator_process(args,
                                   "transceiver-sim-" + std::to_string(number) + "-" +
                                       std::to_string(m_simulators.size()) + ".log",
                                   "listens on");
  }
  // Ends the simulator started `index`-th (0 the first), as its power goes.
  void stop_simulator(size_t index) {
    if (index < m_simulators.size() && m_simulators[index] > 0) {
      ::kill(m_simulators[index], SIGTERM);
      ::waitpid(m_simulators[index], nullptr, 0);
      m_simulators[index] = -1;
    }
  }

  // The display program, through `wrapper` when given (a command that ends
  // by running the program given as its last argument).
  void start_display(const std::vector<std::string>& wrapper = {}) {
    std::vector<std::string> args = wrapper;
    args.push_back((bin() / "kvr-700").string());
    m_display = spawn(args, (m_root / "Logs" / "kvr-700.out").string());
  }
  // Killed as by kill -9, with whatever ran it.
  void kill_display() {
    if (m_display > 0) {
      ::kill(-m_display, SIGKILL);
      ::waitpid(m_display, nullptr, 0);
      m_display = -1;
    }
  }
  // Its exit code once it ended within the time, else -1.
  int wait_display(int timeout_ms) {
    int code = -1;
    wait_until(
        [&] {
          int status = 0;
          if (m_display > 0 && ::waitpid(m_display, &status, WNOHANG) == m_display) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_display = -1;
          }
          return code >= 0;
        },
        timeout_ms);
    return code;
  }
  void stop_display() { kill_display(); }

  static std::string text_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  template <class F> static bool wait_until(F done, int timeout_ms) { return poll_until(done, timeout_ms); }

private:
  std::string simulator_options() const {
    return m_transceivers + " --port " + std::to_string(m_port) + " --nmea-port " +
           std::to_string(m_port + 100);
  }

  bool start_simulator_process(const std::vector<std::string>& options, const std::string& log,
                               const std::string& ready) {
    std::vector<std::string> args = {std::filesystem::path(KVR_BIN_DIR).parent_path().string() +
                                     "/tools/bin/transceiver-sim"};
    args.insert(args.end(), options.begin(), options.end());
    const std::string out = (m_root / "Logs" / log).string();
    m_simulators.push_back(spawn(args, out));
    return wait_until([&] { return text_of(out).find(ready) != std::string::npos; }, 30000);
  }

  // A process group of its own, with nothing of the user's (settings,
  // desktop bus, leak reports of GTK) and the station's runtime folder.
  pid_t spawn(const std::vector<std::string>& args, const std::string& out) const {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
      if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
      }
      ::setenv("HOME", m_root.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
      ::setenv("NO_AT_BRIDGE", "1", 1);
      const char* asan = std::getenv("ASAN_OPTIONS");
      ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
      std::vector<char*> argv;
      for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    if (child > 0)
      ::setpgid(child, child);
    return child;
  }

  std::filesystem::path m_root;
  std::filesystem::path m_runtime;
  std::string m_transceivers;
  int m_port = 0;
  bool m_installed = false;
  std::vector<pid_t> m_simulators;
  pid_t m_display = -1;
};

} // namespace s_core::s_test
