// What a transceiver, or anyone on its LAN, can send the sounder device and
// the sounder tuner: datagrams into the device's receive path (command reply
// parsing, the connect reply against the configuration, echo frame assembly,
// decoding and the recovery that unknown numbers start) and into the tuner's
// reply decoding with the follow-up commands it sends. Operator actions and
// tuner requests are mixed in, so the replies meet every state.
//
// Input: one configuration byte, then records of an operation byte, a 16-bit
// length and that many bytes:
//   op % 4 == 0  a datagram, as it came
//   op % 4 == 1  a reply sealed as a transceiver seals it (type, key, body),
//                with the connect key where each receiver expects it
//   op % 4 == 2  an operator action on the device, or its tick
//   op % 4 == 3  a tuner request with a value block from the bytes
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/pingnode/s_payload_outbox.h"
#include "devices/pingnode/s_snd_device_tuner.h"
#include "devices/pingnode/s_sounder_control.h"
#include "devices/pingnode/tests/capture_link.h"
#include "shared/s_variant.h"
#include "tests/support/null_store.h"
#include "tests/support/reply_frame.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;

namespace {

class fixed_random final : public i_frame_random {
public:
  uint32_t below(uint32_t bound) override { return (m_n++ * 7 + 3) % bound; }

private:
  uint32_t m_n = 0;
};

// The device's link: every frame must be a whole command frame.
class checked_port final : public i_cmd_port {
public:
  bool is_open() override { return true; }
  void write(const uint8_t*, size_t size) override {
    if (size != cmd_frame_size)
      __builtin_trap();
  }
};

const uint8_t type_codes[16] = {196, 64, 67, 140, 200, 0, 66, 195, 255, 65, 128, 204, 71, 143, 1, 192};
const uint8_t reply_types[8] = {
    frame_connect, frame_search, frame_change, frame_identity, frame_calibration, 6, 12, 0};

struct s_tuner_call {
  const wchar_t* name;
  uint32_t block; // 0: no value
};
const s_tuner_call tuner_calls[] = {
    {L"search", 0},
    {L"rescan_trawl_type", 12},
    {L"change_ip", 16},
    {L"change_mac", 20},
    {L"change_user_freq", 16},
    {L"callibrate_termistor", 16},
    {L"get_id", 0},
    {L"set_id", 4},
    {L"set_sn", 4},
};

class harness {
public:
  explicit harness(uint8_t config) : m_control(m_random, m_port, 4096) {
    std::wstring trawl = std::to_wstring((config >> 1) & 7);
    std::wstring type = std::to_wstring(type_codes[config >> 4]);
    m_control.apply_config({L"device",
                            {{L"id", L"F"}},
                            {{L"config", {{L"sn", L"4711"}, {L"type", type}}, {}},
                             {L"termosensor",
                              {{L"sensor_type", (config & 1) ? L"1" : L"0"},
                               {L"sha", L"0.001"},
                               {L"shb", L"0.0002"},
                               {L"shc", L"0.0000001"}},
                              {}},
                             {L"lf_freq", {{L"trawl_type", trawl}}, {}}}});
    m_tuner->set_storage(&m_store);
    m_tuner->attach(m_link, L"search", nullptr); // takes over the link's reference
  }
  ~harness() { m_tuner->release(); } // detaches and releases the link

  void datagram(const uint8_t* data, size_t size) {
    m_control.on_datagram(data, size, m_outbox);
    m_outbox.flush([](uint32_t, const void* payload, uint32_t, int32_t) {
      if (!payload)
        __builtin_trap();
    });
    s_data::s_cfg_sounder_struct report;
    m_control.take_report(report);
    m_link->deliver(std::vector<uint8_t>(data, data + size), 0x0200007Fu);
  }

