// The application object's life: start-up, shutdown, the housekeeping second,
// the drawing tick and the window's messages.
#include "viewshell/app/s_viewshell.h"

#include "graphics/driver_check.h"
#include "platform/paths.h"
#include "platform/utf16.h"
#include "shared/dlgpack_module.h"
#include "shared/i_config.h"
#include "shared/i_double_buffer.h"
#include "shared/i_gl_target.h"
#include "shared/i_lang_controller.h"
#include "shared/i_profile.h"
#include "shared/i_theme_mgr.h"
#include "shared/s_logger.h"
#include "viewshell/core/app_folders.h"
#include "viewshell/core/current_profile.h"
#include "viewshell/core/default_blocks.h"
#include "viewshell/core/profile_blob.h"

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
    : m_host(std::move(host)), m_factories(factories), m_housekeeping([this] { housekeeping_pass(); }),
      m_manager(module_folder.c_str(), &m_settings), m_module_folder(module_folder) {}

s_viewshell::~s_viewshell() {
  // A host that skipped done still gets its threads stopped.
  m_housekeeping.stop();
  m_dialogs.destroy();
}

std::wstring s_viewshell::profile_file() const {
  return s_app::profile_file_of(m_module_folder, m_embedded);
}

std::wstring s_viewshell::userdata_folder() const {
  if (!m_main)
    return std::wstring();
  i_config* config = m_main->get_config();
  std::wstring folder;
  if (config) {
    if (const wchar_t* path = config->get_userdata_path())
      folder = path;
    config->release();
  }
  return folder;
}

bool s_viewshell::init(const wchar_t* config_file, i_window* window, bool embedded) {
  m_root_folder = s_app::root_folder_of(m_module_folder);
  m_embedded = embedded;
  set_state([&](s_data::s_server_state_struct& s) { s.mode = embedded ? 1 : 2; });
  if (embedded) {
    m_settings.view.extension_panel = false;
    m_settings.view.nav_blocks = s_nav_blocks_struct{false, false, false, false};
  }
  m_config_file = s_platform::join_path(m_module_folder, config_file ? config_file : L"");
  m_main = m_host->create_main();
  if (!m_main)
    return startup_failed(s_app::e_startup_failure::core);
  if (!m_main->init(m_module_folder.c_str(), config_file ? config_file : L"", !embedded))
    return startup_failed(failed_part(m_main));
  if (!m_main->init_modules())
    return startup_failed(s_app::e_startup_failure::modules);
  m_theme = m_main->get_theme_mgr();
  m_storage = m_main->get_storage();
  m_window = window;
  if (m_window && !m_main->apply_screen(m_window))
    return startup_failed(s_app::e_startup_failure::configuration);
  trace(L"Initialing application ... OK");
  return true;
}

bool s_viewshell::set_hwnd(native_window hwnd) {
  debug(L"Begin 'set_hwnd'");
  if (!m_main) {
    trace(L"Cannot get 'p_main'");
    return false;
  }
  if (!m_dialogs.load(m_module_folder, hwnd, m_embedded))
    return startup_failed(s_app::e_startup_failure::dialogs, hwnd);
  debug(L"'set_hwnd' .. OK");
  for (s_gui::i_gui_os_window_panel* p : {static_cast<s_gui::i_gui_os_window_panel*>(m_dialogs.settings()),
                                          static_cast<s_gui::i_gui_os_window_panel*>(m_dialogs.screenshots()),
                                          static_cast<s_gui::i_gui_os_window_panel*>(m_dialogs.profiles())})
    p->load(m_module_folder.c_str(), m_main);
  m_dialogs.screenshots()->set_listener(this);

  m_renderer = m_main->get_renderer();
  if (!m_renderer)
    trace(L"Cannot get 'p_renderer'");
  debug(L"Begin 'init_renderer'");
  m_target = m_host->gl_target(hwnd);
  if (!m_main->init_renderer(m_target)) {
    m_host->error_box(hwnd, L"Please check your video drivers. See log file.", L"Error");
    return false;
  }
  m_hwnd = hwnd;
  pace_echo_frames();
  debug(L"Begin 'init_gui'");
  if (!build_screen())
    return startup_failed(s_app::e_startup_failure::screen, hwnd);
  if (m_theme)
    m_theme->start_loader(m_renderer);
  load_start_profile(hwnd);
  m_autosave.start_from(write_profile_blob(m_manager.copy_settings(m_settings)));
  trace(L"Settings window ... OK");
  m_housekeeping.start();
  return true;
}

// A software rasteriser fills every pixel of a frame on the processor: the
// frames that only echo lines ask for are paced there.
void s_viewshell::pace_echo_frames() {
  const char* renderer = m_target ? m_target->renderer() : nullptr;
  if (!s_graph::software_rasteriser(renderer))
    return;
  m_echo_pace.set_rate(s_app::s_echo_frame_pace::software_rate);
  s_logger::log_f(L"Renderer: '%S' draws on the processor: echo lines are drawn at most %d frames a second",
                  L"", 0, s_logger::INFO, renderer, m_echo_pace.rate());
}

