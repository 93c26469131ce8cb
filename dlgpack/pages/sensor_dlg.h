#pragma once
#include <string>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/sub_page.h"
#include "dlgpack/framework/tabs_trn.h"
#include "dlgpack/framework/tabs_trn_props.h"

namespace s_core::s_dlgpack {

// The trawl sensors of one transceiver: a check box per catch sensor, and
// the depth sensor's correction, which the system does not apply: its
// slider is disabled at 0 and a line says so. A click fires the catch
// sensors with its own negated; the boxes change when the event comes back
// (show_props). Everything is hidden while the transceiver shown has no
// trawl channel. UI thread only.
class CSubSensorDlg final : public CSubPageDlg {
public:
  static constexpr int template_id = 7016;
  enum : int {
    id_catch_group = 7140,
    id_catch_1 = 7135, // to id_catch_1 + 3
    id_depth_group = 7141,
    id_depth_label = 7224,
    id_depth = 7092,
    id_depth_units = 7223,
    id_depth_slider = 7139,
    id_depth_reason = 7227,
  };

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr*) override {}
  void on_command(int id) override;

  // Shows the record of transceiver `device_id`.
  void show_props(const s_prop_sensor_data& props, const std::wstring& device_id);

private:
  void init() override;

  std::wstring m_device_id;
  s_prop_sensor_data m_props;
};

// The sensor page: a tab per transceiver, and for the one selected, while
// its low channel is a trawl channel, the catch sensors in use. The page
// keeps each transceiver's choice when the event comes back, whoever fired
// it, and shows it again when it is the current transceiver's. UI thread
// only.
class CSensorDlg final : public CBaseDlg, public s_tabs_trn<s_prop_sensor_data> {
public:
  static constexpr int template_id = 7015;
  static constexpr int id_area = 7114; // hidden
  // The client size of the tab control (id_tabs of the resource); the
  // sub-page sits at x 3, y 25 of it, 10 pixels narrower and 30 lower.
  static constexpr int tabs_width = 333, tabs_height = 300;

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  const char* title_key() const override { return "log_sensor_settings"; }
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void update_texts(i_language* language) override { m_sub.update_texts(language); }
  void update_theme(i_theme_mgr* manager) override { m_sub.update_theme(manager); }
  void on_command(int id) override;

  // Handler of the sounder bundle.
  void on_catch_sensors(const s_gui::i_id_trn_channel* channel, s_catch_sensor_struct& flags);

  CSubSensorDlg& sub_page() { return m_sub; }

private:
  void init() override;
  void destroy() override;

  void show_trawl(unsigned trawl_type, s_prop_sensor_data* props) override;
  void show_lf(unsigned lf_frequency, s_prop_sensor_data* props) override;
  void hide_trawl() override;

  CSubSensorDlg m_sub;
};

} // namespace s_core::s_dlgpack
