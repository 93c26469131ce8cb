/*
 * Turns the body of a transceiver reply into the record the tuner stores, reading fixed
 * little-endian offsets of reply.body(). Search, change, identity and connect replies each have
 * their own builder. The search builder also turns the sender's address into link texts. The
 * change builder takes its serial number as an argument instead of from the body. The
 * configuration builder hands the type code and the trawl word to the decoders in
 * transceiver_type, in that order. Calibration replies give only a yes or no and a fixed message.
 */
#include "devices/pingnode/tuner_replies.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "devices/pingnode/transceiver_type.h"

namespace s_core::s_devices::s_ktrb_network {
namespace {

// Octet 0 is the lowest byte, so 0x0200007F gives 127, 0, 0, 2 and the destination reads
// 127.0.0.2.
uint8_t octet(uint32_t source, int i) {
  return uint8_t(source >> (8 * i));
}

} // namespace

s_data::s_search_sounder_struct search_record(const s_exchange_cmd& reply, uint32_t source) {
  const uint8_t* b = reply.body();
  s_data::s_search_sounder_struct r;
  // The LAN link's sender filter is this value read as a signed number.
  r.link_port = std::to_wstring(int32_t(source));
  wchar_t params[128];
  std::swprintf(params, sizeof params / sizeof *params,
                L"enable_listen:1;enable_send:1;dst:%d.%d.%d.%d;proto:udp;port_listen:%d;port_send:%d;",
                octet(source, 0), octet(source, 1), octet(source, 2), octet(source, 3),
                search_link_port_listen, search_link_port_send);
  r.link_params = params;
  r.serial_number = get_le32(b);
  r.type_code = b[4];
  r.reply_code = b[5];
  r.version = get_le16(b + 6);
  r.crc = get_le16(b + 8);
  std::memcpy(r.mac, b + 10, sizeof r.mac);
  std::memcpy(r.ip, b + 16, sizeof r.ip);
  r.lf_frequency = get_le32(b + 20);
  r.hf_frequency = get_le32(b + 24);
  return r;
}

s_data::s_chgset_sounder_struct change_record(const s_exchange_cmd& reply, uint32_t serial_number) {
  const uint8_t* b = reply.body();
  s_data::s_chgset_sounder_struct r;
  std::memcpy(r.ip, b, sizeof r.ip);
  r.serial_number = serial_number;
  r.lf_frequency = get_le32(b + 16);
  r.hf_frequency = get_le32(b + 20);
  return r;
}

s_data::s_id_sn_sounder_struct identity_record(const s_exchange_cmd& reply) {
  const uint8_t* b = reply.body();
  s_data::s_id_sn_sounder_struct r;
  std::memcpy(r.mac, b + 8, sizeof r.mac);
  r.serial_number = get_le32(b);
  r.transceiver_id = get_le32(b + 4);
  return r;
}

s_data::s_cfg_sounder_struct config_record(const s_exchange_cmd& reply) {
  const uint8_t* b = reply.body();
  s_data::s_cfg_sounder_struct r;
  r.serial_number = get_le32(b);
  // A refused code leaves type_code 0, yet the trawl word is still decoded below; code 65 with
  // word 2 gives trawl type 2.
  decode_type_code(r, b[4]);
  // A word above 4 names no trawl type and leaves the default 0.
  decode_trawl_type(r, get_le16(b + 18));
  return r;
}

// Byte 4 of the body decides; a reply whose byte 4 is zero produces no message.
bool calibration_done(const s_exchange_cmd& reply) {
  return reply.body()[4] != 0;
}

s_data::s_message_struct calibration_message() {
  s_data::s_message_struct m;
  m.code = 1;
  m.text = L"TunerKTRBn";
  m.kind = 0; // a tuner reply
  return m;
}

} // namespace s_core::s_devices::s_ktrb_network
