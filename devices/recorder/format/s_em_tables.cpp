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

// The fewest bytes a mark's record takes in a file's table: how many marks
// a damaged stretch held is told by it.
static uint32_t least_mark_record() {
  static const uint32_t least = [] {
    tpl_buff_dynamic_resize<uint8_t> scratch;
    uint32_t size = 0;
    encode_mark_record(t_mark{}, scratch, size);
    return std::max<uint32_t>(size, 1);
  }();
  return least;
}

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

bool s_em_tables::insert_locked(const t_mark& m, int32_t key) {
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
  return !replaced;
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
                       e_mark_form form, std::vector<uint64_t>* damaged, uint32_t* lost) {
  std::lock_guard lock(m_lock);
  m_marks.clear();
  uint32_t not_read = 0;
  const bool ok = form == e_mark_form::journal
                      ? load_journal_locked(result, file, max_marks, damaged, &not_read)
                      : load_locked(result, file, offset, max_marks, damaged, &not_read);
  if (lost)
    *lost = not_read;
  m_changed = false;
  return ok;
}

bool s_em_tables::load_locked(s_result& result, s_io_file& file, uint64_t offset, uint32_t max_marks,
                              std::vector<uint64_t>* damaged, uint32_t* lost) {
  const auto note = [&](uint32_t code) {
    if (result.code == 0) {
      result.code = code;
      result.detail = 0;
    }
  };
  uint32_t count = 0, kept = 0, repeated = 0;
  const auto failed = [&](uint32_t code, uint64_t at) {
    if (damaged && code == code_bad_mark)
      damaged->push_back(at);
    *lost = std::min(count, max_marks) - kept;
    note(code);
    return false;
  };
  file.seek(offset);
  if (file.at_end())
    return failed(code_end_of_file, offset);
  uint8_t word[4];
  if (file.read(word, 4) != 4)
    return failed(code_short_read, offset);
  count = get_u32(word);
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
    if (get_u32(head + 8) != plain_record || size > max_mark_payload)
      return failed(code_bad_mark, at);
    if (!m_buffer.resize(size ? size : 1, 0))
      return failed(code_bad_mark, at);
    const size_t got = file.read(m_buffer.data, size);
    if (got == 0)
      return failed(code_bad_mark, at);
    // The table ends inside the record: it was cut there.
    if (got != size) {
      if (damaged)
        damaged->push_back(at);
      return failed(code_end_of_file, at);
    }
    t_mark m;
    s_proto::s_archive ar{m_buffer.data, 0, size, s_proto::archive_read};
    s_proto::serialize_payload(mark_type, ar, m);
    // A table holds each point once: a record that repeats one was damaged
    // into it, and the mark it held is lost.
    if (!insert_locked(m, int32_t(m.point.ping_number))) {
      if (damaged)
        damaged->push_back(at);
      ++repeated;
      note(code_bad_mark);
      continue;
    }
    ++kept;
  }
  // The table is the last block of a file and only grows: bytes behind
  // the records it counts are damage, and the mark records among them are
  // marks a damaged count or offset left out.
  const uint64_t tail_at = file.position();
  const uint64_t tail = std::min<uint64_t>(file.size() - std::min(file.size(), tail_at), max_mark_payload);
  *lost = repeated;
  if (tail == 0 || !m_buffer.resize(uint32_t(tail), 0) || file.read(m_buffer.data, size_t(tail)) != tail)
    return repeated == 0;
  // Bytes before the first head found held a mark whose head was lost.
  uint32_t behind = 0;
  uint64_t first_head = tail;
  for (uint64_t at = 0; at + mark_record_head_size <= tail; ++at)
    if (get_u32(m_buffer.data + at) == mark_type && get_u32(m_buffer.data + at + 8) == plain_record) {
      first_head = std::min(first_head, at);
      ++behind;
    }
  if (first_head > mark_record_head_size) {
    // As many as records of the size of the first found fit there.
    const uint64_t record = first_head < tail
                                ? mark_record_head_size + get_u32(m_buffer.data + first_head + 4)
                                : least_mark_record();
    behind +=
        uint32_t(std::min<uint64_t>((first_head + record - 1) / std::max<uint64_t>(record, 1), max_marks));
  }
  if (damaged)
    damaged->push_back(tail_at);
  *lost = behind + repeated;
  note(code_bad_mark);
  return false;
}

