// Full sounder echo lines (33,346 samples, about 67 KB) handed to three
// listeners on another thread: through the packet store, and through a plain
// mutex + condition-variable queue that copies the payload into the same kind
// of packet and calls the same three listeners.
//
//   build/bench/storage_bench
//
// Each iteration runs the store and the queue on the same lines, one after
// the other. "store_us" and "queue_us" are microseconds per line; "x_queue"
// is store time divided by queue time (below 1: the store is faster);
// "store_allocs" and "queue_allocs" are heap allocations per line.
// Throughput keeps up to 8 lines in flight (the store keeps 10 per type, so
// none is dropped); latency has one in flight and times the put up to the
// third listener's call.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "bench/bench_support.h"
#include "shared/fourcc.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_sounder.h"
#include "storage/s_storage_packets.h"

using namespace s_core;
using namespace s_core::s_proto;

namespace {

constexpr uint32_t echo_type = fourcc('S', 'C', '1', 1);
constexpr int lines_per_run = 400;
constexpr uint64_t window = 8;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

s_data::s_sounder_struct echo_line() {
  constexpr uint32_t samples = 33346;
  s_data::s_sounder_struct p;
  p.source_id = L"sounder-1";
  p.samples.resize(samples, samples);
  for (uint32_t i = 0; i < samples; ++i)
    p.samples.data[i] = uint16_t((i * 7) & 0x3FF);
  p.restore.resize(18);
  p.serial_number = 4242;
  return p;
}

// What the third listener saw last; the producer waits on it.
struct s_arrivals {
  std::atomic<uint64_t> count{0};
  std::atomic<int64_t> last_ns{0};
};

// Reads the line's last sample, as a panel reads the whole line; the last of
// the three also notes the arrival.
class s_sink : public i_listener_event_packet {
public:
  explicit s_sink(s_arrivals* arrivals = nullptr) : m_arrivals(arrivals) {}
  void on_packet(i_packet* p) override {
    const auto* line = static_cast<const s_data::s_sounder_struct*>(p->get_data());
    benchmark::DoNotOptimize(line->samples.data[line->samples.count - 1]);
    if (m_arrivals) {
      m_arrivals->last_ns.store(now_ns(), std::memory_order_relaxed);
      m_arrivals->count.fetch_add(1, std::memory_order_release);
    }
  }

private:
  s_arrivals* m_arrivals;
};

struct s_listeners {
  s_arrivals arrivals;
  s_sink first, second, third{&arrivals};
  std::array<i_listener_event_packet*, 3> all() { return {&first, &second, &third}; }
};

class s_store_path {
public:
  s_store_path() : m_store(create_storage_packets()) {
    for (auto* l : m_listeners.all())
      m_store->add_listener(echo_type, l, 0xFFFFFFFF);
  }
  ~s_store_path() {
    for (auto* l : m_listeners.all())
      m_store->remove_listener(echo_type, l);
    m_store->release();
  }
  void put(const s_data::s_sounder_struct& line, int32_t tag) {
    m_store->put_data(packet_type::sc1(1), line, tag);
  }
  s_arrivals& arrivals() { return m_listeners.arrivals; }

private:
  s_listeners m_listeners;
  i_storage_packets* m_store;
};

// The baseline: ten packets go round between a free list and a ring, one
// mutex and two condition variables; the consumer calls the listeners with
// the mutex released.
class s_queue_path {
public:
  s_queue_path() {
    for (auto& p : m_free)
      p = create_packet(echo_type, 0, nullptr, 0);
    m_free_count = m_free.size();
    m_consumer = std::thread([this] { consume(); });
  }
  ~s_queue_path() {
    {
      std::lock_guard lock(m_lock);
      m_stop = true;
    }
    m_filled.notify_one();
    m_consumer.join();
    for (size_t i = 0; i < m_free_count; ++i)
      m_free[i]->release();
  }
  void put(const s_data::s_sounder_struct& line, int32_t tag) {
    i_packet* p;
    {
      std::unique_lock lock(m_lock);
      m_emptied.wait(lock, [this] { return m_free_count > 0; });
      p = m_free[--m_free_count];
    }
    reuse_packet(p, generate_timestamp(), &line, sizeof line);
    p->set_tag(tag);
    {
      std::lock_guard lock(m_lock);
      m_ring[(m_head + m_queued++) % m_ring.size()] = p;
    }
    m_filled.notify_one();
  }
  s_arrivals& arrivals() { return m_listeners.arrivals; }

private:
  void consume() {
    std::unique_lock lock(m_lock);
    for (;;) {
      m_filled.wait(lock, [this] { return m_stop || m_queued > 0; });
      if (m_queued == 0)
        return;
      i_packet* p = m_ring[m_head];
      m_head = (m_head + 1) % m_ring.size();
      --m_queued;
      lock.unlock();
      for (auto* l : m_listeners.all())
        l->on_packet(p);
      lock.lock();
      m_free[m_free_count++] = p;
      m_emptied.notify_one();
    }
  }

