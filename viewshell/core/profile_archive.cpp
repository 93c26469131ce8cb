/*
 * Maps a profile record to and from a flat archive blob. serialize_profile_settings walks the
 * record part by part, and each helper calls the archive functions on every field in a fixed
 * order. That sequence is the same whether the archive is measuring, writing or reading. The order
 * is the blob's layout, so moving, adding or removing a call changes the format for every stored
 * profile. The narrow-string pair is called back to back on the palette, and each acts only in its
 * own modes, which lets one walk serve all three.
 */
#include "viewshell/core/profile_archive.h"

#include <cstring>
#include <string_view>

#include "protocol/archive_fields.h"

namespace s_core {
namespace {

using s_proto::archive_block;
using s_proto::archive_text;
using s_proto::archive_value;
using s_proto::s_archive;

// An enumeration that the blob keeps in one byte.
template <class E> void archive_byte_enum(s_archive& ar, E& value) {
  // On write or measure, the byte carries the enum's value cast down to eight bits, and only on
  // read is the value replaced, so a value must fit in a byte to round-trip.
  auto byte = static_cast<uint8_t>(value);
  archive_value(ar, byte);
  if (ar.mode == s_proto::archive_read)
    value = static_cast<E>(byte);
}

void archive_channel(s_archive& ar, s_channel_profile& c) {
  archive_value(ar, c.view_mode_main);
  archive_value(ar, c.view_mode_ext);
  archive_value(ar, c.ext_view);
  archive_value(ar, c.ping_filter);
  archive_value(ar, c.fm);
  archive_value(ar, c.power);
  archive_value(ar, c.tvg);
  archive_value(ar, c.add_12db);
  archive_value(ar, c.depth_alarm);
  archive_value(ar, c.danger_depth_alarm);
  archive_value(ar, c.filter_db);
  archive_value(ar, c.filter_db_ext);
  archive_value(ar, c.scale_db);
  archive_value(ar, c.palette_gain);
  archive_value(ar, c.shift_byte);
  archive_value(ar, c.shift_byte_ext);
  archive_value(ar, c.palette_gain_ext);
  archive_value(ar, c.shift);
  archive_value(ar, c.shift_ext);
  archive_value(ar, c.reserved_3);
  archive_value(ar, c.gain);
  archive_value(ar, c.reserved_4);
  archive_value(ar, c.gain_auto);
  archive_value(ar, c.search_type);
  archive_value(ar, c.search_level);
  archive_value(ar, c.search_on);
  archive_value(ar, c.depth_out_channel);
  // Each of the channel's alarm file names follows the numeric fields, in array order.
  for (auto& file : c.alarm_files)
    archive_text(ar, file);
}

void archive_trawl(s_archive& ar, s_trawl_profile& t) {
  archive_value(ar, t.view_mode_main);
  archive_value(ar, t.view_mode_main_copy);
  archive_value(ar, t.view_mode_ext);
  archive_value(ar, t.ext_view);
  archive_value(ar, t.ping_filter);
  archive_value(ar, t.tvg_up);
  archive_value(ar, t.tvg_down);
  archive_value(ar, t.gain_up);
  archive_value(ar, t.gain_down);
  archive_value(ar, t.add_12db);
  archive_value(ar, t.depth_alarm_up);
  archive_value(ar, t.depth_alarm_down);
  archive_value(ar, t.reserved_1);
  archive_value(ar, t.trawl_mode);
  archive_value(ar, t.filter_db);
  archive_value(ar, t.filter_db_ext);
  archive_value(ar, t.scale_db);
  archive_value(ar, t.palette_gain);
  archive_value(ar, t.shift_byte_up);
  archive_value(ar, t.shift_byte_down);
  archive_value(ar, t.shift_byte_ext);
  archive_value(ar, t.palette_gain_ext);
  archive_value(ar, t.shift_up);
  archive_value(ar, t.shift_down);
  archive_value(ar, t.shift_ext);
  archive_value(ar, t.reserved_4);
  archive_value(ar, t.gain);
  archive_value(ar, t.reserved_5);
  archive_value(ar, t.gain_auto);
  archive_value(ar, t.search_type);
  archive_value(ar, t.search_level);
  archive_value(ar, t.search_on);
  archive_value(ar, t.depth_out_channel);
  archive_value(ar, t.reserved_6);
  // Every sensor flag is stored as its own value, before the alarm file names.
  for (bool& sensor : t.catch_sensors.sensor)
    archive_value(ar, sensor);
  for (auto& file : t.alarm_files)
    archive_text(ar, file);
}

void archive_view(s_archive& ar, s_view_profile& v) {
  archive_value(ar, v.nav_blocks.time);
  archive_value(ar, v.nav_blocks.coordinates);
  archive_value(ar, v.nav_blocks.speed);
  archive_value(ar, v.nav_blocks.heading);
  archive_value(ar, v.snd_blocks.temperature);
  archive_value(ar, v.trawl_blocks.temperature);
  archive_value(ar, v.trawl_blocks.depth);
  archive_value(ar, v.trawl_blocks.catches);
  archive_value(ar, v.trn_blocks.gain);
  archive_value(ar, v.trn_blocks.tvg);
  archive_value(ar, v.trn_blocks.filter);
  archive_value(ar, v.trn_blocks.velocity);
  archive_value(ar, v.trn_blocks.power);
  archive_value(ar, v.trn_blocks.alarm);
  archive_value(ar, v.window_rect.x);
  archive_value(ar, v.window_rect.y);
  archive_value(ar, v.window_rect.width);
  archive_value(ar, v.window_rect.height);
  archive_value(ar, v.ctrl_panel_side);
  archive_value(ar, v.active_tab);
  archive_value(ar, v.theme_variant);
  archive_value(ar, v.reserved);
  archive_value(ar, v.scroll_speed);
  archive_value(ar, v.grid_lines);
  archive_value(ar, v.extension_panel);
  archive_value(ar, v.ascope_on);
  archive_value(ar, v.sound_alarms_on);
  // Only one of these two calls acts in any given mode: write covers writing and measuring, and
  // read covers reading.
  archive_write_narrow_string(v.palette, ar);
  archive_read_narrow_string(v.palette, ar);
}

void archive_record_play(s_archive& ar, s_record_play_profile& r) {
  archive_value(ar, r.player_speed);
  archive_value(ar, r.record_file_size);
  archive_byte_enum(ar, r.record_type);
  archive_value(ar, r.record_nav);
}

} // namespace

void archive_write_narrow_string(const std::string& text, s_proto::s_archive& ar) {
  if (ar.mode != s_proto::archive_write && ar.mode != s_proto::archive_measure)
    return;
  // Text after the first NUL is dropped, so the stored string never holds one.
  const std::string_view shown = std::string_view(text).substr(0, text.find('\0'));
  const uint64_t n = shown.size();
  if (ar.mode == s_proto::archive_measure) {
    // Measuring only grows ar.limit by the bytes a write would take: a 4-byte count, the text and
    // one zero byte, so "abc" counts 8.
    ar.limit += static_cast<uint32_t>(n + 5);
    return;
  }
  // If the whole string does not fit, nothing is written and pos stays where it was.
  if (!s_proto::archive_fits(ar, n + 5))
    return;
  const auto count = static_cast<uint32_t>(n);
  // The count is copied in host byte order.
  std::memcpy(ar.buf + ar.pos, &count, 4);
  if (n)
    std::memcpy(ar.buf + ar.pos + 4, shown.data(), n);
  ar.buf[ar.pos + 4 + n] = 0;
  ar.pos += static_cast<uint32_t>(n + 5);
}

void archive_read_narrow_string(std::string& text, s_proto::s_archive& ar) {
  if (ar.mode != s_proto::archive_read)
    return;
  // n stays 0 when even the count does not fit; the next check then fails for 5 bytes and stops
  // the read.
  uint32_t n = 0;
  if (s_proto::archive_fits(ar, 4))
    std::memcpy(&n, ar.buf + ar.pos, 4);
  if (!s_proto::archive_fits(ar, 4 + uint64_t(n) + 1))
    return s_proto::archive_read_stop(ar);
  // The terminating zero byte is stepped over without being read.
  text.assign(reinterpret_cast<const char*>(ar.buf + ar.pos + 4), n);
  ar.pos += 4 + n + 1;
}

bool serialize_profile_settings(s_profile_settings& record, s_proto::s_archive& ar, uint8_t version) {
  // Any other version returns false before the archive is touched.
  if (version != profile_version)
    return false;
  // Every sounder slot, in array order, contributes hf, then lf, then trawl.
  for (auto& sounder : record.sounders) {
    archive_channel(ar, sounder.hf);
    archive_channel(ar, sounder.lf);
    archive_trawl(ar, sounder.trawl);
  }
  archive_value(ar, record.dlt_pingrate);
  archive_value(ar, record.range_pingrate);
  archive_value(ar, record.velocity);
  archive_value(ar, record.external_sync);
  archive_view(ar, record.view);
  archive_record_play(ar, record.record_play);
  return true;
}

} // namespace s_core