uint32_t s_em_tables::checked_record_at(const uint8_t* bytes, uint64_t n, uint64_t at) {
  if (at + mark_record_head_size > n)
    return 0;
  const uint8_t* head = bytes + at;
  const uint32_t size = get_u32(head + 4);
  if (get_u32(head) != mark_type || get_u32(head + 8) != checked_record || size > max_mark_payload ||
      at + mark_record_head_size + size + mark_check_size > n)
    return 0;
  return get_u32(head + mark_record_head_size + size) == check_of(head, mark_record_head_size + size)
             ? mark_record_head_size + size + mark_check_size
             : 0;
}

// The companion is read whole (up to a bound no companion of a file's marks
// reaches) and walked record by record; where a record does not read back,
// the walk goes on byte by byte to the next checked record whose check
// holds. Records without a check (older companions) are taken only where
// the records before them led.
bool s_em_tables::load_journal_locked(s_result& result, s_io_file& file, uint32_t max_marks,
                                      std::vector<uint64_t>* damaged, uint32_t* lost) {
  constexpr uint64_t max_journal_bytes = 64ull << 20;
  const auto note = [&](uint32_t code) {
    if (result.code == 0) {
      result.code = code;
      result.detail = 0;
    }
  };
  const uint64_t n = std::min<uint64_t>(file.size(), max_journal_bytes);
  std::vector<uint8_t> bytes(size_t(n), 0);
  file.seek(0);
  if (n < 4 || file.read(bytes.data(), bytes.size()) != bytes.size()) {
    note(n < 4 ? code_end_of_file : code_short_read);
    return false;
  }
  const uint32_t count = get_u32(bytes.data());
  uint32_t kept = 0, places = 0, heads_in_places = 0;
  uint64_t damaged_bytes = 0;
  bool in_place = false;
  const auto close_place = [&](uint64_t from, uint64_t to) {
    if (damaged)
      damaged->push_back(from);
    ++places;
    damaged_bytes += to - from;
  };
  uint64_t at = 4, place_from = 0;
  while (at < n && kept < max_marks) {
    uint32_t size = checked_record_at(bytes.data(), n, at);
    if (size == 0 && !in_place && at + mark_record_head_size <= n &&
        get_u32(bytes.data() + at) == mark_type && get_u32(bytes.data() + at + 8) == plain_record &&
        get_u32(bytes.data() + at + 4) <= max_mark_payload &&
        at + mark_record_head_size + get_u32(bytes.data() + at + 4) <= n)
      size = mark_record_head_size + get_u32(bytes.data() + at + 4);
    if (size == 0) {
      if (!in_place)
        place_from = at;
      in_place = true;
      // A head that still names a checked mark: one mark at least is lost.
      if (at + mark_record_head_size <= n && get_u32(bytes.data() + at) == mark_type &&
          get_u32(bytes.data() + at + 8) == checked_record)
        ++heads_in_places;
      ++at;
      continue;
    }
    if (in_place)
      close_place(place_from, at);
    in_place = false;
    const uint32_t payload = get_u32(bytes.data() + at + 4);
    t_mark m;
    s_proto::s_archive ar{bytes.data() + at + mark_record_head_size, 0, payload, s_proto::archive_read};
    s_proto::serialize_payload(mark_type, ar, m);
    insert_locked(m, int32_t(m.point.ping_number));
    ++kept;
    at += size;
  }
  // A record cut off at the end behind every mark counted: the writer was
  // stopped while it appended a mark it had not counted yet.
  const bool tail = in_place;
  if (tail && !(count <= kept && places == 0))
    close_place(place_from, n);
  // A count within the lines the marks sit on, or one the damaged bytes
  // could have held, is believed: the marks it claims beyond those read
  // were lost, also where a companion was cut between two records.
  const bool believed =
      count >= kept &&
      (count <= max_marks || uint64_t(count - kept) * (mark_record_head_size + mark_check_size + 1) <=
                                 damaged_bytes + (file.size() - n));
  // Where the count cannot tell, the damaged places held as many marks as
  // the least records fit in them, one a place at least.
  const uint64_t fit = (damaged_bytes + least_mark_record() - 1) / least_mark_record();
  const uint32_t guessed =
      uint32_t(std::min<uint64_t>(std::max<uint64_t>({places, heads_in_places, fit}), max_marks));
  *lost = count > kept && believed ? count - kept : places != 0 || count > kept ? guessed : 0;
  // Marks beyond the lines the file has: their lines are gone with them.
  uint32_t beyond = 0;
  for (uint32_t size = 0; kept == max_marks && (size = checked_record_at(bytes.data(), n, at)) != 0;
       at += size)
    ++beyond;
  *lost = std::max(*lost, beyond);
  if (places != 0 || count > kept || beyond != 0 || (kept == max_marks && at < n)) {
    note(code_bad_journal);
    return false;
  }
  return true;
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
