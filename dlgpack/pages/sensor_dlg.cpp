/*
 * Registers the sensor page, which owns one sub-page for the selected transceiver's catch sensors.
 * The s_tabs_trn base hands each transceiver's record to show_trawl or show_lf, which mark it as
 * trawl or not and pass it to the sub-page. A box click fires the catch-sensor event for channel
 * 0. When that event comes back, on_catch_sensors stores the flags in that transceiver's record
 * and refreshes the screen only for the current one.
 */
#include "dlgpack/pages/sensor_dlg.h"

#include "dlgpack/framework/page_registry.h"
#include "dlgpack/framework/texts.h"

namespace s_core::s_dlgpack {
namespace {

const s_page_registration registration(tab_sensor, [](const s_page_context&) -> std::unique_ptr<CBaseDlg> {
  return std::make_unique<CSensorDlg>();
});

// Every control of the sub-page, shown and hidden together.
constexpr int sub_controls[] = {
    CSubSensorDlg::id_catch_1,     CSubSensorDlg::id_catch_1 + 1,  CSubSensorDlg::id_catch_1 + 2,
    CSubSensorDlg::id_catch_1 + 3, CSubSensorDlg::id_depth_slider, CSubSensorDlg::id_depth,
    CSubSensorDlg::id_depth_units, CSubSensorDlg::id_depth_label,  CSubSensorDlg::id_catch_group,
    CSubSensorDlg::id_depth_group, CSubSensorDlg::id_depth_reason,
};

} // namespace

void CSubSensorDlg::update_texts(i_language* language) {
  if (!view())
    return;
  const std::pair<int, const char*> captions[] = {
      {id_catch_group, "loc_trawl_catch_sensor"},
      {id_catch_1, "log_catch_1"},
      {id_catch_1 + 1, "log_catch_2"},
      {id_catch_1 + 2, "log_catch_3"},
      {id_catch_1 + 3, "log_catch_4"},
      {id_depth_group, "loc_trawl_depth_sensor"},
      {id_depth_label, "loc_adjusment_depth_sensor"},
      {id_depth_reason, "loc_depth_sensor_no_correction"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
}

// The trawl depth is shown as the sensor sends it: no correction.
void CSubSensorDlg::init() {
  view()->set_value(id_depth_slider, 0);
  view()->enable(id_depth_slider, false);
  view()->set_text(id_depth, decimal(0));
}

void CSubSensorDlg::show_props(const s_prop_sensor_data& props, const std::wstring& device_id) {
  m_props = props;
  m_device_id = device_id;
  if (!view())
    return;
  for (int n = 0; n < 4; ++n)
    view()->set_checked(id_catch_1 + n, props.catches.sensor[n]);
  // With is_trawl false every listed control is hidden, though the sub-page window itself stays
  // shown.
  for (int id : sub_controls)
    view()->show(id, props.is_trawl);
}

void CSubSensorDlg::on_command(int id) {
  // Only the four catch boxes act: id 7137 gives n 2, the third sensor, and any other id returns.
  const int n = id - id_catch_1;
  if (n < 0 || n >= 4 || !view())
    return;
  if (sounder()) {
    // Built from the last record shown, with just sensor n flipped, not from the box's clicked
    // state.
    s_catch_sensor_struct flags = m_props.catches;
    flags.sensor[n] = !flags.sensor[n];
    const s_gui::s_id_trn_channel channel(m_device_id.c_str(), 0);
    sounder()->s_show_catch_sensor_dlgt.invoke(&channel, flags);
  }
  // The box is set back to the stored flag, even when there is no sounder bundle; it changes only
  // through show_props.
  view()->set_checked(id, m_props.catches.sensor[n]);
}

void CSensorDlg::init() {
  if (m_sub.create_page(*view(), id_tabs)) {
    m_sub.view()->move_window(3, 25);
    // The sub-page comes out 323 by 270, placed at x 3, y 25 of the tab control.
    m_sub.view()->resize_window(tabs_width - 10, tabs_height - 30);
    m_sub.view()->show_window(true);
  }
  attach_tabs(view());
}

void CSensorDlg::destroy() {
  clear_all();
  detach_tabs();
  m_sub.destroy_page(*view());
}

void CSensorDlg::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  s_tabs_trn::connect_delegates(sounder, ctrl);
  subscribe(sounder->s_show_catch_sensor_dlgt, this, &CSensorDlg::on_catch_sensors);
  m_sub.connect_delegates(sounder, ctrl);
}

void CSensorDlg::disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  sounder->s_show_catch_sensor_dlgt.remove(this, &CSensorDlg::on_catch_sensors);
  m_sub.disconnect_delegates(sounder, ctrl);
  s_tabs_trn::disconnect_delegates(sounder, ctrl);
}

void CSensorDlg::on_command(int id) {
  if (id == id_tabs && view())
    select_by_serial(uint32_t(view()->tab_data(id_tabs, view()->selection(id_tabs))));
}

void CSensorDlg::show_trawl(unsigned, s_prop_sensor_data* props) {
  // Written into the kept record, so later refreshes of this transceiver keep the trawl flag.
  props->is_trawl = true;
  m_sub.show_props(*props, current_id());
  if (m_sub.view())
    m_sub.view()->show_window(true);
}

void CSensorDlg::show_lf(unsigned, s_prop_sensor_data* props) {
  // Hides the sub-page's controls through show_props rather than hiding its window.
  props->is_trawl = false;
  m_sub.show_props(*props, current_id());
}

void CSensorDlg::hide_trawl() {
  if (m_sub.view())
    m_sub.view()->show_window(false);
}

// Another transceiver's choice is kept without touching the screen.
void CSensorDlg::on_catch_sensors(const s_gui::i_id_trn_channel* channel, s_catch_sensor_struct& flags) {
  s_prop_sensor_data* props = channel ? props_for(channel->get_device_id()) : nullptr;
  if (!props)
    return;
  props->catches = flags;
  if (current_id() == channel->get_device_id())
    refresh_current();
}

} // namespace s_core::s_dlgpack
