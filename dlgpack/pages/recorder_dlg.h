#pragma once
#include "dlgpack/framework/base_dlg.h"
#include "shared/sounder_states.h"

namespace s_core::s_dlgpack {

// The recorder page: how echo data is saved (the file mode and the size of
// a file), the record player's speed, and whether navigational data is
// recorded. Its controls fire events of the control bundle; what it shows
// comes back through its own subscriptions to the same events. Where the
// recorder has no navigation group the check box is disabled and clear,
// and a line under it says why.
class CRecorderDlg final : public CBaseDlg {
public:
  static constexpr int template_id = 7017;
  enum : int {
    id_echo_group = 7159,
    id_save_type = 7054,
    id_save_type_label = 7160,
    id_file_size_label = 7161,
    id_file_size = 7092,
    id_file_size_units = 7162,
    id_file_size_slider = 7139,
    id_speed_group = 7163,
    id_speed = 7158,
    id_speed_label = 7164,
    id_speed_slider = 7157,
    id_nav_group = 7222,
    id_save_nav = 7082,
    id_nav_reason = 7226, // shown while the recorder has no navigation group
  };
  static constexpr int min_file_size = 5, max_file_size = 100, file_size_page = 10;
  static constexpr int min_speed = 20, max_speed = 500, speed_page = 50;

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  const char* title_key() const override { return "log_recorder_settings"; }
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr* manager) override;
  void on_command(int id) override;

  // Handlers of the control bundle.
  void on_type_record(s_gui::e_type_record type, unsigned char size);
  void on_player_speed(int speed);
  void on_enable_sample(const wchar_t* name, unsigned char on);
  void on_sample_available(const wchar_t* name, bool available);

private:
  void init() override;
  void fire_type_record();
  void show_nav();

  s_gui_ctrl_delegates* m_ctrl = nullptr;
  int m_type = 0; // e_type_record, as the last event told
  int m_player_speed = min_speed;
  int m_file_size = min_file_size;
  bool m_save_nav = false;
  bool m_nav_available = true; // until the application says otherwise
};

} // namespace s_core::s_dlgpack
