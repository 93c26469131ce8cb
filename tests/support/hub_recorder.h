/*
 * Records each event fired on a sounder and a control delegate bundle as a line of text, together
 * with notes the test adds, in one mutex-guarded list. The constructor adds a watch to every
 * listed delegate. Each watch formats its name and arguments through the show overloads and
 * appends the text. take empties the list, so each event is returned once.
 */
#pragma once
#include <cstdio>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/utf16.h"
#include "shared/control_delegates.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_test {

// Every event fired on the two bundles, as text in firing order:
// "set_power(KTRB1/1, 2)", "view_nav_blocks(1111)", "set_palette(white_theme)".
// Subscribe it after the code under test, as the panels are.
class s_hub_recorder {
public:
  // Only the delegates named here are recorded; one added to a bundle later needs its own line.
  s_hub_recorder(s_gui::s_gui_sounder_delegates& snd, s_gui::s_gui_ctrl_delegates& ctrl) {
    watch(snd.s_set_ranges_sounder_dlgt, "set_ranges_sounder");
    watch(snd.s_set_shift_range_snd_dlgt, "set_shift_range_snd");
    watch(snd.s_set_shift_range_snd_ext_dlgt, "set_shift_range_snd_ext");
    watch(snd.s_set_tvg_dlgt, "set_tvg");
    watch(snd.s_set_power_dlgt, "set_power");
    watch(snd.s_set_fm_dlgt, "set_fm");
    watch(snd.s_set_filter_db_dlgt, "set_filter_db");
    watch(snd.s_set_scale_db_dlgt, "set_scale_db");
    watch(snd.s_set_ping_filter_dlgt, "set_ping_filter");
    watch(snd.s_set_view_mode_main_dlgt, "set_view_mode_main");
    watch(snd.s_set_view_mode_ext_dlgt, "set_view_mode_ext");
    watch(snd.s_set_ranges_trawl_dlgt, "set_ranges_trawl");
    watch(snd.s_set_shift_range_trawl_dlgt, "set_shift_range_trawl");
    watch(snd.s_set_shift_range_trawl_ext_dlgt, "set_shift_range_trawl_ext");
    watch(snd.s_set_trawl_mode_dlgt, "set_trawl_mode");
    watch(snd.s_set_tvg_trawl_dlgt, "set_tvg_trawl");
    watch(snd.s_set_gain_trawl_dlgt, "set_gain_trawl");
    watch(snd.s_show_catch_sensor_dlgt, "show_catch_sensor");
    watch(snd.s_set_cnt_gridlines_dlgt, "set_cnt_gridlines");
    watch(snd.s_set_scrollspeed_dlgt, "set_scrollspeed");
    watch(snd.s_set_palette_dlgt, "set_palette");
    watch(snd.s_change_ext_view_dlgt, "change_ext_view");
    watch(snd.s_activate_ext_view_dlgt, "activate_ext_view");
    watch(snd.s_activate_channel_dlgt, "activate_channel");
    watch(snd.s_snd_installed_dlgt, "snd_installed");
    watch(snd.s_ping_enable_dlgt, "ping_enable");
    watch(snd.s_external_sync_enable_dlgt, "external_sync_enable");
    watch(snd.s_ascope_enable_dlgt, "ascope_enable");
    watch(snd.s_sound_alarm_enable_dlgt, "sound_alarm_enable");
    watch(snd.s_magnifier_trigger_dlgt, "magnifier_trigger");
    watch(snd.s_em_enable_dlgt, "em_enable");
    watch(snd.s_frequency_enable_dlgt, "frequency_enable");
    watch(snd.s_set_dlt_pingrate_dlgt, "set_dlt_pingrate");
    watch(snd.s_set_range_pingrate_dlgt, "set_range_pingrate");
    watch(snd.s_set_history_packets_dlgt, "set_history_packets");
    watch(snd.s_set_12db_dlgt, "set_12db");
    watch(snd.s_set_gain_dlgt, "set_gain");
    watch(snd.s_set_velocity_dlgt, "set_velocity");
    watch(snd.s_set_depth_out_channel_dlgt, "set_depth_out_channel");
    watch(snd.s_enable_search_ground_dlgt, "enable_search_ground");
    watch(snd.s_set_type_search_ground_dlgt, "set_type_search_ground");
    watch(snd.s_enable_depth_alarm_snd_dlgt, "enable_depth_alarm_snd");
    watch(snd.s_enable_depth_alarm_ts_dlgt, "enable_depth_alarm_ts");
    watch(snd.s_enable_danger_depth_alarm_snd_dlgt, "enable_danger_depth_alarm_snd");
    watch(snd.s_set_alarm_filename_dlgt, "set_alarm_filename");
    watch(snd.s_play_sound_alarm_dlgt, "play_sound_alarm");

    watch(ctrl.s_vactive_tab_num_dlgt, "vactive_tab_num");
    watch(ctrl.s_chg_theme_dlgt, "chg_theme");
    watch(ctrl.s_settings_dlgt, "settings");
    watch(ctrl.s_listfiles_dlgt, "listfiles");
    watch(ctrl.s_screenshots_dlgt, "screenshots");
    watch(ctrl.s_profile_dlgt, "profile");
    watch(ctrl.s_save_curr_profile_dlgt, "save_curr_profile");
    watch(ctrl.s_ctrlpanel_pos_dlgt, "ctrlpanel_pos");
    watch(ctrl.s_movemainwnd_dlgt, "movemainwnd");
    watch(ctrl.s_exit_dlgt, "exit");
    watch(ctrl.s_player_enable_dlgt, "player_enable");
    watch(ctrl.s_set_player_speed_dlgt, "set_player_speed");
    watch(ctrl.s_choosed_file_dlgt, "choosed_file");
    watch(ctrl.s_recorder_set_type_record_dlgt, "recorder_set_type_record");
    watch(ctrl.s_recorder_enable_type_sample_dlgt, "recorder_enable_type_sample");
    watch(ctrl.s_view_nav_blocks_dlgt, "view_nav_blocks");
    watch(ctrl.s_view_snd_blocks_dlgt, "view_snd_blocks");
    watch(ctrl.s_view_tw_blocks_dlgt, "view_tw_blocks");
    watch(ctrl.s_view_trn_blocks_dlgt, "view_trn_blocks");
    watch(ctrl.s_set_default_settings_dlgt, "set_default_settings");
  }

