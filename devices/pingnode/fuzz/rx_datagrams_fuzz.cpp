// Datagrams from the network into the sounder's receive path: command reply
// parsing, echo frame assembly and decoding of whatever frames complete.
// The input is a sequence of datagrams, each preceded by a 16-bit length.
#include <cstddef>
#include <cstdint>

#include "devices/pingnode/s_echo_receiver.h"
#include "devices/pingnode/s_payload_outbox.h"

using namespace s_core::s_devices::s_ktrb_network;

namespace {

class fixed_random final : public i_frame_random {
public:
  uint32_t below(uint32_t bound) override { return 7 % bound; }
};

// Settles every settings sequence number the first frame might carry.
class owner final : public i_sounder_rx_owner {
public:
  explicit owner(s_settings_history& history) : m_history(history) {}
  void on_reply(const s_exchange_cmd&) override {}
  void on_echo_frame(uint8_t sequence) override {
    if (m_history.next_sequence() == sequence)
      m_history.stamp(m_body);
  }

private:
  s_settings_history& m_history;
  s_settings_body m_body{};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fixed_random random;
  // A small buffer so that short inputs reach the limits.
  s_echo_receiver rx(random, 4096);
  owner hooks(rx.history());
  s_payload_outbox outbox;
  s_core::s_data::s_cfg_sounder_struct config;
  config.source_id = L"F";
  config.sensor_type = data && size ? data[0] & 1 : 0;
  config.trawl_type = size > 1 ? data[1] % 5 : 0;
  rx.trailer_decoder().set_thermistor(1e-3, 2e-4, 1e-7);
  const s_rx_context context{true, true, config};
  size_t at = 2;
  while (at + 2 <= size) {
    const size_t n = data[at] | (size_t(data[at + 1]) << 8);
    at += 2;
    const size_t take = n < size - at ? n : size - at;
    rx.on_datagram(data + at, take, context, hooks, outbox);
    outbox.flush([](uint32_t, const void* p, uint32_t, int32_t) {
      if (!p)
        __builtin_trap();
    });
    at += take;
  }
  return 0;
}
