// The application object's life: start-up, shutdown, the housekeeping second,
// the drawing tick and the window's messages.
#include "viewshell/app/s_viewshell.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "graphics/driver_check.h"
#include "platform/paths.h"
#include "platform/utf16.h"
#include "shared/dlgpack_module.h"
#include "shared/i_config.h"
#include "shared/i_device.h"
#include "shared/i_double_buffer.h"
#include "shared/i_gl_target.h"
#include "shared/i_lang_controller.h"
#include "shared/i_profile.h"
#include "shared/i_theme_mgr.h"
#include "shared/i_unitmaster.h"
#include "shared/packet_types.h"
#include "shared/s_logger.h"
#include "shared/s_variant.h"
#include "viewshell/core/app_folders.h"
#include "viewshell/core/current_profile.h"
#include "viewshell/core/default_blocks.h"
#include "viewshell/core/notice_texts.h"
#include "viewshell/core/profile_apply.h"
#include "viewshell/core/profile_blob.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using s_logger::log_s;

namespace {

void trace(const wchar_t* line) {
  log_s(line, L"", 0, s_logger::TRACE);
}
void debug(const wchar_t* line) {
  log_s(line, L"", 0, s_logger::DEBUG);
}

// Whether the controller hands out a service (the reference is given back).
template <class T> bool has(T* (i_main::*get)(), i_main* main) {
  T* service = (main->*get)();
  const bool handed = service != nullptr;
  safe_release(service);
  return handed;
}

// The part of the main controller's start that failed, from what it made:
// it makes its services in a fixed order (configuration, the file read, the
// surface, the stores, the language controller and its pack, the theme
// manager and its theme) and stops at the first step that fails.
s_app::e_startup_failure failed_part(i_main* main) {
  using f = s_app::e_startup_failure;
  if (!has(&i_main::get_config, main))
    return f::core;
  if (!has(&i_main::get_renderer, main))
    return f::configuration;
  if (has(&i_main::get_theme_mgr, main))
    return f::theme;
  if (has(&i_main::get_lang_controller, main) && !has(&i_main::get_language, main))
    return f::language;
  return f::core;
}

} // namespace

s_viewshell::s_viewshell(const std::wstring& module_folder, std::unique_ptr<s_app::i_host_port> host,
                         const s_gui::s_panel_factories& factories)
    : m_c(module_folder, std::move(host), factories),
      m_manager(std::make_unique<s_echosounder_mgr>(module_folder.c_str(), &m_c.settings)),
      m_screen(m_c, *this), m_settings(m_c, m_screen), m_modes(m_c, m_screen),
      m_events(m_c, m_modes, m_screen, *m_manager),
      m_housekeeping([this](unsigned elapsed_ms) { housekeeping_pass(elapsed_ms); }) {
  m_c.manager = m_manager.get();
  m_c.post = [this](std::function<void()> work) { post(std::move(work)); };
}

s_profile_settings s_viewshell::settings() const {
  return m_manager->copy_settings(m_c.settings);
}

s_viewshell::~s_viewshell() {
  // A host that skipped done still gets its threads stopped.
  m_housekeeping.stop();
  m_c.dialogs.destroy();
}

bool s_viewshell::init(const wchar_t* config_file, i_window* window, bool embedded) {
  m_c.root_folder = s_app::root_folder_of(m_c.module_folder);
  m_c.embedded = embedded;
  m_c.set_state([&](s_data::s_server_state_struct& s) { s.mode = embedded ? 1 : 2; });
  if (embedded) {
    m_c.settings.view.extension_panel = false;
    m_c.settings.view.nav_blocks = s_nav_blocks_struct{false, false, false, false};
  }
  m_c.config_file = s_platform::join_path(m_c.module_folder, config_file ? config_file : L"");
  m_c.main = m_c.host->create_main();
  if (!m_c.main)
    return startup_failed(s_app::e_startup_failure::core);
  if (!m_c.main->init(m_c.module_folder.c_str(), config_file ? config_file : L"", !embedded))
    return startup_failed(failed_part(m_c.main));
  if (!m_c.main->init_modules())
    return startup_failed(s_app::e_startup_failure::modules);
  m_c.theme = m_c.main->get_theme_mgr();
  m_c.storage = m_c.main->get_storage();
  m_c.window = window;
  if (m_c.window && !m_c.main->apply_screen(m_c.window))
    return startup_failed(s_app::e_startup_failure::configuration);
  trace(L"Initialing application ... OK");
  return true;
}