  // Something else that happened, in its place among the events.
  void note(std::string text) {
    // Uses the same lock as the watches, so a note lands between the events appended before and
    // after it.
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back(std::move(text));
  }

  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Swaps in an empty list, so a second call returns only what came after.
    return std::exchange(m_events, {});
  }

  // The events whose text begins with `prefix`.
  std::vector<std::string> take_matching(const std::string& prefix) {
    // Built from take, so events that do not match are dropped too, not left for a later call.
    std::vector<std::string> out;
    for (auto& e : take())
      if (e.rfind(prefix, 0) == 0)
        out.push_back(std::move(e));
    return out;
  }

private:
  // Adapts a lambda to the delegate interface; its argument types mirror the hub's, so one
  // template serves every delegate.
  template <class... A> class s_watch final : public tpl_i_delegate<A...> {
  public:
    explicit s_watch(std::function<void(A...)> f) : m_f(std::move(f)) {}
    void invoke(A... args) override { m_f(args...); }

  private:
    std::function<void(A...)> m_f;
  };

  template <class... A> void watch(tpl_s_delegate<A...>& hub, const char* name) {
    hub.add(new s_watch<A...>([this, name](A... args) {
      std::ostringstream text;
      text << name << "(";
      const char* sep = "";
      ((text << sep << show(args), sep = ", "), ...);
      text << ")";
      // Formatting runs outside the lock; only the push is guarded, so watches fired from several
      // threads each append whole lines.
      std::lock_guard<std::mutex> lock(m_lock);
      m_events.push_back(text.str());
    }));
  }

  static std::string show(const s_gui::i_id_trn_channel* ch) {
    // A channel shows as its device id and channel number, and a null one as null.
    return ch ? s_platform::to_utf8(ch->get_device_id()) + "/" + std::to_string(ch->get_channel()) : "null";
  }
  static std::string show(bool v) { return v ? "1" : "0"; }
  static std::string show(double v) {
    char text[32];
    // %g drops trailing zeros: 0.5 shows as 0.5, 2.0 as 2, and 1000000.0 as 1e+06.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
  }
  static std::string show(const wchar_t* v) { return v ? s_platform::to_utf8(v) : "null"; }
  static std::string show(const char* v) { return v ? v : "null"; }
  // A sounder configuration shows only its source id.
  static std::string show(const s_data::s_cfg_sounder_struct& c) { return s_platform::to_utf8(c.source_id); }
  static std::string show(const s_nav_blocks_struct& b) {
    // Flags appear in field order: time and speed on with the rest off give 1010.
    return bits({b.time, b.coordinates, b.speed, b.heading});
  }
  static std::string show(const s_snd_blocks_struct& b) { return bits({b.temperature}); }
  static std::string show(const s_trawl_blocks_struct& b) {
    return bits({b.temperature, b.depth, b.catches});
  }
  static std::string show(const s_trn_blocks_struct& b) {
    return bits({b.gain, b.tvg, b.filter, b.velocity, b.power, b.alarm});
  }
  static std::string show(const s_catch_sensor_struct& b) {
    // The four sensors appear in index order, one digit each.
    return bits({b.sensor[0], b.sensor[1], b.sensor[2], b.sensor[3]});
  }
  static std::string show(const s_data::s_message_struct&) { return "message"; }
  // Only whether a view was passed is shown.
  static std::string show(s_gui::i_echo_channel* v) { return v ? "view" : "null"; }
  template <class T>
  static std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>, std::string> show(T v) {
    return std::to_string(static_cast<long long>(v));
  }

  static std::string bits(std::initializer_list<bool> flags) {
    std::string out;
    for (bool f : flags)
      out += f ? '1' : '0';
    return out;
  }

  std::mutex m_lock;
  // Events and notes in the order they were appended, guarded by m_lock.
  std::vector<std::string> m_events;
};

} // namespace s_core::s_test
