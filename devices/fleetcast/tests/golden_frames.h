#pragma once
// Frames written byte by byte from the header table, with the packets they
// carry, and helpers to cut streams of them.
#include <span>
#include <string>
#include <vector>

#include "devices/fleetcast/s_ridivi_writer.h"
#include "protocol/tests/packet_bytes.h"
#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"
#include "shared/s_data_sounder.h"

namespace fleetcast_test {

using protocol_test::bytes;
using protocol_test::hex;
using protocol_test::packet_ptr;

struct s_golden_frame {
  const char* name;
  uint32_t type;
  bytes frame;
  packet_ptr (*packet)();
};

inline packet_ptr state_request() {
  return protocol_test::make(s_core::fourcc("SSR1"));
}

inline packet_ptr server_state() {
  s_core::s_data::s_server_state_struct s;
  s.state = 1;
  s.mode = 2;
  s.gate = 1;
  return protocol_test::make_with(s_core::fourcc("SSS1"), s);
}

inline packet_ptr gps_time() {
  s_core::s_data::s_time_struct t;
  t.talker = L"GP";
  t.formatter = L"ZDA";
  t.hour = 12;
  t.minute = 34;
  t.second = 56;
  return protocol_test::make_with(s_core::fourcc("TME1"), t);
}

// version, checksum, reserved | type, least significant byte first | size | reserved | payload
inline const std::vector<s_golden_frame>& golden_frames() {
  static const std::vector<s_golden_frame> frames = {
      {"state request", s_core::fourcc("SSR1"), hex("01000000 31525353 04000000 00000000 00000000"),
       state_request},
      {"server state", s_core::fourcc("SSS1"),
       hex("01030000 31535353 0b000000 00000000 01000000 02000000 01 00 01"), server_state},
      {"gps time", s_core::fourcc("TME1"),
       hex("015c0000 31454d54 1a000000 00000000 04000000 47005000 0000 06000000 5a004400 4100 0000 0c223800"),
       gps_time},
  };
  return frames;
}

// The frame the device's writer makes of a packet.
inline bytes frame_of(const packet_ptr& packet) {
  s_core::s_devices::s_ridivi_writer writer;
  const std::span<const uint8_t> f = writer.write(*packet);
  return bytes(f.begin(), f.end());
}

inline bytes joined(const std::vector<bytes>& parts) {
  bytes out;
  for (const bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A well-formed frame around any payload (the checksum made to fit).
inline bytes frame_around(uint32_t type, const bytes& payload, uint8_t version = 1) {
  uint8_t sum = 0;
  for (uint8_t b : payload)
    sum ^= b;
  bytes out = {version, sum, 0, 0};
  for (uint32_t v : {type, uint32_t(payload.size()), 0u})
    for (int i = 0; i < 4; ++i)
      out.push_back(uint8_t(v >> (8 * i)));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// An NMEA sentence packet whose raw bytes make its payload `raw` bytes long
// plus its texts.
inline packet_ptr nmea_sentence(size_t raw) {
  s_core::s_data::s_nmea_message_struct m;
  m.talker = L"GP";
  m.formatter = L"GGA";
  m.sentence.resize(uint32_t(raw), uint32_t(raw));
  for (size_t i = 0; i < raw; ++i)
    m.sentence.data[i] = uint8_t('A' + i % 26);
  return protocol_test::make_with(s_core::fourcc("NMA1"), m);
}

} // namespace fleetcast_test