bool s_viewshell::startup_failed(s_app::e_startup_failure failure, native_window owner) {
  const std::wstring text = s_app::startup_failure_text(
      failure, m_config_file, s_platform::join_path(m_module_folder, s_gui::dlgpack_file),
      s_logger::log_path());
  log_s(text.c_str(), L"", 0, s_logger::ERROR);
  m_host->error_box(owner, text.c_str(), L"Error");
  return false;
}

std::vector<s_data::s_cfg_sounder_struct> s_viewshell::installed_configs() const {
  std::vector<s_data::s_cfg_sounder_struct> configs;
  for (size_t i = 0, n = m_manager.get_installed_count(); i < n; ++i)
    configs.push_back(m_manager.get_installed_sounder(i).config);
  return configs;
}

void s_viewshell::load_start_profile(native_window owner) {
  i_profile* profile = m_main->get_profile();
  const std::wstring path = profile_file();
  s_profile_settings loaded;
  const e_profile_read read = read_current_profile(profile, path.c_str(), loaded);
  safe_release(profile);
  const s_profile_targets to{&m_manager, m_window, &m_sounder_bundle, &m_ctrl_bundle};
  // Whatever the file gave, the display and the transceivers get a whole set
  // of settings: the file's, or the ones held (the defaults, with the data
  // blocks of what is configured).
  if (read != e_profile_read::loaded)
    show_configured_blocks(m_settings.view, installed_configs());
  apply_profile_settings(read == e_profile_read::loaded ? loaded : m_settings, true, to);
  switch (read) {
  case e_profile_read::loaded:
  case e_profile_read::missing: m_profile_writable = true; break;
  case e_profile_read::no_store:
  case e_profile_read::unreadable: m_profile_writable = false; break; // the operator's file stays as it is
  case e_profile_read::damaged:
  case e_profile_read::other_format: {
    // Kept aside, so the session's settings can be saved in its place; the
    // operator hears of it once, now (the file is gone by the next start).
    const std::wstring aside = keep_profile_aside(path);
    m_profile_writable = !aside.empty();
    const std::wstring text =
        L"The settings file '" + path + L"' is damaged and could not be read.\n" +
        (aside.empty()
             ? L"It stays as it is; the display starts with the default settings, which are not saved."
             : L"It was kept as '" + aside +
                   L"'; the display starts with the default settings, which are saved when it ends.");
    m_host->warning_box(owner, text.c_str(), L"Warning");
    break;
  }
  }
}

void s_viewshell::done() {
  m_housekeeping.stop();
  if (m_main && m_profile_writable) {
    i_profile* profile = m_main->get_profile();
    save_current_profile(profile, profile_file().c_str(), L"", m_manager.copy_settings(m_settings));
    safe_release(profile);
  }
  {
    // Work handed over from now on has nobody to run it.
    std::lock_guard<std::mutex> lock(m_post_lock);
    m_posting = false;
    m_posted.clear();
  }
  unsubscribe_packets();
  unbind();
  release_panels();
  for (s_devices::i_device** device : {&m_timedev, &m_ridivi, &m_kosval, &m_recorder}) {
    if (*device)
      (*device)->set_callback(nullptr);
    safe_release(*device);
  }
  safe_release(m_storage);
  if (m_theme) {
    m_theme->done();
    safe_release(m_theme);
  }
  if (m_renderer) {
    m_renderer->done(m_target);
    safe_release(m_renderer);
  }
  m_manager.done();
  safe_release(m_main);
}

void s_viewshell::housekeeping_pass() {
  m_manager.tick();
  if (m_main)
    m_main->tick(1000);
  // The panels tick on the UI thread, at its next drawing tick.
  m_ticks_pending.fetch_add(1, std::memory_order_relaxed);
  m_host->request_tick();
  m_frame_stats.publish();
}

void s_viewshell::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> lock(m_post_lock);
    if (!m_posting)
      return;
    m_posted.push_back(std::move(work));
  }
  m_host->request_tick();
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
  s_gui::i_gui_ctrl* root = m_screen.root;
  s_gui::i_gui_tooltip_ctrl* tooltip = m_screen.tooltip;
  if (const int ticks = m_ticks_pending.exchange(0); ticks > 0) {
    for (int i = 0; i < ticks; ++i) {
      if (root)
        root->tick(1000);
      if (tooltip)
        tooltip->tick(1000);
    }
    keep_profile();
  }
  // New echo lines change the echograms and the strips beside them. Where
  // frames are paced they wait for their time in the views' queues, and a
  // tick is asked for then; nothing else waits with them.
  if (m_redraw_pending.load(std::memory_order_acquire)) {
    const auto now = m_host->now();
    std::chrono::milliseconds wait{0};
    if (m_echo_pace.due(now, &wait)) {
      m_redraw_pending.store(false, std::memory_order_release);
      m_echo_pace.drawn(now);
      m_frame_stats.count_echo_frame();
      if (m_screen.sounder)
        m_screen.sounder->invalidate_echoes();
      else if (root)
        root->invalidate();
    } else {
      m_host->request_tick_in(wait);
    }
  }

  const bool root_dirty = root && root->is_invalidated();
  const bool tooltip_dirty = tooltip && tooltip->is_invalidated();
  if (!root_dirty && !tooltip_dirty)
    return count_if_settled();
  const bool whole = m_renderer && m_frame_stats.whole_due();
  if (whole)
    m_frames.repaint_whole();
  m_frame_stats.frame_begin();
  bool drawn_whole = false;
  if (m_renderer) {
    drawn_whole =
        m_frames.paint(m_renderer, root, tooltip, !clear_dirty, [this] { save_asked_screenshot(); });
  } else {
    if (clear_dirty && root)
      root->reset_invalidated();
    if (tooltip)
      tooltip->reset_invalidated();
  }
  m_frame_stats.frame_end(whole, drawn_whole);
  if (m_pending_variant != 255 && m_theme) {
    const uint8_t variant = m_pending_variant;
    m_pending_variant = 255;
    m_theme->set_variant(variant);
  }
  count_if_settled();
}

