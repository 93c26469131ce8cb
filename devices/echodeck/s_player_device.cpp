#include "devices/echodeck/s_player_device.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <numeric>
#include <thread>

#include "devices/echodeck/record_texts.h"
#include "shared/fourcc.h"
#include "shared/packet_types.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"

namespace s_core::s_devices {

namespace {

const uint32_t mark_type = s_proto::packet_type::rsp1.code;
const wchar_t* const error_line = L"Error: (%s) file: '%s' device '%s'";
// How long a closing player waits for a recording to give its file free.
constexpr int closing_tries = 20;
constexpr int closing_pause_ms = 50;

} // namespace

s_player_device::s_player_device() {
  start_play_thread();
}

s_player_device::~s_player_device() {
  if (m_subscribed)
    m_subscribed->remove_listener(mark_type, this);
  stop_play_thread();
  m_delivery.watch(nullptr);
  std::lock_guard lock(player_lock());
  close_stream();
  // A recording that ends while the program closes gives its file free in
  // a moment; after that, marks still waiting are lost, and the log says so.
  for (int tries = 0; !m_waiting.empty() && tries < closing_tries; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(closing_pause_ms));
    write_waiting_marks();
  }
  for (const std::wstring& path : m_waiting.files())
    s_logger::log_f(L"Marks set on '%s' are lost: it was still being recorded when device '%s' closed", L"",
                    0, s_logger::ERROR, path.c_str(), device_id().c_str());
}

void s_player_device::set_storage(s_proto::i_storage_packets* storage) {
  if (m_subscribed)
    m_subscribed->remove_listener(mark_type, this);
  m_subscribed = nullptr;
  s_device::set_storage(storage);
  {
    std::lock_guard lock(player_lock());
    m_delivery.watch(storage);
  }
  if (!storage)
    return;
  storage->add_listener(mark_type, this, 0xFFFFFFFFu);
  m_subscribed = storage;
}

void s_player_device::apply_config() {
  std::lock_guard lock(player_lock());
  m_samples = read_player_config(entry().node);
}

// While a file is read the lock is held: the marks wait for the next
// second rather than the housekeeping thread for the file.
void s_player_device::tick(unsigned elapsed_ms) {
  s_player_base::tick(elapsed_ms);
  std::unique_lock lock(player_lock(), std::try_to_lock);
  if (lock)
    write_waiting_marks();
}

void s_player_device::on_packet(s_proto::i_packet* packet) {
  if (!packet || packet->get_type() != mark_type)
    return;
  const auto* mark = static_cast<const s_recorder::t_mark*>(packet->get_data());
  if (mark->store)
    m_reader.insert_mark(*mark);
}

uint32_t s_player_device::position() const {
  std::lock_guard lock(player_lock());
  return m_reader.position();
}

// --- the play thread ---

// Damaged places a step passed over are told each as it is found; other
// codes met in a step come from damaged records the step has already gone
// past: a damaged file would otherwise write a line per step.
bool s_player_device::play_step() {
  s_result result;
  const s_kvr700_file::e_step step = m_reader.step(result, &m_delivery);
  tell_damage_met(result);
  return step == s_kvr700_file::step_played;
}

// Under the player lock: the places found by the last step or jump, each
// logged and raised ("player_damaged", uint: the places found so far) for
// the notice.
void s_player_device::tell_damage_met(const s_result& result) {
  const std::vector<s_kvr700_file::s_gap> found = m_reader.take_new_gaps();
  if (!found.empty()) {
    log_places(m_reader, found, m_stream_name, device_id());
    {
      std::lock_guard lock(m_damage_lock);
      m_damage = damage_of(m_reader, &found.front());
    }
    s_variant places;
    places.set_uint(m_reader.gap_count());
    notify(L"player_damaged", &places);
  }
  if (m_reader.gaps_overflowed() && !m_untold_logged) {
    m_untold_logged = true;
    log_untold_places(m_stream_name, device_id());
  }
  if (!result.ok() && result.code != s_kvr700_file::code_bad_record)
    damage_log().log_f(s_logger::ERROR, error_line, result_code_text(result.code).c_str(),
                       m_stream_name.c_str(), device_id().c_str());
}

