#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panelset/controls/s_frame_painter.h"
#include "shared/control_delegates.h"
#include "shared/i_btn_listener.h"
#include "shared/i_device.h"
#include "shared/i_device_enum.h"
#include "shared/i_storage_packets.h"
#include "shared/i_viewshell.h"
#include "shared/os_window_panels.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_delegates.h"
#include "viewshell/app/echo_frame_pace.h"
#include "viewshell/app/i_host_port.h"
#include "viewshell/app/s_echosounder_panels_mapper.h"
#include "viewshell/app/s_frame_stats.h"
#include "viewshell/app/s_housekeeping.h"
#include "viewshell/app/s_main_screen.h"
#include "viewshell/app/s_windows_gui_mgr.h"
#include "viewshell/core/profile_autosave.h"
#include "viewshell/core/s_echosounder_mgr.h"
#include "viewshell/core/s_profile_settings.h"
#include "viewshell/core/startup_failure.h"

namespace s_core::s_graph {
class i_double_buffer;
class i_gl_target;
} // namespace s_core::s_graph
namespace s_core::s_resources {
class i_theme_mgr;
}

namespace s_core {

// A device event's value, copied for the UI thread.
struct s_device_value {
  bool has_byte = false, has_uint = false, has_text = false;
  uint8_t byte = 0;
  uint32_t uint = 0;
  std::wstring text;
};

// A frequency view that player mode shows: a channel of a replayed sounder.
struct s_player_view {
  std::wstring source;
  uint32_t hf = 0, lf = 0; // frequencies of the channels shown, 0 for none
  uint32_t trawl = 0;
  bool operator==(const s_player_view&) const = default;
};

// The whole display as one application object (see i_viewshell for the
// host's calling order). It starts the core, builds the main screen from the
// panel library, docks the settings dialogs beside it, maps buttons and
// events to modes and device parameters, paces the redraw and keeps the
// operator's profile.
//
// Threads. The host's UI thread calls every i_viewshell operation and alone
// touches panels, dialogs and the drawing surface. Three other threads reach
// the object:
// - the housekeeping thread (one second): the manager's tick and the main
//   controller's tick (every device's); the panels' one-second tick is
//   handed to the UI thread, which runs it at its next drawing tick;
// - the packet store's dispatcher: "SSR1" is answered there; "MES1" is
//   copied and handed to the UI thread, which fires s_message_dlgt; the
//   manager's redraw request only raises a flag that the next drawing tick
//   turns into an invalidation of the root, and the events the manager
//   fires on the dispatcher and the housekeeping thread (a sounder
//   installed, lost or back, the range ping period) are handed to the UI
//   thread too, since the player mode rebuilds the panels that listen;
// - devices' own threads: device events are handed to the UI thread with
//   copied data and acted on at its next drawing tick.
// Locks: m_state_lock guards the published server state, m_post_lock the
// work handed to the UI thread. Both are leaves: nothing is called while
// one is held (the state is copied out before it is published).
class s_viewshell final : public i_viewshell,
                          public s_gui::i_btn_listener,
                          public s_devices::i_device_enum,
                          public s_devices::i_callback_device_obj,
                          public s_proto::i_listener_event_packet,
                          public s_gui::i_file_desc_listener {
public:
  s_viewshell(const std::wstring& module_folder, std::unique_ptr<s_app::i_host_port> host,
              const s_gui::s_panel_factories& factories);
  ~s_viewshell() override;
  s_viewshell(const s_viewshell&) = delete;
  s_viewshell& operator=(const s_viewshell&) = delete;

  // i_viewshell
  bool init(const wchar_t* config_file, i_window* window, bool embedded) override;
  void done() override;
  bool set_hwnd(native_window hwnd) override;
  void on_mouse_leave() override;
  void on_size(int width, int height) override;
  void on_move(int x, int y) override;
  void on_timer(bool clear_dirty) override;
  void on_close() override;
  void on_paint() override;
  void on_mouse_move(int x, int y) override;
  void on_lbutton_up(int x, int y, unsigned keys) override;
  void on_lbutton_down(int x, int y, unsigned keys) override;
  void on_rbutton_up(int x, int y, unsigned keys) override;
  void on_rbutton_down(int x, int y, unsigned keys) override;
  void on_mouse_wheel(int x, int y, int delta, unsigned keys) override;

  // Buttons of every button, play and control panel.
  void on_button(s_gui::i_gui_button_ctrl* button, unsigned id) override;
  // The screen build's walk over the devices it holds.
  void on_device(const wchar_t* type_id, const wchar_t* device_id, s_devices::i_device* device,
                 int mode) override;
  // Device events, on the device's thread.
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override;
  // "SSR1" and "MES1", on the dispatcher thread.
  void on_packet(s_proto::i_packet* packet) override;
  // The screenshot chooser's list.
  void on_file_desc(const wchar_t* path, const wchar_t* description) override;
  void on_clear() override;

  // For tests: what the application publishes and shows.
  s_data::s_server_state_struct server_state() const;
  const s_gui::s_main_screen& screen() const { return m_screen; }
  const s_app::s_frame_stats& frame_stats() const { return m_frame_stats; }
  const s_windows_gui_mgr& dialogs() const { return m_dialogs; }
  s_gui::s_gui_sounder_delegates& sounder_bundle() { return m_sounder_bundle; }
  s_gui::s_gui_ctrl_delegates& ctrl_bundle() { return m_ctrl_bundle; }
  s_profile_settings settings() const { return m_manager.copy_settings(m_settings); }
  s_echosounder_mgr& manager() { return m_manager; }
  bool housekeeping_running() const { return m_housekeeping.running(); }
  size_t screenshot_index() const { return m_screenshot_index; }
  uint8_t pending_theme_variant() const { return m_pending_variant; }

private:
  // Screen (main_screen_*.cpp).
  bool build_screen();
  bool create_panels();
  bool create_side_strip();
  bool create_top_strip();
  void apply_theme();
  void apply_buttons_look();
  void apply_texts();
  void create_freq_views();
  void on_ctrlpanel_pos(bool extension_panel, unsigned char side);
  void release_panels();

  // Devices, packets and bindings (app_events.cpp, app_bindings.cpp).
  void handle_device_event(const std::wstring& event, const s_device_value& value);
  void subscribe_packets();
  void unsubscribe_packets();
  void bind();
  void unbind();
  void hook_handlers(bool on);
  void publish_server_state();
  void set_state(const std::function<void(s_data::s_server_state_struct&)>& change);
  bool local_control_permitted() const;
  bool is_player_mode() const;

  // Operator handlers of the two bundles (app_handlers.cpp).
  void on_set_cnt_gridlines(unsigned char count);
  void on_set_scrollspeed(unsigned char speed);
  void on_set_palette(const char* scheme);
  void on_ascope_enable(bool on);
  void on_sound_alarm_enable(bool on);
  void on_em_enable(bool on);
  void on_vactive_tab_num(unsigned char tab, bool apply);
  void on_chg_theme(unsigned char variant, bool from_peer);
  void on_theme_changed(unsigned char variant);
  void on_history_line(const s_gui::i_id_trn_channel* channel, std::uint64_t timestamp);
  void on_movemainwnd(bool press);
  void on_exit(bool);
  void on_player_enable(bool on);
  void on_set_player_speed(int speed);
  void on_settings(bool show);
  void on_listfiles(bool show);
  void on_screenshots(unsigned char show);
  void on_profile(unsigned char show);
  void on_save_curr_profile(const wchar_t* path, const wchar_t* password);
  void on_choosed_file(const wchar_t* path);
  void on_recorder_set_type_record(s_gui::e_type_record type, unsigned char size);
  void on_recorder_enable_type_sample(const wchar_t* type, unsigned char on);
  void on_view_nav_blocks(const s_nav_blocks_struct& blocks);
  void on_view_snd_blocks(const s_snd_blocks_struct& blocks);
  void on_view_tw_blocks(const s_trawl_blocks_struct& blocks);
  void on_view_trn_blocks(const s_trn_blocks_struct& blocks);
  void on_set_default_settings(unsigned char);
  void update_strips();

  // Docked dialogs (docked_panels.cpp).
  enum class e_docked { settings, listfiles, screenshots, profiles };
  s_gui::i_gui_os_window_panel* docked_panel(e_docked which) const;
  void show_docked(e_docked which, bool show);
  s_gui::i_gui_os_window_panel* first_visible_docked() const;
  // The root frame over the view's size, beside the docked panel shown.
  void place_root();
  void resize_to_root();

  // Buttons and modes (app_buttons.cpp, app_modes.cpp).
  void mirror_button(unsigned id, bool checked);
  void set_button_on_main(unsigned id, bool checked);
  void enable_button_on_main(unsigned id, bool enable);
  void enable_button_on_options(unsigned id, bool enable);
  void take_screenshot();
  // Within a frame, once it is drawn: the screenshot asked for, if any.
  void save_asked_screenshot();
  void control_page(bool (s_gui::i_gui_control_panel::*show_page)());
  void control_toggle(bool side_strip, bool page_changed);
  void show_play_panels(bool show);
  void play_controls(bool enable);
  void leave_live_control();
  void live_mode(bool on);
  // A station with a sharing device that neither serves nor is connected to
  // a server waits for one: the title (the top strip's spacer in the compact
  // layout) says so, and the log once a wait.
  bool waiting_for_server() const;
  void show_sharing_state();
  void recording(bool on);
  // Entering (leaving) the player or slides: the recorder closes and
  // forgets its file, the PC clock stops (starts again).
  void leave_recording_and_clock(bool on);
  void player_mode(bool on);
  void slides_mode(bool on);
  bool player_list_active() const;
  void show_screenshot(size_t index);
  void player_set(const wchar_t* name, s_variant* value);

  // The notice over the echograms (app_notice.cpp).
  // `sized_for`: the widest text the notice will show next (a per cent read
  // that grows), so that it keeps its size meanwhile.
  void show_notice(const std::wstring& text, const std::wstring& sized_for = {});
  void hide_notice();
  void place_notice();
  bool notice_hit(int x, int y);
  // What players and the recorder tell the operator (app_events.cpp).
  void told_by_player(const std::wstring& event, const s_device_value& value);
  void told_by_recorder(const std::wstring& event, const s_device_value& value);
  // Player mode: the views again when the sounders a recording names
  // change (a configuration read late, or one met while it plays).
  void on_snd_installed(const s_data::s_cfg_sounder_struct& config, bool online, unsigned char is_new);
  void update_player_views();
  std::vector<s_player_view> player_views() const;

  // Folders of the moment (the configured user-data folder is read afresh).
  std::wstring userdata_folder() const;
  std::wstring profile_file() const;

  // The drawing tick's work handed over from other threads.
  void post(std::function<void()> work);
  void run_posted();

  // Tells the operator (logged, and in an error box over `owner`) why the
  // display cannot start; false, for the failed step to return.
  bool startup_failed(s_app::e_startup_failure failure, native_window owner = nullptr);
  // Paces the frames of echo lines where the renderer draws on the processor.
  void pace_echo_frames();
  // The current profile at the start: applied when it reads, the defaults
  // otherwise; a damaged one is kept aside and the operator told over `owner`.
  void load_start_profile(native_window owner);
  // The configuration reports of the sounders of the current mode.
  std::vector<s_data::s_cfg_sounder_struct> installed_configs() const;
  void store_window_rect();
  // Once a second on the UI thread: the settings written when they changed.
  void keep_profile();
  void forward_mouse(bool (s_gui::i_gui_ctrl::*op)(const s_graph::s_point*, unsigned), int x, int y,
                     unsigned keys);
  void focus_rule(int x, int y);
  void housekeeping_pass();
  // The drawing tick left nothing to draw: counted in the drawing figures.
  void count_if_settled();

  std::unique_ptr<s_app::i_host_port> m_host;
  s_gui::s_panel_factories m_factories;

  s_gui::s_gui_sounder_delegates m_sounder_bundle;
  s_gui::s_gui_ctrl_delegates m_ctrl_bundle;
  s_profile_settings m_settings;
  s_windows_gui_mgr m_dialogs;

  mutable std::mutex m_state_lock; // leaf: guards m_state
  s_data::s_server_state_struct m_state;

  std::vector<std::pair<std::wstring, std::wstring>> m_screenshots; // {description, path}
  size_t m_screenshot_index = 0;

  s_graph::i_double_buffer* m_renderer = nullptr;
  s_app::s_housekeeping m_housekeeping;
  i_main* m_main = nullptr;
  s_resources::i_theme_mgr* m_theme = nullptr;
  s_proto::i_storage_packets* m_storage = nullptr;
  s_gui::s_main_screen m_screen;
  native_window m_hwnd = nullptr;
  s_graph::i_gl_target* m_target = nullptr;
  i_window* m_window = nullptr;
  s_devices::i_device* m_recorder = nullptr;
  s_devices::i_device* m_kosval = nullptr;
  s_devices::i_device* m_ridivi = nullptr;
  s_devices::i_device* m_timedev = nullptr;
  s_echosounder_mgr m_manager;
  s_gui::s_echosounder_panels_mapper m_mapper;
  s_gui::s_freq_panel_place m_last_place;

  const std::wstring m_module_folder;
  std::wstring m_root_folder;
  std::wstring m_config_file; // as given to init, in the module folder
  bool m_embedded = false;
  bool m_sharing_server = false;
  // A client station's connection to its sharing server, and the station's
  // part in the sharing as last logged (UI thread).
  bool m_sharing_connected = false;
  enum class e_sharing { none, waiting, connected, serving };
  e_sharing m_sharing_logged = e_sharing::none;
  uint8_t m_pending_variant = 255;
  // The file of the screenshot the next frame gives; empty when none is asked for.
  std::wstring m_screenshot_file;
  bool m_trawl_present = false;
  // The text the notice is sized for; the record file chosen last; the views
  // player mode made last.
  std::wstring m_notice_text;
  bool m_notice_placed = false; // shown and placed since it was last hidden
  std::wstring m_chosen_file;
  std::vector<s_player_view> m_player_views;
  // Kept beside the settings, not in the profile: the day palette chosen
  // last (0 white, 1 blue, 2 black) and whether navigation data is recorded.
  uint8_t m_day_palette = 0;
  bool m_nav_recording = false;
  int m_last_x = 0;
  int m_last_y = 0;
  // The view's size, from the last on_size.
  int m_view_width = 0;
  int m_view_height = 0;
  // The profile file may be written back at done: it was read, there was
  // none yet, or a damaged one was kept aside. A file that cannot be opened
  // (its permissions) is left alone.
  bool m_profile_writable = false;
  s_profile_autosave m_autosave;
  bool m_bound = false;
  bool m_subscribed = false;

  // Set by other threads, taken by the drawing tick.
  std::atomic<bool> m_redraw_pending{false};
  s_gui::s_frame_painter m_frames;
  // When the frames new echo lines ask for are drawn (UI thread).
  s_app::s_echo_frame_pace m_echo_pace;
  std::atomic<int> m_ticks_pending{0};
  s_app::s_frame_stats m_frame_stats;
  std::mutex m_post_lock; // leaf: guards m_posted and m_posting
  std::vector<std::function<void()>> m_posted;
  bool m_posting = true;
};

} // namespace s_core
