// The recorder's cost to the packet store's dispatcher, and its writer's
// rate against zlib alone, on generated two-channel echo lines (33,346
// samples a line: noise, surface reverberation, fish, the bottom echo and
// its tail); zlib's levels against its default.
//
//   build/bench/recorder_bench
//
// BM_dispatcher_per_line: the time on_packet keeps the dispatcher per line
// (the writer's thread keeping up), against the time a line costs when the
// caller also packs and writes it, as before the writer had a thread of its
// own (on_packet, then waiting until the line is written): "x_before" is the
// first over the second, "x_zlib" the first over zlib compress2 of the same
// payload alone, all measured in the same run.
// BM_writer_lines_per_second: lines the writer's thread packs and writes a
// second (a burst the queue holds, written out) over lines zlib alone
// compresses a second: "x_zlib_rate"; "packed" is the file's bytes per raw
// payload byte.
// BM_zlib_level/L: compress2 at level L against the default level on the
// same payloads: "x_size" and "x_time" are L's compressed size and time over
// the default's; "packed" is L's compressed bytes per raw byte.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "devices/recorder/recorder_config.h"
#include "devices/recorder/s_record_file.h"
#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "shared/s_data_sounder.h"

using namespace s_core;

namespace {

constexpr uint32_t line_samples = 33346;
constexpr int lines_kept = 64;

struct releaser {
  void operator()(i_ref* p) const { p->release(); }
};
using t_packet = std::unique_ptr<s_proto::i_packet, releaser>;

double now_ns() {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// One ping of a channel: amplitudes 0..1023 over depth.
s_data::s_sounder_struct echo_line(std::mt19937& rng, int ping, uint32_t channel) {
  s_data::s_sounder_struct line;
  line.source_id = L"KTRB1";
  line.serial_number = 4242;
  line.channel = channel;
  line.range = 333;
  line.samples.resize(line_samples, line_samples);
  s_sounder::s_restore_echodata_row row{0, line_samples, 1, 0};
  line.restore.assign(1, &row);
  std::normal_distribution<double> noise(0, channel ? 14.0 : 9.0);
  const double bottom = line_samples * (0.62 + 0.05 * std::sin(ping / 40.0));
  const double school = line_samples * (0.30 + 0.04 * std::sin(ping / 15.0));
  for (uint32_t i = 0; i < line_samples; ++i) {
    const double x = i;
    double a = 30 + noise(rng);
    a += 850 * std::exp(-x / 250.0); // surface reverberation
    if (std::abs(x - school) < 300)
      a += 400 * (1 - std::abs(x - school) / 300) + std::abs(noise(rng)) * 3;
    if (x >= bottom)
      a += 950 * std::exp(-(x - bottom) / 600.0) + 120; // the bottom and its tail
    line.samples.data[i] = uint16_t(std::clamp(a, 0.0, 1023.0));
  }
  return line;
}

struct s_echo_data {
  std::vector<t_packet> packets;
  std::vector<std::vector<uint8_t>> payloads; // their archive forms
  size_t raw_bytes = 0;

  s_echo_data() {
    std::mt19937 rng(7);
    for (int n = 0; n < lines_kept; ++n) {
      const uint32_t channel = uint32_t(n % 2);
      const s_data::s_sounder_struct line = echo_line(rng, n / 2, channel);
      t_packet p(
          s_proto::create_packet(fourcc('S', 'C', '1', char(channel + 1)), uint64_t(n), &line, sizeof line));
      p->set_tag(n / 2 + 1);
      s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
      p->serialize(&measure, p->get_type());
      std::vector<uint8_t> bytes(measure.limit);
      s_proto::s_archive ar{bytes.data(), 0, measure.limit, s_proto::archive_write};
      p->serialize(&ar, p->get_type());
      raw_bytes += bytes.size();
      payloads.push_back(std::move(bytes));
      packets.push_back(std::move(p));
    }
  }
};

const s_echo_data& echo_data() {
  static const s_echo_data data;
  return data;
}

// Compresses one payload at `level`; the compressed size.
size_t squeeze(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int level) {
  uLongf size = uLongf(out.size());
  compress2(out.data(), &size, in.data(), uLong(in.size()), level);
  return size;
}

s_recorder::s_group_config echo_group() {
  s_config_node sample{L"sample", {{L"id", L"100"}, {L"idx_tbl", L"1"}, {L"use_em_table", L"1"}}, {}};
  sample.children.push_back({L"packet", {{L"id", L"SC"}, {L"packed", L"1"}}, {}});
  s_config_node group{L"samples", {{L"name", L"ECHO_T"}, {L"ext", L"kvr"}}, {sample}};
  return s_recorder::read_recorder_config(s_config_node{L"device", {}, {group}}).at(0);
}

// A writer recording into a folder of its own, removed at the end.
struct s_bench_writer {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "kvr-recorder-bench";
  std::unique_ptr<s_file_v_1::s_record_file> writer;

  s_bench_writer() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    writer = std::make_unique<s_file_v_1::s_record_file>(echo_group());
    writer->start_record(dir.wstring() + L"/");
  }
  ~s_bench_writer() {
    writer.reset();
    std::filesystem::remove_all(dir);
  }
  double packed_per_raw(size_t raw) const {
    const std::filesystem::path file = dir / std::filesystem::path(writer->file_name()).filename();
    return double(std::filesystem::file_size(file)) / double(raw);
  }
};

double zlib_ns(const std::vector<uint8_t>& payload, std::vector<uint8_t>& out) {
  const double t0 = now_ns();
  benchmark::DoNotOptimize(squeeze(payload, out, Z_DEFAULT_COMPRESSION));
  return now_ns() - t0;
}

void BM_dispatcher_per_line(benchmark::State& state) {
  const s_echo_data& data = echo_data();
  s_bench_writer bench;
  std::vector<uint8_t> out(compressBound(uLong(data.payloads[0].size())));
  double now_taken = 0, before_taken = 0, zlib_taken = 0;
  size_t n = 0;
  for (auto _ : state) {
    const size_t i = n++ % lines_kept;
    s_proto::i_packet* line = data.packets[i].get();
    // Now: the dispatcher hands the line over; the writer keeps up.
    double t0 = now_ns();
    bench.writer->on_packet(line);
    now_taken += now_ns() - t0;
    bench.writer->wait_written();
    // Before: the caller packed and wrote the line itself.
    t0 = now_ns();
    bench.writer->on_packet(line);
    bench.writer->wait_written();
    before_taken += now_ns() - t0;
    zlib_taken += zlib_ns(data.payloads[i], out);
  }
  state.counters["x_before"] = now_taken / before_taken;
  state.counters["x_zlib"] = now_taken / zlib_taken;
}
// A fixed count keeps the file to a few tens of megabytes.
BENCHMARK(BM_dispatcher_per_line)->Iterations(500);

void BM_writer_lines_per_second(benchmark::State& state) {
  const s_echo_data& data = echo_data();
  s_bench_writer bench;
  std::vector<uint8_t> out(compressBound(uLong(data.payloads[0].size())));
  double writer_taken = 0, zlib_taken = 0;
  size_t raw = 0;
  for (auto _ : state) {
    // A burst of lines the queue holds, until all are written.
    const double t0 = now_ns();
    for (const auto& p : data.packets)
      bench.writer->on_packet(p.get());
    bench.writer->wait_written();
    writer_taken += now_ns() - t0;
    for (const auto& payload : data.payloads) {
      zlib_taken += zlib_ns(payload, out);
      raw += payload.size();
    }
  }
  // Lines a second of each, over the same lines: the inverse of the times.
  state.counters["x_zlib_rate"] = zlib_taken / writer_taken;
  state.counters["packed"] = bench.packed_per_raw(raw);
}
BENCHMARK(BM_writer_lines_per_second)->Iterations(15);

void BM_zlib_level(benchmark::State& state) {
  const int level = int(state.range(0));
  const s_echo_data& data = echo_data();
  std::vector<uint8_t> out(compressBound(uLong(data.payloads[0].size())));
  double level_ns = 0, default_ns = 0;
  size_t level_bytes = 0, default_bytes = 0, raw = 0;
  size_t n = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& payload = data.payloads[n++ % lines_kept];
    const double t0 = now_ns();
    level_bytes += squeeze(payload, out, level);
    const double t1 = now_ns();
    default_bytes += squeeze(payload, out, Z_DEFAULT_COMPRESSION);
    const double t2 = now_ns();
    level_ns += t1 - t0;
    default_ns += t2 - t1;
    raw += payload.size();
  }
  state.counters["x_size"] = double(level_bytes) / double(default_bytes);
  state.counters["x_time"] = level_ns / default_ns;
  state.counters["packed"] = double(level_bytes) / double(raw);
}
BENCHMARK(BM_zlib_level)->Arg(1)->Arg(3)->Arg(6)->Arg(9);

} // namespace

BENCHMARK_MAIN();
