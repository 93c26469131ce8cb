#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "panelset/controls/s_frame_painter.h"
#include "shared/i_btn_listener.h"
#include "shared/i_viewshell.h"
#include "viewshell/app/app_buttons.h"
#include "viewshell/app/echo_frame_pace.h"
#include "viewshell/app/i_host_port.h"
#include "viewshell/app/s_frame_stats.h"
#include "viewshell/app/s_housekeeping.h"
#include "viewshell/app/s_main_screen.h"
#include "viewshell/app/s_shell_context.h"
#include "viewshell/app/s_shell_events.h"
#include "viewshell/app/s_shell_modes.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/app/s_shell_settings.h"
#include "viewshell/app/s_windows_gui_mgr.h"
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

class s_echosounder_mgr;

// The whole display as one application object (see i_viewshell for the
// host's calling order), composed of parts over one shared context: the
// screen (s_shell_screen), the modes (s_shell_modes), the device and packet
// events (s_shell_events) and the settings and profile (s_shell_settings).
// The root starts the core and the parts, wires them to the two bundles, the
// packet store and the devices, maps the buttons to the parts, runs the
// drawing tick and the housekeeping second, and stops it all in the reverse
// order.
//
// Threads. The host's UI thread calls every i_viewshell operation and alone
// touches panels, dialogs and the drawing surface. Three other threads reach
// the object:
// - the housekeeping thread (one second): the manager's tick and the main
//   controller's tick (every device's); the panels' one-second tick is
//   handed to the UI thread, which runs it at its next drawing tick;
// - the packet store's dispatcher: the events part answers "SSR1" there and
//   hands "MES1" to the UI thread; the manager's redraw request only raises
//   a flag that the next drawing tick turns into an invalidation of the
//   root, and the events the manager fires on the dispatcher and the
//   housekeeping thread (a sounder installed, lost or back, the range ping
//   period) are handed to the UI thread too, since the player mode rebuilds
//   the panels that listen;
// - devices' own threads: the events part hands device events to the UI
//   thread with copied data, acted on at its next drawing tick.
// Work is handed to the UI thread through post (the context's post).
// Locks: the context's state lock guards the published server state,
// m_post_lock the work handed to the UI thread. Both are leaves: nothing is called while
// one is held (the state is copied out before it is published).
class s_viewshell final : public i_viewshell, public s_gui::i_btn_listener {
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
  s_profile_settings settings() const;
  s_echosounder_mgr& manager() { return *m_manager; }
  // The parts devices and the screenshot chooser call into.
  s_shell_events& events() { return m_events; }
  s_shell_modes& modes() { return m_modes; }
  bool housekeeping_running() const { return m_housekeeping.running(); }
  uint8_t pending_theme_variant() const { return m_settings.pending_theme_variant(); }

private:
  // The screen's build: the panels, the devices found, the bindings.
  bool build_screen();

  // Packets and bindings of the parts (app_bindings.cpp).
  void subscribe_packets();
  void unsubscribe_packets();
  void bind();
  void unbind();
  void hook_handlers(bool on);

  // The root's own handlers of the two bundles (app_handlers.cpp).
  void on_history_line(const s_gui::i_id_trn_channel* channel, std::uint64_t timestamp);
  void on_movemainwnd(bool press);
  void on_exit(bool);
  void on_settings(bool show);
  void on_listfiles(bool show);
  void on_screenshots(unsigned char show);
  void on_profile(unsigned char show);
  void on_choosed_file(const wchar_t* path);
  void next_theme_variant();

  // The camera button: the whole view is invalidated and the picture read
  // from that frame once it is drawn, before it is presented.
  void take_screenshot();
  void save_asked_screenshot();

  // The drawing tick's work handed over from other threads.
  void post(std::function<void()> work);
  void run_posted();

  // Tells the operator (logged, and in an error box over `owner`) why the
  // display cannot start; false, for the failed step to return.
  bool startup_failed(s_app::e_startup_failure failure, native_window owner = nullptr);
  void tell_absent_devices();
  void tell_refused_transceivers();
  // Paces the frames of echo lines where the renderer draws on the processor.
  void pace_echo_frames();
  void forward_mouse(bool (s_gui::i_gui_ctrl::*op)(const s_graph::s_point*, unsigned), int x, int y,
                     unsigned keys);
  void focus_rule(int x, int y);
  void housekeeping_pass(unsigned elapsed_ms);
  // The drawing tick left nothing to draw: counted in the drawing figures.
  void count_if_settled();

  s_shell_context m_c;
  // Made before the parts, which reach it through the context.
  std::unique_ptr<s_echosounder_mgr> m_manager;
  s_shell_screen m_screen;
  s_shell_settings m_settings;
  s_shell_modes m_modes;
  s_shell_events m_events;

  s_app::s_housekeeping m_housekeeping;

  // The file of the screenshot the next frame gives; empty when none is asked for.
  std::wstring m_screenshot_file;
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
  std::wstring m_refusals_told; // UI thread: the refused transceivers the notice says
  s_app::s_frame_stats m_frame_stats;
  std::mutex m_post_lock; // leaf: guards m_posted and m_posting
  std::vector<std::function<void()>> m_posted;
  bool m_posting = true;
};

} // namespace s_core
