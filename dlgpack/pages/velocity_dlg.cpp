/*
 * Runs the sound-velocity page. A registration makes it for the velocity tab, and init writes the
 * kept texts into the edits and sets each up-down's range and position. on_command routes the two
 * buttons and keeps each edit and its up-down in step. Calculate reads temperature, depth and
 * salinity through typed, which refuses bad input and tells the operator, and proposes the result
 * of sound_velocity without sending it. Apply invokes the velocity delegate, and the velocity in
 * effect comes back only through on_velocity.
 */
#include "dlgpack/pages/velocity_dlg.h"

#include <algorithm>
#include <cmath>

#include "dlgpack/framework/page_registry.h"
#include "dlgpack/framework/subscribe.h"
#include "dlgpack/framework/texts.h"
#include "platform/decimal_text.h"
#include "platform/wformat.h"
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

// 1450 + 4.206t − 0.0366t² + 1.137(s − 35) + 0.0175d, and the 0.5 added before floor rounds to the
// nearest whole. With the page's defaults 13, 85 and 35 this is 1450 + 54.678 − 6.1854 + 0 +
// 1.4875 = 1499.98, plus 0.5 gives 1500.48, floored to 1500.
double sound_velocity(double temperature, double depth, double salinity) {
  const double t = temperature, d = depth, s = salinity;
  double v = 4.206 * t + 1450;
  v = v - 0.0366 * t * t;
  v = v + 1.137 * (s - 35);
  v = v + 0.0175 * d;
  v = v + 0.5;
  return std::floor(v);
}

// calculate reads these by index, so the order must stay temperature, depth, salinity, velocity.
const CVelocityDlg::s_field CVelocityDlg::fields[4] = {
    {id_temperature, id_temperature_spin, -2, 50},
    {id_depth, id_depth_spin, 0, 500},
    {id_salinity, id_salinity_spin, 0, 45},
    {id_velocity, id_velocity_spin, int(min_velocity), int(max_velocity)},
};

void CVelocityDlg::init() {
  write_edits();
  for (const s_field& f : fields) {
    view()->set_range(f.spin, f.low, f.high);
    // The position comes from the edit's text clamped into range, so an up-down starts from what
    // is written there.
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
  m_refusals = {text_of(language, "loc_enter_number"), text_of(language, "loc_enter_number_range")};
}

void CVelocityDlg::on_command(int id) {
  if (!view())
    return;
  if (id == id_calculate)
    return calculate();
  if (id == id_apply)
    return apply();
  // Ids are unique, so at most one field matches. Typing 600 into depth puts its up-down at 500,
  // while the edit keeps 600 for typed to refuse.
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

std::optional<double> CVelocityDlg::typed(const s_field& field) {
  return s_dialogs::exchange_decimal(*view(), field.edit, field.low, field.high, m_refusals);
}

void CVelocityDlg::write_edits() {
  view()->set_text(id_temperature, m_temperature);
  view()->set_text(id_depth, m_depth);
  view()->set_text(id_salinity, m_salinity);
  view()->set_text(id_velocity, whole(m_velocity));
}

// The texts stay as typed; the velocity computed is shown as it is, and
// when it lies outside what a transceiver takes the operator hears so now,
// as Apply would tell him, not only once he applies it.
void CVelocityDlg::calculate() {
  const std::optional<double> t = typed(fields[0]);
  // A field is read only once the one before it is accepted, so at most one refusal shows, and
  // nothing is kept or computed after it.
  const std::optional<double> d = t ? typed(fields[1]) : std::nullopt;
  const std::optional<double> s = d ? typed(fields[2]) : std::nullopt;
  if (!s)
    return;
  m_temperature = view()->text(id_temperature);
  m_depth = view()->text(id_depth);
  m_salinity = view()->text(id_salinity);
  // Only a proposal until applied: the page made again shows the velocity in
  // effect, not this one.
  const double velocity = sound_velocity(*t, *d, *s);
  view()->set_text(id_velocity, whole(velocity));
  // The text shows the result as computed and the up-down shows it clamped. Example: 50, 500 and
  // 45 give 1589, so the up-down sits at 1550, and reading the edit back raises the refusal at
  // once.
  view()->set_value(id_velocity_spin, int(std::clamp(velocity, min_velocity, max_velocity)));
  if (velocity < min_velocity || velocity > max_velocity)
    typed(fields[3]);
}

void CVelocityDlg::apply() {
  const std::optional<double> velocity = typed(fields[3]);
  // Nothing is sent when the number is refused or no bundle is connected.
  if (velocity && m_sounder)
    m_sounder->s_set_velocity_dlgt.invoke(*velocity);
}

void CVelocityDlg::on_velocity(double velocity) {
  // This is kept even without a window, so write_edits shows it when the page is made again.
  m_velocity = velocity;
  if (view()) {
    view()->set_text(id_velocity, whole(velocity));
    view()->set_value(id_velocity_spin, int(std::clamp(velocity, min_velocity, max_velocity)));
  }
}

} // namespace s_core::s_dlgpack
