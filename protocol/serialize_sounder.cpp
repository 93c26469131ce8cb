// Archive forms of the sounder payloads. Orders differ from the structures'
// declaration orders and are part of the record files and the sharing stream.
#include "protocol/archive_fields.h"
#include "protocol/serialize_payload.h"
#include "shared/fourcc.h"

namespace s_core::s_proto {

using namespace s_data;

bool serialize_payload(uint32_t type, s_archive& ar, s_sounder_struct& p) {
  // With two letters the shift is 16, so only the leading "SC" is compared and both last bytes are
  // free; any channel byte, and any third byte too, runs this form.
  if (!in_family(type, fourcc("SC1\0"), 2))
    return false;
  // Id, samples and restore table lead, then the scalars; a reader that stops early keeps whatever
  // text, samples and rows it had reached.
  archive_text(ar, p.source_id);
  archive_buffer(ar, p.samples);
  archive_restore_table(ar, p.restore);
  archive_value(ar, p.serial_number);
  archive_value(ar, p.reserved_word);
  archive_value(ar, p.range);
  archive_value(ar, p.power);
  archive_value(ar, p.tvg);
  archive_value(ar, p.gain);
  archive_value(ar, p.amp_12db);
  // The channel is archived as a field of its own; the channel byte of the type value is not
  // written by this form.
  archive_value(ar, p.channel);
  return true;
}

// The transducer gain comes before the TVG here.
bool serialize_payload(uint32_t type, s_archive& ar, s_trawl_struct& p) {
  if (!in_family(type, fourcc("TC1\0"), 2))
    return false;
  archive_text(ar, p.source_id);
  archive_buffer(ar, p.samples);
  archive_restore_table(ar, p.restore);
  archive_value(ar, p.serial_number);
  // Where the sounder form has its reserved word, the trawl form carries the transducer.
  archive_value(ar, p.transducer);
  archive_value(ar, p.range);
  archive_value(ar, p.transducer_gain);
  archive_value(ar, p.tvg);
  archive_value(ar, p.gain);
  archive_value(ar, p.amp_12db);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_cfg_sounder_struct& p) {
  if (!in_family(type, fourcc("CFS1"), 3))
    return false;
  // The 32-byte coefficient block.
  archive_value(ar, p.sha);
  archive_value(ar, p.shb);
  archive_value(ar, p.shc);
  archive_value(ar, p.sensor_type);
  // The reserved area is archived as raw bytes, not as a text or a counted buffer.
  archive_bytes(ar, p.reserved);
  // Unlike the echo forms, the source id follows the coefficient block instead of leading.
  archive_text(ar, p.source_id);
  archive_value(ar, p.serial_number);
  archive_value(ar, p.lf_frequency);
  archive_value(ar, p.hf_frequency);
  archive_value(ar, p.type_code);
  archive_value(ar, p.reserved_word);
  archive_value(ar, p.lf_channel_kind);
  archive_value(ar, p.hf_channel_kind);
  archive_value(ar, p.version);
  // The check value is archived like any other field; nothing in this form compares it with the
  // data.
  archive_value(ar, p.crc);
  archive_value(ar, p.trawl_type);
  return true;
}

// The reply code is written twice; a reader keeps the second.
bool serialize_payload(uint32_t type, s_archive& ar, s_search_sounder_struct& p) {
  if (!in_family(type, fourcc("SSN1"), 3))
    return false;
  archive_text(ar, p.source_id);
  // Mac and ip go as raw bytes, then two texts, before any scalar.
  archive_bytes(ar, p.mac);
  archive_bytes(ar, p.ip);
  archive_text(ar, p.link_port);
  archive_text(ar, p.link_params);
  // First copy of the reply code; a write emits the same value at both places, so a written form
  // reads back to the same code.
  archive_value(ar, p.reply_code);
  archive_value(ar, p.serial_number);
  archive_value(ar, p.lf_frequency);
  archive_value(ar, p.hf_frequency);
  archive_value(ar, p.version);
  archive_value(ar, p.crc);
  archive_value(ar, p.reply_code);
  archive_value(ar, p.type_code);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_server_state_request_struct& p) {
  if (!in_family(type, fourcc("SSR1"), 3))
    return false;
  // One value is the whole form.
  archive_value(ar, p.word);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_server_state_struct& p) {
  if (!in_family(type, fourcc("SSS1"), 3))
    return false;
  archive_value(ar, p.state);
  archive_value(ar, p.mode);
  archive_value(ar, p.gate);
  archive_value(ar, p.remote);
  archive_value(ar, p.last_byte);
  return true;
}

// The store flag is not part of the form: a reader keeps its own (0 in a new
// payload).
bool serialize_payload(uint32_t type, s_archive& ar, s_request_set_point_struct& p) {
  if (!in_family(type, fourcc("RSP1"), 3))
    return false;
  archive_text(ar, p.text);
  archive_text(ar, p.channel_id);
  archive_value(ar, p.channel_index);
  archive_value(ar, p.word);
  // The echo point has no count or header of its own; its fields follow the request's fields
  // directly.
  s_echo_point& e = p.point;
  // Time of day comes before the date, and day before month before year.
  archive_value(ar, e.hour);
  archive_value(ar, e.minute);
  archive_value(ar, e.second);
  archive_value(ar, e.day);
  archive_value(ar, e.month);
  archive_value(ar, e.year);
  archive_value(ar, e.latitude);
  archive_value(ar, e.longitude);
  archive_value(ar, e.bottom_depth);
  archive_value(ar, e.reserved);
  // Each reserved word is archived in order with no count, so the array length is part of the
  // form.
  for (uint32_t& word : e.reserved_words)
    archive_value(ar, word);
  // The ping number closes the form.
  archive_value(ar, e.ping_number);
  return true;
}

} // namespace s_core::s_proto
