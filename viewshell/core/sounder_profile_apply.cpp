// The sounder part of a profile, fired through the sounder bundle exactly as
// if the operator made each change, so the manager, the panels and the pages
// all take it in.
#include <algorithm>
#include <utility>

#include "shared/i_device.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/core/view_ranges.h"

namespace s_core {
namespace {

using s_gui::s_gui_sounder_delegates;
using s_gui::s_id_trn_channel;

void apply_channel(s_gui_sounder_delegates& b, const s_id_trn_channel& ch, const s_channel_profile& c) {
  b.s_set_view_mode_main_dlgt.invoke(&ch, c.view_mode_main);
  b.s_set_view_mode_ext_dlgt.invoke(&ch, c.view_mode_ext);
  b.s_activate_ext_view_dlgt.invoke(&ch, uint8_t(c.ext_view));
  b.s_set_shift_range_snd_dlgt.invoke(&ch, c.shift, c.shift_byte);
  b.s_set_shift_range_snd_ext_dlgt.invoke(&ch, c.shift_ext, c.shift_byte_ext);
  b.s_set_12db_dlgt.invoke(&ch, c.add_12db);
  b.s_set_gain_dlgt.invoke(&ch, c.gain, c.gain_auto);
  b.s_set_tvg_dlgt.invoke(&ch, c.tvg);
  b.s_set_fm_dlgt.invoke(&ch, c.fm);
  b.s_set_power_dlgt.invoke(&ch, c.power);
  b.s_set_scale_db_dlgt.invoke(&ch, c.scale_db);
  b.s_set_filter_db_dlgt.invoke(&ch, c.filter_db, false);
  b.s_set_filter_db_dlgt.invoke(&ch, c.filter_db_ext, true);
  b.s_set_palette_gain_dlgt.invoke(&ch, c.palette_gain, false);
  b.s_set_palette_gain_dlgt.invoke(&ch, c.palette_gain_ext, true);
  b.s_set_ping_filter_dlgt.invoke(&ch, c.ping_filter);
  for (int32_t i = 0; i < first_trawl_alarm_file; ++i)
    b.s_set_alarm_filename_dlgt.invoke(&ch, s_data::e_alarm_files_idx(i), c.alarm_files[i].c_str());
  b.s_enable_depth_alarm_snd_dlgt.invoke(&ch, c.depth_alarm);
  b.s_enable_danger_depth_alarm_snd_dlgt.invoke(&ch, c.danger_depth_alarm);
  b.s_set_type_search_ground_dlgt.invoke(&ch, c.search_type, c.search_level);
  b.s_enable_search_ground_dlgt.invoke(&ch, c.search_on);
  b.s_set_depth_out_channel_dlgt.invoke(&ch, c.depth_out_channel);
}

// Whether a trawl panel's layout shows the direction of a trawl mode: both
// views for up and down, else the mode's view alone or with the extended
// view or the graph.
bool layout_fits(s_sounder::e_trawl_mode mode, int32_t layout) {
  switch (mode) {
  case s_sounder::e_trawl_mode::upper: return layout == 1 || layout == 5 || layout == 6;
  case s_sounder::e_trawl_mode::lower: return layout == 0 || layout == 3 || layout == 4;
  case s_sounder::e_trawl_mode::upper_lower: return layout == 2;
  }
  return false;
}

// The record's trawl mode first, which lays the panel out for it; then the
// record's layout where it shows that mode (a record kept while the mode
// changed holds the layout of the mode before). A sounder shown without a
// record of its own (a replayed one the installation lacks) keeps the mode
// its transducer gave it. The second main-view copy stays as the sounder
// has it.
void apply_trawl(s_gui_sounder_delegates& b, const s_id_trn_channel& ch, const s_trawl_profile& t,
                 bool held) {
  const bool mode_held = held && int32_t(t.trawl_mode) >= int32_t(s_sounder::e_trawl_mode::upper) &&
                         int32_t(t.trawl_mode) <= int32_t(s_sounder::e_trawl_mode::upper_lower);
  if (mode_held)
    b.s_set_trawl_mode_dlgt.invoke(&ch, t.trawl_mode);
  if (!mode_held || layout_fits(t.trawl_mode, t.ext_view))
    b.s_activate_ext_view_dlgt.invoke(&ch, uint8_t(t.ext_view));
  b.s_set_view_mode_main_dlgt.invoke(&ch, t.view_mode_main);
  b.s_set_view_mode_ext_dlgt.invoke(&ch, t.view_mode_ext);
  b.s_set_shift_range_trawl_dlgt.invoke(&ch, true, t.shift_up, t.shift_byte_up);
  b.s_set_shift_range_trawl_dlgt.invoke(&ch, false, t.shift_down, t.shift_byte_down);
  b.s_set_shift_range_trawl_ext_dlgt.invoke(&ch, false, t.shift_ext, t.shift_byte_ext);
  b.s_set_gain_dlgt.invoke(&ch, t.gain, t.gain_auto);
  b.s_set_12db_dlgt.invoke(&ch, t.add_12db);
  b.s_set_tvg_trawl_dlgt.invoke(&ch, true, t.tvg_up);
  b.s_set_tvg_trawl_dlgt.invoke(&ch, false, t.tvg_down);
  b.s_set_gain_trawl_dlgt.invoke(&ch, true, t.gain_up);
  b.s_set_gain_trawl_dlgt.invoke(&ch, false, t.gain_down);
  b.s_set_scale_db_dlgt.invoke(&ch, t.scale_db);
  b.s_set_filter_db_dlgt.invoke(&ch, t.filter_db, false);
  b.s_set_filter_db_dlgt.invoke(&ch, t.filter_db_ext, true);
  b.s_set_palette_gain_dlgt.invoke(&ch, t.palette_gain, false);
  b.s_set_palette_gain_dlgt.invoke(&ch, t.palette_gain_ext, true);
  b.s_set_ping_filter_dlgt.invoke(&ch, t.ping_filter);
  for (int32_t i = 0; i < s_data::alarm_files_count - first_trawl_alarm_file; ++i)
    b.s_set_alarm_filename_dlgt.invoke(&ch, s_data::e_alarm_files_idx(first_trawl_alarm_file + i),
                                       t.alarm_files[i].c_str());
  b.s_enable_depth_alarm_ts_dlgt.invoke(&ch, t.depth_alarm_up, t.depth_alarm_down);
  b.s_set_type_search_ground_dlgt.invoke(&ch, t.search_type, t.search_level);
  b.s_enable_search_ground_dlgt.invoke(&ch, t.search_on);
  b.s_set_depth_out_channel_dlgt.invoke(&ch, t.depth_out_channel);
  s_catch_sensor_struct sensors = t.catch_sensors;
  b.s_show_catch_sensor_dlgt.invoke(&ch, sensors);
}

// A sounder shown: its id, the channels it has, and whether the record
// applied to it is its own.
struct s_sounder_channels {
  std::wstring id;
  s_sounder_kinds kinds;
  bool held = true;
};

s_sounder_kinds kinds_of(const s_data::s_cfg_sounder_struct& c) {
  return {c.hf_channel_kind != 0, c.lf_channel_kind != 0, c.trawl_type != 0};
}

// The sounders shown (the installed ones, or in player mode the replayed
// ones) with their records in `record`, slot by slot in the order shown. A
// replayed sounder takes the record of the installed sounder of its id; one
// the installation lacks (a recording from another vessel, a tape) has none.
// Views without a record get ranges from the profile as it came.
std::vector<s_sounder_channels> shown_channels(s_profile_settings& record,
                                               const std::vector<s_sounder_entry>& installed,
                                               const std::vector<s_sounder_entry>* replayed) {
  const std::vector<s_sounder_entry>& shown = replayed ? *replayed : installed;
  const s_profile_settings profile = record;
  std::vector<s_sounder_channels> sounders;
  std::vector<s_sounder_kinds> kinds;
  for (size_t k = 0; k < shown.size() && k < size_t(profile_sounders); ++k) {
    const s_data::s_cfg_sounder_struct& c = shown[k].config;
    sounders.push_back({c.source_id, kinds_of(c)});
    kinds.push_back(sounders.back().kinds);
    if (!replayed)
      continue;
    const auto own = std::find_if(installed.begin(), installed.end(), [&](const s_sounder_entry& e) {
      return e.config.source_id == c.source_id;
    });
    const size_t slot = size_t(own - installed.begin());
    const bool held = own != installed.end() && slot < size_t(profile_sounders);
    record.sounders[k] = held ? profile.sounders[slot] : s_sounder_profile{};
    sounders.back().held = held;
  }
  fill_missing_ranges(record, kinds, profile);
  return sounders;
}

} // namespace

void s_echosounder_mgr::apply_profile(const s_profile_settings& source) {
  apply_profile_part(source, true);
}

void s_echosounder_mgr::apply_channel_profile(const s_profile_settings& source) {
  apply_profile_part(source, false);
}

void s_echosounder_mgr::apply_profile_part(const s_profile_settings& source, bool whole) {
  // A copy: the handlers fired below write into the application's record,
  // which may be the one being applied.
  s_profile_settings record = copy_settings(source);
  std::vector<s_sounder_channels> sounders;
  s_gui_sounder_delegates* bundle;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_applying_profile = true;
    m_forced_pingrate_due = false;
    bundle = m_bundle;
    const bool player = is_player_locked();
    sounders = shown_channels(record, m_installed, player ? &m_replayed : nullptr);
    // The records of sounders and channels this installation lacks are kept
    // too: the handlers below store only what they are fired for, and a
    // transceiver added later finds its records as the profile held them.
    // The player stores nothing, as the handlers do not.
    if (!player)
      for (int i = 0; i < profile_sounders; ++i)
        m_settings->sounders[i] = record.sounders[i];
  }
  // Cleared however the firing ends.
  struct s_applying {
    s_echosounder_mgr& mgr;
    ~s_applying() {
      std::lock_guard<std::mutex> lock(mgr.m_lock);
      mgr.m_applying_profile = false;
    }
  };

