// Reading one record back as a packet.
#include "devices/echodeck/reader/kvr700_result.h"
#include "devices/echodeck/reader/s_kvr700_file.h"
#include "devices/recorder/format/record_packing.h"

namespace s_core {

using namespace s_recorder;

// The head is checked in full before anything is sized from it, with every
// check the format fixes (strict_head), and the whole record within `limit`
// (the end of the records, or of the file). A record that passes
// and whose payload then does not read back is damaged: the position is
// behind it, at the next record.
s_kvr700_file::e_record s_kvr700_file::read_record(s_result& result, uint64_t limit,
                                                   s_proto::i_packet*& packet) {
  packet = nullptr;
  const uint64_t at = m_file->position();
  if (at >= limit)
    return note_code(result, code_end_of_file), e_record::broken;
  uint8_t bytes[record_head_size];
  if (at + record_head_size > limit || m_file->read(bytes, sizeof bytes) != sizeof bytes)
    return note_code(result, code_short_read), e_record::broken;
  const s_record_head head = decode_record_head(bytes);
  uint64_t end = 0;
  if (!strict_head(bytes, at, limit, end))
    return note_code(result, code_bad_record), e_record::broken;
  const bool read = read_payload(head);
  m_file->seek(end);
  if (!read)
    return note_code(result, code_bad_record), e_record::damaged;
  // A damaged place is told at the time of the record before it: the stamp
  // of a record that does not read back may be anything.
  m_whole_time.read(head.timestamp);
  // A type this program does not know (a newer writer's) is passed over.
  packet = s_proto::create_packet(head.type, head.timestamp, nullptr, 0);
  if (!packet)
    return e_record::skipped;
  s_proto::s_archive ar{m_raw.data, 0, head.raw_size, s_proto::archive_read};
  packet->serialize(&ar, head.type);
  return e_record::packet;
}

// The payload's archive form into the raw work buffer, unpacked when packed
// (to exactly the raw size). The sizes were checked by the caller.
bool s_kvr700_file::read_payload(const s_record_head& head) {
  const uint32_t stored = head.stored_size();
  if (stored == 0 || !m_raw.resize(head.raw_size, 0))
    return false;
  if (!head.packed)
    return m_file->read(m_raw.data, stored) == stored;
  return m_packed.resize(stored, 0) && m_file->read(m_packed.data, stored) == stored &&
         unpack_bytes(m_packed.data, stored, m_raw.data, head.raw_size);
}

} // namespace s_core