  s_listeners m_listeners;
  std::mutex m_lock;
  std::condition_variable m_filled, m_emptied;
  std::array<i_packet*, 10> m_free{};
  size_t m_free_count = 0;
  std::array<i_packet*, 10> m_ring{};
  size_t m_head = 0, m_queued = 0;
  bool m_stop = false;
  std::thread m_consumer;
};

const s_data::s_sounder_struct& line() {
  static const s_data::s_sounder_struct l = echo_line();
  return l;
}

void wait_arrivals(s_arrivals& a, uint64_t n) {
  while (a.count.load(std::memory_order_acquire) < n)
    std::this_thread::yield();
}

// Nanoseconds per line with up to `window` lines in flight.
template <class Path> double throughput_ns(Path& path) {
  const uint64_t base = path.arrivals().count.load();
  const int64_t t0 = now_ns();
  for (int i = 0; i < lines_per_run; ++i) {
    if (uint64_t(i) >= window)
      wait_arrivals(path.arrivals(), base + uint64_t(i) + 1 - window);
    path.put(line(), i);
  }
  wait_arrivals(path.arrivals(), base + lines_per_run);
  return double(now_ns() - t0) / lines_per_run;
}

// Mean nanoseconds from the put to the third listener, one line at a time.
template <class Path> double latency_ns(Path& path) {
  const uint64_t base = path.arrivals().count.load();
  int64_t total = 0;
  for (int i = 0; i < lines_per_run; ++i) {
    const int64_t t0 = now_ns();
    path.put(line(), i);
    wait_arrivals(path.arrivals(), base + uint64_t(i) + 1);
    total += path.arrivals().last_ns.load(std::memory_order_relaxed) - t0;
  }
  return double(total) / lines_per_run;
}

// Runs `measure` and adds its time and allocations.
template <class Path> void run(double (*measure)(Path&), Path& path, double& ns, uint64_t& allocs) {
  const uint64_t before = s_bench::heap_allocations();
  ns += measure(path);
  allocs += s_bench::heap_allocations() - before;
}

template <double (*Measure)(s_store_path&), double (*Baseline)(s_queue_path&)>
void against_queue(benchmark::State& state) {
  s_store_path store;
  s_queue_path queue;
  double store_ns = 0, queue_ns = 0;
  uint64_t store_allocs = 0, queue_allocs = 0;
  Measure(store); // the store makes its packets on first use
  Baseline(queue);
  for (auto _ : state) {
    run(Measure, store, store_ns, store_allocs);
    run(Baseline, queue, queue_ns, queue_allocs);
  }
  const double runs = double(state.iterations());
  state.counters["store_us"] = store_ns / runs / 1000;
  state.counters["queue_us"] = queue_ns / runs / 1000;
  state.counters["x_queue"] = store_ns / queue_ns;
  state.counters["store_allocs"] = double(store_allocs) / (runs * lines_per_run);
  state.counters["queue_allocs"] = double(queue_allocs) / (runs * lines_per_run);
}

void BM_echo_throughput(benchmark::State& state) {
  against_queue<throughput_ns<s_store_path>, throughput_ns<s_queue_path>>(state);
}

void BM_echo_latency(benchmark::State& state) {
  against_queue<latency_ns<s_store_path>, latency_ns<s_queue_path>>(state);
}

} // namespace

BENCHMARK(BM_echo_throughput)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_echo_latency)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
