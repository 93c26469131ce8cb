// The LAN link's receive side under the load of four transceivers: 1500-byte
// echo datagrams at 4,000 per second over loopback, one link per transceiver
// on one shared port, each with a subscriber that copies what it gets. The
// same flood into a bare recvfrom loop gives the floor to compare against.
//
// Counters: lost (must be 0), rx_cpu_ns and bare_cpu_ns (receive-thread CPU
// time per datagram), x_bare (their ratio) and allocs (heap allocations per
// datagram on the link path, 0 expected). Sends only to 127.0.0.1; run
// it as
//   tools/netns-run build/bench/ipwire_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "links/ipwire/lan_address.h"
#include "links/ipwire/s_lan_enumerator.h"
#include "shared/i_link.h"
#include "shared/s_recieve_delegate.h"

using namespace s_core;
using namespace s_core::s_io;
using namespace std::chrono;

namespace {

constexpr int transceivers = 4;
constexpr int per_second = 4000;
constexpr size_t datagram = 1500;
constexpr auto flood_time = seconds(3);
const char* const senders[transceivers] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};

sockaddr_in loopback(const char* address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, address, &a.sin_addr);
  return a;
}

int udp_socket(const char* address, uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in a = loopback(address, port);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0)
    return -1;
  return fd;
}

uint16_t free_port() {
  const int fd = udp_socket("127.0.0.1", 0);
  sockaddr_in a{};
  socklen_t n = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(fd);
  return ntohs(a.sin_port);
}

// CPU time of the thread whose clock is `clock`.
nanoseconds cpu_time(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return seconds(t.tv_sec) + nanoseconds(t.tv_nsec);
}

// What the receive thread does with each datagram: copy it, as a device
// assembling echo frames does, and count it.
struct s_copier {
  std::vector<uint8_t> frame = std::vector<uint8_t>(datagram);
  std::atomic<uint64_t> received{0};
  std::atomic<bool> has_clock{false};
  clockid_t clock{};

  void take(const unsigned char* data, unsigned size) {
    if (!has_clock.load(std::memory_order_relaxed)) {
      pthread_getcpuclockid(pthread_self(), &clock);
      has_clock.store(true, std::memory_order_release);
    }
    std::memcpy(frame.data(), data, std::min<size_t>(size, frame.size()));
    benchmark::DoNotOptimize(frame.data());
    received.fetch_add(1, std::memory_order_relaxed);
  }
  void on_recieve(unsigned char* data, unsigned size, unsigned) { take(data, size); }
};

// Four transceivers, paced together: every millisecond one datagram each.
uint64_t flood(uint16_t port, const std::vector<uint8_t>& line) {
  int fds[transceivers];
  for (int i = 0; i < transceivers; ++i)
    fds[i] = udp_socket(senders[i], 0);
  const sockaddr_in to = loopback("127.0.0.1", port);
  uint64_t sent = 0;
  const auto step = microseconds(1000000 * transceivers / per_second);
  const auto end = steady_clock::now() + flood_time;
  for (auto next = steady_clock::now(); next < end; next += step) {
    std::this_thread::sleep_until(next);
    for (int fd : fds)
      if (::sendto(fd, line.data(), line.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
          ssize_t(line.size()))
        ++sent;
  }
  for (int fd : fds)
    ::close(fd);
  return sent;
}

struct s_run {
  uint64_t sent = 0;
  uint64_t received = 0;
  nanoseconds cpu{0};
  uint64_t allocations = 0; // on every thread while the flood ran

  uint64_t lost() const { return sent - received; }
  double cpu_per_datagram() const { return received ? double(cpu.count()) / double(received) : 0.0; }
};

s_run measure(s_copier& copier, uint16_t port) {
  s_run run;
  const std::vector<uint8_t> line(datagram, 0x42); // a full echo line
  const uint64_t allocations_before = s_bench::heap_allocations();
  run.sent = flood(port, line);
  // A loaded machine may keep the receive thread waiting: what is still in
  // the socket buffer is late, not lost.
  const auto give_up = steady_clock::now() + seconds(2);
  while (copier.received < run.sent && steady_clock::now() < give_up)
    std::this_thread::sleep_for(milliseconds(10));
  run.allocations = s_bench::heap_allocations() - allocations_before;
  run.received = copier.received;
  run.cpu = copier.has_clock ? cpu_time(copier.clock) : nanoseconds(0);
  return run;
}

// Four LAN links, one per transceiver, on one shared port.
s_run through_lan_links() {
  const uint16_t port = free_port();
  auto* enumerator = new s_lan_enumerator(std::vector<std::wstring>{});
  s_copier copier;
  std::vector<i_link*> links;
  for (const char* sender : senders) {
    i_link* link = enumerator->create_link();
    const s_link_entry entry{L"trx", std::to_wstring(int32_t(source_value(loopback(sender, 0).sin_addr))),
                             L"enable_listen:1;dst:127.0.0.1;port_listen:" + std::to_wstring(port) + L";"};
    link->configure(&entry);
    link->get_delegate()->add(
        new tpl_s_methode_delegate_object3<s_copier, unsigned char*, unsigned, unsigned>(
            &copier, &s_copier::on_recieve));
    link->open(3);
    links.push_back(link);
  }
  const s_run run = measure(copier, port);
  for (i_link* link : links) {
    link->close();
    link->release();
  }
  enumerator->release();
  return run;
}

// The floor: one blocking recvfrom loop with the same socket buffer.
s_run through_bare_recvfrom() {
  const uint16_t port = free_port();
  const int fd = udp_socket("0.0.0.0", port);
  const int room = 500000;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  s_copier copier;
  std::atomic<bool> running{true};
  std::thread receiver([&] {
    uint8_t buffer[1600];
    while (running) {
      sockaddr_in from{};
      socklen_t n = sizeof from;
      const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
      if (got > 0)
        copier.take(buffer, unsigned(got));
    }
  });
  const s_run run = measure(copier, port);
  running = false;
  ::shutdown(fd, SHUT_RDWR); // wakes the blocked recvfrom
  receiver.join();
  ::close(fd);
  return run;
}

// Both receive paths on the same flood, one after the other in every
// iteration, so a changing machine load touches both alike.
void lan_receive_flood(benchmark::State& state) {
  s_run link, bare;
  for (auto _ : state) {
    link = through_lan_links();
    bare = through_bare_recvfrom();
  }
  state.counters["sent"] = double(link.sent);
  state.counters["lost"] = double(link.lost());
  state.counters["lost_bare"] = double(bare.lost());
  state.counters["rx_cpu_ns"] = link.cpu_per_datagram();
  state.counters["bare_cpu_ns"] = bare.cpu_per_datagram();
  state.counters["allocs"] = link.received ? double(link.allocations) / double(link.received) : 0.0;
  state.counters["x_bare"] =
      bare.cpu_per_datagram() > 0 ? link.cpu_per_datagram() / bare.cpu_per_datagram() : 0.0;
}

} // namespace

BENCHMARK(lan_receive_flood)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