// Echo lines still waiting for their frame, or a repaint asked for while
// the frame was drawn, leave something to draw.
void s_viewshell::count_if_settled() {
  if (m_redraw_pending.load(std::memory_order_acquire))
    return;
  if ((m_screen.root && m_screen.root->is_invalidated()) ||
      (m_screen.tooltip && m_screen.tooltip->is_invalidated()))
    return;
  m_frame_stats.count_settled_tick();
}

// Written by replace (the store's), so a power cut mid-write leaves the
// file as it was.
void s_viewshell::keep_profile() {
  if (!m_main || !m_profile_writable)
    return;
  std::vector<uint8_t> blob = write_profile_blob(m_manager.copy_settings(m_settings));
  const auto now = s_profile_autosave::t_clock::now();
  if (!m_autosave.due(blob, now))
    return;
  i_profile* profile = m_main->get_profile();
  const bool ok = save_current_profile(profile, profile_file().c_str(), L"", blob);
  safe_release(profile);
  m_autosave.wrote(std::move(blob), now, ok);
}

void s_viewshell::on_paint() {
  if (m_screen.root)
    m_screen.root->invalidate();
}

void s_viewshell::store_window_rect() {
  if (m_window)
    m_window->get_window_rect(&m_settings.view.window_rect);
}

void s_viewshell::on_size(int width, int height) {
  if (width == 0 || height == 0)
    return;
  store_window_rect();
  m_view_width = width;
  m_view_height = height;
  if (!m_screen.root) {
    if (m_renderer)
      m_renderer->resize(width, height);
    return;
  }
  m_frames.forget_frame();
  place_root();
  resize_to_root();
  if (m_screen.sounder)
    m_screen.sounder->set_texture_width(m_screen.root->get_width());
  m_screen.root->invalidate();
}

void s_viewshell::on_move(int, int) {
  store_window_rect();
}

void s_viewshell::on_close() {
  if (m_dialogs.has_exit_confirmation() && m_dialogs.exit_confirmation() != 1)
    return;
  m_ctrl_bundle.s_exit_dlgt.invoke(true);
}

// The host tells of a pointer outside at every tick while it stays there:
// only a tooltip on the screen is closed, or every tick would draw a frame.
void s_viewshell::on_mouse_leave() {
  if (m_screen.tooltip && m_screen.tooltip->is_visible())
    m_screen.tooltip->close();
}

void s_viewshell::on_mouse_move(int x, int y) {
  const s_graph::s_point pt{x, y}, prev{m_last_x, m_last_y};
  if (m_screen.root)
    m_screen.root->on_mouse_move(&pt, &prev);
  m_last_x = x;
  m_last_y = y;
}

void s_viewshell::forward_mouse(bool (s_gui::i_gui_ctrl::*op)(const s_graph::s_point*, unsigned), int x,
                                int y, unsigned keys) {
  const s_graph::s_point pt{x, y};
  if (m_screen.root)
    (m_screen.root->*op)(&pt, keys);
  m_last_x = x;
  m_last_y = y;
}

void s_viewshell::focus_rule(int x, int y) {
  if (!m_screen.root)
    return;
  const bool docked = (m_dialogs.settings() && m_dialogs.settings()->is_visible()) ||
                      (m_dialogs.listfiles() && m_dialogs.listfiles()->is_visible()) ||
                      (m_dialogs.profiles() && m_dialogs.profiles()->is_visible());
  const s_graph::s_rect* r = m_screen.root->get_rect();
  // Edges included.
  if (docked && r && x >= r->x && x <= r->x + r->width && y >= r->y && y <= r->y + r->height)
    m_host->set_focus(m_hwnd);
}

void s_viewshell::on_lbutton_down(int x, int y, unsigned keys) {
  focus_rule(x, y);
  // A click on the notice takes it away, and nothing under it.
  if (notice_hit(x, y)) {
    hide_notice();
    return;
  }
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
  if (m_screen.root)
    m_screen.root->on_mouse_wheel(&pt, int16_t(uint16_t(delta & 0xFFFF)), keys);
  m_last_x = x;
  m_last_y = y;
}

} // namespace s_core
