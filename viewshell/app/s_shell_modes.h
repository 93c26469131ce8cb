#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shared/os_window_panels.h"
#include "viewshell/app/i_shell_modes.h"
#include "viewshell/app/s_shell_context.h"

namespace s_core {

class s_shell_screen;
class s_variant;

// A frequency view that player mode shows: a channel of a replayed sounder.
struct s_player_view {
  std::wstring source;
  uint32_t hf = 0, lf = 0; // frequencies of the channels shown, 0 for none
  uint32_t trawl = 0;
  bool operator==(const s_player_view&) const = default;
};

// The operating modes: live control (ping), the player (a record file
// chosen, read, played), slides (the screenshots shown in turn) and
// recording, with the buttons and play panels that switch and steer them.
// Entering the player or slides closes the recorder and stops the PC clock;
// leaving them gives live control back where the station may have it. It
// hears the screenshot chooser's list. UI thread, but for the handlers the
// bundles fire from other threads' hand-overs (run on the UI thread too).
class s_shell_modes final : public i_shell_modes, public s_gui::i_file_desc_listener {
public:
  s_shell_modes(s_shell_context& c, s_shell_screen& screen) : m_c(c), m_screen(screen) {}
  s_shell_modes(const s_shell_modes&) = delete;
  s_shell_modes& operator=(const s_shell_modes&) = delete;

  // i_shell_modes
  void live_mode(bool on) override;
  void ping_awaits_role(bool awaits) override;
  void recording(bool on) override;
  const std::wstring& chosen_file() const override { return m_chosen_file; }
  bool allow_play() override;

  // The screenshot chooser's list.
  void on_file_desc(const wchar_t* path, const wchar_t* description) override;
  void on_clear() override;

  // Buttons (app_modes.cpp). `down`: the button's state after the click.
  void ping_button(bool down);
  // Recording starts only while pinging or playing.
  void recorder_button(bool down);
  void slides_button(bool down);
  void player_button(bool down);
  void play_button(bool down);
  // A page of the recording played, or the picture beside the one shown.
  void page_step(bool forward);
  // The recording's beginning or end, or the first or last picture.
  void to_end_of_list(bool end);
  void choose_button(bool down);

  // A record file chosen in the list: the player mode once the player takes it.
  void choose_record(const wchar_t* path);
  // A picture chosen in the screenshot chooser: shown.
  void choose_screenshot(const wchar_t* path);

  // Handlers of the two bundles (app_player.cpp).
  void on_player_enable(bool on);
  void on_set_player_speed(int speed);
  // Player mode: the views again when the sounders a recording names
  // change (a configuration read late, or one met while it plays).
  void on_snd_installed(const s_data::s_cfg_sounder_struct& config, bool online, unsigned char is_new);

  size_t screenshot_index() const { return m_screenshot_index; }

private:
  void play_controls(bool enable);
  void leave_live_control();
  // Entering (leaving) the player or slides: the recorder closes and
  // forgets its file, the PC clock stops (starts again).
  void leave_recording_and_clock(bool on);
  void player_mode(bool on);
  void slides_mode(bool on);
  bool player_list_active() const;
  void show_screenshot(size_t index);
  bool player_set(const wchar_t* name, s_variant* value);
  // Whether the player moves through a file: its buttons other than play
  // are enabled only then.
  bool player_navigates();
  void update_player_views();
  void remake_player_views();
  // "to_begin", "to_end" or a page: the views cleared, then the player moved.
  void player_jump(const wchar_t* name, s_variant* value);
  // The trawl data blocks, shown while a trawl view is.
  void show_trawl_blocks();
  std::vector<s_player_view> player_views() const;
  static std::vector<s_player_view> views_of(const std::vector<s_data::s_cfg_sounder_struct>& sounders);
  void redraw();

  s_shell_context& m_c;
  s_shell_screen& m_screen;
  std::vector<std::pair<std::wstring, std::wstring>> m_screenshots; // {description, path}
  size_t m_screenshot_index = 0;
  // The record file chosen last; the views player mode made last.
  std::wstring m_chosen_file;
  std::vector<s_player_view> m_player_views;
  // The ping the operator asked for last: kept while the station waits for
  // the server's role, and while it has lost it, until the role is its
  // again; forgotten in the player and slides.
  bool m_ping_wanted = false;
  bool m_away = false; // in the player or slides
};

} // namespace s_core
