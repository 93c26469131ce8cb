// Damaged tapes over generated damage: whatever bytes a tape holds, its
// header texts show only dates and times that exist (a duration the frames
// tell where the header's is none), what plays shows only
// times, dates, positions and temperatures that can be, and a tail of zeros
// adds nothing to play.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cwchar>
#include <fstream>

#include "devices/archdeck/reader/s_ktrb_file.h"
#include "devices/archdeck/tests/tape_fixture.h"
#include "shared/ship_data_ranges.h"

using namespace s_core;
using namespace archdeck_test;

namespace {

// A reader on bytes written to a file of their own.
struct s_tape_bytes {
  s_temp_dir dir;
  s_recorder::s_io_file file;
  s_ktrb_file reader;
  s_result result;
  bool opened = false;

  explicit s_tape_bytes(const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = dir.path() / "damaged.ech";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    opened = file.open_read(path.wstring()) && reader.open(file, result);
    if (opened)
      reader.scan(result);
  }
};

rc::Gen<s_tape_frame> sound_frame() {
  return rc::gen::apply(
      [](uint8_t mode, uint8_t r0, uint8_t r1, uint8_t seed, bool navigated, int16_t water, uint8_t minute) {
        s_tape_frame f = mode == 2 ? dual_frame(r0, r1, 0, seed) : channel_0_frame(r0, seed);
        if (mode == 1) {
          f.mode = 1;
          f.channel[1].range_index = r1;
          f.data = s_test::tape_echo_data(f, seed);
        }
        f.sensors.water_temperature = water;
        if (navigated) {
          f.navigation = navigation_of(seed);
          f.navigation->minute = minute;
        }
        return f;
      },
      rc::gen::inRange<uint8_t>(0, 3), rc::gen::inRange<uint8_t>(0, 4), rc::gen::inRange<uint8_t>(0, 4),
      rc::gen::arbitrary<uint8_t>(), rc::gen::arbitrary<bool>(), rc::gen::inRange<int16_t>(-50, 450),
      rc::gen::inRange<uint8_t>(0, 60));
}

enum class e_fill { zeros, ee, random };

std::vector<uint8_t> filling(e_fill fill, size_t n, uint32_t seed) {
  std::vector<uint8_t> b(n, fill == e_fill::ee ? 0xEE : 0);
  if (fill == e_fill::random)
    for (uint8_t& x : b)
      x = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  return b;
}

// One accident: bytes overwritten, a block cut out or put in, the file cut.
void damage(std::vector<uint8_t>& bytes) {
  const auto kind = *rc::gen::inRange(0, 4);
  const auto fill = *rc::gen::element(e_fill::zeros, e_fill::ee, e_fill::random);
  const auto seed = *rc::gen::arbitrary<uint32_t>();
  const auto at = size_t(*rc::gen::inRange<size_t>(0, bytes.size() + 1));
  const auto n = size_t(*rc::gen::inRange<size_t>(1, 3000));
  const size_t behind = std::min(bytes.size(), at + n);
  const char* const fills[] = {"zeros", "0xEE", "noise"};
  switch (kind) {
  case 0: {
    RC_LOG() << "bytes " << at << " to " << behind << " of " << bytes.size() << " overwritten with "
             << fills[int(fill)] << "\n";
    const std::vector<uint8_t> b = filling(fill, behind - at, seed);
    std::copy(b.begin(), b.end(), bytes.begin() + long(at));
    break;
  }
  case 1:
    RC_LOG() << "bytes " << at << " to " << behind << " of " << bytes.size() << " cut out\n";
    bytes.erase(bytes.begin() + long(at), bytes.begin() + long(behind));
    break;
  case 2: {
    RC_LOG() << n << " bytes of " << fills[int(fill)] << " put in at " << at << " of " << bytes.size()
             << "\n";
    const std::vector<uint8_t> b = filling(fill, n, seed);
    bytes.insert(bytes.begin() + long(at), b.begin(), b.end());
    break;
  }
  default:
    RC_LOG() << "the file cut at " << at << " of " << bytes.size() << "\n";
    bytes.resize(at);
    break;
  }
}

bool is_date_text(const std::wstring& t) {
  unsigned d = 0, m = 0, y = 0;
  return t.empty() || (t.size() == 8 && std::swscanf(t.c_str(), L"%2u-%2u-%2u", &d, &m, &y) == 3 &&
                       s_data::is_calendar_date(d, m, y));
}

bool is_time_text(const std::wstring& t) {
  unsigned h = 0, m = 0, s = 0;
  return t.empty() || (t.size() == 8 && std::swscanf(t.c_str(), L"%2u:%2u:%2u", &h, &m, &s) == 3 &&
                       s_data::is_clock_time(h, m, s));
}

bool is_duration_text(const std::wstring& t) {
  unsigned h = 0, m = 0;
  return t.empty() || (t.size() == 5 && std::swscanf(t.c_str(), L"%2u:%2u", &h, &m) == 2 && h < 24 && m < 60);
}

// What a frame publishes is what the line can write.
void check_payloads(const s_frame_payloads& p) {
  if (p.has_time)
    RC_ASSERT(s_data::is_clock_time(p.time.hour, p.time.minute, p.time.second));
  if (p.has_date)
    RC_ASSERT(s_data::is_calendar_date(p.date.day, p.date.month, p.date.year));
  if (p.has_position) {
    RC_ASSERT(s_data::latitude_range.holds(p.position.latitude));
    RC_ASSERT(s_data::longitude_range.holds(p.position.longitude));
  }
  if (p.has_speed)
    RC_ASSERT(s_data::speed_range.holds(p.speed.speed));
  if (p.has_course)
    RC_ASSERT(s_data::course_range.holds(p.course.course));
  for (const auto& t : p.own_temperatures)
    RC_ASSERT(s_data::water_temperature_range.holds(t.temperature));
  for (const auto& t : p.trawl_temperatures)
    RC_ASSERT(s_data::water_temperature_range.holds(t.temperature));
}

} // namespace

