// Archive forms of the ship, trawl and message payloads. Field orders differ
// from structure to structure (talker and formatter swap places) and are part
// of the record files and the sharing stream.
#include "protocol/archive_fields.h"
#include "protocol/serialize_payload.h"
#include "shared/fourcc.h"

namespace s_core::s_proto {

using namespace s_data;

bool serialize_payload(uint32_t type, s_archive& ar, s_position_struct& p) {
  // With three letters in_family shifts both values right by 8 and compares the rest, so any type
  // sharing the first three bytes runs this form whatever its last byte; any other type returns
  // false before the archive is touched.
  if (!in_family(type, fourcc("POS1"), 3))
    return false;
  // Formatter comes before talker only in this form; the other navigation forms put talker first,
  // so swapping these two lines changes the byte layout that record files and peers expect.
  archive_text(ar, p.formatter);
  archive_text(ar, p.talker);
  archive_value(ar, p.latitude);
  archive_value(ar, p.longitude);
  // Both coordinates come first, then all four digit counts, latitude pair before longitude pair.
  archive_value(ar, p.latitude_digits_before);
  archive_value(ar, p.latitude_digits_after);
  archive_value(ar, p.longitude_digits_before);
  archive_value(ar, p.longitude_digits_after);
  // Spare travels last here, whereas speed and heading write it between the value and the digit
  // counts.
  archive_value(ar, p.spare);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_date_struct& p) {
  if (!in_family(type, fourcc("DAT1"), 3))
    return false;
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  // Day, month, year: the opposite order from the message form, which starts with the year.
  archive_value(ar, p.day);
  archive_value(ar, p.month);
  archive_value(ar, p.year);
  archive_value(ar, p.spare);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_time_struct& p) {
  if (!in_family(type, fourcc("TME1"), 3))
    return false;
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  archive_value(ar, p.hour);
  archive_value(ar, p.minute);
  archive_value(ar, p.second);
  archive_value(ar, p.spare);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_speed_struct& p) {
  if (!in_family(type, fourcc("SPD1"), 3))
    return false;
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  // Spare sits between the value and its digit counts; moving it would shift every later field by
  // its size.
  archive_value(ar, p.speed);
  archive_value(ar, p.spare);
  archive_value(ar, p.digits_before);
  archive_value(ar, p.digits_after);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_heading_struct& p) {
  if (!in_family(type, fourcc("HDG1"), 3))
    return false;
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  archive_value(ar, p.course);
  archive_value(ar, p.spare);
  archive_value(ar, p.digits_before);
  archive_value(ar, p.digits_after);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_temperature_struct& p) {
  if (!in_family(type, fourcc("TPW1"), 3))
    return false;
  // The source id leads, ahead of talker and formatter, and source_kind trails after the digit
  // counts.
  archive_text(ar, p.source_id);
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  archive_value(ar, p.temperature);
  archive_value(ar, p.digits_before);
  archive_value(ar, p.digits_after);
  archive_value(ar, p.source_kind);
  return true;
}

// The digit counts are not part of the form: a reader keeps its own (3 and 2
// in a new payload).
bool serialize_payload(uint32_t type, s_archive& ar, s_depth_struct& p) {
  if (!in_family(type, fourcc("DPH1"), 3))
    return false;
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  // Only the depth follows the two texts, so reading a depth form writes nothing past this value.
  archive_value(ar, p.depth);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_trawl_depth_struct& p) {
  if (!in_family(type, fourcc("TDS1"), 3))
    return false;
  // Same leading text order as the temperature form, without a trailing kind.
  archive_text(ar, p.source_id);
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  archive_value(ar, p.depth);
  archive_value(ar, p.digits_before);
  archive_value(ar, p.digits_after);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_catch_trawl_struct& p) {
  if (!in_family(type, fourcc("TFI1"), 3))
    return false;
  archive_text(ar, p.source_id);
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  // Every sensor word is archived in index order with no count ahead of them, so the array's
  // length is fixed by the structure and changing it changes the form.
  for (uint32_t& sensor : p.sensors)
    archive_value(ar, sensor);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_nmea_message_struct& p) {
  if (!in_family(type, fourcc("NMA1"), 3))
    return false;
  archive_text(ar, p.talker);
  archive_text(ar, p.formatter);
  // The sentence goes as a counted buffer, so its length comes from the archive, not from the
  // structure's size.
  archive_buffer(ar, p.sentence);
  return true;
}

bool serialize_payload(uint32_t type, s_archive& ar, s_message_struct& p) {
  if (!in_family(type, fourcc("MES1"), 3))
    return false;
  // All time fields and numbers come before the single text, which sits between code and value;
  // year leads, unlike the date form.
  archive_value(ar, p.year);
  archive_value(ar, p.month);
  archive_value(ar, p.day);
  archive_value(ar, p.hour);
  archive_value(ar, p.minute);
  archive_value(ar, p.second);
  archive_value(ar, p.spare);
  archive_value(ar, p.code);
  archive_text(ar, p.text);
  archive_value(ar, p.value);
  archive_value(ar, p.flags);
  archive_value(ar, p.kind);
  return true;
}

} // namespace s_core::s_proto