void s_player_device::after_step(const s_platform::s_stoppable_thread& thread) {
  m_delivery.wait_delivered(thread);
}

// --- commands ---

bool s_player_device::set_param(const wchar_t* name, s_variant* value) {
  const std::wstring n = name ? name : L"";
  bool answer = false;
  if (play_command(n, value, answer) || navigate(n, value, answer))
    return answer;
  if (file_name_command(n, value, [this] { close_stream(); }) || load_command(n, value))
    return true;
  return refuse_unknown_param(name);
}

bool s_player_device::navigate(const std::wstring& name, s_variant* value, bool& answer) {
  const bool count = value && value->kind == var_uint;
  if (name != L"to_begin" && name != L"to_end" &&
      !((name == L"to_page_end" || name == L"to_page_begin") && count))
    return false;
  answer = false;
  if (loading())
    return true;
  std::lock_guard lock(player_lock());
  answer = ready();
  if (!answer)
    return true;
  if (name == L"to_begin")
    m_reader.rewind();
  else if (name == L"to_end")
    m_reader.to_end();
  else if (name == L"to_page_end")
    m_reader.forward(value->value.u);
  else
    m_reader.back(value->value.u);
  // The views the application cleared show the new position at once, paused
  // or playing: every channel's line and depth, the ship's data and the time.
  s_result result;
  m_reader.publish_state(result, &m_delivery);
  tell_damage_met(result);
  return true;
}

// The chosen file's index, marks and initial packets. Damage met on the way
// is logged, each place where it lies; the file plays all the same, unless
// it holds no entry to play.
bool s_player_device::load_file(const t_progress& progress, s_load_result& out) {
  s_result result;
  if (!m_reader.load(result, storage(), progress))
    return false;
  const std::vector<s_kvr700_file::s_gap> found = m_reader.take_new_gaps();
  m_untold_logged = m_reader.gaps_overflowed();
  if (m_reader.cut_short())
    log_cut(m_reader, m_stream_name, device_id());
  log_places(m_reader, found, m_stream_name, device_id());
  if (m_untold_logged)
    log_untold_places(m_stream_name, device_id());
  log_damaged_marks(m_reader, m_stream_name, device_id());
  if (m_reader.index_damaged())
    log_index_damaged(m_stream_name, device_id());
  // A code the lines above do not tell.
  const bool marks_told = !m_reader.damaged_marks().empty() || m_reader.lost_marks() != 0;
  const bool told = (result.code == s_kvr700_file::code_cut_short && m_reader.cut_short()) ||
                    (result.code == s_kvr700_file::code_bad_record && !found.empty()) ||
                    (result.code == s_kvr700_file::code_bad_index && m_reader.index_damaged()) ||
                    (result.code == s_recorder::code_bad_mark && marks_told) ||
                    (result.code == s_recorder::code_bad_journal && marks_told);
  if (!result.ok() && !told)
    s_logger::log_f(error_line, L"", 0, s_logger::ERROR, result_code_text(result.code).c_str(),
                    m_stream_name.c_str(), device_id().c_str());
  {
    std::lock_guard lock(m_damage_lock);
    m_damage = damage_of(m_reader, found.empty() ? nullptr : &found.front());
  }
  const s_recorder::s_index_table* table = m_reader.index().table(m_reader.selected());
  out.playable = table && !table->entries.empty();
  out.code = result.code;
  if (!out.playable) {
    if (out.code == 0)
      out.code = code_nothing_to_play;
    s_logger::log_f(L"File '%s' holds nothing to play (device '%s')", L"", 0, s_logger::WARNING,
                    m_stream_name.c_str(), device_id().c_str());
  }
  return true;
}

