// Echo lines from a sharing server to four client stations over loopback:
// the server multicasts every line once, each client reassembles it and puts
// it into its own store. The lines are real-looking ones (quiet water, a
// bottom), whose pieces often pass for frame headers. The clients run in a
// second process, so that the server's process CPU time is the server's
// alone. The same lines sent as their frame bytes through one bare TCP
// socket, at the same pace, give the floor to compare against.
//
// Counters: lines_per_s (lines each client took per second), lost (lines
// some client missed; must be 0), server_store_lost (of those, lines the
// server's own store dropped: it queues a second of them, which a loaded
// machine may keep its dispatcher from), udp_dropped (datagrams the kernel
// dropped meanwhile for a full receive buffer), server_us and bare_us
// (server process CPU time per line: sharing, and the bare send), x_bare
// (their ratio). It multicasts, so it runs only inside the private network
// namespace:
//   tools/netns-run build/bench/fleetcast_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/fleetcast/s_ridivi_device.h"
#include "devices/fleetcast/s_ridivi_writer.h"
#include "devices/pingnode/echo_restore_table.h"
#include "shared/fourcc.h"
#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "shared/s_data_sounder.h"
#include "storage/s_storage_packets.h"
#include "tests/support/config_nodes.h"
#include "tests/support/echo_synth.h"
#include "tests/support/private_network.h"

extern char** environ;

using namespace s_core;
using namespace s_core::s_devices;
using namespace std::chrono;
using s_test::element;

namespace {

constexpr int clients_count = 4;
constexpr uint16_t group_port = 46215, server_port = 46213, bare_port = 46214;
constexpr auto flood_time = seconds(2);

s_device_entry sharing_entry(bool server) {
  return {L"NET1",
          element(L"device", {{L"id", L"NET1"}},
                  {element(L"role", {{L"server", server ? L"1" : L"0"}, {L"forced_start_server", L"1"}}),
                   element(L"remote", {{L"port", std::to_wstring(server_port)}}),
                   element(L"packs",
                           {{L"group_ip", L"239.255.43.215"}, {L"group_port", std::to_wstring(group_port)}},
                           {element(L"packet", {{L"id", L"SC"}})})})};
}

struct s_releaser {
  void operator()(i_ref* p) const { p->release(); }
};
template <class T> using ref_ptr = std::unique_ptr<T, s_releaser>;

nanoseconds process_cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return seconds(t.tv_sec) + nanoseconds(t.tv_nsec);
}

// Lines as a transceiver thins them, 60 m of quiet water over a soft bottom
// (3000 samples): many of their pieces begin with bytes that pass for a
// frame header, as on a ship.
std::vector<s_data::s_sounder_struct> echo_lines() {
  s_sounder::s_table_restore_echodata table;
  table.assign(s_ktrb_network::echo_restore_rows, s_ktrb_network::echo_restore_table);
  s_test::s_synth_line scene;
  scene.range_m = 60;
  scene.bottom_m = 48;
  scene.hardness = 0.3;
  scene.noise = 3;
  const s_test::s_echo_synth synth(7);
  std::vector<s_data::s_sounder_struct> lines(16);
  for (uint32_t ping = 0; ping < lines.size(); ++ping) {
    s_test::fill_echo_payload(synth.line(scene, ping), table, lines[ping]);
    lines[ping].source_id = L"KTRB1";
    lines[ping].serial_number = 4242;
  }
  return lines;
}

// ---- The client process ------------------------------------------------

// A client station: its store, its device, and what reaches the store.
class s_client_station final : public s_proto::i_listener_event_packet, public i_callback_device_obj {
public:
  s_client_station() : store(s_proto::create_storage_packets()), device(new s_ridivi_device()) {
    const s_device_entry entry = sharing_entry(false);
    device->configure(&entry);
    device->set_storage(store.get());
    device->set_callback(this);
    device->set_param(L"begin_work", nullptr);
    store->add_listener(fourcc('S', 'C', '1', 0), this, 0xFFFFFF00u);
    store->add_listener(s_proto::packet_type::sss1.code, this, 0xFFFFFFFFu);
  }
  ~s_client_station() {
    device->set_callback(nullptr);
    store->remove_listener(fourcc('S', 'C', '1', 0), this);
    store->remove_listener(s_proto::packet_type::sss1.code, this);
  }
  void on_packet(s_proto::i_packet* packet) override {
    (packet->get_type() == s_proto::packet_type::sss1.code ? states : lines)++;
  }
  void on_device_event(const wchar_t*, const wchar_t* event, s_variant*) override {
    if (std::wstring(event) == L"ridivi_client_connected")
      connected = true;
  }