bool s_viewshell::set_hwnd(native_window hwnd) {
  debug(L"Begin 'set_hwnd'");
  if (!m_c.main) {
    trace(L"Cannot get 'p_main'");
    return false;
  }
  if (!m_c.dialogs.load(m_c.module_folder, hwnd, m_c.embedded))
    return startup_failed(s_app::e_startup_failure::dialogs, hwnd);
  debug(L"'set_hwnd' .. OK");
  for (s_gui::i_gui_os_window_panel* p :
       {static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.settings()),
        static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.screenshots()),
        static_cast<s_gui::i_gui_os_window_panel*>(m_c.dialogs.profiles())})
    p->load(m_c.module_folder.c_str(), m_c.main);
  m_c.dialogs.screenshots()->set_listener(&m_modes);

  m_c.renderer = m_c.main->get_renderer();
  if (!m_c.renderer)
    trace(L"Cannot get 'p_renderer'");
  debug(L"Begin 'init_renderer'");
  m_c.target = m_c.host->gl_target(hwnd);
  if (!m_c.main->init_renderer(m_c.target)) {
    m_c.host->error_box(hwnd, L"Please check your video drivers. See log file.", L"Error");
    return false;
  }
  m_c.hwnd = hwnd;
  pace_echo_frames();
  debug(L"Begin 'init_gui'");
  if (!build_screen())
    return startup_failed(s_app::e_startup_failure::screen, hwnd);
  tell_absent_devices();
  if (m_c.theme)
    m_c.theme->start_loader(m_c.renderer);
  m_settings.load_start_profile(hwnd);
  m_settings.start_autosave();
  trace(L"Settings window ... OK");
  m_housekeeping.start();
  return true;
}

// A software rasteriser fills every pixel of a frame on the processor: the
// frames that only echo lines ask for are paced there.
void s_viewshell::pace_echo_frames() {
  const char* renderer = m_c.target ? m_c.target->renderer() : nullptr;
  if (!s_graph::software_rasteriser(renderer))
    return;
  m_echo_pace.set_rate(s_app::s_echo_frame_pace::software_rate);
  s_logger::log_f(L"Renderer: '%S' draws on the processor: echo lines are drawn at most %d frames a second",
                  L"", 0, s_logger::INFO, renderer, m_echo_pace.rate());
}

// Devices the configuration names that did not start, links left out (their
// module missing, or a parameter it cannot read) and transceiver numbers that
// could not be taken are said over the echograms; the rest runs.
void s_viewshell::tell_absent_devices() {
  i_config* config = m_c.main ? m_c.main->get_config() : nullptr;
  if (!config)
    return;
  s_resources::i_language* language = m_c.main->get_language();
  std::wstring text;
  const auto add = [&text](const std::wstring& said) {
    if (!said.empty())
      text += (text.empty() ? L"" : L"\n") + said;
  };
  add(s_app::absent_devices_text(language, config->get_absent_devices()));
  add(s_app::absent_links_text(language, config->get_absent_links()));
  add(s_app::refused_links_text(language, config->get_refused_links()));
  add(s_app::doubled_links_text(language, config->get_doubled_links()));
  for (size_t i = 0, n = m_manager->get_installed_count(); i < n; ++i) {
    const s_sounder_entry entry = m_manager->get_installed_sounder(i);
    s_variant refused;
    if (entry.device && entry.device->get_param(L"refused_numbers", &refused) &&
        refused.kind == var_wstring && refused.value.ws)
      add(s_app::defaulted_numbers_text(language, entry.config.source_id, refused.value.ws));
  }
  safe_release(language);
  config->release();
  if (!text.empty())
    m_screen.show_notice(text);
}

// A transceiver refused for answering the connect as another one is said
// over the echograms once it is found; the notice goes when the configured
// one answers.
void s_viewshell::tell_refused_transceivers() {
  s_resources::i_language* language = m_c.main ? m_c.main->get_language() : nullptr;
  std::wstring text;
  for (size_t i = 0, n = m_manager->get_installed_count(); i < n; ++i) {
    const s_sounder_entry entry = m_manager->get_installed_sounder(i);
    s_variant refused;
    if (!entry.device || !entry.device->get_param(L"refused_transceiver", &refused) ||
        refused.kind != var_wstring || !refused.value.ws)
      continue;
    const std::wstring said =
        s_app::refused_transceiver_text(language, entry.config.source_id, refused.value.ws);
    if (!said.empty())
      text += (text.empty() ? L"" : L"\n") + said;
  }
  safe_release(language);
  if (text == m_refusals_told)
    return;
  if (text.empty())
    m_screen.hide_notice(m_refusals_told);
  else
    m_screen.show_notice(text);
  m_refusals_told = text;
}

