// The operator's settings and profile: the current profile read at the
// start and written when the settings change and at the end, profiles saved
// and the defaults, and the handlers of the display's and the recorder's
// settings.
#include <algorithm>
#include <cstring>
#include <cwchar>

#include "shared/color_schemes.h"
#include "shared/i_device.h"
#include "shared/i_main.h"
#include "shared/i_profile.h"
#include "shared/i_theme_mgr.h"
#include "shared/i_window.h"
#include "shared/s_variant.h"
#include "viewshell/app/s_shell_screen.h"
#include "viewshell/app/s_shell_settings.h"
#include "viewshell/core/app_folders.h"
#include "viewshell/core/current_profile.h"
#include "viewshell/core/default_blocks.h"
#include "viewshell/core/profile_apply.h"
#include "viewshell/core/profile_blob.h"
#include "viewshell/core/s_echosounder_mgr.h"

namespace s_core {

using namespace s_gui;
using s_app::e_button;

std::wstring s_shell_settings::profile_file() const {
  return s_app::profile_file_of(m_c.module_folder, m_c.embedded);
}

std::vector<s_data::s_cfg_sounder_struct> s_shell_settings::installed_configs() const {
  std::vector<s_data::s_cfg_sounder_struct> configs;
  for (size_t i = 0, n = m_c.manager->get_installed_count(); i < n; ++i)
    configs.push_back(m_c.manager->get_installed_sounder(i).config);
  return configs;
}

void s_shell_settings::load_start_profile(native_window owner) {
  i_profile* profile = m_c.main->get_profile();
  const std::wstring path = profile_file();
  s_profile_settings loaded;
  const e_profile_read read = read_current_profile(profile, path.c_str(), loaded);
  safe_release(profile);
  const s_profile_targets to{m_c.manager, m_c.window, &m_c.sounder_bundle, &m_c.ctrl_bundle};
  // Whatever the file gave, the display and the transceivers get a whole set
  // of settings: the file's, or the ones held (the defaults, with the data
  // blocks of what is configured).
  if (read != e_profile_read::loaded) {
    show_configured_blocks(m_c.settings.view, installed_configs());
    m_c.settings.view.active_tab = all_views_tab;
  }
  apply_profile_settings(read == e_profile_read::loaded ? loaded : m_c.settings, true, to);
  show_nav_recording();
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
    m_c.host->warning_box(owner, text.c_str(), L"Warning");
    break;
  }
  }
}

// Written by replace (the store's), so a power cut mid-write leaves the
// file as it was.
void s_shell_settings::keep_profile() {
  if (!m_c.main || !m_profile_writable)
    return;
  std::vector<uint8_t> blob = write_profile_blob(m_c.manager->copy_settings(m_c.settings));
  const auto now = s_profile_autosave::t_clock::now();
  if (!m_autosave.due(blob, now))
    return;
  i_profile* profile = m_c.main->get_profile();
  const bool ok = save_current_profile(profile, profile_file().c_str(), L"", blob);
  safe_release(profile);
  m_autosave.wrote(std::move(blob), now, ok);
}

void s_shell_settings::store_window_rect() {
  if (m_c.window)
    m_c.window->get_window_rect(&m_c.settings.view.window_rect);
}

void s_shell_settings::on_set_cnt_gridlines(unsigned char count) {
  if (m_c.is_player_mode())
    return;
  m_c.settings.view.grid_lines = count;
  m_screen.invalidate();
}

void s_shell_settings::on_set_scrollspeed(unsigned char speed) {
  if (!m_c.is_player_mode())
    m_c.settings.view.scroll_speed = speed;
}

// The profile keeps the day scheme chosen last, whatever variant shows: a
// day scheme is kept and shown by day, while dusk and night show their own
// (which the variant decides). Another scheme is shown as it comes.
void s_shell_settings::on_set_palette(const char* scheme) {
  const std::string name = scheme ? scheme : "";
  const int day = s_colors::day_scheme_index(name.c_str());
  if (day >= 0)
    m_c.settings.view.palette = name;
  const char* shown =
      day >= 0 ? s_colors::variant_scheme(m_c.settings.view.theme_variant, size_t(day)) : name.c_str();
  if (m_c.screen.sounder)
    m_c.screen.sounder->set_palette(nullptr, shown);
}

void s_shell_settings::on_ascope_enable(bool on) {
  m_screen.set_button_on_main(e_button::ascope, on);
  if (!m_c.is_player_mode())
    m_c.settings.view.ascope_on = on;
}

void s_shell_settings::on_sound_alarm_enable(bool on) {
  m_screen.set_button_on_main(e_button::alarm, on);
  if (!m_c.is_player_mode())
    m_c.settings.view.sound_alarms_on = on;
}

void s_shell_settings::on_em_enable(bool on) {
  m_screen.set_button_on_main(e_button::event_mark, on);
}