  std::atomic<uint64_t> lines{0}, states{0};
  std::atomic<bool> connected{false};
  ref_ptr<s_proto::i_storage_packets> store;
  ref_ptr<s_ridivi_device> device;
};

// Drains one bare TCP connection and counts its bytes.
uint64_t drain_bare(int listener, std::atomic<uint64_t>& received) {
  const int fd = ::accept(listener, nullptr, nullptr);
  char buffer[65536];
  for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
    received += uint64_t(got);
  ::close(fd);
  return received;
}

// Commands on stdin, one answer line each on stdout.
int run_clients() {
  std::vector<std::unique_ptr<s_client_station>> stations;
  for (int i = 0; i < clients_count; ++i)
    stations.push_back(std::make_unique<s_client_station>());
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(bare_port);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
  ::listen(listener, 1);
  std::atomic<uint64_t> bare{0};
  std::thread bare_sink([&] { drain_bare(listener, bare); });

  char command[64];
  while (std::fgets(command, sizeof command, stdin)) {
    const std::string c(command);
    if (c == "check\n") {
      int known = 0;
      for (auto& s : stations) {
        s->device->tick(6000);
        known += s->connected && s->states > 0;
      }
      std::printf("%d\n", known);
    } else if (c == "count\n") {
      uint64_t least = UINT64_MAX;
      for (auto& s : stations)
        least = std::min<uint64_t>(least, s->lines);
      std::printf("%llu\n", (unsigned long long)least);
    } else if (c == "bare\n") {
      std::printf("%llu\n", (unsigned long long)bare.load());
    } else {
      break;
    }
    std::fflush(stdout);
  }
  ::shutdown(listener, SHUT_RDWR);
  bare_sink.join();
  ::close(listener);
  return 0;
}

// ---- The server process ------------------------------------------------

// The client process and the two pipes to it.
class s_client_process {
public:
  s_client_process() {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char self[] = "/proc/self/exe", flag[] = "--clients";
    char* argv[] = {self, flag, nullptr};
    posix_spawn(&m_pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_to = ::fdopen(in[1], "w");
    m_from = ::fdopen(out[0], "r");
  }
  ~s_client_process() {
    if (m_to)
      std::fputs("quit\n", m_to), std::fclose(m_to);
    if (m_from)
      std::fclose(m_from);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
  }

  uint64_t ask(const char* command) {
    std::fputs(command, m_to);
    std::fflush(m_to);
    char line[64] = {};
    return std::fgets(line, sizeof line, m_from) ? std::strtoull(line, nullptr, 10) : 0;
  }

private:
  pid_t m_pid = 0;
  FILE* m_to = nullptr;
  FILE* m_from = nullptr;
};

// The server application: answers a state request with its state, and
// counts the echo lines its store delivers.
class s_server_application final : public s_proto::i_listener_event_packet {
public:
  explicit s_server_application(s_proto::i_storage_packets& store) : m_store(store) {}
  void on_packet(s_proto::i_packet* packet) override {
    if (packet->get_type() != s_proto::packet_type::ssr1.code) {
      ++lines;
      return;
    }
    s_data::s_server_state_struct state;
    state.mode = 2;
    state.gate = 1;
    m_store.put_data(s_proto::packet_type::sss1, state, 0);
  }

