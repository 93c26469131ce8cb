#pragma once
#include <optional>
#include <string>

#include "dlgpack/framework/base_dlg.h"
#include "platform/wxdialogs/data_exchange.h"

namespace s_core::s_dlgpack {

// The sound velocity in water from temperature (degrees Celsius), depth (m)
// and salinity, rounded down to whole m/s.
double sound_velocity(double temperature, double depth, double salinity);

// The sound-velocity page: the velocity typed, or computed from water
// temperature, depth and salinity (Calculate, which sends nothing), and sent
// with Apply. The velocity shown is the one that comes back in the
// velocity event, whoever fired it. Every up-down counts in tens and writes
// its number into its edit, and starts from the number typed there. Each
// number is read whole, with a point or a comma as its decimal sign, and
// must lie in its range (the water temperature from -2 degrees, sea water
// that has not frozen): a text that is no number is refused with the
// language's "loc_enter_number", one outside its range with
// "loc_enter_number_range" naming it; the edit then has the focus and
// nothing is computed or sent.
class CVelocityDlg final : public CBaseDlg {
public:
  static constexpr int template_id = 7018;
  enum : int {
    id_calculate_group = 7151,
    id_temperature = 7092,
    id_temperature_spin = 7147,
    id_temperature_label = 7152,
    id_depth = 7142,
    id_depth_spin = 7148,
    id_depth_label = 7153,
    id_salinity = 7143,
    id_salinity_spin = 7149,
    id_salinity_label = 7154,
    id_calculate = 7145,
    id_set_group = 7156,
    id_velocity = 7144,
    id_velocity_spin = 7150,
    id_velocity_label = 7155,
    id_apply = 7146,
  };
  static constexpr double min_velocity = 1400, max_velocity = 1550;

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  const char* title_key() const override { return "log_velocity_settings"; }
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr*) override {}
  void on_command(int id) override;

  // Handler of the sounder bundle.
  void on_velocity(double velocity);

private:
  struct s_field {
    int edit;
    int spin;
    int low;
    int high;
  };
  static const s_field fields[4];

  void init() override;
  // The field's number as typed; nothing when refused (the operator told).
  std::optional<double> typed(const s_field& field);
  void write_edits();
  void calculate();
  void apply();

  std::wstring m_temperature = L"13";
  std::wstring m_depth = L"85";
  std::wstring m_salinity = L"35";
  double m_velocity = 1500.0; // in effect, as the last velocity event told
  // What a refused number is answered with (the keys until the texts
  // arrive).
  s_dialogs::s_decimal_refusals m_refusals{L"loc_enter_number", L"loc_enter_number_range"};
  s_gui_sounder_delegates* m_sounder = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
};

} // namespace s_core::s_dlgpack
