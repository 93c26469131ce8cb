#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "viewshell/app/s_shell_context.h"
#include "viewshell/core/profile_autosave.h"

namespace s_core {

class s_shell_screen;

// The operator's settings and profile: the current profile read at the start
// (a damaged one kept aside), written back when the settings change and at
// the end, profiles saved and the defaults; and the handlers of the display's
// and the recorder's settings, which keep the settings held. UI thread.
class s_shell_settings {
public:
  s_shell_settings(s_shell_context& c, s_shell_screen& screen) : m_c(c), m_screen(screen) {}
  s_shell_settings(const s_shell_settings&) = delete;
  s_shell_settings& operator=(const s_shell_settings&) = delete;

  // The current profile at the start: applied when it reads, the defaults
  // otherwise; a damaged one is kept aside and the operator told over `owner`.
  void load_start_profile(native_window owner);
  void start_autosave();
  // Once a second: the settings written when they changed.
  void keep_profile();
  void save_at_done();
  void store_window_rect();
  // The theme variant asked for, set once a frame is drawn.
  void apply_pending_theme();
  uint8_t pending_theme_variant() const { return m_pending_variant; }

  // Handlers of the two bundles.
  void on_set_cnt_gridlines(unsigned char count);
  void on_set_scrollspeed(unsigned char speed);
  void on_set_palette(const char* scheme);
  void on_ascope_enable(bool on);
  void on_sound_alarm_enable(bool on);
  void on_em_enable(bool on);
  void on_vactive_tab_num(unsigned char tab, bool apply);
  void on_chg_theme(unsigned char variant, bool from_peer);
  void on_theme_changed(unsigned char variant);
  void on_save_curr_profile(const wchar_t* path, const wchar_t* password);
  void on_recorder_set_type_record(s_gui::e_type_record type, unsigned char size);
  void on_recorder_enable_type_sample(const wchar_t* type, unsigned char on);
  void on_set_default_settings(unsigned char);

private:
  std::wstring profile_file() const;
  // Whether the recorder records `group`; nothing when it has no such group
  // (or there is no recorder).
  std::optional<bool> recorder_enabled(const std::wstring& group) const;
  void show_nav_recording();
  // The configuration reports of the sounders of the current mode.
  std::vector<s_data::s_cfg_sounder_struct> installed_configs() const;

  s_shell_context& m_c;
  s_shell_screen& m_screen;
  uint8_t m_pending_variant = 255;
  // The profile file may be written back at done: it was read, there was
  // none yet, or a damaged one was kept aside. A file that cannot be opened
  // (its permissions) is left alone.
  bool m_profile_writable = false;
  s_profile_autosave m_autosave;
};

} // namespace s_core