  std::atomic<uint64_t> lines{0};

private:
  s_proto::i_storage_packets& m_store;
};

// Sends `count` lines at `per_second`, each through `send`.
template <class Send> void paced(int per_second, int count, Send send) {
  const auto step = nanoseconds(1000000000 / per_second);
  auto next = steady_clock::now();
  for (int i = 0; i < count; ++i, next += step) {
    std::this_thread::sleep_until(next);
    send(i);
  }
}

// Datagrams the kernel dropped for want of room in a socket's receive
// buffer, in this network namespace (every station of the benchmark).
uint64_t udp_receive_drops() {
  std::ifstream snmp("/proc/net/snmp");
  std::vector<std::string> names;
  for (std::string line; std::getline(snmp, line);) {
    if (line.rfind("Udp:", 0) != 0)
      continue;
    std::istringstream words(line.substr(4));
    std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
    if (names.empty()) {
      names = fields;
      continue;
    }
    for (size_t i = 0; i < names.size() && i < fields.size(); ++i)
      if (names[i] == "RcvbufErrors")
        return std::strtoull(fields[i].c_str(), nullptr, 10);
  }
  return 0;
}

// Asks `what` until it reaches `target` or stops moving for two seconds (a
// loaded machine may hold the clients back that long).
uint64_t wait_for(s_client_process& clients, const char* what, uint64_t target) {
  uint64_t last = 0;
  auto moved = steady_clock::now();
  for (;;) {
    const uint64_t now = clients.ask(what);
    if (now >= target)
      return now;
    if (now != last)
      moved = steady_clock::now(), last = now;
    else if (steady_clock::now() - moved > seconds(2))
      return now;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

void sharing_to_four_clients(benchmark::State& state) {
  const int per_second = int(state.range(0));
  const int lines = int(per_second * duration_cast<milliseconds>(flood_time).count() / 1000);
  s_client_process clients;
  ref_ptr<s_proto::i_storage_packets> store(s_proto::create_storage_packets());
  s_server_application application(*store);
  store->add_listener(s_proto::packet_type::ssr1.code, &application, 0xFFFFFFFFu);
  store->add_listener(s_proto::packet_type::sc1(1).code, &application, 0xFFFFFFFFu);
  {
    ref_ptr<s_ridivi_device> server(new s_ridivi_device());
    const s_device_entry entry = sharing_entry(true);
    server->configure(&entry);
    server->set_storage(store.get());
    server->set_param(L"begin_work", nullptr);
    server->tick(6000);
    // Announce, let the clients check, until all four know the server's
    // state. The server passes on one state request a second: on a loaded
    // machine the last client may take a few seconds.
    const auto give_up = steady_clock::now() + seconds(30);
    bool all_known = false;
    while (!(all_known = clients.ask("check\n") == uint64_t(clients_count)) &&
           steady_clock::now() < give_up) {
      server->tick(3000);
      server->tick(3000);
      std::this_thread::sleep_for(milliseconds(200));
    }
    if (!all_known)
      state.SkipWithError("the client stations did not all come to know the server"); // no iteration runs
    const std::vector<s_data::s_sounder_struct> line = echo_lines();
    s_ridivi_writer writer;
    ref_ptr<s_proto::i_packet> packet(
        s_proto::create_packet(fourcc('S', 'C', '1', 1), 0, &line[0], sizeof line[0]));
    const std::span<const uint8_t> frame = writer.write(*packet);

    uint64_t taken = 0, delivered = 0, udp_dropped = 0;
    nanoseconds server_cpu{0}, bare_cpu{0};
    for (auto _ : state) {
      const uint64_t before = clients.ask("count\n"), delivered_before = application.lines,
                     drops_before = udp_receive_drops();
      const nanoseconds t0 = process_cpu();
      paced(per_second, lines,
            [&](int i) { store->put_data(s_proto::packet_type::sc1(1), line[size_t(i) % line.size()], i); });
      server_cpu = process_cpu() - t0;
      taken = wait_for(clients, "count\n", before + uint64_t(lines)) - before;
      delivered = application.lines - delivered_before;
      udp_dropped = udp_receive_drops() - drops_before;

      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_port = htons(bare_port);
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
      const uint64_t bare_before = clients.ask("bare\n");
      const nanoseconds t1 = process_cpu();
      paced(per_second, lines, [&](int) { ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL); });
      bare_cpu = process_cpu() - t1;
      wait_for(clients, "bare\n", bare_before + uint64_t(lines) * frame.size());
      ::close(fd);
    }
    state.counters["lines_per_s"] = double(taken) / duration<double>(flood_time).count();
    state.counters["lost"] = double(uint64_t(lines) - std::min<uint64_t>(taken, lines));
    state.counters["server_store_lost"] = double(uint64_t(lines) - std::min<uint64_t>(delivered, lines));
    state.counters["udp_dropped"] = double(udp_dropped);
    state.counters["server_us"] = double(server_cpu.count()) / 1000.0 / lines;
    state.counters["bare_us"] = double(bare_cpu.count()) / 1000.0 / lines;
    state.counters["x_bare"] = bare_cpu.count() ? double(server_cpu.count()) / double(bare_cpu.count()) : 0.0;
  }
  store->remove_listener(s_proto::packet_type::ssr1.code, &application);
  store->remove_listener(s_proto::packet_type::sc1(1).code, &application);
}

} // namespace

BENCHMARK(sharing_to_four_clients)
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  if (!s_test::inside_private_network()) {
    std::fprintf(stderr, "fleetcast_bench multicasts: run it as tools/netns-run %s\n", argv[0]);
    return 2;
  }
  if (argc > 1 && std::strcmp(argv[1], "--clients") == 0)
    return run_clients();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