bool s_viewshell::startup_failed(s_app::e_startup_failure failure, native_window owner) {
  const std::wstring text = s_app::startup_failure_text(
      failure, m_c.config_file, s_platform::join_path(m_c.module_folder, s_gui::dlgpack_file),
      s_logger::log_path());
  log_s(text.c_str(), L"", 0, s_logger::ERROR);
  m_c.host->error_box(owner, text.c_str(), L"Error");
  return false;
}

void s_viewshell::done() {
  m_housekeeping.stop();
  m_settings.save_at_done();
  {
    // Work handed over from now on has nobody to run it.
    std::lock_guard<std::mutex> lock(m_post_lock);
    m_posting = false;
    m_posted.clear();
  }
  unsubscribe_packets();
  unbind();
  m_screen.release_panels();
  for (s_devices::i_device** device : {&m_c.timedev, &m_c.ridivi, &m_c.kosval, &m_c.recorder}) {
    if (*device)
      (*device)->set_callback(nullptr);
    safe_release(*device);
  }
  safe_release(m_c.storage);
  if (m_c.theme) {
    m_c.theme->done();
    safe_release(m_c.theme);
  }
  if (m_c.renderer) {
    m_c.renderer->done(m_c.target);
    safe_release(m_c.renderer);
  }
  m_manager->done();
  safe_release(m_c.main);
}

void s_viewshell::housekeeping_pass(unsigned elapsed_ms) {
  m_manager->tick(int32_t(std::min<unsigned>(elapsed_ms, INT32_MAX)));
  if (m_c.main)
    m_c.main->tick(1000);
  // The panels tick on the UI thread, at its next drawing tick.
  m_ticks_pending.fetch_add(1, std::memory_order_relaxed);
  m_c.host->request_tick();
  m_frame_stats.publish();
}

void s_viewshell::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(m_post_lock);
    if (!m_posting)
      return;
    m_posted.push_back(std::move(work));
  }
  m_c.host->request_tick();
}

void s_viewshell::run_posted() {
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(m_post_lock);
    work.swap(m_posted);
  }
  for (auto& w : work)
    w();
}

void s_viewshell::on_timer(bool clear_dirty) {
  m_frame_stats.tick();
  run_posted();
  m_screen.expire_notice(m_c.host->now());
  s_gui::i_gui_ctrl* root = m_c.screen.root;
  s_gui::i_gui_tooltip_ctrl* tooltip = m_c.screen.tooltip;
  if (const int ticks = m_ticks_pending.exchange(0); ticks > 0) {
    for (int i = 0; i < ticks; ++i) {
      if (root)
        root->tick(1000);
      if (tooltip)
        tooltip->tick(1000);
    }
    m_settings.keep_profile();
    tell_refused_transceivers();
    m_events.tell_own_sounders();
  }
  // New echo lines change the echograms and the strips beside them. Where
  // frames are paced they wait for their time in the views' queues, and a
  // tick is asked for then; nothing else waits with them.
  if (m_redraw_pending.load(std::memory_order_acquire)) {
    const auto now = m_c.host->now();
    std::chrono::milliseconds wait{0};
    if (m_echo_pace.due(now, &wait)) {
      m_redraw_pending.store(false, std::memory_order_release);
      m_echo_pace.drawn(now);
      m_frame_stats.count_echo_frame();
      if (m_c.screen.sounder)
        m_c.screen.sounder->invalidate_echoes();
      else if (root)
        root->invalidate();
    } else {
      m_c.host->request_tick_in(wait);
    }
  }

  const bool root_dirty = root && root->is_invalidated();
  const bool tooltip_dirty = tooltip && tooltip->is_invalidated();
  if (!root_dirty && !tooltip_dirty)
    return count_if_settled();
  const bool whole = m_c.renderer && m_frame_stats.whole_due();
  if (whole)
    m_frames.repaint_whole();
  m_frame_stats.frame_begin();
  bool drawn_whole = false;
  if (m_c.renderer) {
    drawn_whole =
        m_frames.paint(m_c.renderer, root, tooltip, !clear_dirty, [this] { save_asked_screenshot(); });
  } else {
    if (clear_dirty && root)
      root->reset_invalidated();
    if (tooltip)
      tooltip->reset_invalidated();
  }
  m_frame_stats.frame_end(whole, drawn_whole);
  m_settings.apply_pending_theme();
  count_if_settled();
}

