#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devices/pingnode/tests/capture_port.h"
#include "devices/pingnode/tests/connect_reply.h"
#include "devices/pingnode/tests/script_random.h"
#include "shared/s_variant.h"

namespace s_core::s_devices::s_ktrb_network {

// A sounder control with both channels over a capturing port, and the calls
// the application and the transceiver make on it.
class s_control_fixture : public testing::Test {
protected:
  s_control_fixture() {
    m_control.apply_config({L"device", {{L"id", L"KTRB1"}}, {{L"config", {{L"type", L"196"}}, {}}}});
    // The configured transceiver has said who it is; the frames start after.
    answer_connect();
    m_port.frames.clear();
  }

  // Answers the last connect frame written (one sent first when none was)
  // as the transceiver with these fields.
  e_rx_result answer_connect(const s_reply_fields& fields = {0, 196}) {
    auto last = std::find_if(m_port.frames.rbegin(), m_port.frames.rend(),
                             [](const auto& f) { return f[1] == frame_connect; });
    if (last == m_port.frames.rend()) {
      m_control.send_connect();
      last = m_port.frames.rbegin();
    }
    const std::vector<uint8_t> reply = connect_reply(last->data(), fields);
    return m_control.on_datagram(reply.data(), reply.size(), m_sink);
  }

  bool uchar(const wchar_t* name, unsigned char value) {
    s_variant v;
    v.set_uchar(value);
    return m_control.set_param(name, &v);
  }
  bool blob(const wchar_t* name, std::vector<uint8_t> bytes) {
    s_variant v;
    v.set_blob_copy(bytes.data(), uint32_t(bytes.size()));
    return m_control.set_param(name, &v);
  }
  bool cmd() { return m_control.set_param(L"cmd", nullptr); }
  e_rx_result echo(uint8_t sequence) { return feed_echo(m_control, sequence, m_sink); }
  size_t sent() const { return m_port.frames.size(); }
  uint8_t last_sequence() const { return m_port.sequence(sent() - 1); }

  // The gain of the last HF line decoded into the sink, -1 without one.
  int hf_gain() const {
    for (auto it = m_sink.sounder.rbegin(); it != m_sink.sounder.rend(); ++it)
      if (it->channel == 1)
        return it->gain;
    return -1;
  }

  // Pinging started: one frame of the ping type went out.
  uint8_t start_pinging() {
    uchar(L"enable_ping", 1);
    cmd();
    return last_sequence();
  }

  s_script_random m_random;
  s_capture_port m_port;
  s_sounder_control m_control{m_random, m_port, 4096};
  s_recording_sink m_sink;
};

} // namespace s_core::s_devices::s_ktrb_network
