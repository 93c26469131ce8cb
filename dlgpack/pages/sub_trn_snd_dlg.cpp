/*
 * Fills and handles a sounder channel's sub-page. update_texts refills the TVG and power lists and
 * the labels, and show sets every control from the stored state. on_command sends a list choice or
 * the chirp toggle as a sounder event once the common controls have had their turn. Nothing here
 * changes the stored state.
 */
#include "dlgpack/pages/sub_trn_snd_dlg.h"

namespace s_core::s_dlgpack {
namespace {

// By entry position, which is the value.
constexpr const char* power_keys[] = {"loc_power_min", "loc_power_norm", "loc_power_max"};
constexpr const char* tvg_keys[] = {"loc_tvg_off", "loc_tvg_min", "loc_tvg_norm", "loc_tvg_max"};

} // namespace

void CSubTrnSndDlg::update_texts(i_language* language) {
  m_khz = text_of(language, "kHz");
  if (!view())
    return;
  fill_list(language, id_power, power_keys);
  fill_list(language, id_tvg, tvg_keys);
  const std::pair<int, const char*> captions[] = {
      {id_tvg_label, "loc_tvg"},      {id_power_label, "loc_power"}, {id_chirp, "loc_chirp"},
      {id_add_12db, "loc_add_12_db"}, {id_gain_label, "loc_gain"},   {id_auto_gain, "loc_auto_gain"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
  // The caption holds the shown channel's frequency, so it is rewritten only once a transceiver is
  // shown.
  if (!m_device_id.empty())
    show_group();
}

void CSubTrnSndDlg::on_command(int id) {
  // +12 dB, the gain slider and automatic gain are handled by on_common_command first.
  if (on_common_command(id) || !m_sounder || !view())
    return;
  const s_gui::s_id_trn_channel channel(m_device_id.c_str(), m_channel);
  const int entry = view()->selection(id);
  switch (id) {
  case id_tvg:
    // A list with no selection (-1) sends nothing.
    if (entry >= 0)
      m_sounder->s_set_tvg_dlgt.invoke(&channel, s_sounder::e_tvg_sd_state(entry));
    break;
  case id_power:
    if (entry >= 0)
      m_sounder->s_set_power_dlgt.invoke(&channel, s_sounder::e_power_state(entry));
    break;
  case id_chirp:
    // The toggle is taken from the stored chirp state, not from the checkbox.
    m_sounder->s_set_fm_dlgt.invoke(&channel, m_state.chirp == s_sounder::e_fm_state::on
                                                  ? s_sounder::e_fm_state::off
                                                  : s_sounder::e_fm_state::on);
    break;
  default: break;
  }
}

void CSubTrnSndDlg::enable_controls(bool on) {
  if (!view())
    return;
  for (int id : {id_tvg, id_power, id_chirp, id_add_12db, id_gain_slider, id_auto_gain})
    view()->enable(id, on);
}

void CSubTrnSndDlg::show() {
  show_group();
  view()->set_checked(id_chirp, m_state.chirp == s_sounder::e_fm_state::on);
  show_common_checks();
  show_gain();
  view()->select(id_tvg, int(m_state.tvg));
  view()->select(id_power, int(m_state.power));
}

void CSubTrnSndDlg::show_group() {
  // Integer division of the frequency in Hz: 38000 is shown as "38 kHz".
  view()->set_text(id_group, decimal(int(m_state.frequency / 1000)) + L" " + m_khz);
}

} // namespace s_core::s_dlgpack
