#include "dlgpack/pages/velocity_dlg.h"

#include <algorithm>
#include <cmath>

#include "dlgpack/framework/page_registry.h"
#include "dlgpack/framework/subscribe.h"
#include "dlgpack/framework/texts.h"
#include "platform/decimal_text.h"
#include "platform/wformat.h"
#include "platform/wxdialogs/data_exchange.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {
namespace {

const s_page_registration registration(tab_velocity, [](const s_page_context&) -> std::unique_ptr<CBaseDlg> {
  return std::make_unique<CVelocityDlg>();
});

std::wstring whole(double value) {
  return s_platform::format_wide(32, L"%.0f", value);
}

} // namespace

double sound_velocity(double temperature, double depth, double salinity) {
  const double t = std::clamp(temperature, 0.0, 50.0);
  const double d = std::clamp(depth, 0.0, 500.0);
  const double s = std::clamp(salinity, 0.0, 45.0);
  double v = 4.206 * t + 1450;
  v = v - 0.0366 * t * t;
  v = v + 1.137 * (s - 35);
  v = v + 0.0175 * d;
  v = v + 0.5;
  return std::clamp(std::floor(v), CVelocityDlg::min_velocity, CVelocityDlg::max_velocity);
}

const CVelocityDlg::s_field CVelocityDlg::fields[4] = {
    {id_temperature, id_temperature_spin, 0, 50},
    {id_depth, id_depth_spin, 0, 500},
    {id_salinity, id_salinity_spin, 0, 45},
    {id_velocity, id_velocity_spin, int(min_velocity), int(max_velocity)},
};

void CVelocityDlg::init() {
  write_edits();
  for (const s_field& f : fields) {
    view()->set_range(f.spin, f.low, f.high);
    view()->set_value(f.spin,
                      std::clamp(int(s_platform::decimal_to_int(view()->text(f.edit))), f.low, f.high));
  }
}

void CVelocityDlg::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  m_sounder = sounder;
  m_ctrl = ctrl;
  subscribe(sounder->s_set_velocity_dlgt, this, &CVelocityDlg::on_velocity);
}

void CVelocityDlg::disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates*) {
  sounder->s_set_velocity_dlgt.remove(this, &CVelocityDlg::on_velocity);
  m_sounder = nullptr;
  m_ctrl = nullptr;
}

void CVelocityDlg::update_texts(i_language* language) {
  if (!view())
    return;
  const std::pair<int, const char*> captions[] = {
      {id_calculate_group, "loc_calculate_velocity"},
      {id_temperature_label, "loc_temperature"},
      {id_depth_label, "loc_depth"},
      {id_salinity_label, "loc_salty"},
      {id_calculate, "loc_btn_calculate"},
      {id_set_group, "loc_set_velocity"},
      {id_velocity_label, "loc_velocity"},
      {id_apply, "loc_btn_apply"},
  };
  for (const auto& [id, key] : captions)
    view()->set_text(id, text_of(language, key));
  m_enter_number = text_of(language, "loc_enter_number");
}

void CVelocityDlg::on_command(int id) {
  if (!view())
    return;
  if (id == id_calculate)
    return calculate();
  if (id == id_apply)
    return apply();
  for (const s_field& f : fields) {
    if (id == f.spin) {
      view()->set_text(f.edit, decimal(view()->value(f.spin)));
    } else if (id == f.edit) {
      // The up-down goes on from what was typed.
      const int64_t typed = s_platform::decimal_to_int(view()->text(f.edit));
      view()->set_value(f.spin, int(std::clamp<int64_t>(typed, f.low, f.high)));
    }
  }
}

// The velocity edit goes through the dialogs' number check: a text that is
// no plain decimal (an exponent, a number beyond any range) is reported in
// the operator's language and the kept velocity stays.
void CVelocityDlg::read_edits() {
  m_temperature = view()->text(id_temperature);
  m_depth = view()->text(id_depth);
  m_salinity = view()->text(id_salinity);
  if (const std::optional<double> typed = s_dialogs::exchange_decimal(*view(), id_velocity, m_enter_number))
    m_velocity = *typed;
}

void CVelocityDlg::write_edits() {
  view()->set_text(id_temperature, m_temperature);
  view()->set_text(id_depth, m_depth);
  view()->set_text(id_salinity, m_salinity);
  view()->set_text(id_velocity, whole(m_velocity));
}

void CVelocityDlg::calculate() {
  read_edits();
  const double t = std::clamp(s_platform::decimal_to_double(m_temperature), 0.0, 50.0);
  const double d = std::clamp(s_platform::decimal_to_double(m_depth), 0.0, 500.0);
  const double s = std::clamp(s_platform::decimal_to_double(m_salinity), 0.0, 45.0);
  m_velocity = sound_velocity(t, d, s);
  m_temperature = whole(t);
  m_depth = whole(d);
  m_salinity = whole(s);
  write_edits();
  for (const s_field& f : fields)
    view()->set_value(f.spin, int(s_platform::decimal_to_int(view()->text(f.edit))));
}

void CVelocityDlg::apply() {
  read_edits();
  m_velocity = std::clamp(m_velocity, min_velocity, max_velocity);
  if (m_sounder)
    m_sounder->s_set_velocity_dlgt.invoke(m_velocity);
}

void CVelocityDlg::on_velocity(double velocity) {
  m_velocity = velocity;
  if (view()) {
    view()->set_text(id_velocity, whole(velocity));
    view()->set_value(id_velocity_spin, int(std::clamp(velocity, min_velocity, max_velocity)));
  }
}

} // namespace s_core::s_dlgpack
