/*
 * Registers the recorder page. Its controls fire control-bundle events, and its handlers cache
 * what comes back in members before redrawing. Every handler keeps its value even without a view,
 * so init and update_texts put the last known state into controls created later. m_ctrl is set
 * only between connect_delegates and disconnect_delegates, and on_command does nothing outside
 * that span.
 */
#include "dlgpack/pages/recorder_dlg.h"

#include <cwchar>

#include "dlgpack/framework/page_registry.h"
#include "dlgpack/framework/subscribe.h"
#include "dlgpack/framework/texts.h"
#include "shared/control_delegates.h"

namespace s_core::s_dlgpack {
namespace {

const s_page_registration registration(tab_recorder, [](const s_page_context&) -> std::unique_ptr<CBaseDlg> {
  return std::make_unique<CRecorderDlg>();
});

// The save types by e_type_record.
constexpr const char* save_type_keys[] = {"loc_save_wo_limit", "loc_save_to_one_file",
                                          "loc_auto_create_one_file"};

} // namespace

// The file size slider runs from 5 to 100, paged by 10, and the speed slider from 20 to 500, paged
// by 50.
void CRecorderDlg::init() {
  view()->set_text(id_speed, decimal(m_player_speed));
  view()->set_text(id_file_size, decimal(m_file_size));
  view()->set_range(id_file_size_slider, min_file_size, max_file_size);
  view()->set_page_size(id_file_size_slider, file_size_page);
  view()->set_value(id_file_size_slider, m_file_size);
  view()->set_range(id_speed_slider, min_speed, max_speed);
  view()->set_page_size(id_speed_slider, speed_page);
  view()->set_value(id_speed_slider, m_player_speed);
  view()->select(id_save_type, m_type);
  show_nav();
}

void CRecorderDlg::connect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates* ctrl) {
  // Kept so on_command can fire events; this page does not use the sounder bundle.
  m_ctrl = ctrl;
  subscribe(ctrl->s_recorder_set_type_record_dlgt, this, &CRecorderDlg::on_type_record);
  subscribe(ctrl->s_set_player_speed_dlgt, this, &CRecorderDlg::on_player_speed);
  subscribe(ctrl->s_recorder_enable_type_sample_dlgt, this, &CRecorderDlg::on_enable_sample);
  subscribe(ctrl->s_recorder_sample_available_dlgt, this, &CRecorderDlg::on_sample_available);
}

void CRecorderDlg::disconnect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates* ctrl) {
  ctrl->s_recorder_sample_available_dlgt.remove(this, &CRecorderDlg::on_sample_available);
  ctrl->s_recorder_enable_type_sample_dlgt.remove(this, &CRecorderDlg::on_enable_sample);
  ctrl->s_recorder_set_type_record_dlgt.remove(this, &CRecorderDlg::on_type_record);
  ctrl->s_set_player_speed_dlgt.remove(this, &CRecorderDlg::on_player_speed);
  m_ctrl = nullptr;
}

void CRecorderDlg::update_texts(i_language* language) {
  if (!view())
    return;
  std::vector<std::wstring> types;
  for (const char* key : save_type_keys)
    types.push_back(text_of(language, key));
  view()->set_items(id_save_type, types);
  view()->select(id_save_type, m_type);
  const std::pair<int, const char*> captions[] = {
      {id_echo_group, "loc_title_echo_recorder"}, {id_save_type_label, "loc_save_type"},
      {id_file_size_label, "loc_size_echo_file"}, {id_file_size_units, "loc_size_file_mb"},
      {id_speed_group, "loc_player_speed"},       {id_speed_label, "loc_scale_player_time"},
      {id_nav_group, "loc_title_nav_recorder"},   {id_save_nav, "loc_save_navigational_data"},
      {id_nav_reason, "loc_nav_not_recorded"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
}

void CRecorderDlg::update_theme(i_theme_mgr*) {
  if (!view())
    return;
  view()->redraw(id_file_size_slider);
  view()->redraw(id_speed_slider);
}

void CRecorderDlg::on_command(int id) {
  if (!m_ctrl || !view())
    return;
  switch (id) {
  case id_file_size_slider:
  // Both controls fire the same event, which carries the type and the file size together.
  case id_save_type: fire_type_record(); break;
  case id_speed_slider: m_ctrl->s_set_player_speed_dlgt.invoke(view()->value(id_speed_slider)); break;
  case id_save_nav:
    if (m_nav_available)
      m_ctrl->s_recorder_enable_type_sample_dlgt.invoke(s_gui::nav_sample_group, m_save_nav ? 0 : 1);
    // show_nav puts the box back to the cached state; the box changes only when the event comes
    // back through on_enable_sample.
    show_nav();
    break;
  default: break;
  }
}

// A list without a selection (before its texts arrive) stands for its
// first type.
void CRecorderDlg::fire_type_record() {
  const int type = view()->selection(id_save_type);
  // The slider's range of 5 to 100 fits the unsigned char size.
  m_ctrl->s_recorder_set_type_record_dlgt.invoke(s_gui::e_type_record(type < 0 ? 0 : type),
                                                 (unsigned char)view()->value(id_file_size_slider));
}

void CRecorderDlg::on_type_record(s_gui::e_type_record type, unsigned char size) {
  // Cached first, so a page without a view still shows this value once init runs.
  m_type = int(type);
  m_file_size = size;
  if (!view())
    return;
  view()->select(id_save_type, int(type));
  view()->set_value(id_file_size_slider, size);
  view()->redraw(id_file_size_slider);
  view()->set_text(id_file_size, decimal(size));
}

void CRecorderDlg::on_player_speed(int speed) {
  m_player_speed = speed;
  if (!view())
    return;
  view()->set_value(id_speed_slider, speed);
  view()->redraw(id_speed_slider);
  view()->set_text(id_speed, decimal(speed));
}

void CRecorderDlg::on_enable_sample(const wchar_t* name, unsigned char on) {
  // Events for any other sample group, or with no name, are ignored.
  if (!name || std::wcscmp(name, s_gui::nav_sample_group) != 0)
    return;
  m_save_nav = on != 0;
  show_nav();
}

void CRecorderDlg::on_sample_available(const wchar_t* name, bool available) {
  if (!name || std::wcscmp(name, s_gui::nav_sample_group) != 0)
    return;
  m_nav_available = available;
  show_nav();
}

// Ticked only while navigation data is recorded: never where the recorder
// has no group for it.
void CRecorderDlg::show_nav() {
  if (!view())
    return;
  // Example: with recording on but no group available, the box is left clear and disabled and the
  // reason line is shown.
  view()->set_checked(id_save_nav, m_save_nav && m_nav_available);
  view()->enable(id_save_nav, m_nav_available);
  view()->show(id_nav_reason, !m_nav_available);
}

} // namespace s_core::s_dlgpack
