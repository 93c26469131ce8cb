// Rebuilding the index of an unfinished record file against reading the
// same file once from start to end, on generated files of 1 GiB.
//
//   build/bench/echodeck_bench
//
// Each file is written at run time by the recorder's writer into a folder
// of the temporary directory (removed at the end) and left unfinished, as a
// writer killed mid-file leaves it, so the reader must scan it: the record
// player's load of the file against a sequential read of it in 1 MiB blocks,
// the best of three rounds each, side by side. Both run on a file the page
// cache holds (it was just written), so the ratio compares the work of the
// two, not the disk. "x_sequential_read" is the rebuild's time over the
// read's; "records" and "entries" what the scan went through and found.
//
// BM_index_rebuild/0: an echo group (two echo lines of 6,000 to 12,000
// samples, a position and a time a ping); /1: a navigation group (a time and
// a position a fix: small records only).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/recorder/format/s_io_file.h"
#include "devices/recorder/recorder_config.h"
#include "devices/recorder/s_record_file.h"
#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/packet_types.h"

using namespace s_core;

namespace {

constexpr uint64_t file_bytes = uint64_t(1) << 30;

struct releaser {
  void operator()(i_ref* p) const { p->release(); }
};
using t_packet = std::unique_ptr<s_proto::i_packet, releaser>;

template <class T>
t_packet packet(s_proto::s_packet_type<T> type, const T& payload, uint64_t ts, int32_t tag) {
  t_packet p(s_proto::create_packet(type.code, ts, &payload, sizeof payload));
  p->set_tag(tag);
  return p;
}

s_config_node sample(const wchar_t* id, const wchar_t* packet_id) {
  s_config_node s{L"sample", {{L"id", id}}, {}};
  s.children.push_back({L"packet", {{L"id", packet_id}, {L"packed", L"0"}}, {}});
  return s;
}

s_recorder::s_group_config group(bool echo) {
  s_config_node g{L"samples", {{L"name", echo ? L"ECHO_T" : L"NAV_T"}, {L"ext", echo ? L"kvr" : L"kvn"}}, {}};
  if (echo)
    g.children = {sample(L"100", L"SC"), sample(L"10", L"POS"), sample(L"0", L"TME")};
  else
    g.children = {sample(L"20", L"TME"), sample(L"0", L"POS")};
  return s_recorder::read_recorder_config(s_config_node{L"device", {}, {g}}).at(0);
}

// One generated file of about 1 GiB, left unfinished; removed with the folder.
class s_generated_file {
public:
  explicit s_generated_file(bool echo) : m_echo(echo) {
    m_dir = std::filesystem::temp_directory_path() /
            ("kvr-echodeck-bench-" + std::to_string(::getpid()) + (echo ? "-echo" : "-nav"));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    s_file_v_1::s_record_file writer(group(echo));
    writer.start_record(m_dir.wstring() + L"/");
    m_path = writer.file_name();
    std::mt19937 rng(11);
    s_data::s_position_struct fix;
    fix.formatter = L"GGA";
    fix.talker = L"GP";
    s_data::s_time_struct time;
    time.formatter = L"ZDA";
    time.talker = L"GP";
    s_data::s_sounder_struct line;
    line.source_id = L"KTRB1";
    line.samples.resize(12000, 12000);
    for (uint32_t i = 0; i < 12000; ++i)
      line.samples.data[i] = uint16_t(rng() & 0x3FF);
    uint64_t ts = 1;
    for (int32_t ping = 1; std::filesystem::file_size(m_path) < file_bytes;) {
      for (int k = 0; k < 64; ++k, ++ping) {
        if (echo) {
          line.samples.count = 6000 + rng() % 6000;
          line.channel = 0;
          writer.on_packet(packet(s_proto::packet_type::sc1(1), line, ts++, ping).get());
          line.channel = 1;
          writer.on_packet(packet(s_proto::packet_type::sc1(2), line, ts++, ping).get());
        } else {
          writer.on_packet(packet(s_proto::packet_type::tme1, time, ts++, 0).get());
        }
        fix.latitude = 59.5 + ping / 1e6;
        writer.on_packet(packet(s_proto::packet_type::pos1, fix, ts++, 0).get());
        if (echo)
          writer.on_packet(packet(s_proto::packet_type::tme1, time, ts++, 0).get());
        m_records += echo ? 4 : 2;
      }
    }
    // Left as a killed writer leaves it: the header of the start, no index.
    writer.stop_recording();
  }
  ~s_generated_file() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  const std::wstring& path() const { return m_path; }
  uint8_t sample() const { return m_echo ? 100 : 20; }
  uint64_t records() const { return m_records; }

private:
  bool m_echo;
  std::filesystem::path m_dir;
  std::wstring m_path;
  uint64_t m_records = 0;
};

double timed_ns(const std::function<void()>& pass) {
  const auto t0 = std::chrono::steady_clock::now();
  pass();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
}

void BM_index_rebuild(benchmark::State& state) {
  const s_generated_file file(state.range(0) == 0);
  std::vector<uint8_t> block(1 << 20);
  uint64_t read_bytes = 0;
  const auto read_once = [&] {
    s_recorder::s_io_file f;
    f.open_read(file.path());
    read_bytes = 0;
    for (size_t n; (n = f.read(block.data(), block.size())) > 0;)
      read_bytes += n;
  };
  size_t entries = 0;
  const auto rebuild = [&] {
    s_recorder::s_io_file f;
    f.open_read(file.path());
    s_kvr700_file reader;
    s_result r;
    reader.open_header(r, f);
    reader.select(file.sample());
    reader.load(r, nullptr);
    entries = reader.index().table(file.sample())->entries.size();
  };
  double read_ns = 1e30, rebuild_ns = 1e30;
  for (auto _ : state)
    for (int round = 0; round < 3; ++round) {
      read_ns = std::min(read_ns, timed_ns(read_once));
      rebuild_ns = std::min(rebuild_ns, timed_ns(rebuild));
    }
  state.counters["x_sequential_read"] = rebuild_ns / read_ns;
  state.counters["records"] = double(file.records());
  state.counters["entries"] = double(entries);
  state.counters["GiB"] = double(read_bytes) / double(file_bytes);
}
BENCHMARK(BM_index_rebuild)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
