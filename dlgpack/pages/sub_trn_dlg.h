#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/texts.h"
#include "shared/id_trn_channel.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {

// What the two channel sub-pages of the transceiver page have in common:
// the channel they stand for (the device id of the transceiver they show
// and their channel number), a copy of the state they show (`S`), and the
// controls both have: +12 dB, the vertical gain slider (maximum gain at
// the top), its number (gain + 1) and automatic gain. The controls fire on
// the sounder bundle kept from connect_delegates and change nothing here,
// but for the gain the slider sets; the page shows the state again when
// the event comes back. Sub-pages subscribe nothing.
template <class S> class tpl_sub_trn_dlg : public CBaseDlg {
public:
  static constexpr int id_group = 7105;
  static constexpr int id_add_12db = 7090;
  static constexpr int id_gain_slider = 7091;
  static constexpr int id_gain = 7092;
  static constexpr int id_gain_label = 7093;
  static constexpr int id_auto_gain = 7135;

  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override {
    m_sounder = sounder;
    m_ctrl = ctrl;
  }
  void disconnect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates*) override {
    m_sounder = nullptr;
    m_ctrl = nullptr;
  }
  // The slider is redrawn.
  void update_theme(i_theme_mgr*) override {
    if (view())
      view()->redraw(id_gain_slider);
  }

  // Whether it shows this channel of this transceiver (hidden or not).
  bool shows(const std::wstring& device_id, int channel) const {
    return channel == m_channel && device_id == m_device_id && !m_device_id.empty();
  }
  int channel() const { return m_channel; }
  const S& state() const { return m_state; }

  // Shows the state of the transceiver `device_id`.
  void show_state(const std::wstring& device_id, const S& state) {
    m_device_id = device_id;
    m_state = state;
    if (view())
      show();
  }
  void show_window(bool on) {
    if (view())
      view()->show_window(on);
  }
  // Every control the operator acts on.
  virtual void enable_controls(bool on) = 0;

protected:
  tpl_sub_trn_dlg(int channel, int max_gain) : m_channel(channel), m_max_gain(max_gain) {}

  // Sets every control from the state.
  virtual void show() = 0;

  void init() override { view()->set_range(id_gain_slider, 0, m_max_gain); }
  // The window goes with the transceiver page's: it shows nothing more.
  void destroy() override {
    m_device_id.clear();
    m_state = S{};
  }

  // The controls both sub-pages have; false for another control.
  bool on_common_command(int id) {
    if (!m_sounder || !view())
      return id == id_add_12db || id == id_gain_slider || id == id_auto_gain;
    const s_gui::s_id_trn_channel channel(m_device_id.c_str(), m_channel);
    switch (id) {
    case id_add_12db:
      m_sounder->s_set_12db_dlgt.invoke(&channel, m_state.add_12db == s_sounder::e_12db_state::on
                                                      ? s_sounder::e_12db_state::off
                                                      : s_sounder::e_12db_state::on);
      return true;
    case id_gain_slider: {
      const int gain = m_max_gain - std::clamp(view()->value(id_gain_slider), 0, m_max_gain);
      if (gain != m_state.gain) {
        m_state.gain = uint8_t(gain);
        m_sounder->s_set_gain_dlgt.invoke(&channel, m_state.gain, m_state.auto_gain);
      }
      return true;
    }
    case id_auto_gain:
      m_sounder->s_set_gain_dlgt.invoke(&channel, m_state.gain, !m_state.auto_gain);
      return true;
    default: return false;
    }
  }

  void show_common_checks() {
    view()->set_checked(id_add_12db, m_state.add_12db == s_sounder::e_12db_state::on);
    view()->set_checked(id_auto_gain, m_state.auto_gain);
  }
  void show_gain() {
    view()->set_value(id_gain_slider, m_max_gain - m_state.gain);
    view()->set_text(id_gain, decimal(m_state.gain + 1));
  }
  // Refills a list with the texts of its keys, keeping its selection.
  template <size_t N> void fill_list(i_language* language, int id, const char* const (&keys)[N]) {
    const int selected = view()->selection(id);
    std::vector<std::wstring> items;
    for (const char* key : keys)
      items.push_back(text_of(language, key));
    view()->set_items(id, items);
    if (selected >= 0)
      view()->select(id, selected);
  }
  const int m_channel;
  const int m_max_gain;
  std::wstring m_device_id;
  S m_state;
  s_gui_sounder_delegates* m_sounder = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
};

} // namespace s_core::s_dlgpack
