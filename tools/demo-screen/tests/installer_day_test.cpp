// The installer's day, with the real programs on the simulator in its
// searchable mode: a LAN of its own inside the suite's private network
// namespace (tools/sim-lan), the transceivers answering the broadcast
// search as hardware does, the ship's NMEA sentences on a pseudo-terminal.
// The configuration utility starts on a fresh installation and is driven
// through the X server (rigtune_probe, the utility with the operator's hand:
// the password, the search, Install, the thermistors, a serial port and an
// NMEA source, OK); then bin/kvr-700 runs on what it saved, its serial port
// being that pseudo-terminal (serial-on-pty), and the ping is pressed. The
// screenshot shows both transceivers' echoes and the ship's data. A second
// day sends service commands while the simulator answers and after it
// stopped.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/s_config.h"
#include "links/comwire/port_names.h"
#include "platform/utf16.h"
#include "tests/support/poll_until.h"
#include "tests/support/virtual_display.h"
#include "tools/demo-screen/tests/screen_text.h"
#include "tools/demo-screen/tests/ship_checks.h"

using namespace s_core;
using namespace s_core::s_test;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

namespace {

namespace fs = std::filesystem;

constexpr const char* day_screen = "-screen 0 1600x900x24";
constexpr int day_seconds = 12;
const std::string source = KVR_SOURCE_DIR;
const fs::path build = fs::path(KVR_BIN_DIR).parent_path();

std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a command run to its end printed, line by line (each also handed to
// `heard` as it comes), and its exit code.
struct s_ran {
  int status = -1;
  std::vector<std::string> lines;
};

class installer_day : public testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_FALSE(m_display.name().empty()) << "Xvfb did not start";
    m_folder =
        build / "tests" / "demo" /
        (std::to_string(::getpid()) + "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_folder);
    m_runtime = fs::temp_directory_path() / ("kvr-installer-" + std::to_string(::getpid()));
    fs::remove_all(m_runtime);
    fs::create_directories(m_runtime);
    fs::permissions(m_runtime, fs::perms::owner_all);
    // A fresh installation; the utility with the operator's hand in its
    // place, and the serial module that lists ports 3, 5 and 100 whatever
    // the machine has (it opens them as the real one does).
    ASSERT_EQ(
        shell("tools/demo-install --installer '" + build.string() + "' '" + m_folder.string() + "' english"),
        0);
    fs::copy_file(build / "tests" / "rigtune_probe", bin() / "rigtune", fs::copy_options::overwrite_existing);
    fs::copy_file(build / "bin" / "links" / "rigtune" / "comwire.lci", bin() / "links" / "comwire.lci",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(shell("'" + (build / "tools" / "bin" / "demo-profile").string() + "' '" +
                    (bin() / "profile.dat").string() + "'"),
              0);
    const s_ran lan = run({source + "/tools/sim-lan", "2"});
    ASSERT_EQ(lan.status, 0);
    ASSERT_EQ(lan.lines.size(), 1u);
    m_addresses = lan.lines[0];
  }
  void TearDown() override {
    stop_simulator();
    std::error_code ignored;
    fs::remove_all(m_runtime, ignored);
    if (!HasFailure())
      fs::remove_all(m_folder, ignored);
  }

  fs::path bin() const {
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
    const std::string line = "cd '" + source + "' || exit 1\nexport " + environment() + "\n" + command;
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
    const fs::path out = m_folder / "Logs" / "transceiver-sim.log";
    m_simulator = ::fork();
    if (m_simulator == 0) {
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      std::vector<std::string> argv{(build / "tools" / "bin" / "transceiver-sim").string(),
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
    ASSERT_TRUE(poll_until([&] { return file_text(out).find("ship data ") != std::string::npos; }, 30000))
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

  // The configuration as the display program reads it.
  s_config_data saved() const {
    s_config reader(s_platform::from_utf8(bin().string() + "/").c_str());
    EXPECT_TRUE(reader.load_configuration(L"configuration.xml"));
    return reader.data();
  }

  s_virtual_display m_display{day_screen};
  fs::path m_folder;
  fs::path m_runtime;
  std::string m_addresses;
  pid_t m_simulator = -1;
};

const s_device_group* group_of(const s_config_data& data, const wchar_t* module) {
  for (const s_device_group& group : data.device_groups)
    if (group.module == module)
      return &group;
  return nullptr;
}

std::string link_text(const s_config_data& data, const std::wstring& id) {
  for (const s_links_group& group : data.links_groups)
    for (const s_link_entry& link : group.links)
      if (link.id == id)
        return s_platform::to_utf8(group.module + L" " + link.port + L" " + link.param);
  return {};
}

TEST_F(installer_day, search_install_save_and_ping) {
  start_simulator(
      {"--types", "sounder,trawl", "--nmea-pty", "--journal", (m_folder / "journal.txt").string()});
  const std::string said = simulator_says();
  const size_t on = said.find("ship data on ");
  ASSERT_NE(on, std::string::npos) << said;
  const std::string pty = said.substr(on + 13, said.find(' ', on + 13) - on - 13);

  // The utility: a fresh installation, so first the password prompt and
  // the factory password; the LAN's broadcast address, once; both
  // transceivers found free, their thermistors unknown, the trawl sonar's
  // trawl type too; installed; the thermistors chosen; a serial port and an
  // NMEA source on it; OK and Yes.
  const s_ran day = run({(bin() / "rigtune").string(), "installer"});
  EXPECT_EQ(day.status, 0);
  EXPECT_THAT(day.lines, Not(Contains(HasSubstr("stuck"))));
  ASSERT_EQ(day.lines.size(), 10u) << testing::PrintToString(day.lines);
  // The replies come in either order: the first gets DEV1 and LINK1.
  const bool sounder_first = day.lines[1].find("53080000") != std::string::npos;
  const std::string sounder = sounder_first ? "1" : "2", trawl = sounder_first ? "2" : "1";
  const auto row = [](const std::string& n, const char* serial, const char* type, const char* state) {
    return "row: DEV" + n + " | KTRBn | " + serial + " | LINK" + n + " | " + type + " | " + state +
           " (On) | 2.03 | 0xBEEF";
  };
  const auto rows = [&](const char* state) {
    return sounder_first
               ? std::vector{row(sounder, "53080000", "0xC4", state), row(trawl, "54080000", "0x42", state)}
               : std::vector{row(trawl, "54080000", "0x42", state), row(sounder, "53080000", "0xC4", state)};
  };
  const std::string trawl_line = "DEV" + trawl + ": thermistor and trawl type not known\\n";
  const std::string sounder_line = "DEV" + sounder + ": thermistor not known\\n";
  const std::string trawl_note =
      "Nor the trawl type: the display program reads it from the transceiver when it connects.";
  std::vector<std::string> expected{"interfaces: 192.168.250.255"};
  for (const std::string& r : rows("Free"))
    expected.push_back(r);
  expected.push_back("notice: " + (sounder_first ? sounder_line + trawl_line : trawl_line + sounder_line) +
                     "A search does not report the thermistor: choose it (NONE when there is none) before "
                     "saving.\\n" +
                     trawl_note);
  for (const std::string& r : rows("Installed"))
    expected.push_back(r);
  expected.push_back("notice: DEV" + trawl + ": trawl type not known\\n" + trawl_note);
  for (const char* line : {"serial port: COM3", "nmea: DEV3 (LINK3)",
                           "box: Save configuration: Do you want to save the configuration?"})
    expected.push_back(line);
  EXPECT_THAT(day.lines, testing::ElementsAreArray(expected));
  const std::string configurator = log("configurator.log");
  EXPECT_THAT(configurator, HasSubstr("| INFO  |\tNo configuration file '"));
  EXPECT_THAT(configurator, Not(HasSubstr("ERROR")));

  // What it saved reaches each transceiver at its own address on the
  // standard ports, told apart by sender, and reads the ship on port 3.
  const s_config_data data = saved();
  const s_device_group* sounders = group_of(data, L"devices/pingnode.dev");
  ASSERT_NE(sounders, nullptr);
  ASSERT_EQ(sounders->devices.size(), 2u);
  EXPECT_EQ(link_text(data, L"LINK1"),
            "links/ipwire.lci 200976576 enable_listen:1;enable_send:1;dst:192.168.250.11;"
            "proto:udp;port_listen:40501;port_send:40500;");
  EXPECT_EQ(link_text(data, L"LINK2"),
            "links/ipwire.lci 217753792 enable_listen:1;enable_send:1;dst:192.168.250.12;"
            "proto:udp;port_listen:40501;port_send:40500;");
  EXPECT_EQ(link_text(data, L"LINK3"),
            "links/comwire.lci 3 speed:4800;databits:8;stopbits:0;parity:0;dtr:1;rts:0;");
  ASSERT_NE(group_of(data, L"devices/nmea.dev"), nullptr);
  std::string node;
  ASSERT_TRUE(s_io::serial_device_path(L"3", node));

  // The display program on it, its serial port the simulator's
  // pseudo-terminal: the ping pressed, a screenshot, the close box.
  const fs::path shot_file = m_folder / "screen.png";
  const std::string tests = source + "/tools/demo-screen/tests";
  const std::string tools = (build / "tools" / "bin").string();
  const int display =
      shell("'" + tests + "/serial-on-pty' " + node + " " + pty + " '" + (bin() / "kvr-700").string() +
            "' > '" + (m_folder / "display.txt").string() + "' 2>&1 & display=$!; '" + tools +
            "/demo-screen' --ping --seconds " + std::to_string(day_seconds) + " --screenshot '" +
            shot_file.string() + "' --close > '" + (m_folder / "screen.txt").string() +
            "' 2>&1 || kill $display; wait $display");
  EXPECT_EQ(display, 0) << file_text(m_folder / "display.txt") << file_text(m_folder / "screen.txt");
  const std::string sounder_log = log("sounder.log");
  EXPECT_THAT(sounder_log, Not(HasSubstr("ERROR"))) << sounder_log;
  const std::string screen_said = file_text(m_folder / "screen.txt");
  const size_t taken = screen_said.find(" taken at ");
  ASSERT_NE(taken, std::string::npos) << screen_said;
  const int64_t shot_ms = std::stoll(screen_said.substr(taken + 10));

  s_picture::s_png_image shot;
  std::wstring error;
  ASSERT_TRUE(s_picture::read_png(shot_file.wstring(), shot, error)) << s_platform::to_utf8(error);
  const s_journal sent = read_journal(m_folder / "journal.txt");
  // Both transceivers pinged: the sounder's two views and the trawl
  // sonar's, one column a line.
  const std::vector<s_column_run> echoes = echo_columns(shot, 60, shot.height - 130, 20);
  ASSERT_EQ(echoes.size(), 3u) << "three channel views:" << runs_text(echoes);
  size_t sounder_lines = 0, trawl_down = 0;
  for (const s_sent& p : sent.pings)
    if (p.ms <= shot_ms)
      (p.device == "KTRB1" ? sounder_lines : trawl_down) += p.device == "KTRB1" || p.down;
  const size_t lines[3] = {sounder_lines, sounder_lines, trawl_down};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_GE(echoes[i].width, int(lines[i] * 8 / 10)) << "view " << i;
    EXPECT_LE(echoes[i].width, int(lines[i]) + 2) << "view " << i;
  }
  // The ship's position and speed, as the pseudo-terminal carried them.
  s_theme_look look;
  ASSERT_TRUE(look.loaded) << s_platform::to_utf8(look.error);
  s_ship_panels ship(look);
  ship.find(shot, sent.fixes, shot_ms);
  EXPECT_TRUE(ship.position) << "the position sent";
  EXPECT_TRUE(ship.speed) << "the speed sent";
}

// Service commands while the simulator answers: the new address shows, the
// calibration passes without a word. Once it is stopped, the same commands
// are said to have failed and the address stays; a thermistor chosen
// meanwhile is saved.
TEST_F(installer_day, service_commands_answered_and_unanswered) {
  start_simulator({"--nmea-pty"});
  const fs::path stopped = m_folder / "simulator-stopped";
  const s_ran day = run({(bin() / "rigtune").string(), "service"}, [&](const std::string& line) {
    if (line == "service: answered") {
      stop_simulator();
      std::ofstream{stopped};
    }
  });
  EXPECT_EQ(day.status, 0);
  std::vector<std::string> said;
  for (const std::string& line : day.lines)
    if (line.rfind("row: ", 0) != 0 && line.rfind("notice: ", 0) != 0 && line.rfind("interfaces: ", 0) != 0)
      said.push_back(line);
  EXPECT_THAT(said,
              ElementsAre("ip: 192.168.250.21", "ip: 192.168.250.21", "service: answered",
                          "box: Error: Changing IP adress not successful: the transceiver did not "
                          "answer.\\nPlease see log file.",
                          "ip: 192.168.250.21",
                          "box: Error: Callibrating not successful: the transceiver did not answer.\\nPlease "
                          "see log file.",
                          "box: Save configuration: Do you want to save the configuration?"));
  const std::string configurator = log("configurator.log");
  EXPECT_THAT(configurator, HasSubstr("Transceiver 'DEV1' (serial 2101) did not answer 'change_ip'"));
  EXPECT_THAT(configurator,
              HasSubstr("Transceiver 'DEV1' (serial 2101) did not answer 'callibrate_termistor'"));
  const std::string text = file_text(bin() / "configuration.xml");
  EXPECT_THAT(
      text,
      HasSubstr(R"(<termosensor sensor_type="1" sha="0.001280420" shb="0.000236894" shc="0.000000091"/>)"));
}

} // namespace