// Closes the open stream. Marks set since the file was loaded go back into
// it; marks of a file that was never loaded are not written, so a file's
// stored marks are never replaced by a table that did not come from it.
void s_player_device::close_stream() {
  if (!m_file.is_open())
    return;
  m_file.close();
  if (ready() && m_reader.marks_changed() &&
      !write_back(m_stream_name, m_reader.selected(), m_reader.marks().marks()))
    s_logger::log_f(L"Marks set on '%s' wait until its recording ends (device '%s')", L"", 0, s_logger::INFO,
                    m_stream_name.c_str(), device_id().c_str());
  set_ready(false);
  stop_playing();
}

// The file's own marks are read again first: a recorder that finished the
// file meanwhile wrote its marks there.
bool s_player_device::write_back(const std::wstring& path, uint8_t sample, const t_keyed_marks& marks) {
  uint8_t waiting_sample = 0;
  t_keyed_marks all;
  if (m_waiting.take(path, waiting_sample, all))
    sample = waiting_sample;
  all.insert(all.end(), marks.begin(), marks.end());
  s_result result;
  const e_write_back done = write_marks_back(path, sample, all, result);
  if (done == e_write_back::busy) {
    m_waiting.keep(path, sample, all);
    return false;
  }
  if (!result.ok())
    s_logger::log_f(error_line, L"", 0, s_logger::ERROR, result_code_text(result.code).c_str(), path.c_str(),
                    device_id().c_str());
  return true;
}

void s_player_device::write_waiting_marks() {
  for (const std::wstring& path : m_waiting.files())
    if (write_back(path, 0, {}))
      s_logger::log_f(L"Marks set on '%s' written now that its recording ended (device '%s')", L"", 0,
                      s_logger::INFO, path.c_str(), device_id().c_str());
}

// --- queries ---

bool s_player_device::check_file(bool select, uint32_t& code) {
  close_stream();
  if (!m_file.open_read(file_name())) {
    code = code_cannot_open;
    return false;
  }
  m_stream_name = file_name();
  s_result result;
  const bool valid = m_reader.open_header(result, m_file, m_stream_name);
  code = result.code;
  if (valid)
    keep_texts(texts_of(m_reader));
  if (valid && select) {
    if (const s_play_sample* s = sample_of(m_reader, m_stream_name)) {
      m_reader.select(s->sampled);
      return true;
    }
    code = code_other_kind;
  }
  m_file.close();
  return valid && !select;
}

// The group the header names. A name damaged in a byte or two (or in a
// header damaged elsewhere) is that of the group whose extension the file
// has: the recorder names its files so, and the header is then told
// damaged.
const s_play_sample* s_player_device::sample_of(s_kvr700_file& reader, const std::wstring& path) const {
  const s_recorder::t_group_name name = reader.header().name;
  for (const s_play_sample& s : m_samples)
    if (s_recorder::encode_group_name(s.name) == name)
      return &s;
  const std::wstring ext = std::filesystem::path(path).extension().wstring();
  for (const s_play_sample& s : m_samples) {
    const s_recorder::t_group_name own = s_recorder::encode_group_name(s.name);
    const auto differing =
        std::inner_product(own.begin(), own.end(), name.begin(), 0, std::plus<>(), std::not_equal_to<>());
    if (ext == L"." + s.ext && (reader.damaged() || differing <= max_damaged_name_bytes)) {
      reader.take_header_as_damaged();
      return &s;
    }
  }
  return nullptr;
}