// The picture is read from the next frame, drawn whole for it, after it is
// drawn and before it is presented (on_timer): a double-buffered window gives
// nothing back once a frame is shown, and reading the frame the application
// composes, rather than what the window happens to hold, stays right when
// frames come to redraw only what changed.
void s_viewshell::take_screenshot() {
  if (!m_c.theme)
    return;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  const std::wstring folder = s_app::pictures_folder_of(m_c.root_folder, m_c.userdata_folder());
  s_app::make_folder(folder);
  const std::wstring name = s_app::screenshot_name_of(t.tm_mday, t.tm_mon + 1, t.tm_hour, t.tm_min, t.tm_sec);
  m_screenshot_file = s_platform::join_path(folder, name);
  if (m_c.screen.root)
    m_c.screen.root->invalidate();
}

void s_viewshell::save_asked_screenshot() {
  if (m_screenshot_file.empty() || !m_c.theme)
    return;
  m_c.theme->save_screenshot(m_screenshot_file.c_str(), m_c.target, 0, 0);
  m_screenshot_file.clear();
}

// Echo lines still waiting for their frame, or a repaint asked for while
// the frame was drawn, leave something to draw.
void s_viewshell::count_if_settled() {
  if (m_redraw_pending.load(std::memory_order_acquire))
    return;
  if ((m_c.screen.root && m_c.screen.root->is_invalidated()) ||
      (m_c.screen.tooltip && m_c.screen.tooltip->is_invalidated()))
    return;
  m_frame_stats.count_settled_tick();
}

void s_viewshell::on_paint() {
  if (m_c.screen.root)
    m_c.screen.root->invalidate();
}

void s_viewshell::on_size(int width, int height) {
  if (width == 0 || height == 0)
    return;
  m_settings.store_window_rect();
  m_screen.set_view_size(width, height);
  if (!m_c.screen.root) {
    if (m_c.renderer)
      m_c.renderer->resize(width, height);
    return;
  }
  m_frames.forget_frame();
  m_screen.place_root();
  m_screen.resize_to_root();
  if (m_c.screen.sounder)
    m_c.screen.sounder->set_texture_width(m_c.screen.root->get_width());
  m_c.screen.root->invalidate();
}

void s_viewshell::on_move(int, int) {
  m_settings.store_window_rect();
}

void s_viewshell::on_close() {
  if (m_c.dialogs.has_exit_confirmation() && m_c.dialogs.exit_confirmation() != 1)
    return;
  m_c.ctrl_bundle.s_exit_dlgt.invoke(true);
}

// The host tells of a pointer outside at every tick while it stays there:
// only a tooltip on the screen is closed, or every tick would draw a frame.
void s_viewshell::on_mouse_leave() {
  if (m_c.screen.tooltip && m_c.screen.tooltip->is_visible())
    m_c.screen.tooltip->close();
}

void s_viewshell::on_mouse_move(int x, int y) {
  const s_graph::s_point pt{x, y}, prev{m_last_x, m_last_y};
  if (m_c.screen.root)
    m_c.screen.root->on_mouse_move(&pt, &prev);
  m_last_x = x;
  m_last_y = y;
}

void s_viewshell::forward_mouse(bool (s_gui::i_gui_ctrl::*op)(const s_graph::s_point*, unsigned), int x,
                                int y, unsigned keys) {
  const s_graph::s_point pt{x, y};
  if (m_c.screen.root)
    (m_c.screen.root->*op)(&pt, keys);
  m_last_x = x;
  m_last_y = y;
}

void s_viewshell::focus_rule(int x, int y) {
  if (!m_c.screen.root)
    return;
  const bool docked = (m_c.dialogs.settings() && m_c.dialogs.settings()->is_visible()) ||
                      (m_c.dialogs.listfiles() && m_c.dialogs.listfiles()->is_visible()) ||
                      (m_c.dialogs.profiles() && m_c.dialogs.profiles()->is_visible());
  const s_graph::s_rect* r = m_c.screen.root->get_rect();
  // Edges included.
  if (docked && r && x >= r->x && x <= r->x + r->width && y >= r->y && y <= r->y + r->height)
    m_c.host->set_focus(m_c.hwnd);
}