RC_GTEST_PROP(tape_damage_property, damage_never_shows_an_impossible_value_and_zeros_add_nothing, ()) {
  s_tape tape;
  tape.frames =
      *rc::gen::resize(12, rc::gen::nonEmpty(rc::gen::container<std::vector<s_tape_frame>>(sound_frame())));
  // Echo data as the sea gives it: mostly quiet, few strong samples.
  for (s_tape_frame& f : tape.frames)
    if (*rc::gen::arbitrary<bool>())
      for (uint32_t i = 0, x = *rc::gen::arbitrary<uint32_t>(); i < f.data.size(); ++i)
        f.data[i] = uint8_t((x = x * 1664525u + 1013904223u) >> 30);
  const std::vector<uint64_t> sound_starts = [&] {
    std::vector<uint64_t> starts;
    for (size_t i = 0; i < tape.frames.size(); ++i)
      starts.push_back(s_test::tape_frame_offset(tape, i));
    return starts;
  }();
  std::vector<uint8_t> bytes = s_test::write_tape(tape);
  const int accidents = *rc::gen::inRange(0, 4);
  for (int i = 0; i < accidents; ++i)
    damage(bytes);
  const bool header_damaged = *rc::gen::arbitrary<bool>();
  if (header_damaged && bytes.size() >= 20) {
    RC_LOG() << "the header's bytes 11 to 20 overwritten with noise\n";
    for (size_t i = 11; i < 20; ++i)
      bytes[i] = *rc::gen::arbitrary<uint8_t>();
  }
  const size_t zeros = *rc::gen::inRange<size_t>(0, 20000);
  const size_t before_zeros = bytes.size();
  RC_LOG() << "the tape of " << tape.frames.size() << " frames holds " << before_zeros << " bytes, then "
           << zeros << " zeros\n";
  bytes.resize(bytes.size() + zeros, 0);

  s_tape_bytes t(bytes);
  if (!t.opened)
    return;
  RC_ASSERT(is_date_text(t.reader.date_text()));
  RC_ASSERT(is_time_text(t.reader.start_text()));
  RC_ASSERT(is_time_text(t.reader.stop_text()));
  RC_ASSERT(is_duration_text(t.reader.duration_text()));

  // A tail of zeros holds no frame: every frame listed starts before it,
  // and the frames end no later than the file does; behind a sound tape,
  // the tape's frames are listed and end where it does.
  RC_ASSERT(t.reader.data_end() <= t.reader.file_size());
  if (accidents == 0 && zeros >= s_ktrb_tape::frame_head_size) {
    std::vector<uint64_t> starts;
    for (size_t i = 0; i < t.reader.frame_count(); ++i)
      starts.push_back(t.reader.frame_offset(i));
    RC_ASSERT(starts == sound_starts);
    RC_ASSERT(t.reader.data_end() == before_zeros);
  }
  for (size_t i = 0; i < t.reader.frame_count(); ++i) {
    RC_ASSERT(t.reader.frame_offset(i) <= t.reader.data_end());
    // (Less than a head at the file's end is listed last, and never reads.)
    const bool partial_head_last =
        i + 1 == t.reader.frame_count() &&
        t.reader.frame_offset(i) + s_ktrb_tape::frame_head_size > t.reader.file_size();
    if (zeros >= s_ktrb_tape::frame_head_size && !partial_head_last)
      RC_ASSERT(t.reader.frame_offset(i) < std::max<uint64_t>(before_zeros, s_ktrb_tape::header_size + 1));
  }

  s_data::s_cfg_sounder_struct config;
  t.reader.build_configuration(&config, 1);
  size_t played = 0;
  do {
    if (t.reader.read_frame()) {
      s_frame_payloads p;
      t.reader.decode(p);
      check_payloads(p);
    }
    RC_ASSERT(++played <= t.reader.frame_count());
  } while (t.reader.next_frame());

  // The chooser lists a duration that is one: the header's, or where its
  // times are none, the frames' span whenever their times tell one.
  const std::wstring listed = t.reader.listed_duration_text();
  RC_ASSERT(is_duration_text(listed));
  uint32_t span = 0;
  RC_ASSERT(!listed.empty() || !t.reader.seconds_to_end(span));
}
