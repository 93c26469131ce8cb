// Settings of the echo views, alarms and bottom search: kept in the settings
// record for the profile, never sent to a transceiver. A value of channel 0
// also goes to the trawl record where both records have the field, since a
// sounder with a trawl arrangement shows channel 0 from the trawl record.
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {
namespace {

// Stores a value in the channel's own record and, for channel 0, in the
// trawl record's field of the same meaning.
template <class R, class T, class V>
void store_with_trawl(R& r, T s_channel_profile::*own, T s_trawl_profile::*trawl, V value) {
  // The own record always gets the value. The trawl record's field gets it only when r.hf is
  // false. T(value) converts an enum or wider argument to the field's type.
  r.own.*own = T(value);
  if (!r.hf)
    r.sounder.trawl.*trawl = T(value);
}

} // namespace

// Shift and range go to the channel's own record only, with no trawl copy.
void s_echosounder_mgr::on_set_shift_range_snd(channel ch, unsigned short shift, unsigned char range) {
  store_channel(ch, [&](s_channel_records& r) {
    r.own.shift = shift;
    r.own.shift_byte = range;
  });
}

void s_echosounder_mgr::on_set_shift_range_snd_ext(channel ch, unsigned short shift, unsigned char range) {
  store_channel(ch, [&](s_channel_records& r) {
    r.own.shift_ext = shift;
    r.own.shift_byte_ext = range;
  });
}

// Records with hf set have no trawl fields to change. `up` chooses the upper transducer's shift
// and range; otherwise the lower one's fields are set.
void s_echosounder_mgr::on_set_shift_range_trawl(channel ch, bool up, unsigned short shift,
                                                 unsigned char range) {
  store_channel(ch, [&](s_channel_records& r) {
    if (r.hf)
      return;
    (up ? r.sounder.trawl.shift_up : r.sounder.trawl.shift_down) = shift;
    (up ? r.sounder.trawl.shift_byte_up : r.sounder.trawl.shift_byte_down) = range;
  });
}

// The extended view has one window for both transducers: `up` does not matter.
void s_echosounder_mgr::on_set_shift_range_trawl_ext(channel ch, bool, unsigned short shift,
                                                     unsigned char range) {
  store_channel(ch, [&](s_channel_records& r) {
    if (r.hf)
      return;
    r.sounder.trawl.shift_ext = shift;
    r.sounder.trawl.shift_byte_ext = range;
  });
}

// The shallow alarm depth is kept in the own record only, for every kind of channel.
void s_echosounder_mgr::on_enable_depth_alarm_snd(channel ch, int depth) {
  store_channel(ch, [&](s_channel_records& r) { r.own.depth_alarm = depth; });
}

void s_echosounder_mgr::on_enable_danger_depth_alarm_snd(channel ch, int depth) {
  store_channel(ch, [&](s_channel_records& r) { r.own.danger_depth_alarm = depth; });
}

// Both bounds are set together, and only in a trawl record.
void s_echosounder_mgr::on_enable_depth_alarm_ts(channel ch, int up, int down) {
  store_channel(ch, [&](s_channel_records& r) {
    if (r.hf)
      return;
    r.sounder.trawl.depth_alarm_up = up;
    r.sounder.trawl.depth_alarm_down = down;
  });
}

// Maps an alarm index to its file-name slot. Indices below first_trawl_alarm_file go to the own
// record's list. Indices from first_trawl_alarm_file up to alarm_files_count go to the trawl list,
// shifted down; for example, first_trawl_alarm_file + 1 gives trawl alarm_files[1]. Records with
// hf set have no trawl slots, and negative or larger indices give null.
std::wstring* s_echosounder_mgr::alarm_file_of(s_channel_records& r, s_data::e_alarm_files_idx index) {
  const auto slot = static_cast<int32_t>(index);
  if (slot >= 0 && slot < first_trawl_alarm_file)
    return &r.own.alarm_files[slot];
  if (!r.hf && slot >= first_trawl_alarm_file && slot < s_data::alarm_files_count)
    return &r.sounder.trawl.alarm_files[slot - first_trawl_alarm_file];
  return nullptr;
}

void s_echosounder_mgr::on_set_alarm_filename(channel ch, s_data::e_alarm_files_idx index,
                                              const wchar_t* file) {
  // `named` tells whether a slot took the name, so the alarm player is asked to check the file
  // only then. A null file is treated as an empty name.
  bool named = false;
  store_channel(ch, [&](s_channel_records& r) {
    if (std::wstring* slot = alarm_file_of(r, index)) {
      *slot = file ? file : L"";
      named = true;
    }
  });
  // The check is skipped when alarm_player gives null.
  if (const auto player = named ? alarm_player() : nullptr)
    player->check_named(file ? file : L"");
}

void s_echosounder_mgr::on_enable_search_ground(channel ch, bool on) {
  store_channel(ch, [&](s_channel_records& r) {
    store_with_trawl(r, &s_channel_profile::search_on, &s_trawl_profile::search_on, on);
  });
}

void s_echosounder_mgr::on_set_type_search_ground(channel ch, s_sounder::e_type_search type,
                                                  signed char level) {
  // The search type and its level are stored as a pair, each with its trawl copy.
  store_channel(ch, [&](s_channel_records& r) {
    store_with_trawl(r, &s_channel_profile::search_type, &s_trawl_profile::search_type, type);
    store_with_trawl(r, &s_channel_profile::search_level, &s_trawl_profile::search_level, level);
  });
}

void s_echosounder_mgr::on_set_depth_out_channel(channel ch, unsigned char out) {
  store_channel(ch, [&](s_channel_records& r) {
    store_with_trawl(r, &s_channel_profile::depth_out_channel, &s_trawl_profile::depth_out_channel, out);
  });
}

void s_echosounder_mgr::on_set_filter_db(channel ch, short level, bool ext) {
  store_channel(ch, [&](s_channel_records& r) {
    // `ext` chooses the extended view's filter field in both records.
    if (ext)
      store_with_trawl(r, &s_channel_profile::filter_db_ext, &s_trawl_profile::filter_db_ext, level);
    else
      store_with_trawl(r, &s_channel_profile::filter_db, &s_trawl_profile::filter_db, level);
  });
}

void s_echosounder_mgr::on_set_palette_gain(channel ch, signed char gain, bool ext) {
  store_channel(ch, [&](s_channel_records& r) {
    // `ext` chooses the extended view's gain field in both records.
    if (ext)
      store_with_trawl(r, &s_channel_profile::palette_gain_ext, &s_trawl_profile::palette_gain_ext, gain);
    else
      store_with_trawl(r, &s_channel_profile::palette_gain, &s_trawl_profile::palette_gain, gain);
  });
}

void s_echosounder_mgr::on_set_scale_db(channel ch, unsigned char step) {
  store_channel(ch, [&](s_channel_records& r) {
    store_with_trawl(r, &s_channel_profile::scale_db, &s_trawl_profile::scale_db, step);
  });
}

void s_echosounder_mgr::on_set_ping_filter(channel ch, s_sounder::e_snd_filter filter) {
  store_channel(ch, [&](s_channel_records& r) {
    store_with_trawl(r, &s_channel_profile::ping_filter, &s_trawl_profile::ping_filter, filter);
  });
}

void s_echosounder_mgr::on_activate_ext_view(channel ch, unsigned char mode) {
  store_channel(ch, [&](s_channel_records& r) {
    store_with_trawl(r, &s_channel_profile::ext_view, &s_trawl_profile::ext_view, mode);
  });
}

void s_echosounder_mgr::on_set_view_mode_main(channel ch, s_sounder::e_mode_view_main mode) {
  store_channel(ch, [&](s_channel_records& r) {
    // The trawl record gets the mode twice, in view_mode_main and in view_mode_main_copy. The
    // second call writes the same value into the own record again.
    store_with_trawl(r, &s_channel_profile::view_mode_main, &s_trawl_profile::view_mode_main, mode);
    store_with_trawl(r, &s_channel_profile::view_mode_main, &s_trawl_profile::view_mode_main_copy, mode);
  });
}

void s_echosounder_mgr::on_set_view_mode_ext(channel ch, s_sounder::e_mode_view_ext mode) {
  store_channel(ch, [&](s_channel_records& r) {
    store_with_trawl(r, &s_channel_profile::view_mode_ext, &s_trawl_profile::view_mode_ext, mode);
  });
}

// Catch sensors exist only in the trawl record: a channel with hf set keeps nothing, and the own
// record is never changed.
void s_echosounder_mgr::on_show_catch_sensor(channel ch, s_catch_sensor_struct& sensors) {
  store_channel(ch, [&](s_channel_records& r) {
    if (!r.hf)
      r.sounder.trawl.catch_sensors = sensors;
  });
}

} // namespace s_core
