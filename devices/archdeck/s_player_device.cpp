#include "devices/archdeck/s_player_device.h"

#include <algorithm>
#include <limits>

#include "devices/archdeck/tape_config.h"
#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"

namespace s_core::s_devices::s_tape_deck {

namespace pt = s_proto::packet_type;

namespace {

const wchar_t* const tape_extension = L"ech";

// What the application asks every player after reading a file: the damaged
// places a record file's reading passed and the marks it lost. A tape's
// reader keeps none (a tape holds no marks); where its data ends it tells.
constexpr const wchar_t* damage_queries[] = {L"get_damage_places", L"get_damage_offset",
                                             L"get_damage_time",   L"get_damage_skipped",
                                             L"get_marks_lost",    L"get_marks_unread"};

// The application's answers count bytes in 32 bits.
uint32_t clamped(uint64_t n) {
  return uint32_t(std::min<uint64_t>(n, std::numeric_limits<uint32_t>::max()));
}

} // namespace

s_player_device::s_player_device() {
  start_play_thread();
}

s_player_device::~s_player_device() {
  stop_play_thread();
  std::lock_guard lock(player_lock());
  m_file.close();
}

void s_player_device::apply_config() {
  const s_tape_forcing forcing = read_tape_config(entry().node);
  std::lock_guard lock(player_lock());
  m_reader.set_forcing(forcing.type, forcing.trawl);
}

void s_player_device::tick(unsigned elapsed_ms) {
  s_player_base::tick(elapsed_ms);
  m_refused_navigation.flush();
}

uint32_t s_player_device::position() const {
  std::lock_guard lock(player_lock());
  return m_reader.position();
}

// --- the play thread ---

// A frame that cannot be read is skipped; the tape plays on.
bool s_player_device::play_step() {
  if (!m_current)
    return false;
  if (m_current->read_frame()) {
    m_current->decode(m_payloads);
    if (m_payloads.refused_navigation)
      m_refused_navigation.log_f(
          s_logger::WARNING,
          L"Tape file '%s': frame %u's ship data refused, its %s is out of range; none of "
          L"its time, date, position, course and speed is shown (device '%s')",
          m_stream_name.c_str(), unsigned(m_current->position()), m_payloads.refused_navigation,
          device_id().c_str());
    publish_frame();
  } else {
    damage_log().log_f(s_logger::WARNING,
                       L"Tape file '%s': frame %u cannot be read and is skipped (device '%s')",
                       m_stream_name.c_str(), unsigned(m_current->position()), device_id().c_str());
  }
  m_payloads.clear();
  return m_current->next_frame();
}

// Ship data first, then the sensors, then the echo lines.
void s_player_device::publish_frame() {
  s_proto::i_storage_packets* store = storage();
  if (!store)
    return;
  const s_frame_payloads& p = m_payloads;
  if (p.has_position)
    store->put_data(pt::pos1, p.position, 0);
  if (p.has_date)
    store->put_data(pt::dat1, p.date, 0);
  if (p.has_time)
    store->put_data(pt::tme1, p.time, 0);
  if (p.has_course)
    store->put_data(pt::hdg1, p.course, 0);
  if (p.has_speed)
    store->put_data(pt::spd1, p.speed, 0);
  for (const auto& c : p.catches)
    store->put_data(pt::tfi1, c, 0);
  for (const auto& d : p.trawl_depths)
    store->put_data(pt::tds1, d, 0);
  for (const auto& t : p.trawl_temperatures)
    store->put_data(pt::tpw1, t, 0);
  for (const auto& t : p.own_temperatures)
    store->put_data(pt::tpw1, t, 0);
  for (const auto& line : p.sounder_lines)
    store->put_data(pt::sc1(uint8_t(line.channel)), line, 0);
  for (const auto& line : p.trawl_lines)
    store->put_data(pt::tc1(0), line, 0);
}

// --- commands ---

bool s_player_device::set_param(const wchar_t* name, s_variant* value) {
  const std::wstring n = name ? name : L"";
  bool answer = false;
  if (play_command(n, value, answer))
    return answer;
  // The stream stays open (a check closes it); nothing is written to a tape.
  if (file_name_command(n, value, nullptr) || load_command(n, value))
    return true;
  return refuse_unknown_param(name);
}

// Only the file the last check kept open is read.
bool s_player_device::can_load() const {
  return m_current && m_file.is_open() && m_stream_name == file_name();
}

// The frames of the chosen tape, from the first (those found before a
// damaged one still play), and the configuration its first frame stands for;
// a tape without a frame that reads publishes nothing and is refused.
bool s_player_device::load_file(const t_progress& progress, s_load_result& result) {
  s_result ignored;
  m_current->scan(ignored);
  tell_data_end();
  bool holds_frame = false;
  if (!m_current->first_readable_frame(progress, holds_frame))
    return false;
  result.playable = holds_frame;
  if (!holds_frame) {
    result.code = code_nothing_to_play;
    s_logger::log_f(L"Tape file '%s' holds nothing to play (device '%s')", L"", 0, s_logger::WARNING,
                    m_stream_name.c_str(), device_id().c_str());
    return true;
  }
  publish_configuration();
  return true;
}

// A tape whose frames end before the file does (cut, or its tail filled up
// with zeros) is logged; the application tells it where the time it ends at
// is known.
void s_player_device::tell_data_end() {
  m_cut_offset.store(0);
  m_cut_seconds.store(0);
  const uint64_t end = m_reader.data_end();
  if (end >= m_reader.file_size())
    return;
  s_logger::log_f(L"Tape file '%s': its frames end at byte %llu; the %llu bytes behind them hold none and "
                  L"are not played (device '%s')",
                  L"", 0, s_logger::WARNING, m_stream_name.c_str(), (unsigned long long)end,
                  (unsigned long long)(m_reader.file_size() - end), device_id().c_str());
  uint32_t seconds = 0;
  if (!m_reader.seconds_to_end(seconds))
    return;
  m_cut_seconds.store(seconds);
  m_cut_offset.store(std::max<uint32_t>(clamped(end), 1));
}

void s_player_device::publish_configuration() {
  m_config_count = m_current->build_configuration(m_configs.data(), uint32_t(m_configs.size()));
  if (s_proto::i_storage_packets* store = storage())
    for (uint32_t i = 0; i < m_config_count; ++i)
      store->put_data(pt::cfs1, m_configs[i], 0);
}

// --- queries ---

// A stream closed here ends what played from it.
void s_player_device::close_stream() {
  m_file.close();
  set_ready(false);
  stop_playing();
}

bool s_player_device::check_file(bool select, uint32_t& code) {
  close_stream();
  m_cut_offset.store(0);
  m_cut_seconds.store(0);
  if (!m_file.open_read(file_name())) {
    code = code_cannot_open;
    return false;
  }
  s_result result;
  if (!m_reader.open(m_file, result)) {
    code = result.code;
    m_file.close();
    return false;
  }
  m_current = &m_reader;
  keep_texts(texts_of(m_reader));
  if (select)
    m_stream_name = file_name();
  else
    m_file.close();
  return true;
}

s_player_base::s_file_texts s_player_device::texts_of(s_ktrb_file& tape) {
  return {tape.date_text(),    tape.start_text(),
          tape.stop_text(),    tape.listed_duration_text(),
          tape.version_text(), megabytes_text(tape.file_size())};
}

// On a reader of its own: the tape being played is not touched.
bool s_player_device::look_at_file(s_recorder::s_io_file& file, const std::wstring&) {
  s_ktrb_file tape;
  s_result result;
  if (!tape.open(file, result))
    return false;
  keep_texts(texts_of(tape));
  return true;
}

bool s_player_device::extension(uint8_t index, std::wstring& out) const {
  if (index != 0)
    return false;
  out = tape_extension;
  return true;
}

bool s_player_device::get_param(const wchar_t* name, s_variant* value) {
  const std::wstring n = name ? name : L"";
  bool answer = false;
  if (file_query(n, value, answer))
    return answer;
  if (header_query(n, value, answer))
    return answer;
  for (const wchar_t* query : damage_queries)
    if (n == query)
      return false;
  if (n == L"get_cut_offset" || n == L"get_cut_time") {
    if (value)
      value->set_uint(n == L"get_cut_offset" ? m_cut_offset.load() : m_cut_seconds.load());
    return true;
  }
  return refuse_unknown_param(name);
}

// The texts of the tape checked (or looked at) last; false before any tape
// passed a check.
bool s_player_device::header_query(const std::wstring& name, s_variant* value, bool& answer) {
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
  else if (name == L"get_size")
    text = &s_file_texts::size;
  else
    return false;
  s_file_texts texts;
  answer = kept_texts(texts) && answer_text(value, texts.*text);
  return true;
}

} // namespace s_core::s_devices::s_tape_deck
