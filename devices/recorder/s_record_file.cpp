// The writer's front: what the dispatcher and the application's commands
// do, and the writer's thread that takes their jobs.
#include "devices/recorder/s_record_file.h"

#include <algorithm>
#include <utility>

#include "platform/thread_name.h"
#include "shared/fourcc.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"

namespace s_core::s_file_v_1 {

using namespace s_recorder;

namespace {

const uint32_t mark_type = fourcc("RSP1");
constexpr uint32_t megabyte = 1048576;

// Whether entry `a` brings every packet that entry `b` asks for.
bool covers(const s_record_file::s_subscription& a, const s_record_file::s_subscription& b) {
  return (a.mask & b.mask) == a.mask && (b.type & a.mask) == (a.type & a.mask);
}

} // namespace

s_record_file::s_record_file(s_group_config config, t_local_clock clock, s_options options)
    : m_config(std::move(config)), m_clock(std::move(clock)), m_options(std::move(options)),
      m_enabled(!m_config.enable_manual), m_drop_log(L"Recorder group '%s': %u more records dropped"),
      m_queue(m_options.queue_bytes) {
  m_drop_log.set_subject(m_config.name);
  for (const s_sample_packet& rule : m_config.record_rules) {
    m_tracker.register_key(rule.key(), rule.sample_id);
    // Entries are only ever added for tracked samples; a table for id 0
    // would also read as the index's closing head.
    if (rule.index_table && rule.sample_id != 0)
      m_index.add_table(rule.sample_id, rule.index_time);
    m_has_mark_rule = m_has_mark_rule || rule.mark_sample;
  }
  m_thread = std::thread([this] {
    s_platform::name_this_thread("record-writer");
    run();
  });
}

s_record_file::~s_record_file() {
  m_queue.stop();
  m_thread.join();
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

// --- the dispatcher's side ---

void s_record_file::on_packet(s_proto::i_packet* packet) {
  if (!packet)
    return;
  const uint32_t type = packet->get_type();
  std::lock_guard lock(m_front_lock);
  if (std::any_of(m_config.initial_rules.begin(), m_config.initial_rules.end(),
                  [&](const s_sample_packet& r) { return r.matches(type); })) {
    hold_initial(packet);
    return;
  }
  if (!m_taking)
    return;
  if (type == mark_type) {
    const auto* mark = static_cast<const t_mark*>(packet->get_data());
    if (m_has_mark_rule && mark && mark->store)
      queue_copy(s_write_job::e_kind::mark, packet, 0);
    return;
  }
  if (!record_rule(type))
    return;
  // Sized without copying: a record the queue has no room for costs nothing
  // more.
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  if (!packet->serialize(&measure, type) || measure.limit == 0)
    return;
  uint64_t waiting = 0;
  if (const auto took = m_queue.take_record(measure.limit, waiting); took != s_write_queue::e_take::taken) {
    if (took == s_write_queue::e_take::dropped)
      m_drop_log.log_f(s_logger::WARNING,
                       L"Recorder group '%s' drops a record: %llu KiB of records wait to be written, the "
                       L"disk or the packing does not keep up",
                       m_config.name.c_str(), static_cast<unsigned long long>(waiting >> 10));
    return;
  }
  queue_copy(s_write_job::e_kind::record, packet, measure.limit);
}

void s_record_file::queue_copy(s_write_job::e_kind kind, s_proto::i_packet* packet, uint64_t bytes) {
  s_write_job job;
  job.kind = kind;
  job.packet = packet->clone();
  job.bytes = bytes;
  if (!job.packet)
    return;
  // A copy has no tag of its own: the line's ping number files the marks.
  job.packet->set_tag(packet->get_tag());
  m_queue.push(std::move(job));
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
  s_proto::i_packet* copy = packet->clone();
  if (!copy)
    return;
  m_initial.push_back(copy);
  // A file being written gets a kind it has not met yet at once; the kinds
  // kept before its start are its first records already.
  if (m_taking)
    queue_copy(s_write_job::e_kind::initial, packet, 0);
}

const s_sample_packet* s_record_file::record_rule(uint32_t type) const {
  for (const s_sample_packet& rule : m_config.record_rules)
    if (rule.matches(type))
      return &rule;
  return nullptr;
}

// --- commands ---

void s_record_file::command(const std::function<bool()>& front, std::function<bool()> back) {
  if (on_writer_thread()) {
    {
      std::lock_guard lock(m_front_lock);
      if (!front())
        return;
    }
    if (run_locked(back))
      raise_stop_event();
    return;
  }
  uint64_t serial = 0;
  {
    std::lock_guard lock(m_front_lock);
    if (!front())
      return;
    serial = m_queue.push_command(std::move(back));
  }
  m_queue.wait_done(serial);
}

void s_record_file::start_record(const std::wstring& prefix) {
  command(
      [this] {
        if (!m_enabled)
          return false;
        m_taking = true;
        return true;
      },
      [this, prefix] { return start_locked(prefix); });
}

void s_record_file::close_file() {
  command(
      [this] {
        m_taking = false;
        return true;
      },
      [this] {
        stop_taking();
        finish_locked(true);
        return false;
      });
}

void s_record_file::forget_kinds() {
  command([] { return true; },
          [this] {
            m_tracker.clear();
            return false;
          });
}

void s_record_file::wait_written() {
  command([] { return true; }, [] { return false; });
}

void s_record_file::release_initial_packets() {
  std::lock_guard lock(m_front_lock);
  for (s_proto::i_packet* p : m_initial)
    p->release();
  m_initial.clear();
}

void s_record_file::enable_limit(uint8_t megabytes) {
  std::lock_guard lock(m_front_lock);
  if (m_config.can_use_limit)
    m_limit = uint32_t(megabytes) * megabyte;
}

void s_record_file::disable_limit() {
  std::lock_guard lock(m_front_lock);
  if (m_config.can_use_limit)
    m_limit = 0;
}

void s_record_file::set_auto_restart(bool on) {
  std::lock_guard lock(m_front_lock);
  m_auto_restart = on;
}

void s_record_file::set_enabled(bool on) {
  std::lock_guard lock(m_front_lock);
  m_enabled = on;
}

void s_record_file::stop_recording() {
  std::lock_guard lock(m_front_lock);
  m_taking = false;
}

bool s_record_file::enabled() const {
  std::lock_guard lock(m_front_lock);
  return m_enabled;
}

bool s_record_file::recording() const {
  std::lock_guard lock(m_front_lock);
  return m_taking;
}

bool s_record_file::auto_restart() const {
  std::lock_guard lock(m_front_lock);
  return m_auto_restart;
}

uint32_t s_record_file::limit() const {
  std::lock_guard lock(m_front_lock);
  return m_limit;
}

std::wstring s_record_file::file_name() const {
  std::lock_guard lock(m_file_lock);
  return m_file_name;
}

// --- the writer's thread ---

void s_record_file::run() {
  s_write_job job;
  while (m_queue.pop(job)) {
    const bool stop_event = job.kind == s_write_job::e_kind::command
                                ? run_locked(job.command)
                                : run_locked([&] { return do_job(job); });
    if (job.packet)
      job.packet->release();
    // The application switches recording off on this event, so the operator
    // sees that recording stopped: at the limit, on a full disk, or when no
    // file could be made. A command's caller returns after it.
    if (stop_event)
      raise_stop_event();
    if (!m_unkept_mark_file.empty() && m_owner) {
      s_variant file;
      file.set_wstring(m_unkept_mark_file.c_str());
      m_owner->notify(L"mark_not_kept", &file);
    }
    m_unkept_mark_file.clear();
    if (job.kind == s_write_job::e_kind::command)
      m_queue.done(job.serial);
    job = s_write_job{};
  }
}

bool s_record_file::run_locked(const std::function<bool()>& work) {
  std::lock_guard lock(m_file_lock);
  return work();
}

void s_record_file::raise_stop_event() {
  if (!m_owner)
    return;
  if (m_stop == e_stop::limit) {
    m_owner->notify(L"stop_recorder_limit", nullptr);
    return;
  }
  s_variant file;
  file.set_wstring(m_stop_file.c_str());
  m_owner->notify(m_stop == e_stop::disk_full ? L"stop_recorder_disk_full" : L"stop_recorder_failed", &file);
}

// Packets are no longer taken: the writer stopped recording by itself.
void s_record_file::stop_taking() {
  std::lock_guard lock(m_front_lock);
  m_taking = false;
}

std::vector<s_proto::i_packet*> s_record_file::kept_initial() {
  std::vector<s_proto::i_packet*> out;
  std::lock_guard lock(m_front_lock);
  for (s_proto::i_packet* p : m_initial)
    if (s_proto::i_packet* copy = p->clone())
      out.push_back(copy);
  return out;
}

} // namespace s_core::s_file_v_1
