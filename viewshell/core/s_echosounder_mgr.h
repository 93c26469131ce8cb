#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "shared/i_device_enum.h"
#include "shared/i_storage_packets.h"
#include "shared/s_data_sounder.h"
#include "shared/s_variant.h"
#include "shared/sounder_delegates.h"
#include "viewshell/core/i_sounder_liveness.h"
#include "viewshell/core/replay_liveness.h"
#include "viewshell/core/s_alarm_player.h"
#include "viewshell/core/s_echosounder_mgr_exeption.h"
#include "viewshell/core/s_profile_settings.h"

namespace s_core::s_devices {
class i_device;
class i_unitmaster;
} // namespace s_core::s_devices

namespace s_core {

// One installed or replayed sounder.
struct s_sounder_entry {
  // Its last configuration report; the defaults (LF 50000 Hz, HF 200000 Hz,
  // no channels) until the device or the transceiver tells otherwise.
  s_data::s_cfg_sounder_struct config;
  // One reference held by the manager; null for a replayed sounder.
  s_devices::i_device* device = nullptr;
  uint8_t online = 0;
  // Went offline because its lines stopped (not for want of a report): its
  // next line brings it back.
  bool lost = false;
  uint16_t update_counter = 0; // redraws it took part in since the last liveness reset
  // Its own lines since the last liveness reset: what the check judges it by,
  // so a sounder that just came back is not held to the others' redraws.
  uint16_t lines_since_check = 0;
  // Channel bit sets: bit 0 channel 0 (LF), bit 4 channel 1 (HF).
  uint8_t fresh_bits = 0;
  uint8_t enabled_bits = 0; // the channels the operator has switched on
  // Its state's hand-overs to the UI thread, numbered as the state changed,
  // and the newest one fired: threads may hand over out of that order.
  uint32_t handed = 0;
  uint32_t fired = 0;
};

// The application's single owner of the transceivers: up to four sounder
// devices ("KTRBn") and the record player ("PLAYER"). It keeps one entry per
// sounder with its last "CFS1" report, turns the operator's settings (the
// sounder bundle's events) into sounder parameters and stores them in the
// application's settings record, and applies a profile's sounder part.
// It also paces the redraw of the echograms (once every online sounder has
// a new line on each of its enabled channels), declares a sounder lost when
// none of its own lines came within a check window, and plays the alarm sounds.
//
// The application owns it by value and drives it: construction, init while
// the screen is built, connect_delegates and the "CFS1" subscription when it
// binds, set_work_mode when the player goes on or off; at shutdown
// unsubscribe "CFS1" first, then disconnect_delegates and done.
//
// Threads: the UI thread (operator events, profile apply, work mode,
// connection and shutdown), the packet store's dispatcher ("CFS1" reports,
// the range ping period it fires, the frequency panels' echo lines and
// alarms), bottom search (alarms) and the housekeeping thread (tick). One
// lock, m_lock, guards the entries, the flags, the liveness state, the work
// mode and what the manager writes into the settings record. Nothing is
// called under it: devices get their parameters, delegates are fired, the
// redraw is requested and the alarm player is entered after it is released,
// so it is never taken while another lock is held by the manager (lock
// order: m_lock is a leaf; the alarm player has its own). The installed
// list and the player device change only in init and done, on the UI thread
// with no other thread in the manager, so a device pointer read under the
// lock may be used after it is released.
//
// The events it fires on the dispatcher ("CFS1" reports, lines that bring a
// lost sounder back) and on the housekeeping thread (a sounder lost) reach
// hubs that the UI thread rewrites (the frequency panels are made again
// when the player goes on or off): with a hand-over given to init they are
// fired from there, on the UI thread, reading the bundle as it is then.
class s_echosounder_mgr : public s_proto::i_listener_event_packet,
                          public s_devices::i_device_enum,
                          public i_sounder_liveness {
public:
  static constexpr size_t max_sounders = 4;
  static constexpr uint32_t work_mode_live = 0;
  static constexpr uint32_t work_mode_player = 1;
  static constexpr uint8_t lf_bit = 0x01;
  static constexpr uint8_t hf_bit = 0x10;
  // A liveness period; a check runs at most every second period.
  static constexpr int32_t liveness_period_ms = 5000;
  static constexpr int32_t tick_ms = 1000;

  // Asks the root control to be drawn again.
  using redraw_request = std::function<void()>;
  // Runs work on the thread that owns the bundles' hubs, later.
  using hand_over = std::function<void(std::function<void()>)>;

  // `settings` is the application's record; it outlives the manager.
  s_echosounder_mgr(const wchar_t* module_folder, s_profile_settings* settings);
  virtual ~s_echosounder_mgr();
  s_echosounder_mgr(const s_echosounder_mgr&) = delete;
  s_echosounder_mgr& operator=(const s_echosounder_mgr&) = delete;

  // Keeps the redraw request, forms the alarm folder, creates the alarm
  // player on it and takes the sounders, then the player, from the device
  // controller. The alarm sounds go to `sound`; without one, to the sound
  // card. Events of other threads go through `to_ui`; without one they are
  // fired where they arise.
  void init(s_devices::i_unitmaster* unitmaster, redraw_request redraw_root,
            std::unique_ptr<s_platform::i_sound_player> sound = nullptr, hand_over to_ui = nullptr);

  // Where the alarm sounds are: "Alarm" beside the program folder (the
  // module folder less its last 4 characters, "bin/"). Empty before init.
  std::wstring get_alarm_folder() const;

  // The device controller's walk: installs the first four "KTRBn" devices
  // (with their "config" answer) and keeps the last "PLAYER" device.
  void on_device(const wchar_t* type_id, const wchar_t* device_id, s_devices::i_device* device,
                 int mode) override;

  // Subscribes (and removes) the operator-setting handlers on the bundle.
  // Connect the manager before panels and dialogs, so that on a shared event
  // its handler runs first.
  void connect_delegates(s_gui::s_gui_sounder_delegates* bundle);
  void disconnect_delegates(s_gui::s_gui_sounder_delegates* bundle);

  // "CFS1" reports; other packets are ignored.
  void on_packet(s_proto::i_packet* packet) override;

  // A frequency panel took in an echo line of `ch` stamped `timestamp`: the
  // echograms are redrawn once every online sounder has a new line on each
  // of its enabled channels, or at once when a channel brings a second line
  // before the others caught up. In player mode every line redraws, and the
  // stamps are the recording's clock: a replayed sounder is lost as
  // s_replay_liveness judges it, told to the panels (as a replayed one, "is
  // new" 1) and back with its next line or report.
  virtual void on_history_packets(const s_gui::i_id_trn_channel* ch, std::uint64_t timestamp);

  // Asks for a redraw and, in live mode, counts it for every sounder that
  // brought a line to it. Throws "to early update screen" before init gave
  // the redraw request.
  void update_screen();

  // The housekeeping pass, `elapsed_ms` of the steady clock after the one
  // before: the alarm repeat, then the liveness cycle. A sounder that pings
  // with a channel on and took part in no redraw for a whole check window
  // is lost: offline, told to the panels and logged, until its next line or
  // "CFS1" report. Without local control (a client station) a sounder whose
  // lines came is judged the same way, whatever this station's ping button
  // says. The periods are the clock's: passes that a loaded machine runs
  // late stretch no check window.
  void tick(int32_t elapsed_ms = tick_ms);

  // The source of every sounder's lines went (a client station lost its
  // sharing server): each online sounder is lost at once, as a silent one
  // is at a check (logged with `reason`, told to the panels), until its
  // next line. Nothing in player mode.
  void lose_all(const wchar_t* reason) override;

  // Live (0) or player (1): forgets the replayed sounders; live restarts the
  // liveness cycle, player stops it (the recording's clock judges instead).
  void set_work_mode(uint32_t mode);
  uint32_t get_work_mode() const;

  // The liveness cycle starts afresh: the application calls it before it
  // subscribes the manager to "CFS1".
  void restart_liveness();
  // No liveness checks from here on: the application calls it as it stops
  // listening to the store.
  void stop_liveness();

  // The sounders of the current mode (replayed ones in player mode, placed
  // as replay_place_locked says) in list order, as copies taken under the lock; a copy's device is lent (the
  // manager keeps the reference until done). An index past the count throws
  // "illegal index installed sounder".
  size_t get_installed_count() const;
  s_sounder_entry get_installed_sounder(size_t index) const;

  // The player device with a reference added for the caller, or null.
  s_devices::i_device* get_player_device() const;

  // Releases every device and forgets every sounder.
  void done();

  // Whether this station controls its transceivers, and whether it may
  // hold their connections (sent as "set_can_connect" to every installed
  // sounder, in every mode): a station whose own transceivers decide its
  // role connects them without controlling them. The application calls it
  // only when either changes.
  void set_local_control(bool on, bool can_connect);
  void set_local_control(bool on) { set_local_control(on, on); }
  bool get_local_control() const;
  bool get_can_connect() const;

  bool is_ping_enabled() const;
  bool is_sound_alarm_enabled() const;

  // A copy of `record` taken under the lock: the manager writes into the
  // application's record from other threads, so that record is read only
  // through here.
  s_profile_settings copy_settings(const s_profile_settings& record) const;

  // The sounder part of a profile: the channels of every sounder of the
  // current mode get their records through the bundle's events, then the ping periods, the
  // sound velocity and the external synchronisation; the settings frames are
  // held back meanwhile and asked for once per sounder at the end.
  void apply_profile(const s_profile_settings& record);
  // Its channel part alone, for views made again: the channels of the
  // sounders of the current mode get their records. In player mode a
  // replayed sounder takes the record of the installed sounder of its id;
  // the views of one the installation lacks get the ranges of a view of
  // their kind (view_ranges.h).
  void apply_channel_profile(const s_profile_settings& record);

private:
  using channel = const s_gui::i_id_trn_channel*;

  // Operator settings (the bundle's events), in subscription order.
  void on_ping_enable(bool on);
  void on_external_sync_enable(unsigned char value);
  void on_frequency_enable(channel ch, bool on);
  void on_set_trawl_mode(channel ch, s_sounder::e_trawl_mode mode);
  void on_set_ranges_sounder(channel ch, unsigned short range);
  void on_set_ranges_trawl(channel ch, bool up, unsigned short range);
  void on_set_dlt_pingrate(int delta);
  void on_set_range_pingrate(int period);
  void on_set_tvg(channel ch, s_sounder::e_tvg_sd_state state);
  void on_set_power(channel ch, s_sounder::e_power_state state);
  void on_set_fm(channel ch, s_sounder::e_fm_state state);
  void on_set_12db(channel ch, s_sounder::e_12db_state state);
  void on_set_gain(channel ch, unsigned char gain, bool automatic);
  void on_set_gain_trawl(channel ch, bool up, s_sounder::e_gain_trawl_state state);
  void on_set_tvg_trawl(channel ch, bool up, s_sounder::e_tvg_tr_state state);
  void on_set_velocity(double velocity);
  void on_set_shift_range_snd(channel ch, unsigned short shift, unsigned char range);
  void on_set_shift_range_snd_ext(channel ch, unsigned short shift, unsigned char range);
  void on_set_shift_range_trawl(channel ch, bool up, unsigned short shift, unsigned char range);
  void on_set_shift_range_trawl_ext(channel ch, bool up, unsigned short shift, unsigned char range);
  void on_enable_depth_alarm_snd(channel ch, int depth);
  void on_enable_danger_depth_alarm_snd(channel ch, int depth);
  void on_enable_depth_alarm_ts(channel ch, int up, int down);
  void on_set_alarm_filename(channel ch, s_data::e_alarm_files_idx index, const wchar_t* file);
  void on_play_sound_alarm(channel ch, s_data::e_alarm_files_idx index);
  void on_sound_alarm_enable(bool on);
  void on_enable_search_ground(channel ch, bool on);
  void on_set_type_search_ground(channel ch, s_sounder::e_type_search type, signed char level);
  void on_set_depth_out_channel(channel ch, unsigned char out);
  void on_set_filter_db(channel ch, short level, bool ext);
  void on_set_palette_gain(channel ch, signed char gain, bool ext);
  void on_set_scale_db(channel ch, unsigned char step);
  void on_set_ping_filter(channel ch, s_sounder::e_snd_filter filter);
  void on_activate_ext_view(channel ch, unsigned char mode);
  void on_set_view_mode_main(channel ch, s_sounder::e_mode_view_main mode);
  void on_set_view_mode_ext(channel ch, s_sounder::e_mode_view_ext mode);
  void on_show_catch_sensor(channel ch, s_catch_sensor_struct& sensors);

public:
  // The operator's actions the manager takes, in subscription order: an
  // event of the bundle and its handler. connect_delegates hooks each, and
  // the contract test fires each, so an action added here is tried there.
  template <auto Event, auto Handler> struct s_action {
    static constexpr auto event = Event;
    static constexpr auto handler = Handler;
  };
  using sounder_events = s_gui::s_gui_sounder_delegates;
  using operator_actions = std::tuple<
      s_action<&sounder_events::s_ping_enable_dlgt, &s_echosounder_mgr::on_ping_enable>,
      s_action<&sounder_events::s_external_sync_enable_dlgt, &s_echosounder_mgr::on_external_sync_enable>,
      s_action<&sounder_events::s_frequency_enable_dlgt, &s_echosounder_mgr::on_frequency_enable>,
      s_action<&sounder_events::s_set_trawl_mode_dlgt, &s_echosounder_mgr::on_set_trawl_mode>,
      s_action<&sounder_events::s_set_ranges_sounder_dlgt, &s_echosounder_mgr::on_set_ranges_sounder>,
      s_action<&sounder_events::s_set_ranges_trawl_dlgt, &s_echosounder_mgr::on_set_ranges_trawl>,
      s_action<&sounder_events::s_set_dlt_pingrate_dlgt, &s_echosounder_mgr::on_set_dlt_pingrate>,
      s_action<&sounder_events::s_set_range_pingrate_dlgt, &s_echosounder_mgr::on_set_range_pingrate>,
      s_action<&sounder_events::s_set_history_packets_dlgt, &s_echosounder_mgr::on_history_packets>,
      s_action<&sounder_events::s_set_tvg_dlgt, &s_echosounder_mgr::on_set_tvg>,
      s_action<&sounder_events::s_set_power_dlgt, &s_echosounder_mgr::on_set_power>,
      s_action<&sounder_events::s_set_fm_dlgt, &s_echosounder_mgr::on_set_fm>,
      s_action<&sounder_events::s_set_12db_dlgt, &s_echosounder_mgr::on_set_12db>,
      s_action<&sounder_events::s_set_gain_dlgt, &s_echosounder_mgr::on_set_gain>,
      s_action<&sounder_events::s_set_gain_trawl_dlgt, &s_echosounder_mgr::on_set_gain_trawl>,
      s_action<&sounder_events::s_set_tvg_trawl_dlgt, &s_echosounder_mgr::on_set_tvg_trawl>,
      s_action<&sounder_events::s_set_velocity_dlgt, &s_echosounder_mgr::on_set_velocity>,
      s_action<&sounder_events::s_set_shift_range_snd_dlgt, &s_echosounder_mgr::on_set_shift_range_snd>,
      s_action<&sounder_events::s_set_shift_range_snd_ext_dlgt,
               &s_echosounder_mgr::on_set_shift_range_snd_ext>,
      s_action<&sounder_events::s_set_shift_range_trawl_dlgt, &s_echosounder_mgr::on_set_shift_range_trawl>,
      s_action<&sounder_events::s_set_shift_range_trawl_ext_dlgt,
               &s_echosounder_mgr::on_set_shift_range_trawl_ext>,
      s_action<&sounder_events::s_enable_depth_alarm_snd_dlgt, &s_echosounder_mgr::on_enable_depth_alarm_snd>,
      s_action<&sounder_events::s_enable_danger_depth_alarm_snd_dlgt,
               &s_echosounder_mgr::on_enable_danger_depth_alarm_snd>,
      s_action<&sounder_events::s_enable_depth_alarm_ts_dlgt, &s_echosounder_mgr::on_enable_depth_alarm_ts>,
      s_action<&sounder_events::s_set_alarm_filename_dlgt, &s_echosounder_mgr::on_set_alarm_filename>,
      s_action<&sounder_events::s_play_sound_alarm_dlgt, &s_echosounder_mgr::on_play_sound_alarm>,
      s_action<&sounder_events::s_sound_alarm_enable_dlgt, &s_echosounder_mgr::on_sound_alarm_enable>,
      s_action<&sounder_events::s_enable_search_ground_dlgt, &s_echosounder_mgr::on_enable_search_ground>,
      s_action<&sounder_events::s_set_type_search_ground_dlgt, &s_echosounder_mgr::on_set_type_search_ground>,
      s_action<&sounder_events::s_set_depth_out_channel_dlgt, &s_echosounder_mgr::on_set_depth_out_channel>,
      s_action<&sounder_events::s_set_filter_db_dlgt, &s_echosounder_mgr::on_set_filter_db>,
      s_action<&sounder_events::s_set_palette_gain_dlgt, &s_echosounder_mgr::on_set_palette_gain>,
      s_action<&sounder_events::s_set_scale_db_dlgt, &s_echosounder_mgr::on_set_scale_db>,
      s_action<&sounder_events::s_set_ping_filter_dlgt, &s_echosounder_mgr::on_set_ping_filter>,
      s_action<&sounder_events::s_activate_ext_view_dlgt, &s_echosounder_mgr::on_activate_ext_view>,
      s_action<&sounder_events::s_set_view_mode_main_dlgt, &s_echosounder_mgr::on_set_view_mode_main>,
      s_action<&sounder_events::s_set_view_mode_ext_dlgt, &s_echosounder_mgr::on_set_view_mode_ext>,
      s_action<&sounder_events::s_show_catch_sensor_dlgt, &s_echosounder_mgr::on_show_catch_sensor>>;

private:
  // The channel part, then with `whole` the ping periods, the velocity and
  // the synchronisation.
  void apply_profile_part(const s_profile_settings& record, bool whole);

  // Adds (on) or removes every handler.
  void hook_delegates(s_gui::s_gui_sounder_delegates& bundle, bool on);

  // What a channel handler stores: the records of the channel's sounder in
  // the settings record, the channel's own record and whether it is the HF
  // channel. Runs under the lock.
  struct s_channel_records {
    s_sounder_profile& sounder;
    s_channel_profile& own; // hf for channel 1, lf otherwise
    bool hf;
    s_sounder_entry& entry;
  };
  // Runs `store` on the channel's records under the lock and returns its
  // sounder's device; null, storing nothing, in player mode or when no
  // installed sounder has the channel's device id.
  s_devices::i_device* store_channel(channel ch, const std::function<void(s_channel_records&)>& store);
  // The alarm file a slot names on the channel: HF slots 0-2 in its own
  // record; LF slots 0-2 in its own record, 3-7 in the trawl record. Null for
  // any other slot.
  static std::wstring* alarm_file_of(s_channel_records& r, s_data::e_alarm_files_idx index);

  // The installed devices, read under the lock (none in player mode when
  // `live_only`).
  std::vector<s_devices::i_device*> installed_devices(bool live_only) const;
  // After a transceiver setting: "cmd" when the device took it and no
  // profile is being applied.
  void send_cmd_after(s_devices::i_device* device, bool took);
  // The same setting to every installed sounder: all parameters first, then
  // "cmd" to those that took it.
  void send_setting_to_all(const wchar_t* name, s_variant& value);
  // Asks the devices for their shortest ping periods, stores the largest as
  // the range ping period and fires it.
  void update_pingrate();
  int32_t store_pingrate();
  // The events other threads hand over, fired with the bundle of the moment.
  void fire_range_pingrate(int32_t period);
  void fire_installed(const s_data::s_cfg_sounder_struct& config, bool online, uint8_t is_new);
  // An installed sounder's state as it changed, under the lock, for the UI
  // thread: fired unless a newer one of its state was fired first (lines
  // coming back on the dispatcher while the housekeeping or the UI thread
  // loses the sounder hand over in either order).
  struct s_state_note {
    s_data::s_cfg_sounder_struct config;
    bool online = false;
    uint32_t ticket = 0;
    bool replayed = false; // a sounder of the recording played
  };
  static s_state_note note_locked(s_sounder_entry& entry);
  void fire_noted(const s_state_note& note);
  // Runs `work` through the hand-over, or here without one.
  void on_ui(std::function<void()> work);
  // A lost sounder is heard from again (a line or a report), under the lock:
  // whether it was lost.
  static bool come_back_locked(s_sounder_entry& entry);
  static void log_back(const s_data::s_cfg_sounder_struct& config);
  // The shortest ping period plus the delta, to every sounder; while a
  // profile is applied, once at its end (it sets the two in turn).
  void send_forced_pingrate();
  void send_forced_pingrate_now();
  void request_redraw();
  void restart_liveness_locked();
  // The redraw request, after counting the redraw for the sounders with new
  // lines (live mode). Throws "to early update screen" without one.
  redraw_request count_redraw_locked();
  // Whether every online sounder has a new line on each enabled channel.
  bool lines_complete_locked() const;
  // One sounder as the liveness check judged it.
  struct s_liveness {
    s_state_note note;
    uint16_t count;
    bool lost;
  };
  std::vector<s_liveness> check_liveness_locked();
  // A replayed sounder's line on the recording's clock, under the lock: the
  // replayed sounders lost or back by it, noted for the panels.
  std::vector<s_state_note> replay_line_locked(const wchar_t* device_id, uint64_t stamp);
  void report_liveness(const std::vector<s_liveness>& sounders);
  std::shared_ptr<s_alarm_player> alarm_player() const;

  bool is_player_locked() const { return m_work_mode == work_mode_player; }
  // Where a sounder first heard from in player mode goes in the replayed
  // list: the live list's order (a record file names its sounders in the
  // order they first reported, which is no order the operator set), those
  // the live list lacks after them in the order they came.
  std::vector<s_sounder_entry>::iterator replay_place_locked(const std::wstring& id);
  s_sounder_entry* find_locked(std::vector<s_sounder_entry>& list, const wchar_t* device_id);

  s_profile_settings* const m_settings;
  s_gui::s_gui_sounder_delegates* m_bundle = nullptr;
  redraw_request m_redraw_root;
  hand_over m_to_ui;
  const std::wstring m_module_folder;
  std::wstring m_alarm_folder;
  // Created by init, destroyed by done; shared with a caller that is still
  // inside it on another thread.
  std::shared_ptr<s_alarm_player> m_alarm_player;
  std::vector<s_sounder_entry> m_installed;
  std::vector<s_sounder_entry> m_replayed;
  mutable std::mutex m_lock; // guards m_installed, m_replayed and what follows
  s_devices::i_device* m_player = nullptr;
  uint32_t m_work_mode = work_mode_live;
  // Liveness: stopped until the application binds, and in player mode.
  bool m_stopped = true;
  bool m_counter_reset_pending = true;
  int32_t m_countdown = liveness_period_ms; // to the end of the period
  bool m_toggle = true;                     // this period only skips the check
  bool m_ping_enabled = false;
  bool m_local_control = false;
  bool m_can_connect = false;
  bool m_applying_profile = false;    // holds back the per-setting "cmd"
  bool m_forced_pingrate_due = false; // and the forced ping period
  bool m_sound_alarm_enabled = false;
  bool m_replay_overflow_logged = false;
  s_replay_liveness m_replay_liveness; // the replayed sounders'
};

} // namespace s_core