void s_viewshell::on_lbutton_down(int x, int y, unsigned keys) {
  focus_rule(x, y);
  // A click on the notice takes it away (a passing one uncovers the standing
  // one), and nothing under it.
  if (m_screen.notice_hit(x, y)) {
    m_screen.click_notice_away();
    return;
  }
  m_screen.note_click(x, y);
  forward_mouse(&s_gui::i_gui_ctrl::on_lbutton_down, x, y, keys);
}

void s_viewshell::on_lbutton_up(int x, int y, unsigned keys) {
  forward_mouse(&s_gui::i_gui_ctrl::on_lbutton_up, x, y, keys);
}

void s_viewshell::on_rbutton_down(int x, int y, unsigned keys) {
  focus_rule(x, y);
  forward_mouse(&s_gui::i_gui_ctrl::on_rbutton_down, x, y, keys);
}

void s_viewshell::on_rbutton_up(int x, int y, unsigned keys) {
  forward_mouse(&s_gui::i_gui_ctrl::on_rbutton_up, x, y, keys);
}

void s_viewshell::on_mouse_wheel(int x, int y, int delta, unsigned keys) {
  const s_graph::s_point pt{x, y};
  // The delta travels in the low 16 bits; the panels take it signed.
  if (m_c.screen.root)
    m_c.screen.root->on_mouse_wheel(&pt, int16_t(uint16_t(delta & 0xFFFF)), keys);
  m_last_x = x;
  m_last_y = y;
}

bool s_viewshell::build_screen() {
  if (!m_screen.create_panels())
    return false;
  debug(L"'create_gui_panels' ... OK");
  s_devices::i_unitmaster* unitmaster = m_c.main->get_unitmaster();
  m_manager->init(
      unitmaster,
      [this] {
        m_redraw_pending.store(true, std::memory_order_release);
        m_c.host->request_tick();
      },
      nullptr, [this](std::function<void()> work) { post(std::move(work)); });
  m_screen.apply_theme();
  debug(L"'update_gui_panels_theme' ... OK");
  m_screen.apply_texts();
  m_events.show_sharing_state();
  debug(L"'update_gui_panels_texts' ... OK");
  m_c.set_state([](s_data::s_server_state_struct& s) {
    s.state = 0;
    s.gate = 0;
  });
  if (unitmaster) {
    for (const wchar_t* type : {L"RECORDER", L"PLAYER", L"KOSVAL", L"RIDIVI", L"TIMEDEV"})
      unitmaster->enum_devices(type, &m_events, 0);
    safe_release(unitmaster);
  }
  m_modes.live_mode(false);
  m_screen.create_freq_views();
  debug(L"'init_freq_views' ... OK");
  bind();
  subscribe_packets();
  debug(L"binding ... OK");
  if (m_c.embedded)
    hide_data_blocks(m_c.ctrl_bundle);
  m_c.ctrl_bundle.s_view_tw_blocks_dlgt.invoke(
      s_trawl_blocks_struct{m_screen.trawl_present(), m_screen.trawl_present(), m_screen.trawl_present()});
  for (size_t i = 0, n = m_manager->get_installed_count(); i < n; ++i) {
    const s_sounder_entry entry = m_manager->get_installed_sounder(i);
    m_c.sounder_bundle.s_snd_installed_dlgt.invoke(entry.config, entry.online != 0, 0);
  }
  if (!m_c.ridivi) {
    m_modes.live_mode(!m_c.embedded);
    m_c.set_state([](s_data::s_server_state_struct& s) { s.last_byte = 0; });
  } else {
    // Own transceivers that give this station the server's role answer
    // from now on, whatever its role: their reports have a listener.
    s_variant serves_own;
    m_c.serves_own_sounders = m_c.ridivi->get_param(L"serves_own_sounders", &serves_own) &&
                              serves_own.kind == var_bool && serves_own.value.b;
    if (m_c.serves_own_sounders)
      m_modes.live_mode(m_c.local_control_permitted());
  }
  m_events.show_sharing_state();
  m_c.screen.for_each_play_panel([](s_gui::i_gui_play_panel* p) {
    p->set_button_checked(s_app::button_id(s_app::e_button::play), false);
    for (s_app::e_button id : s_app::play_moves)
      p->enable_button(s_app::button_id(id), false);
  });
  m_c.screen.root->invalidate();
  m_c.publish_server_state();
  trace(L"Init Gui ... OK");
  return true;
}

} // namespace s_core