  void sealed_reply(const uint8_t* data, size_t size) {
    uint8_t frame[cmd_frame_size] = {};
    const uint8_t type = size ? reply_types[data[0] % 8] : frame_connect;
    const uint8_t key = size > 1 ? data[1] : 0;
    if (size > 2)
      std::memcpy(frame + cmd_body_offset, data + 2, std::min<size_t>(size - 2, cmd_body_size));
    // Each receiver looks for a connect reply's key where its own last
    // connect frame said.
    for (const bool to_tuner : {false, true}) {
      uint8_t sealed[cmd_frame_size];
      std::memcpy(sealed, frame, sizeof sealed);
      const uint8_t position =
          to_tuner ? tuner_key_position() : m_control.receiver().incoming().reply_key_pos();
      s_test::seal_reply_frame(sealed, type, key,
                               type == frame_connect ? cmd_reply_key_base + position : cmd_key_offset);
      if (to_tuner) {
        m_link->deliver(std::vector<uint8_t>(sealed, sealed + sizeof sealed), 0x0300007Fu);
      } else {
        m_control.on_datagram(sealed, sizeof sealed, m_outbox);
        m_outbox.flush([](uint32_t, const void*, uint32_t, int32_t) {});
      }
    }
  }

  void action(const uint8_t* data, size_t size) {
    const uint8_t what = size ? data[0] % 8 : 0;
    const uint8_t a = size > 1 ? data[1] : 0, b = size > 2 ? data[2] : 0;
    s_variant v;
    switch (what) {
    case 0:
    case 1:
      v.set_uchar(what == 0);
      m_control.set_param(L"enable_ping", &v);
      m_control.set_param(L"cmd", nullptr);
      return;
    case 2: blob(L"set_gain", {uint8_t(a & 1), 0, 0, 0, b, 0, 0, 0}); return;
    case 3: blob(L"enable_frequency", {uint8_t(a & 1), 0, 0, 0, b, 0, 0, 0}); return;
    case 4: blob(L"set_ranges", {uint8_t(a & 1), 0, 0, 0, uint8_t(a >> 1), 0, b, uint8_t(a >> 4)}); return;
    case 5: m_control.tick(unsigned(a) * 100); return;
    case 6: m_control.send_connect(); return;
    default:
      v.set_uchar(a);
      m_control.set_param(L"set_ext_synchro", &v);
      return;
    }
  }

  void tuner_request(uint8_t op, const uint8_t* data, size_t size) {
    const s_tuner_call& call = tuner_calls[(size ? data[0] : 0) % (sizeof tuner_calls / sizeof *tuner_calls)];
    std::vector<uint8_t> block(size > 1 ? data + 1 : data, data + size);
    // Mostly the right size, sometimes whatever came.
    if (!(op & 4))
      block.resize(call.block ? call.block : 4);
    s_variant v;
    if (call.block || (op & 4))
      v.set_blob_copy(block.data(), uint32_t(block.size()));
    m_tuner->request(call.name, (call.block || (op & 4)) ? &v : nullptr);
  }

private:
  void blob(const wchar_t* name, std::vector<uint8_t> bytes) {
    s_variant v;
    v.set_blob_copy(bytes.data(), uint32_t(bytes.size()));
    m_control.set_param(name, &v);
    m_control.set_param(L"cmd", nullptr);
  }

  // Where the tuner's last connect frame put the reply key.
  uint8_t tuner_key_position() const {
    const auto frames = m_link->frames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
      if ((*it)[1] == frame_connect)
        return (*it)[cmd_body_offset];
    return 0;
  }

  fixed_random m_random;
  checked_port m_port;
  s_sounder_control m_control;
  s_payload_outbox m_outbox;
  s_test::s_null_store m_store;
  s_test::s_capture_link* m_link = new s_test::s_capture_link;
  s_snd_device_tuner* m_tuner = new s_snd_device_tuner;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  harness h(data[0]);
  size_t at = 1;
  while (at + 3 <= size) {
    const uint8_t op = data[at];
    const size_t n = data[at + 1] | (size_t(data[at + 2]) << 8);
    at += 3;
    const size_t take = n < size - at ? n : size - at;
    const uint8_t* p = data + at;
    switch (op % 4) {
    case 0: h.datagram(p, take); break;
    case 1: h.sealed_reply(p, take); break;
    case 2: h.action(p, take); break;
    default: h.tuner_request(op, p, take); break;
    }
    at += take;
  }
  return 0;
}
