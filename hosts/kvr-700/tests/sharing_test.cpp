// Display programs sharing in the test's own network namespace, as a mate on
// a second station sees the skipper's echograms: the transceiver simulator
// pings for the server station, whose operator has pressed the ping button;
// client stations of the same transceiver take the server's lines from the
// group. Over a minute each client's echograms take in the lines the
// server's took in (each program counts them in its drawing figures).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/kvr-700/tests/program_run.h"
#include "tests/support/host_install.h"
#include "tests/support/poll_until.h"
#include "tests/support/private_network.h"
#include "tests/support/x_display.h"
#include "tools/demo-screen/display_layout.h"

extern char** environ;

using namespace s_core;
using namespace s_core::s_test;

namespace {

constexpr int transceiver_port = 40500;
constexpr int measured_s = 60;
// The programs run for the whole test: start-ups, the server's role, the
// clients' first checks and the minute measured.
constexpr int program_limit_s = 600;
constexpr const char* group = "239.255.43.215";
constexpr uint16_t group_port = 43215;

std::string text_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What a command prints on its standard output.
std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

std::string simulator_options(int port) {
  return " --count 1 --nmea-port 0 --port " + std::to_string(port);
}

// A station's links and devices: the simulator's transceiver, its links
// listening and sending on the ports the simulator takes from `port`, and
// network sharing of echo lines as the server (which takes its role when no
// other is heard) or as a client.
std::string station_elements(int port, bool server) {
  const std::string sim = KVR_TRANSCEIVER_SIM + simulator_options(port);
  const char* role = server ? "1" : "0";
  return "  <links>\n" + output_of(sim + " --links") + "  </links>\n  <devices>\n" +
         output_of(sim + " --devices") + R"(    <device_group module="devices/fleetcast.dev">
      <device id="NET1" enabled="1">
        <role server=")" +
         role + R"(" forced_start_server=")" + role + R"("/>
        <remote port="43213"/>
        <packs group_ip=")" +
         group + R"(" group_port=")" + std::to_string(group_port) + R"(">
          <packet id="TME"/><packet id="DAT"/><packet id="POS"/><packet id="SC"/><packet id="TC"/>
        </packs>
      </device>
    </device_group>
  </devices>
)";
}

// The transceiver simulator, a child of the test, ended with it.
class s_simulator {
public:
  s_simulator() {
    const std::string program = KVR_TRANSCEIVER_SIM;
    std::vector<std::string> args = {
        program, "--count", "1", "--nmea-port", "0", "--port", std::to_string(transceiver_port)};
    std::vector<char*> argv;
    for (std::string& a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
      m_pid = 0;
  }
  ~s_simulator() {
    if (m_pid <= 0)
      return;
    ::kill(m_pid, SIGCONT);
    ::kill(m_pid, SIGTERM);
    ::waitpid(m_pid, nullptr, 0);
  }
  s_simulator(const s_simulator&) = delete;
  s_simulator& operator=(const s_simulator&) = delete;

  bool running() const { return m_pid > 0; }
  // Holds the transceiver still (no ping goes out), and lets it go on.
  void pause() const { ::kill(m_pid, SIGSTOP); }
  void resume() const { ::kill(m_pid, SIGCONT); }

private:
  pid_t m_pid = 0;
};

// Hears the group as a station does: whether a server announces.
class s_group_ear {
public:
  s_group_ear() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(group_port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    ip_mreq join{};
    inet_pton(AF_INET, group, &join.imr_multiaddr);
    join.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    m_ok = ::bind(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
           ::setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0;
  }
  ~s_group_ear() { ::close(m_fd); }
  s_group_ear(const s_group_ear&) = delete;
  s_group_ear& operator=(const s_group_ear&) = delete;

  bool ok() const { return m_ok; }
  // Whether the server's 9-byte announce comes within `ms`.
  bool announce_within(int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
      pollfd p{m_fd, POLLIN, 0};
      if (::poll(&p, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count())) != 1)
        return false;
      uint8_t datagram[1500];
      if (::recv(m_fd, datagram, sizeof datagram, 0) == 9 && datagram[0] == 0xFF && datagram[1] == 0xFF)
        return true;
    }
    return false;
  }

private:
  int m_fd = -1;
  bool m_ok = false;
};

// One station: its installation and the display program on it, which counts
// what it draws in its drawing figures.
class s_station {
public:
  s_station(const std::string& name, const std::string& links_and_devices) : m_folder(name) {
    m_folder.use_real_application();
    m_folder.install(KVR_KVR700, "kvr-700");
    for (const char* file : {"links/ipwire.lci", "devices/pingnode.dev", "devices/fleetcast.dev"})
      m_folder.link_built(file);
    m_folder.write_configuration(links_and_devices);
    // The demo's operator profile: views deep enough for the simulated sea,
    // pinging as fast as they allow.
    output_of(std::string(KVR_DEMO_PROFILE) + " '" + (m_folder.bin() / "profile.dat").string() + "'");
  }

