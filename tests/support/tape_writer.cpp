/*
 * Builds tape images byte by byte: a 20-byte file header, then for each frame a 36-byte head, the
 * echo data, a 20-byte sensor block, a 40-byte navigation block when present and 4 trailing bytes.
 * Every byte not set from a field is 0xA5, and numbers are stored little-endian. tape_frame_offset
 * adds up the same sizes, so it must change whenever append_frame does.
 */
#include "tests/support/tape_writer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>

namespace s_core::s_test {

namespace {

constexpr uint8_t unread = 0xA5;
// Indexed by range_index and skip_index; tape_range gives 0 for any index from 10 up.
constexpr uint16_t ranges[10] = {5, 10, 20, 40, 80, 100, 200, 400, 800, 1000};

void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, uint16_t(v));
  put16(p + 2, uint16_t(v >> 16));
}

void put_double(uint8_t* p, double v) {
  const auto bits = std::bit_cast<uint64_t>(v);
  put32(p, uint32_t(bits));
  put32(p + 4, uint32_t(bits >> 32));
}

// Channel 0 takes range byte 8, settings 11 to 14 and start 16; channel 1 takes 20, 23 to 26 and
// 28. The three settings are stored in reverse order, setting3 first.
void put_channel(uint8_t* head, size_t range_at, size_t settings_at, size_t start_at,
                 const s_tape_channel& c) {
  head[range_at] = c.range_index;
  head[settings_at] = c.setting3;
  head[settings_at + 1] = c.setting2;
  head[settings_at + 2] = c.setting1;
  head[settings_at + 3] = c.flag;
  put16(head + start_at, c.start);
}

void append_frame(std::vector<uint8_t>& out, const s_tape_frame& f) {
  uint8_t head[36];
  std::memset(head, unread, sizeof head);
  head[1] = f.mode;
  // A stated_size lets the header disagree with the data actually appended.
  put32(head + 4, f.stated_size.value_or(uint32_t(f.data.size())));
  put_channel(head, 8, 11, 16, f.channel[0]);
  head[9] = f.skip_index;
  put_channel(head, 20, 23, 28, f.channel[1]);
  head[34] = f.navigation ? 1 : 0;
  head[35] = f.trawl_indicator;
  out.insert(out.end(), head, head + sizeof head);
  out.insert(out.end(), f.data.begin(), f.data.end());

  uint8_t sensors[20];
  std::memset(sensors, unread, sizeof sensors);
  put16(sensors + 0, uint16_t(f.sensors.trawl_depth));
  put16(sensors + 2, uint16_t(f.sensors.trawl_temperature));
  put16(sensors + 4, uint16_t(f.sensors.water_temperature));
  sensors[10] = f.sensors.catches;
  sensors[13] = f.sensors.flags;
  sensors[14] = f.sensors.trawl_echo;
  out.insert(out.end(), sensors, sensors + sizeof sensors);

  if (f.navigation) {
    const s_tape_navigation& n = *f.navigation;
    uint8_t nav[40];
    put_double(nav + 0, n.latitude);
    put_double(nav + 8, n.longitude);
    put_double(nav + 16, n.course);
    put_double(nav + 24, n.speed);
    const uint8_t clock[6] = {n.hour, n.minute, n.second, n.day, n.month, n.year};
    std::memcpy(nav + 32, clock, sizeof clock);
    nav[38] = nav[39] = unread;
    out.insert(out.end(), nav, nav + sizeof nav);
  }
  out.insert(out.end(), 4, unread);
}

} // namespace

uint16_t tape_range(uint8_t index) {
  return index < 10 ? ranges[index] : 0;
}

std::vector<uint8_t> tape_echo_data(const s_tape_frame& f, uint8_t seed) {
  const uint32_t r0 = tape_range(f.channel[0].range_index);
  const uint32_t r1 = tape_range(f.channel[1].range_index);
  uint32_t metres = r0;
  if (f.mode == 1)
    metres = r1;
  else if (f.mode == 2)
    metres = std::max(r0 + r1, tape_range(f.skip_index) + r0 + r1);
  // Fifty samples per metre: mode 2 with range indices 1 and 2 and skip index 0 needs 5 + 10 + 20
  // = 35 m, so 1750 bytes.
  std::vector<uint8_t> data(metres * 50);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = uint8_t(seed + i);
  return data;
}

uint64_t tape_frame_offset(const s_tape& tape, size_t i) {
  // The 60 bytes are the head, sensor block and trailer of each earlier frame; an i past the last
  // frame gives the end of the tape.
  uint64_t at = 20;
  for (size_t k = 0; k < i && k < tape.frames.size(); ++k)
    at += 60 + tape.frames[k].data.size() + (tape.frames[k].navigation ? 40 : 0);
  return at;
}

std::vector<uint8_t> write_tape(const s_tape& tape) {
  std::vector<uint8_t> out(20, unread);
  std::memcpy(out.data(), "ECHO_TAPE", 9);
  out[10] = tape.marker;
  // Byte 9 stays 0xA5, between the name and the marker.
  std::memcpy(&out[11], tape.date, 3);
  std::memcpy(&out[14], tape.start, 3);
  std::memcpy(&out[17], tape.stop, 3);
  for (const s_tape_frame& f : tape.frames)
    append_frame(out, f);
  return out;
}

void write_tape_file(const std::filesystem::path& path, const s_tape& tape) {
  const std::vector<uint8_t> bytes = write_tape(tape);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace s_core::s_test
