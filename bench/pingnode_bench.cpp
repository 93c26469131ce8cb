// A full two-channel echo frame (66,692 samples, 91 datagrams of at most
// 1472 bytes) from its datagrams to two echo packets, against memcpy of the
// same bytes. The packets are recycled with reuse_packet, the packet store's
// steady path.
//
//   build/bench/pingnode_bench
//
// "x_memcpy" is the time of one frame divided by the time of copying its
// datagrams with memcpy; "allocs" counts heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "devices/pingnode/s_echo_receiver.h"
#include "devices/pingnode/s_payload_outbox.h"
#include "shared/fourcc.h"
#include "shared/i_packet.h"
#include "tests/support/echo_frame_writer.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;

namespace {

constexpr uint32_t line_samples = 33346;
constexpr size_t datagram_size = 1472; // what fits an Ethernet frame

class quiet_owner final : public i_sounder_rx_owner {
public:
  void on_reply(const s_exchange_cmd&) override {}
  void on_echo_frame(uint8_t) override {}
};

struct frame_fixture {
  s_frame_random random;
  s_echo_receiver rx{random};
  s_data::s_cfg_sounder_struct config;
  quiet_owner owner;
  s_payload_outbox outbox;
  std::vector<std::vector<uint8_t>> datagrams;
  size_t bytes = 0;
  s_proto::i_packet* packets[2] = {};
  uint32_t pings = 0;

  frame_fixture() {
    config.source_id = L"KTRB1";
    rx.history().stamp(rx.history().current());
    s_test::s_fake_echo_line line;
    for (uint32_t i = 0; i < line_samples; ++i) {
      line.channel0.push_back(uint16_t((i * 7) & 0x3FF));
      line.channel1.push_back(uint16_t((i * 13) & 0x3FF));
    }
    line.trailer.sequence = rx.history().current()[body::sequence];
    datagrams = s_test::split_datagrams(s_test::write_echo_frame(line), datagram_size);
    for (const auto& d : datagrams)
      bytes += d.size();
    for (uint32_t ch = 0; ch < 2; ++ch)
      packets[ch] = s_proto::create_packet(fourcc('S', 'C', '1', char(ch)), 0, nullptr, 0);
    decode_one(); // the packets' sample blocks grow once, here
  }
  ~frame_fixture() {
    for (auto* p : packets)
      p->release();
  }

  // Returns the number of echo packets filled. Each time another ping's
  // frame: the same one again would be dropped as sent again.
  int decode_one() {
    s_test::set_unused_trailer(datagrams.back(), ++pings);
    const s_rx_context context{true, true, config};
    for (const auto& d : datagrams)
      rx.on_datagram(d.data(), d.size(), context, owner, outbox);
    int filled = 0;
    outbox.flush([&](uint32_t type, const void* payload, uint32_t size, int32_t) {
      if ((type & 0xFFFFFF00u) == fourcc('S', 'C', '1', 0))
        filled += s_proto::reuse_packet(packets[type & 1], s_proto::generate_timestamp(), payload,
                                        uint16_t(size)) != nullptr;
    });
    return filled;
  }
};

frame_fixture& frame() {
  static frame_fixture f;
  return f;
}

void BM_memcpy_echo_frame(benchmark::State& state) {
  std::vector<uint8_t> dst(frame().bytes);
  s_bench::against_memcpy(state, frame().bytes, [&] {
    uint8_t* out = dst.data();
    for (const auto& d : frame().datagrams) {
      std::memcpy(out, d.data(), d.size());
      out += d.size();
    }
    benchmark::ClobberMemory();
  });
}

void BM_echo_frame_to_packets(benchmark::State& state) {
  int filled = 0;
  s_bench::against_memcpy(state, frame().bytes, [&] { filled = frame().decode_one(); });
  state.counters["packets"] = filled;
  state.counters["datagrams"] = double(frame().datagrams.size());
}

} // namespace

BENCHMARK(BM_memcpy_echo_frame);
BENCHMARK(BM_echo_frame_to_packets);
BENCHMARK_MAIN();