  // Started with message slots of its own (the programs' interlock is per
  // installation) and its figures written to its folder.
  void start() {
    ::setenv("XDG_RUNTIME_DIR", m_folder.runtime().c_str(), 1);
    ::setenv("KVR_FRAME_STATS", figures().c_str(), 1);
    m_run = std::make_unique<s_program_run>(m_folder, "", program_limit_s);
    ::unsetenv("KVR_FRAME_STATS");
  }

  // The echo lines its echograms took in, as its figures say (once a second).
  long lines() const {
    const std::string text = text_of(figures());
    const size_t at = text.find("echo_lines ");
    return at == std::string::npos ? -1 : std::atol(text.c_str() + at + 11);
  }
  std::string log() const { return m_folder.log_text("sounder.log"); }
  bool drawn() const { return log().find("Init Gui ... OK") != std::string::npos; }

private:
  std::string figures() const { return (m_folder.root() / "figures.txt").string(); }

  s_host_install m_folder;
  std::unique_ptr<s_program_run> m_run;
};

class sharing_stations : public testing::TestWithParam<int> {
protected:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "GTK is not built for ThreadSanitizer";
#endif
    ASSERT_TRUE(inside_private_network()) << "the stations multicast: only in a private network namespace";
    ASSERT_TRUE(m_x.is_open()) << "no X display";
  }

  // The counts of every station once none has changed for a few of their
  // publishing seconds: nothing is on its way any more.
  std::vector<long> settled(const std::vector<s_station*>& stations) {
    std::vector<long> last;
    auto steady = std::chrono::steady_clock::now();
    EXPECT_TRUE(poll_until(
        [&] {
          std::vector<long> now;
          for (const s_station* s : stations)
            now.push_back(s->lines());
          if (now != last) {
            last = now;
            steady = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - steady > std::chrono::milliseconds(3500);
        },
        action_ms * 3));
    return last;
  }

  s_x_display m_x;
};

} // namespace

// The server station and `clients` client stations of its transceiver: the
// skipper pings, the mates' echograms take in at least 99.9 % of the lines
// the skipper's took in over a minute.
TEST_P(sharing_stations, every_client_draws_the_lines_the_server_received) {
  const int clients = GetParam();
  s_simulator simulator;
  ASSERT_TRUE(simulator.running());
  s_group_ear ear;
  ASSERT_TRUE(ear.ok());

  s_station server("server", station_elements(transceiver_port, true));
  std::vector<std::unique_ptr<s_station>> mates;
  // The clients' own links lead nowhere: their lines come from the server.
  for (int i = 0; i < clients; ++i)
    mates.push_back(std::make_unique<s_station>("client" + std::to_string(i + 1),
                                                station_elements(transceiver_port + 100 + 10 * i, false)));

  server.start();
  Window window = 0;
  ASSERT_TRUE(poll_until([&] { return (window = m_x.find_window("kvr-700")) != 0; }, start_ms))
      << server.log();
  ASSERT_TRUE(poll_until([&] { return server.drawn(); }, start_ms)) << server.log();
  // No other server is heard: it takes the role and announces.
  ASSERT_TRUE(ear.announce_within(30000)) << server.log();
  const s_screen_rect area = m_x.geometry(window);
  m_x.move_pointer(area.x + area.width - s_demo::ping_button.from_right,
                   area.y + area.height - s_demo::ping_button.from_bottom);
  m_x.click(1);
  ASSERT_TRUE(poll_until([&] { return server.lines() > 10; }, action_ms * 3))
      << "the ping button did not start the transceiver\n"
      << server.log();

  for (auto& mate : mates)
    mate->start();
  for (auto& mate : mates)
    ASSERT_TRUE(poll_until([&] { return mate->lines() > 0; }, start_ms)) << mate->log();

  std::vector<s_station*> all = {&server};
  for (auto& mate : mates)
    all.push_back(mate.get());
  // A minute between two moments when nothing is on its way.
  simulator.pause();
  const std::vector<long> before = settled(all);
  simulator.resume();
  std::this_thread::sleep_for(std::chrono::seconds(measured_s));
  simulator.pause();
  const std::vector<long> after = settled(all);
  simulator.resume();

  ASSERT_EQ(before.size(), all.size());
  ASSERT_EQ(after.size(), all.size());
  const long received = after[0] - before[0];
  // Lines a few times a second on each of the transceiver's two channels.
  ASSERT_GT(received, 4L * measured_s) << server.log();
  std::printf("server took in %ld lines in %d s\n", received, measured_s);
  for (size_t i = 1; i < all.size(); ++i) {
    SCOPED_TRACE("client " + std::to_string(i));
    const long drawn = after[i] - before[i];
    std::printf("client %zu took in %ld\n", i, drawn);
    EXPECT_GE(drawn * 1000, received * 999) << drawn << " of " << received << " lines\n" << all[i]->log();
    EXPECT_LE(drawn, received);
  }
}

INSTANTIATE_TEST_SUITE_P(one_and_three_clients, sharing_stations, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + (info.param == 1 ? "_client" : "_clients");
                         });