  {
    s_applying applying{*this};
    if (bundle) {
      for (size_t i = 0; i < sounders.size(); ++i) {
        const s_sounder_channels& s = sounders[i];
        const s_sounder_profile& p = record.sounders[i];
        if (s.kinds.hf)
          apply_channel(*bundle, s_id_trn_channel(s.id.c_str(), 1), p.hf);
        if (s.kinds.lf && s.kinds.trawl)
          apply_trawl(*bundle, s_id_trn_channel(s.id.c_str(), 0), p.trawl, s.held);
        else if (s.kinds.lf)
          apply_channel(*bundle, s_id_trn_channel(s.id.c_str(), 0), p.lf);
      }
      if (whole) {
        bundle->s_set_dlt_pingrate_dlgt.invoke(record.dlt_pingrate);
        bundle->s_set_range_pingrate_dlgt.invoke(record.range_pingrate);
        bundle->s_set_velocity_dlgt.invoke(double(record.velocity));
        bundle->s_external_sync_enable_dlgt.invoke(record.external_sync);
      }
    }
    bool pingrate_due;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      pingrate_due = std::exchange(m_forced_pingrate_due, false);
    }
    if (pingrate_due)
      send_forced_pingrate_now();
  }
  // One settings frame per sounder for everything the apply changed.
  for (s_devices::i_device* device : installed_devices(true))
    device->set_param(L"cmd", nullptr);
}

} // namespace s_core