// A profile's tab is kept as it was applied, whether or not it made the
// screen switch (the tab already taken, or the index that leaves the tab the
// views were made with), so that the next save holds it.
void s_shell_settings::on_vactive_tab_num(unsigned char tab, bool apply) {
  if (apply && m_c.screen.sounder)
    m_c.screen.sounder->select_tab_index(tab);
  if (!m_c.is_player_mode())
    m_c.settings.view.active_tab = tab;
}

void s_shell_settings::on_chg_theme(unsigned char variant, bool from_peer) {
  m_pending_variant = variant;
  m_c.settings.view.theme_variant = variant;
  // A profile whose palette names no day scheme (one kept at night by an
  // earlier version) has the first.
  const int day = std::max(0, s_colors::day_scheme_index(m_c.settings.view.palette.c_str()));
  m_c.sounder_bundle.s_set_palette_dlgt.invoke(s_colors::variant_scheme(variant, size_t(day)));
  if (!from_peer && m_c.kosval) {
    s_variant v;
    v.set_uchar(variant);
    m_c.kosval->set_param(L"send_pallete", &v);
  }
}

void s_shell_settings::on_theme_changed(unsigned char) {
  m_screen.apply_theme();
  m_screen.invalidate();
}

void s_shell_settings::on_save_curr_profile(const wchar_t* path, const wchar_t* password) {
  if (!m_c.main || !path)
    return;
  i_profile* profile = m_c.main->get_profile();
  save_current_profile(profile, path, password, m_c.manager->copy_settings(m_c.settings));
  safe_release(profile);
}

void s_shell_settings::on_recorder_set_type_record(e_type_record type, unsigned char size) {
  m_c.settings.record_play.record_file_size = size;
  m_c.settings.record_play.record_type = type;
  if (!m_c.recorder)
    return;
  if (type != e_type_record::without_limit) {
    s_variant v;
    v.set_uchar(size);
    m_c.recorder->set_param(L"enable_limit", &v);
    v.set_uchar(type == e_type_record::auto_new_files ? 1 : 0);
    m_c.recorder->set_param(L"enable_auto", &v);
  } else {
    m_c.recorder->set_param(L"disable_limit", nullptr);
  }
}

// The choice is kept whether or not this installation's recorder has the
// group; the settings page hears which, and offers the choice only then.
void s_shell_settings::on_recorder_enable_type_sample(const wchar_t* type, unsigned char on) {
  if (!type)
    return;
  const std::wstring group = type;
  if (group == s_gui::nav_sample_group)
    m_c.settings.record_play.record_nav = on != 0 ? 2 : 1;
  if (m_c.recorder) {
    s_variant v;
    v.set_wstring(group.c_str());
    m_c.recorder->set_param(on ? L"enable_record" : L"disable_record", &v);
  }
  m_c.ctrl_bundle.s_recorder_sample_available_dlgt.invoke(group.c_str(), recorder_enabled(group).has_value());
}

std::optional<bool> s_shell_settings::recorder_enabled(const std::wstring& group) const {
  if (!m_c.recorder)
    return std::nullopt;
  s_variant v;
  v.set_wstring(group.c_str());
  if (!m_c.recorder->get_param(L"is_record_enabled", &v))
    return std::nullopt;
  return v.kind == var_uchar && v.value.uc != 0;
}

// The page shows what the recorder does once the profile applied: the
// profile's choice, or the recorder's own start; a recorder without the
// group disables the choice.
void s_shell_settings::show_nav_recording() {
  if (const std::optional<bool> enabled = recorder_enabled(s_gui::nav_sample_group))
    m_c.ctrl_bundle.s_recorder_enable_type_sample_dlgt.invoke(s_gui::nav_sample_group, *enabled ? 1 : 0);
  else
    m_c.ctrl_bundle.s_recorder_sample_available_dlgt.invoke(s_gui::nav_sample_group, false);
}

void s_shell_settings::on_set_default_settings(unsigned char) {
  s_profile_settings defaults;
  if (m_c.window)
    m_c.window->get_saved_rect(&defaults.view.window_rect);
  if (m_c.embedded)
    defaults.view.extension_panel = false;
  show_configured_blocks(defaults.view, installed_configs());
  apply_profile_settings(defaults, true, {m_c.manager, m_c.window, &m_c.sounder_bundle, &m_c.ctrl_bundle});
}

void s_shell_settings::start_autosave() {
  m_autosave.start_from(write_profile_blob(m_c.manager->copy_settings(m_c.settings)));
}

void s_shell_settings::save_at_done() {
  if (m_c.main && m_profile_writable) {
    i_profile* profile = m_c.main->get_profile();
    save_current_profile(profile, profile_file().c_str(), L"", m_c.manager->copy_settings(m_c.settings));
    safe_release(profile);
  }
}

void s_shell_settings::apply_pending_theme() {
  if (m_pending_variant != 255 && m_c.theme) {
    const uint8_t variant = m_pending_variant;
    m_pending_variant = 255;
    m_c.theme->set_variant(variant);
  }
}

} // namespace s_core
