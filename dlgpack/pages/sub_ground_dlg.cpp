/*
 * Shows and edits one channel's bottom-search settings. show_props stores the reported record and
 * device id and sets the controls from them. on_command turns each operator input into an event of
 * the sounder bundle, then at once puts the control back to the stored record, so a control
 * changes only when the event comes back through show_props. write_caption titles the group by
 * transducers for a trawl channel and by frequency in kHz for a sounder channel.
 */
#include "dlgpack/pages/sub_ground_dlg.h"

#include "dlgpack/framework/texts.h"
#include "platform/wformat.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {

using s_sounder::e_type_search;

void CSubGroundDlg::update_texts(i_language* language) {
  m_ts_down = text_of(language, "ts_down");
  m_ts_up = text_of(language, "ts_up");
  m_ts_duble = text_of(language, "ts_duble");
  m_khz = text_of(language, "kHz");
  // The caption texts are stored even with no window, so write_caption can use them once the
  // window exists.
  if (!view())
    return;
  // Refilling the type list can drop its selection, so the selection is read first and put back
  // afterwards.
  const int selected = view()->selection(id_type);
  view()->set_items(id_type,
                    {text_of(language, "loc_search_adaptive"), text_of(language, "loc_search_by_level")});
  view()->select(id_type, selected);
  const std::pair<int, const char*> captions[] = {
      {id_enable, "loc_enable_calc_ground"},
      {id_type_label, "loc_type_search_ground"},
      {id_level_label, "loc_level_search_ground"},
      {id_depth_out, "loc_enable_calc_ground_out"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
  write_caption();
}

void CSubGroundDlg::show_props(const s_prop_ground_search::s_channel& record, const std::wstring& device_id) {
  m_record = record;
  m_device_id = device_id;
  if (!view())
    return;
  view()->set_checked(id_enable, record.enabled);
  view()->set_checked(id_depth_out, record.depth_out);
  view()->select(id_type, int(record.type));
  view()->set_text(id_level, decimal(record.level));
  view()->set_range(id_level_spin, min_level, max_level);
  view()->set_value(id_level_spin, record.level);
  // The level is the search's only by level: in Adaptive both its field
  // and its up-down show, and take, no input.
  const bool by_level = record.type != e_type_search::adaptive;
  view()->enable(id_level, by_level);
  view()->enable(id_level_spin, by_level);
  write_caption();
}

// A trawl channel by its transducers, a sounder channel by its frequency.
void CSubGroundDlg::write_caption() {
  if (!view())
    return;
  switch (m_trawl_type) {
  case 1:
  case 2: view()->set_text(id_group, m_ts_down); break;
  case 3: view()->set_text(id_group, m_ts_up); break;
  case 4: view()->set_text(id_group, m_ts_duble); break;
  default:
    // Integer division of the frequency in Hz: 50000 gives "50 kHz" and 200500 gives "200 kHz".
    view()->set_text(id_group, s_platform::format_wide(64, L"%u %ls", m_frequency / 1000, m_khz.c_str()));
  }
}

void CSubGroundDlg::on_command(int id) {
  if (!view())
    return;
  const s_gui::s_id_trn_channel channel(m_device_id.c_str(), m_channel);
  switch (id) {
  case id_enable:
    if (sounder())
      sounder()->s_enable_search_ground_dlgt.invoke(&channel, !m_record.enabled);
    // The checkbox returns to the stored value; it turns only when the event comes back through
    // show_props.
    view()->set_checked(id_enable, m_record.enabled);
    break;
  case id_depth_out:
    if (sounder())
      sounder()->s_set_depth_out_channel_dlgt.invoke(&channel, m_record.depth_out ? 0 : 1);
    view()->set_checked(id_depth_out, m_record.depth_out);
    break;
  case id_type: {
    // An empty list (before its texts) or no selection names no type.
    const int selected = view()->selection(id_type);
    // Only the two known types fire, with the stored level kept.
    if (selected == int(e_type_search::adaptive) || selected == int(e_type_search::by_level))
      fire_type(e_type_search(selected), m_record.level);
    // The list goes back to the stored type until the event returns.
    view()->select(id_type, int(m_record.type));
    break;
  }
  case id_level_spin: {
    // The level is the spin's value: with stored level 10 and the spin at 11, delta is 1 and level
    // is 11, which fires if 11 is at most max_level. With delta 0 nothing fires.
    const int delta = view()->value(id_level_spin) - m_record.level;
    const int level = m_record.level + delta;
    if ((delta < 0 && level >= min_level) || (delta > 0 && level <= max_level))
      fire_type(m_record.type, level);
    // The spin goes back to the stored level until the event returns.
    view()->set_value(id_level_spin, m_record.level);
    break;
  }
  default: break;
  }
}

void CSubGroundDlg::fire_type(e_type_search type, int level) {
  if (!sounder())
    return;
  const s_gui::s_id_trn_channel channel(m_device_id.c_str(), m_channel);
  // The level goes out narrowed to signed char.
  sounder()->s_set_type_search_ground_dlgt.invoke(&channel, type, (signed char)level);
}

} // namespace s_core::s_dlgpack
