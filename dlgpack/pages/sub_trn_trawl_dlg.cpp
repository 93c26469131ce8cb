/*
 * Fills and handles the trawl channel's sub-page. It has TVG and gain lists for the upper and for
 * the lower transducer, a work-mode list, and the controls shared with the sounder sub-page.
 * show_state limits the gain before it is stored, and show sets every control from the stored
 * state. show_type picks the caption and which transducer controls are visible from the trawl
 * type. on_command sends a list choice as a sounder event with a flag that tells the upper list
 * from the lower one.
 */
#include "dlgpack/pages/sub_trn_trawl_dlg.h"

namespace s_core::s_dlgpack {
namespace {

// By entry position, which is the value.
constexpr const char* tvg_keys[] = {"loc_tvg_min", "loc_tvg_norm", "loc_tvg_max"};
constexpr const char* gain_keys[] = {"loc_gain_min", "loc_gain_norm", "loc_gain_max"};
constexpr const char* mode_keys[] = {"loc_mode_trawl_up", "loc_mode_trawl_down", "loc_mode_trawl_up_down"};

// The controls of the upper and of the lower transducer, with their labels.
constexpr int upper_ids[] = {CSubTrnTrawlDlg::id_tvg_up, CSubTrnTrawlDlg::id_tvg_up_label,
                             CSubTrnTrawlDlg::id_gain_up, CSubTrnTrawlDlg::id_gain_up_label};
constexpr int lower_ids[] = {CSubTrnTrawlDlg::id_tvg_down, CSubTrnTrawlDlg::id_tvg_down_label,
                             CSubTrnTrawlDlg::id_gain_down, CSubTrnTrawlDlg::id_gain_down_label};

} // namespace

void CSubTrnTrawlDlg::update_texts(i_language* language) {
  m_ts_down = text_of(language, "ts_down");
  m_ts_up = text_of(language, "ts_up");
  m_ts_double = text_of(language, "ts_duble");
  if (!view())
    return;
  fill_list(language, id_tvg_up, tvg_keys);
  fill_list(language, id_tvg_down, tvg_keys);
  fill_list(language, id_gain_up, gain_keys);
  fill_list(language, id_gain_down, gain_keys);
  fill_list(language, id_mode, mode_keys);
  const std::pair<int, const char*> captions[] = {
      {id_tvg_up_label, "loc_tvg_up"},   {id_tvg_down_label, "loc_tvg_down"},
      {id_gain_up_label, "loc_gain_up"}, {id_gain_down_label, "loc_gain_down"},
      {id_gain_label, "loc_gain"},       {id_add_12db, "loc_add_12_db"},
      {id_auto_gain, "loc_auto_gain"},   {id_mode_label, "loc_mode_work"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
  // The caption depends on the shown transceiver's trawl type, so it is rewritten only once one is
  // shown.
  if (!m_device_id.empty())
    show_type();
}

void CSubTrnTrawlDlg::on_command(int id) {
  if (on_common_command(id) || !m_sounder || !view())
    return;
  const s_gui::s_id_trn_channel channel(m_device_id.c_str(), m_channel);
  const int entry = view()->selection(id);
  // A list with no selection sends nothing; the common controls have already returned above.
  if (entry < 0)
    return;
  switch (id) {
  case id_tvg_up:
  case id_tvg_down:
    // One handler serves both transducers; the flag is true for the upper list.
    m_sounder->s_set_tvg_trawl_dlgt.invoke(&channel, id == id_tvg_up, s_sounder::e_tvg_tr_state(entry));
    break;
  case id_gain_up:
  case id_gain_down:
    m_sounder->s_set_gain_trawl_dlgt.invoke(&channel, id == id_gain_up, s_sounder::e_gain_trawl_state(entry));
    break;
  // The mode's entry position is passed as the e_trawl_mode value.
  case id_mode: m_sounder->s_set_trawl_mode_dlgt.invoke(&channel, s_sounder::e_trawl_mode(entry)); break;
  default: break;
  }
}

void CSubTrnTrawlDlg::enable_controls(bool on) {
  if (!view())
    return;
  for (int id :
       {id_tvg_up, id_tvg_down, id_gain_up, id_gain_down, id_mode, id_add_12db, id_gain_slider, id_auto_gain})
    view()->enable(id, on);
}

void CSubTrnTrawlDlg::show_state(const std::wstring& device_id, const s_trawl_channel_state& state) {
  s_trawl_channel_state shown = state;
  // A reported gain above max_gain is stored and shown as max_gain, so the kept copy never holds a
  // larger gain.
  shown.gain = std::min<uint8_t>(shown.gain, max_gain);
  tpl_sub_trn_dlg::show_state(device_id, shown);
}

void CSubTrnTrawlDlg::show() {
  show_common_checks();
  view()->select(id_tvg_up, int(m_state.tvg_up));
  view()->select(id_tvg_down, int(m_state.tvg_down));
  view()->select(id_gain_up, int(m_state.gain_up));
  view()->select(id_gain_down, int(m_state.gain_down));
  show_gain();
  view()->select(id_mode, int(m_state.trawl_mode));
  show_type();
}

// Other trawl types leave the caption and the controls as they were.
void CSubTrnTrawlDlg::show_type() {
  // Type 1 leaves both flags false, so it hides every transducer control as well as the mode list.
  bool upper = false, lower = false;
  switch (m_state.trawl_type) {
  case 1: view()->set_text(id_group, m_ts_down); break;
  case 2:
    view()->set_text(id_group, m_ts_down);
    lower = true;
    break;
  case 3:
    view()->set_text(id_group, m_ts_up);
    upper = true;
    break;
  case 4:
    view()->set_text(id_group, m_ts_double);
    upper = lower = true;
    break;
  default: return;
  }
  for (int id : upper_ids)
    view()->show(id, upper);
  for (int id : lower_ids)
    view()->show(id, lower);
  // The work mode is shown only for type 4, when both transducers are present. Type 3 shows the
  // upper TVG and gain lists and hides the lower ones and the mode.
  view()->show(id_mode, upper && lower);
  view()->show(id_mode_label, upper && lower);
}

} // namespace s_core::s_dlgpack
