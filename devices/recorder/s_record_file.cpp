#include "devices/recorder/s_record_file.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

#include "devices/recorder/format/record_packing.h"
#include "platform/paths.h"
#include "shared/fourcc.h"
#include "shared/s_logger.h"

namespace s_core::s_file_v_1 {

using namespace s_recorder;

namespace {

const uint32_t mark_type = fourcc("RSP1");
constexpr uint32_t megabyte = 1048576;

// Whether entry `a` brings every packet that entry `b` asks for.
bool covers(const s_record_file::s_subscription& a, const s_record_file::s_subscription& b) {
  return (a.mask & b.mask) == a.mask && (b.type & a.mask) == (a.type & a.mask);
}

void log_file_error(const wchar_t* format, const std::wstring& file, const s_io_file& io) {
  s_logger::log_f(format, L"", 0, s_logger::ERROR, file.c_str(), io.error_text().c_str());
}

} // namespace

s_record_file::s_record_file(s_group_config config, t_local_clock clock, uint64_t size_cap)
    : m_config(std::move(config)), m_clock(std::move(clock)), m_size_cap(size_cap),
      m_enabled(!m_config.enable_manual) {
  for (const s_sample_packet& rule : m_config.record_rules) {
    m_tracker.register_key(rule.key(), rule.sample_id);
    // Entries are only ever added for tracked samples; a table for id 0
    // would also read as the index's closing head.
    if (rule.index_table && rule.sample_id != 0)
      m_index.add_table(rule.sample_id, rule.index_time);
    m_has_mark_rule = m_has_mark_rule || rule.mark_sample;
  }
}

s_record_file::~s_record_file() {
  for (s_proto::i_packet* p : m_initial)
    p->release();
}

std::vector<s_record_file::s_subscription> s_record_file::subscriptions() const {
  std::vector<s_subscription> all;
  for (const s_sample_packet& rule : m_config.initial_rules)
    all.push_back({rule.value, rule.mask});
  for (const s_sample_packet& rule : m_config.record_rules)
    all.push_back({rule.value, rule.mask});
  all.push_back({mark_type, 0xFFFFFFFFu});
  // The store calls a listener once per matching entry: an entry inside a
  // wider one (or a repeat) would write its packets twice.
  std::vector<s_subscription> out;
  for (size_t i = 0; i < all.size(); ++i) {
    bool needed = true;
    for (size_t j = 0; j < all.size() && needed; ++j)
      if (j != i && covers(all[j], all[i]) && (j < i || !covers(all[i], all[j])))
        needed = false;
    if (needed)
      out.push_back(all[i]);
  }
  return out;
}

// --- the recording step ---

void s_record_file::on_packet(s_proto::i_packet* packet) {
  if (!packet)
    return;
  bool stop_event = false;
  {
    std::lock_guard lock(m_lock);
    const uint32_t type = packet->get_type();
    if (std::any_of(m_config.initial_rules.begin(), m_config.initial_rules.end(),
                    [&](const s_sample_packet& r) { return r.matches(type); })) {
      hold_initial(packet);
      return;
    }
    if (!m_recording || !m_file.is_open())
      return;
    if (type == mark_type) {
      take_mark(packet);
      return;
    }
    const s_sample_packet* rule = record_rule(type);
    if (!rule || !encode_record(packet, rule->packed))
      return;
    const int8_t sample = m_tracker.track(packet, rule->mask);
    m_record[2] = uint8_t(sample);
    const uint64_t offset = m_written;
    if (!m_file.write(m_record, m_record_size)) {
      write_failed();
      stop_event = true;
    } else {
      m_written += m_record_size;
      if (sample > 0) {
        m_index.add_entry(uint8_t(sample), packet->get_timestamp(), uint32_t(offset));
        // Marks carry the sounder's ping number; keys count from the first
        // marked line of the file.
        if (m_mark_base == 0 && packet->get_tag() != 0 && rule->mark_sample)
          m_mark_base = uint32_t(packet->get_tag());
      }
      stop_event = at_limit_locked();
    }
  }
  // The application switches recording off on this event, so the operator
  // sees that recording stopped, whether at the limit or on a full disk.
  if (stop_event && m_owner)
    m_owner->notify(L"stop_recorder_limit", nullptr);
}

void s_record_file::hold_initial(s_proto::i_packet* packet) {
  for (s_proto::i_packet* kept : m_initial)
    if (kept->is_same_kind(packet)) {
      kept->assign(packet);
      return;
    }
  // A reader takes at most six initial records; a seventh would make it
  // refuse the whole file.
  if (m_initial.size() >= max_initial_records) {
    if (!m_initial_overflow_logged)
      s_logger::log_f(L"Recorder group '%s' keeps %u kinds of initial packet; '%S' is not kept", L"", 0,
                      s_logger::WARNING, m_config.name.c_str(), unsigned(max_initial_records),
                      fourcc_text(packet->get_type()).c_str());
    m_initial_overflow_logged = true;
    return;
  }
  if (s_proto::i_packet* copy = packet->clone())
    m_initial.push_back(copy);
}

void s_record_file::take_mark(s_proto::i_packet* packet) {
  const auto* mark = static_cast<const t_mark*>(packet->get_data());
  if (!mark->store || m_mark_base == 0 || !m_has_mark_rule)
    return;
  const int64_t key = int64_t(mark->point.ping_number) - int64_t(m_mark_base);
  if (key < 0 || key > INT32_MAX)
    return;
  m_marks.insert(*mark, int32_t(key));
}

const s_sample_packet* s_record_file::record_rule(uint32_t type) const {
  for (const s_sample_packet& rule : m_config.record_rules)
    if (rule.matches(type))
      return &rule;
  return nullptr;
}

// The record of a packet in a work buffer: its head (sample byte 0) and its
// archive form, compressed when asked and when that makes it smaller. False
// for a packet without an archive form, or one larger than readers take: a
// record that cannot be played back is not written.
bool s_record_file::encode_record(s_proto::i_packet* packet, bool pack) {
  const uint32_t type = packet->get_type();
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  if (!packet->serialize(&measure, type) || measure.limit == 0)
    return false;
  if (measure.limit > max_record_payload) {
    if (!m_oversize_logged)
      s_logger::log_f(L"Recorder group '%s' does not record a '%S' packet of %u bytes (at most %u)", L"", 0,
                      s_logger::WARNING, m_config.name.c_str(), fourcc_text(type).c_str(),
                      unsigned(measure.limit), unsigned(max_record_payload));
    m_oversize_logged = true;
    return false;
  }
  const uint32_t raw = measure.limit;
  if (!m_raw.resize(record_head_size + raw, 0))
    return false;
  s_proto::s_archive write{m_raw.data + record_head_size, 0, raw, s_proto::archive_write};
  if (!packet->serialize(&write, type) || write.pos != raw)
    return false;
  s_record_head head;
  head.type = type;
  head.raw_size = raw;
  head.timestamp = packet->get_timestamp();
  m_record = m_raw.data;
  if (pack && m_packed.resize(record_head_size + raw, 0)) {
    head.packed_size = pack_bytes(m_raw.data + record_head_size, raw, m_packed.data + record_head_size, raw);
    if (head.packed_size != 0) {
      head.packed = 1;
      m_record = m_packed.data;
    }
  }
  encode_record_head(head, m_record);
  m_record_size = record_head_size + head.stored_size();
  return true;
}

// After a record: at the configured limit the file is finished, and
// recording goes on in a new one with auto-restart, or stops and asks for
// the limit event. At the size cap it always goes on. A new file that cannot
// be made (a full disk) asks for the event too.
bool s_record_file::at_limit_locked() {
  const bool at_limit = m_limit != 0 && m_written >= m_limit;
  const bool at_cap = m_written + m_index.archive_size() >= m_size_cap;
  if (!at_limit && !at_cap)
    return false;
  if (!at_limit)
    s_logger::log_f(L"Record file '%s' is full; recording goes on in the next file", L"", 0, s_logger::INFO,
                    m_file_name.c_str());
  finish_locked(true);
  if (at_limit && !m_auto_restart)
    return true;
  if (!m_enabled)
    return false;
  start_locked(m_prefix);
  return !m_file.is_open();
}

void s_record_file::write_failed() {
  log_file_error(L"Cannot write record file '%s' (%S); it ends at its last complete record", m_file_name,
                 m_file);
  // Only a file cut back to a record boundary may get closing blocks.
  const bool cut = m_file.truncate(m_written);
  finish_locked(cut);
}

// --- start and finish ---

void s_record_file::start_locked(const std::wstring& prefix) {
  if (m_file.is_open())
    finish_locked(true);
  m_prefix = prefix;
  m_written = 0;
  m_tracker.clear();
  m_mark_base = 0;
  m_recording = true;
  const std::tm t = m_clock();
  if (!create_record_file(m_file, prefix, t, m_config.ext, m_file_name)) {
    // Packets are then ignored until the next start or close.
    log_file_error(L"Cannot create record file '%s' (%S)", m_file_name, m_file);
    m_file_name.clear();
    return;
  }
  m_header = s_file_header{};
  m_header.name = encode_group_name(m_config.name);
  m_header.year = uint16_t(t.tm_year + 1900);
  m_header.day = uint8_t(t.tm_mday);
  m_header.month = uint8_t(t.tm_mon + 1);
  m_header.start_hour = uint8_t(t.tm_hour);
  m_header.start_minute = uint8_t(t.tm_min);
  m_header.start_second = uint8_t(t.tm_sec);
  const t_file_header_bytes bytes = encode_file_header(m_header);
  if (!m_file.write(bytes.data(), bytes.size())) {
    log_file_error(L"Cannot write record file '%s' (%S)", m_file_name, m_file);
    m_file.close();
    ::unlink(s_platform::native_path(m_file_name).c_str());
    m_file_name.clear();
    return;
  }
  m_written = file_header_size;
}

void s_record_file::finish_locked(bool closing_blocks) {
  if (m_file.is_open()) {
    if (closing_blocks)
      write_closing_blocks();
    if (!m_file.close())
      log_file_error(L"Cannot close record file '%s' (%S)", m_file_name, m_file);
  }
  m_recording = false;
  m_written = 0;
  m_file_name.clear();
  m_tracker.clear();
  m_index.clear();
  m_marks.clear();
}

// Initial packets, index block, end block and marks behind the records,
// then the header that names them. All or nothing: when a part does not fit
// the file is cut back to its records and keeps the header of its start.
bool s_record_file::write_closing_blocks() {
  const uint64_t records_end = m_written;
  m_file.seek(records_end);
  s_file_header header = m_header;
  bool ok = true;
  if (!m_config.initial_rules.empty()) {
    header.initial_offset = uint32_t(m_file.position());
    for (s_proto::i_packet* kept : m_initial) {
      if (!encode_record(kept, false))
        continue;
      if (!(ok = offset_fits() && m_file.write(m_record, m_record_size)))
        break;
      ++header.initial_count;
    }
  }
  if (ok && m_index.has_tables())
    ok = write_index_block(header);
  if (ok && (ok = offset_fits())) {
    header.end_offset = uint32_t(m_file.position());
    s_end_block end;
    end.mark_offset = m_marks.empty() ? 0 : header.end_offset + end_block_size;
    const t_end_block_bytes bytes = encode_end_block(end);
    ok = m_file.write(bytes.data(), bytes.size());
    if (ok && end.mark_offset != 0) {
      s_result result;
      ok = m_marks.save(result, m_file, end.mark_offset);
    }
  }
  // The blocks are on the disk before the header points at them.
  ok = ok && m_file.sync();
  if (!ok) {
    log_file_error(L"Cannot finish record file '%s' (%S); its records stay readable without index, initial "
                   L"packets and marks",
                   m_file_name, m_file);
    m_file.truncate(records_end);
    return false;
  }
  const std::tm now = m_clock();
  header.stop_hour = uint8_t(now.tm_hour);
  header.stop_minute = uint8_t(now.tm_min);
  header.stop_second = uint8_t(now.tm_sec);
  const t_file_header_bytes bytes = encode_file_header(header);
  m_file.seek(0);
  if (!m_file.write(bytes.data(), bytes.size()) || !m_file.sync()) {
    log_file_error(L"Cannot finish record file '%s' (%S): its header could not be rewritten", m_file_name,
                   m_file);
    return false;
  }
  return true;
}

// u32 compressed length (0 when it would not be smaller), u32 raw length,
// the compressed tables. An index too large to hold is left out: readers
// then rebuild it by scanning.
bool s_record_file::write_index_block(s_file_header& header) {
  const uint64_t size = m_index.archive_size();
  if (size > UINT32_MAX - index_block_head_size)
    return true;
  const auto raw = uint32_t(size);
  if (!m_raw.resize(index_block_head_size + raw, 0) || !m_packed.resize(index_block_head_size + raw, 0))
    return true;
  s_proto::s_archive ar{m_raw.data + index_block_head_size, 0, raw, s_proto::archive_write};
  m_index.archive(ar);
  const uint32_t packed =
      pack_bytes(m_raw.data + index_block_head_size, raw, m_packed.data + index_block_head_size, raw);
  put_u32(m_packed.data, packed);
  put_u32(m_packed.data + 4, raw);
  if (!offset_fits())
    return false;
  header.index_offset = uint32_t(m_file.position());
  return m_file.write(m_packed.data, index_block_head_size + packed);
}

// --- commands ---

void s_record_file::start_record(const std::wstring& prefix) {
  std::lock_guard lock(m_lock);
  if (m_enabled)
    start_locked(prefix);
}

void s_record_file::close_file() {
  std::lock_guard lock(m_lock);
  finish_locked(true);
}

void s_record_file::release_initial_packets() {
  std::lock_guard lock(m_lock);
  for (s_proto::i_packet* p : m_initial)
    p->release();
  m_initial.clear();
}

void s_record_file::forget_kinds() {
  std::lock_guard lock(m_lock);
  m_tracker.clear();
}

void s_record_file::enable_limit(uint8_t megabytes) {
  std::lock_guard lock(m_lock);
  if (m_config.can_use_limit)
    m_limit = uint32_t(megabytes) * megabyte;
}

void s_record_file::disable_limit() {
  std::lock_guard lock(m_lock);
  if (m_config.can_use_limit)
    m_limit = 0;
}

void s_record_file::set_auto_restart(bool on) {
  std::lock_guard lock(m_lock);
  m_auto_restart = on;
}

void s_record_file::set_enabled(bool on) {
  std::lock_guard lock(m_lock);
  m_enabled = on;
}

void s_record_file::stop_recording() {
  std::lock_guard lock(m_lock);
  m_recording = false;
}

bool s_record_file::enabled() const {
  std::lock_guard lock(m_lock);
  return m_enabled;
}

bool s_record_file::recording() const {
  std::lock_guard lock(m_lock);
  return m_recording;
}

bool s_record_file::auto_restart() const {
  std::lock_guard lock(m_lock);
  return m_auto_restart;
}

uint32_t s_record_file::limit() const {
  std::lock_guard lock(m_lock);
  return m_limit;
}

std::wstring s_record_file::file_name() const {
  std::lock_guard lock(m_lock);
  return m_file_name;
}

} // namespace s_core::s_file_v_1
