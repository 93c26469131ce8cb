#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/controls/s_gui_window.h"
#include "panelset/panels/i_gui_control_panel.h"
#include "panelset/panels/s_gui_buttons_panel.h"
#include "shared/export.h"
#include "shared/s_data_sounder.h"

namespace s_core::s_gui {

// What the control panel knows of one transceiver.
struct s_trn_control_state {
  struct s_channel {
    uint8_t gain = 0; // 0..15
    bool auto_gain = false;
    s_sounder::e_tvg_sd_state tvg = s_sounder::e_tvg_sd_state::off;
    s_sounder::e_power_state power = s_sounder::e_power_state::minimum;
  };
  s_data::s_cfg_sounder_struct config; // of it only the trawl type is read
  s_channel channels[2];               // low and high frequency
};

// The control panel. Pages 0 power, 1 gain, 2 shift, 3 range, 4 TVG,
// 5 colour filter, 6 pulse filter, 7 view mode; 8 none.
//
// Restricted (a trawl transceiver's low-frequency channel): power and TVG
// cannot be stepped, and gain stops at 7.
//
// Threads. Everything runs on the UI thread but the installed event, which
// the application fires from its packet handler and its liveness check.
// The transceiver table, the current record and the restricted flag are
// guarded by m_lock, and the active channel's device and number are copied
// there for the installed handler to look its record up; that handler
// touches no widget: it marks the value stale and asks for a redraw, and
// the UI thread refreshes it before it paints. m_lock is a leaf.
class KVR_EXPORT s_gui_control_panel final : public s_gui_window<i_gui_control_panel>, public i_btn_listener {
public:
  enum e_page : int {
    page_power,
    page_gain,
    page_shift,
    page_range,
    page_tvg,
    page_color_filter,
    page_pulse_filter,
    page_view_mode,
    page_none,
  };
  enum e_step_button : unsigned { to_min = 100, step_down = 101, close = 102, step_up = 103, to_max = 104 };

  // Throws std::bad_alloc when its step row cannot be made.
  explicit s_gui_control_panel(bool horizontal);
  ~s_gui_control_panel() override;

  void set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                       const s_rect* source) override;
  void add_button(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell, unsigned id) override;
  void set_text_color(const tpl_s_color<uint8_t>* color, int state) override;
  void set_font(s_graph::i_font* font) override;
  void set_toggle(bool toggle, unsigned id) override;
  void set_listener(i_btn_listener* listener) override;
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) override;
  void update_texts(s_resources::i_language* language) override;
  bool show_page_power() override { return show_page(page_power); }
  bool show_page_gain() override { return show_page(page_gain); }
  bool show_page_shift() override { return show_page(page_shift); }
  bool show_page_range() override { return show_page(page_range); }
  bool show_page_tvg() override { return show_page(page_tvg); }
  bool show_page_color_filter() override { return show_page(page_color_filter); }
  bool show_page_pulse_filter() override { return show_page(page_pulse_filter); }
  bool show_page_view_mode() override { return show_page(page_view_mode); }
  void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) override;

  // The control's own activation, beside the channel one below.
  using s_gui_window<i_gui_control_panel>::on_activate;
  void on_button(i_gui_button_ctrl* button, unsigned id) override;
  void on_size(int width, int height) override;
  void on_visible_changed(bool visible) override;
  void paint(i_double_buffer* surface) override;

  // For readers and tests.
  s_gui_buttons_panel& step_row() { return *m_buttons; }
  s_gui_static_ctrl<i_gui_static_ctrl>& caption_label() { return m_caption_label; }
  s_gui_static_ctrl<i_gui_static_ctrl>& value_label() { return m_value_label; }
  int page() const { return m_page; }
  bool is_restricted();

private:
  using names = std::wstring[4];

  bool show_page(e_page page);
  void refresh_value();
  void enable_steps(bool enable);
  void show_name(const std::wstring* table, int count, int index);
  void set_value(const wchar_t* text);
  // With m_lock held.
  s_trn_control_state* find_locked(const std::wstring& device);
  void adopt_current_locked();
  // The channel state of the active channel in `record`.
  s_trn_control_state::s_channel& active_state_locked(s_trn_control_state& record);
  int active_number() const;

  void on_installed(const s_data::s_cfg_sounder_struct& config, bool online, unsigned char is_new);
  void on_activate(i_echo_channel* channel);
  void on_ranges_sounder(const i_id_trn_channel*, unsigned short);
  void on_ranges_trawl(const i_id_trn_channel*, bool, unsigned short);
  void on_tvg(const i_id_trn_channel* channel, s_sounder::e_tvg_sd_state tvg);
  void on_power(const i_id_trn_channel* channel, s_sounder::e_power_state power);
  void on_gain(const i_id_trn_channel* channel, unsigned char gain, bool automatic);
  // Stores a heard value in the channel's state of its transceiver's
  // record; false when the panel has no record of it.
  template <class F> bool store_heard(const i_id_trn_channel* channel, F&& store);

  s_gui_buttons_panel* m_buttons; // one reference; a child
  std::wstring m_captions[8];
  std::wstring m_filter_names[4];
  std::wstring m_tvg_names[4];
  std::wstring m_power_names[3];
  std::wstring m_main_names[4];
  std::wstring m_ext_names[2];
  s_gui_static_ctrl<i_gui_static_ctrl> m_caption_label;
  s_gui_static_ctrl<i_gui_static_ctrl> m_value_label;
  s_gui_sounder_delegates* m_snd = nullptr; // not owned
  i_echo_channel* m_active = nullptr;       // not owned; UI thread
  i_btn_listener* m_listener = nullptr;     // not owned
  e_page m_page = page_none;
  const bool m_horizontal;

  // m_lock guards what follows.
  std::mutex m_lock;
  std::unordered_map<std::wstring, std::unique_ptr<s_trn_control_state>> m_records; // m_lock
  s_trn_control_state* m_current = nullptr;                                         // m_lock
  bool m_restricted = true;                                                         // m_lock
  bool m_has_active = false;                                                        // m_lock
  std::wstring m_active_device;                                                     // m_lock
  int m_active_channel = 0;                                                         // m_lock
  bool m_stale = false; // m_lock: the installed handler changed what the value shows
};

} // namespace s_core::s_gui
