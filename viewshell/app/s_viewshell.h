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
#include "viewshell/app/app_buttons.h"
#include "viewshell/app/echo_frame_pace.h"
#include "viewshell/app/i_host_port.h"
#include "viewshell/app/s_frame_stats.h"
#include "viewshell/app/s_housekeeping.h"
#include "viewshell/app/s_main_screen.h"
#include "viewshell/app/s_shell_context.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/app/s_shell_settings.h"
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
// Locks: the context's state lock guards the published server state,
// m_post_lock the work handed to the UI thread. Both are leaves: nothing is called while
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

  // What a button does (app_button_actions.cpp): a mirrored button shows
  // its new state on all four button panels before the handler runs.
  struct s_button_action {
    s_app::e_button id;
    bool mirrored;
    void (*handler)(s_viewshell& app, bool down); // null: mirrored only
  };
  // The action of the button, null for one the application leaves alone.
  static const s_button_action* button_action(unsigned id);

  // For tests: what the application publishes and shows.
  s_data::s_server_state_struct server_state() const { return m_c.server_state(); }
  const s_gui::s_main_screen& screen() const { return m_c.screen; }
  const s_app::s_frame_stats& frame_stats() const { return m_frame_stats; }
  const s_windows_gui_mgr& dialogs() const { return m_c.dialogs; }
  s_gui::s_gui_sounder_delegates& sounder_bundle() { return m_c.sounder_bundle; }
  s_gui::s_gui_ctrl_delegates& ctrl_bundle() { return m_c.ctrl_bundle; }
  s_profile_settings settings() const { return m_manager.copy_settings(m_c.settings); }
  s_echosounder_mgr& manager() { return m_manager; }
  bool housekeeping_running() const { return m_housekeeping.running(); }
  size_t screenshot_index() const { return m_screenshot_index; }
  uint8_t pending_theme_variant() const { return m_settings.pending_theme_variant(); }

private:
  // The screen's build: the panels, the devices found, the bindings.
  bool build_screen();

  // Devices, packets and bindings (app_events.cpp, app_bindings.cpp).
  void handle_device_event(const std::wstring& event, const s_device_value& value);
  void subscribe_packets();
  void unsubscribe_packets();
  void bind();
  void unbind();
  void hook_handlers(bool on);

  // Operator handlers of the two bundles (app_handlers.cpp).
  void on_history_line(const s_gui::i_id_trn_channel* channel, std::uint64_t timestamp);
  void on_movemainwnd(bool press);
  void on_exit(bool);
  void on_player_enable(bool on);
  void on_set_player_speed(int speed);
  void on_settings(bool show);
  void on_listfiles(bool show);
  void on_screenshots(unsigned char show);
  void on_profile(unsigned char show);
  void on_choosed_file(const wchar_t* path);

  void ping_button(bool down);
  void next_theme_variant();
  void slides_button(bool down);
  void player_button(bool down);
  void play_button(bool down);
  void page_step(bool forward);
  void to_end_of_list(bool end);
  void choose_button(bool down);

  // Buttons and modes (app_modes.cpp).
  void take_screenshot();
  // Within a frame, once it is drawn: the screenshot asked for, if any.
  void save_asked_screenshot();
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

  // What players and the recorder tell the operator (app_events.cpp).
  void told_by_player(const std::wstring& event, const s_device_value& value);
  void told_by_recorder(const std::wstring& event, const s_device_value& value);
  // Player mode: the views again when the sounders a recording names
  // change (a configuration read late, or one met while it plays).
  void on_snd_installed(const s_data::s_cfg_sounder_struct& config, bool online, unsigned char is_new);
  void update_player_views();
  std::vector<s_player_view> player_views() const;

  // The drawing tick's work handed over from other threads.
  void post(std::function<void()> work);
  void run_posted();

  // Tells the operator (logged, and in an error box over `owner`) why the
  // display cannot start; false, for the failed step to return.
  bool startup_failed(s_app::e_startup_failure failure, native_window owner = nullptr);
  // Paces the frames of echo lines where the renderer draws on the processor.
  void pace_echo_frames();
  void forward_mouse(bool (s_gui::i_gui_ctrl::*op)(const s_graph::s_point*, unsigned), int x, int y,
                     unsigned keys);
  void focus_rule(int x, int y);
  void housekeeping_pass();
  // The drawing tick left nothing to draw: counted in the drawing figures.
  void count_if_settled();

  s_shell_context m_c;
  s_shell_screen m_screen;
  s_shell_settings m_settings;

  std::vector<std::pair<std::wstring, std::wstring>> m_screenshots; // {description, path}
  size_t m_screenshot_index = 0;

  s_app::s_housekeeping m_housekeeping;
  s_echosounder_mgr m_manager;

  // A client station's connection to its sharing server, and the station's
  // part in the sharing as last logged (UI thread).
  bool m_sharing_connected = false;
  enum class e_sharing { none, waiting, connected, serving };
  e_sharing m_sharing_logged = e_sharing::none;
  // The file of the screenshot the next frame gives; empty when none is asked for.
  std::wstring m_screenshot_file;
  // The record file chosen last; the views player mode made last.
  std::wstring m_chosen_file;
  std::vector<s_player_view> m_player_views;
  int m_last_x = 0;
  int m_last_y = 0;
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
