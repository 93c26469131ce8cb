// A tape frame into payloads, and the transceiver configuration a tape
// stands for.
#include <algorithm>
#include <bit>

#include "devices/archdeck/reader/s_ktrb_file.h"
#include "devices/pingnode/transceiver_type.h"
#include "devices/recorder/format/record_layout.h"
#include "shared/ship_data_ranges.h"

namespace s_core {

using namespace s_ktrb_tape;
using s_recorder::get_u16;

namespace {

const wchar_t* const source_id = L"KTR1";

double get_double(const uint8_t* p) {
  return std::bit_cast<double>(s_recorder::get_u64(p));
}

// A sensor word in tenths.
double tenths(const uint8_t* p) {
  return int16_t(get_u16(p)) / 10.0;
}

// Transceiver types the tape gives, and those the configuration may force.
constexpr uint8_t type_trawl_single = 64; // a trawl channel and one sounder channel
constexpr uint8_t type_trawl_dual = 198;
constexpr uint8_t type_sounder_dual = 196;
constexpr uint8_t forcible_types[] = {64, 66, 67, 132, 140, 196, 198, 207};
constexpr uint8_t forced_trawl_off = 255;

bool has_trawl_channel(uint32_t type) {
  return type == 64 || type == 66 || type == 198;
}

// The trawl mode a forced trawl setting gives; 0 for a setting that forces none.
uint32_t forced_trawl_mode(uint8_t setting) {
  switch (setting) {
  case 1: return 1;
  case 2: return 2;
  case 3: return 4;
  default: return 0;
  }
}

} // namespace

// Channel 0's data comes first. Channel 1's follows channel 0's and the
// skipped range in mode 2, and starts the data in any other mode. A line is
// the start's worth of zero samples, then the channel's range of data bytes
// times four; it is cut at the restore row's limit, its range with it.
bool s_ktrb_file::decode_line(int c, tpl_buff_dynamic_resize<uint16_t>& samples,
                              s_sounder::s_table_restore_echodata& restore, uint16_t& range) const {
  const head::s_channel_at& at = head::channel[c];
  const uint8_t r = m_head[at.range];
  const uint8_t skipped = m_head[head::skip_range];
  const uint8_t r0 = m_head[head::channel[0].range];
  const bool behind_channel_0 = c == 1 && mode() == 2;
  if (r >= range_count || (behind_channel_0 && (skipped >= range_count || r0 >= range_count)))
    return false;
  const uint64_t offset = behind_channel_0 ? (uint64_t(ranges[skipped]) + ranges[r0]) * samples_per_metre : 0;
  const uint64_t data_samples = uint64_t(ranges[r]) * samples_per_metre;
  if (offset + data_samples > m_data.size())
    return false;
  const uint64_t start_samples = uint64_t(get_u16(&m_head[at.start])) * samples_per_metre;
  const auto total = uint32_t(std::min<uint64_t>(start_samples + data_samples, line_sample_limit));
  if (!samples.resize(total, total) || !restore.assign(1, &m_restore_row))
    return false;
  const auto zeros = uint32_t(std::min<uint64_t>(start_samples, total));
  std::fill(samples.data, samples.data + zeros, uint16_t(0));
  for (uint32_t i = zeros; i < total; ++i)
    samples.data[i] = uint16_t(m_data[offset + (i - zeros)] * 4);
  range = uint16_t(total / samples_per_metre);
  return true;
}

void s_ktrb_file::decode_sounder_line(int c, s_frame_payloads& out) {
  s_data::s_sounder_struct* line = out.sounder_lines.append();
  if (!line)
    return;
  if (!decode_line(c, line->samples, line->restore, line->range)) {
    --out.sounder_lines.count;
    return;
  }
  const head::s_channel_at& at = head::channel[c];
  line->source_id = source_id;
  line->serial_number = 0;
  line->power = m_head[at.setting1];
  line->tvg = m_head[at.setting2];
  line->gain = m_head[at.setting3];
  line->amp_12db = m_head[at.flag] != 0;
  line->channel = uint32_t(c);
}

void s_ktrb_file::decode_trawl_line(s_frame_payloads& out) {
  s_data::s_trawl_struct* line = out.trawl_lines.append();
  if (!line)
    return;
  if (!decode_line(0, line->samples, line->restore, line->range)) {
    --out.trawl_lines.count;
    return;
  }
  const head::s_channel_at& at = head::channel[0];
  line->source_id = source_id;
  line->serial_number = 0;
  line->tvg = m_head[at.setting2];
  line->transducer_gain = 0;
  line->gain = m_head[at.setting3];
  line->amp_12db = m_head[at.flag] != 0;
  line->transducer = m_sensors[sensor::trawl_echo] != 0;
}

// A block the line wrote holds a time of day, a date that exists, and a
// position, course and speed within what they can be. Any value outside
// marks the block as not written by the line (a damaged frame, a random
// body, zeros where a cut tape was filled up): none of it is published.
// A coordinate of exactly 0 is a receiver without a fix, as the NMEA input
// has it: the rest of the block stands.
const wchar_t* s_ktrb_file::navigation_refusal(const uint8_t* n) {
  const uint8_t* time = n + navigation::time;
  const uint8_t* date = n + navigation::date;
  if (!s_data::latitude_range.holds(get_double(n + navigation::latitude)))
    return L"latitude";
  if (!s_data::longitude_range.holds(get_double(n + navigation::longitude)))
    return L"longitude";
  if (!s_data::speed_range.holds(get_double(n + navigation::speed)))
    return L"speed";
  if (!s_data::course_range.holds(get_double(n + navigation::course)))
    return L"course";
  if (!s_data::is_clock_time(time[0], time[1], time[2]))
    return L"time";
  if (!s_data::is_calendar_date(date[0], date[1], date[2]))
    return L"date";
  return nullptr;
}

bool s_ktrb_file::written_navigation(const uint8_t* n) {
  return navigation_refusal(n) == nullptr;
}

void s_ktrb_file::decode_navigation(s_frame_payloads& out) const {
  const uint8_t* n = m_navigation.data();
  out.refused_navigation = navigation_refusal(n);
  if (out.refused_navigation)
    return;
  const double latitude = get_double(n + navigation::latitude);
  const double longitude = get_double(n + navigation::longitude);
  const double speed = get_double(n + navigation::speed);
  const double course = get_double(n + navigation::course);
  const uint8_t* time = n + navigation::time;
  const uint8_t* date = n + navigation::date;
  out.position.formatter = out.date.formatter = out.time.formatter = L"RMC";
  out.speed.formatter = out.course.formatter = L"RMC";
  out.position.talker = out.date.talker = out.time.talker = L"GP";
  out.speed.talker = out.course.talker = L"GP";
  out.position.latitude = latitude;
  out.position.longitude = longitude;
  out.position.latitude_digits_before = 6;
  out.position.latitude_digits_after = 3;
  out.position.longitude_digits_before = 4;
  out.position.longitude_digits_after = 4;
  out.speed.speed = speed;
  out.speed.digits_before = out.speed.digits_after = 3;
  out.course.course = course;
  out.course.digits_before = out.course.digits_after = 3;
  out.time.hour = time[0];
  out.time.minute = time[1];
  out.time.second = time[2];
  out.date.day = date[0];
  out.date.month = date[1];
  out.date.year = date[2];
  out.has_position = latitude != 0 && longitude != 0;
  out.has_speed = out.has_course = out.has_time = out.has_date = true;
}

// The own thermistor always, unless flagged off; the trawl sensors in trawl
// mode only. A water temperature no sea has is not published.
void s_ktrb_file::decode_sensors(s_frame_payloads& out) const {
  const uint8_t* s = m_sensors.data();
  const uint8_t flags = s[sensor::flags];
  const double water = tenths(s + sensor::water_temperature);
  const double trawl_water = tenths(s + sensor::trawl_temperature);
  if (!(flags & sensor::no_water_temperature) && s_data::water_temperature_range.holds(water))
    if (s_data::s_temperature_struct* t = out.own_temperatures.append())
      *t = {source_id, L"MTW", L"SD", water, 2, 1, 1};
  if (m_trawl_mode == 0)
    return;
  if (!(flags & sensor::no_trawl_depth))
    if (s_data::s_trawl_depth_struct* d = out.trawl_depths.append())
      *d = {source_id, L"TPT", L"TS", tenths(s + sensor::trawl_depth), 4, 1};
  if (s_data::water_temperature_range.holds(trawl_water))
    if (s_data::s_temperature_struct* t = out.trawl_temperatures.append())
      *t = {source_id, L"MTW", L"TS", trawl_water, 2, 1, 2};
  if (s_data::s_catch_trawl_struct* c = out.catches.append()) {
    *c = {source_id, L"TFI", L"TS", {}};
    for (int i = 0; i < 4; ++i)
      c->sensors[i] = (s[sensor::catches] >> (2 * i)) & 3u;
  }
}

void s_ktrb_file::decode(s_frame_payloads& out) {
  if (m_has_navigation)
    decode_navigation(out);
  decode_sensors(out);
  if (mode() != 1) {
    if (m_trawl_mode != 0)
      decode_trawl_line(out);
    else
      decode_sounder_line(0, out);
  }
  if (mode() != 0)
    decode_sounder_line(1, out);
}

// The first frame tells the transceiver: a trawl indicator 1 to 4 makes
// channel 0 a trawl channel. The configuration's forcing overrides the type
// and the trawl mode. Each tape starts from a fresh record, since the type
// decoding only ever raises the channel kinds.
uint32_t s_ktrb_file::build_configuration(s_data::s_cfg_sounder_struct* configs, uint32_t capacity) {
  if (!configs || capacity == 0)
    return 0;
  read_frame(); // a first frame that cannot be read still has its header
  const uint8_t indicator = m_head[head::trawl_indicator];
  uint32_t type = type_sounder_dual;
  m_trawl_mode = 0;
  if (indicator >= 1 && indicator <= 4) {
    m_trawl_mode = 1;
    type = mode() == 2 ? type_trawl_dual : type_trawl_single;
  }
  if (std::find(std::begin(forcible_types), std::end(forcible_types), m_forced_type) !=
      std::end(forcible_types))
    type = m_forced_type;
  if (has_trawl_channel(type) && forced_trawl_mode(m_forced_trawl) != 0)
    m_trawl_mode = forced_trawl_mode(m_forced_trawl);
  if (m_forced_trawl == forced_trawl_off)
    m_trawl_mode = 0;

  s_data::s_cfg_sounder_struct& config = configs[0];
  config = s_data::s_cfg_sounder_struct{};
  s_devices::s_ktrb_network::decode_type_code(config, type);
  s_devices::s_ktrb_network::decode_trawl_type(config, m_trawl_mode);
  config.serial_number = 0;
  config.source_id = source_id;
  return 1;
}

} // namespace s_core