// A file whose writer never finished it has no stop time in its header (nor
// when marks were written back into it later): its duration is the span of
// its records, or empty when that cannot be told. The header as the file
// holds it is shown: a finished file cut short keeps its stop time. A date
// or time that is not one (a damaged header) is left blank, and the
// duration is then the span of the records too; so is it where the header
// claims longer than the records ran (a damaged time that is still a time),
// or where it names blocks that are not there (not cut short): its times
// are then no measure, and without the records' span it is left blank.
s_player_base::s_file_texts s_player_device::texts_of(s_kvr700_file& reader) {
  const s_recorder::s_file_header& h = reader.header_as_read();
  const bool start = record_start_valid(h);
  const bool stop = record_stop_known(h) && !(reader.damaged() && !reader.cut_short());
  s_file_texts texts{record_date_valid(h) ? record_date_text(h) : std::wstring(),
                     start ? record_start_text(h) : std::wstring(),
                     record_stop_valid(h) ? record_stop_text(h) : std::wstring(),
                     start && stop ? record_duration_text(h) : std::wstring(),
                     record_version_text(h),
                     megabytes_text(reader.file_size())};
  // A stop before the start is taken across midnight, unless the records
  // tell their span.
  const bool header_tells = start && stop && !record_stop_before_start(h);
  uint64_t first = 0, last = 0;
  if (reader.recorded_span(first, last) &&
      (!header_tells || uint64_t(record_duration_seconds(h)) * 100 > last - first + 99))
    texts.duration = record_span_text(first, last);
  return texts;
}

// On a reader of its own: the file being read or played is not touched.
bool s_player_device::look_at_file(s_recorder::s_io_file& file, const std::wstring& path) {
  s_kvr700_file reader;
  s_result result;
  if (!reader.open_header(result, file, path))
    return false;
  keep_texts(texts_of(reader));
  return true;
}

bool s_player_device::extension(uint8_t index, std::wstring& out) const {
  if (index >= m_samples.size())
    return false;
  out = m_samples[index].ext;
  return true;
}

bool s_player_device::get_param(const wchar_t* name, s_variant* value) {
  const std::wstring n = name ? name : L"";
  bool answer = false;
  if (file_query(n, value, answer))
    return answer;
  if (header_query(n, value) || damage_query(n, value))
    return value != nullptr;
  return refuse_unknown_param(name);
}

// The texts of the header checked last; empty before any.
bool s_player_device::header_query(const std::wstring& name, s_variant* value) {
  std::wstring s_file_texts::*text = nullptr;
  if (name == L"get_date_create")
    text = &s_file_texts::date;
  else if (name == L"get_time_begin")
    text = &s_file_texts::start;
  else if (name == L"get_time_end")
    text = &s_file_texts::stop;
  else if (name == L"get_duration")
    text = &s_file_texts::duration;
  else if (name == L"get_version")
    text = &s_file_texts::version;
  else if (name != L"get_size")
    return false;
  s_file_texts texts;
  kept_texts(texts);
  if (text)
    answer_text(value, texts.*text);
  else if (value)
    value->set_wstring(texts.size.c_str());
  return true;
}

// What reading and playing the file met last: its damaged places, the
// marks lost, and where it ends when it was cut short.
bool s_player_device::damage_query(const std::wstring& name, s_variant* value) {
  uint32_t s_damage_report::*field = nullptr;
  if (name == L"get_damage_places")
    field = &s_damage_report::places;
  else if (name == L"get_damage_offset")
    field = &s_damage_report::offset;
  else if (name == L"get_damage_time")
    field = &s_damage_report::seconds;
  else if (name == L"get_damage_skipped")
    field = &s_damage_report::skipped;
  else if (name == L"get_marks_lost")
    field = &s_damage_report::marks_lost;
  else if (name == L"get_marks_unread")
    field = &s_damage_report::marks_unread;
  else if (name == L"get_cut_offset")
    field = &s_damage_report::cut_offset;
  else if (name == L"get_cut_time")
    field = &s_damage_report::cut_seconds;
  else
    return false;
  std::lock_guard lock(m_damage_lock);
  if (value)
    value->set_uint(m_damage.*field);
  return true;
}

} // namespace s_core::s_devices
