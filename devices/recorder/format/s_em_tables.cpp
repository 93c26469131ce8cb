#include "devices/recorder/format/s_em_tables.h"

#include <zlib.h>

#include <algorithm>

#include "devices/recorder/format/record_layout.h"
#include "protocol/serialize_payload.h"

namespace s_core::s_recorder {
namespace {

const uint32_t mark_type = fourcc("RSP1");
// The third word of a mark record's head: as a record file holds it, and
// with a check behind the archive form.
constexpr uint32_t plain_record = 1;
constexpr uint32_t checked_record = 2;

uint32_t check_of(const uint8_t* record, uint32_t size) {
  return uint32_t(::crc32(::crc32(0L, Z_NULL, 0), record, size));
}

bool same_point(const t_mark& stored, const t_mark& m) {
  return stored.channel_id == m.channel_id && stored.channel_index == m.channel_index &&
         stored.word == m.word && stored.point.ping_number == m.point.ping_number;
}

} // namespace

bool encode_mark_record(const t_mark& m, tpl_buff_dynamic_resize<uint8_t>& buffer, uint32_t& size,
                        e_mark_form form) {
  t_mark copy = m;
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  s_proto::serialize_payload(mark_type, measure, copy);
  const uint32_t payload = measure.limit;
  const bool checked = form == e_mark_form::journal;
  if (!buffer.resize(mark_record_head_size + payload + (checked ? mark_check_size : 0), 0))
    return false;
  put_u32(buffer.data, mark_type);
  put_u32(buffer.data + 4, payload);
  put_u32(buffer.data + 8, checked ? checked_record : plain_record);
  s_proto::s_archive ar{buffer.data + mark_record_head_size, 0, payload, s_proto::archive_write};
  s_proto::serialize_payload(mark_type, ar, copy);
  size = mark_record_head_size + payload;
  if (checked) {
    put_u32(buffer.data + size, check_of(buffer.data, size));
    size += mark_check_size;
  }
  return true;
}

void s_em_tables::insert(const t_mark& m, int32_t key) {
  std::lock_guard lock(m_lock);
  insert_locked(m, key);
}

void s_em_tables::insert_locked(const t_mark& m, int32_t key) {
  std::vector<t_mark>& list = m_marks[key];
  bool replaced = false;
  for (t_mark& stored : list)
    if (same_point(stored, m)) {
      stored = m;
      replaced = true;
      break;
    }
  if (!replaced) {
    list.push_back(m);
    list.back().point.ping_number = uint32_t(key);
  }
  m_changed = true;
}

void s_em_tables::clear() {
  std::lock_guard lock(m_lock);
  if (!m_marks.empty())
    m_changed = true;
  m_marks.clear();
}

void s_em_tables::replay(int32_t key, i_em_tables_listener* listener, void* context) {
  std::vector<t_mark> copies;
  {
    std::lock_guard lock(m_lock);
    const auto it = m_marks.find(key);
    if (it == m_marks.end())
      return;
    copies = it->second;
  }
  if (listener)
    for (const t_mark& m : copies)
      listener->on_mark(&m, context);
}

bool s_em_tables::load(s_result& result, s_io_file& file, uint64_t offset, uint32_t max_marks,
                       e_mark_form form, std::vector<uint64_t>* damaged) {
  std::lock_guard lock(m_lock);
  m_marks.clear();
  const bool ok = load_locked(result, file, offset, max_marks, form, damaged);
  m_changed = false;
  return ok;
}

bool s_em_tables::load_locked(s_result& result, s_io_file& file, uint64_t offset, uint32_t max_marks,
                              e_mark_form form, std::vector<uint64_t>* damaged) {
  const auto note = [&](uint32_t code) {
    if (result.code == 0) {
      result.code = code;
      result.detail = 0;
    }
  };
  const auto failed = [&](uint32_t code, uint64_t at) {
    if (damaged && code == code_bad_mark)
      damaged->push_back(at);
    note(code);
    return false;
  };
  file.seek(offset);
  if (file.at_end())
    return failed(code_end_of_file, offset);
  uint8_t word[4];
  if (file.read(word, 4) != 4)
    return failed(code_short_read, offset);
  const uint32_t count = get_u32(word);
  bool whole = true;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t at = file.position();
    if (i == max_marks)
      return failed(code_bad_mark, at);
    if (file.at_end())
      return failed(code_end_of_file, at);
    uint8_t head[mark_record_head_size];
    if (file.read(head, sizeof head) != sizeof head)
      return failed(code_short_read, at);
    const uint32_t size = get_u32(head + 4);
    const uint32_t kind = get_u32(head + 8);
    const bool checked = form == e_mark_form::journal && kind == checked_record;
    if ((kind != plain_record && !checked) || size > max_mark_payload)
      return failed(code_bad_mark, at);
    const uint32_t stored = size + (checked ? mark_check_size : 0);
    if (!m_buffer.resize(mark_record_head_size + (stored ? stored : 1), 0))
      return failed(code_bad_mark, at);
    std::copy(head, head + sizeof head, m_buffer.data);
    uint8_t* payload = m_buffer.data + mark_record_head_size;
    const size_t got = file.read(payload, stored);
    if (got == 0)
      return failed(code_bad_mark, at);
    // The table ends inside the record: it was cut there.
    if (got != stored) {
      if (damaged)
        damaged->push_back(at);
      return failed(code_end_of_file, at);
    }
    // A checked mark that does not read back whole is left out; the next
    // record follows it.
    t_mark m;
    s_proto::s_archive ar{payload, 0, size, s_proto::archive_read};
    s_proto::serialize_payload(mark_type, ar, m);
    const bool read_whole =
        !checked || get_u32(payload + size) == check_of(m_buffer.data, mark_record_head_size + size);
    if (!read_whole) {
      failed(code_bad_mark, at);
      whole = false;
      continue;
    }
    insert_locked(m, int32_t(m.point.ping_number));
  }
  return whole;
}

bool s_em_tables::save(s_result& result, s_io_file& file, uint64_t offset) {
  std::lock_guard lock(m_lock);
  const auto failed = [&] {
    result.code = code_short_write;
    result.detail = 0;
    return false;
  };
  // The count goes last, so a table cut short on its way out never claims
  // records it does not hold.
  file.seek(offset + 4);
  uint32_t count = 0;
  for (auto& [key, list] : m_marks)
    for (const t_mark& m : list) {
      uint32_t size = 0;
      if (!encode_mark_record(m, m_buffer, size) || !file.write(m_buffer.data, size))
        return failed();
      ++count;
    }
  uint8_t word[4];
  put_u32(word, count);
  file.seek(offset);
  if (!file.write(word, sizeof word))
    return failed();
  m_changed = false;
  return true;
}

bool s_em_tables::empty() const {
  std::lock_guard lock(m_lock);
  return m_marks.empty();
}

bool s_em_tables::changed() const {
  std::lock_guard lock(m_lock);
  return m_changed;
}

std::vector<std::pair<int32_t, t_mark>> s_em_tables::marks() const {
  std::lock_guard lock(m_lock);
  std::vector<std::pair<int32_t, t_mark>> out;
  for (const auto& [key, list] : m_marks)
    for (const t_mark& m : list)
      out.emplace_back(key, m);
  return out;
}

} // namespace s_core::s_recorder
