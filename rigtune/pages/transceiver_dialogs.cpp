/*
 * Logic for four small transceiver dialogs: an IP address, a frequency, a calibration delta and a
 * thermistor model. Each open() fills the controls from the dialog's stored values; each on_ok()
 * reads every field through exchange_integer and returns false at the first refused one, writing
 * its results only once all checks pass. The thermistor dialog either loads a listed model's
 * coefficients or fits them with fit_steinhart_hart from three temperature and resistance pairs
 * typed in.
 */
#include "rigtune/pages/transceiver_dialogs.h"

#include <optional>

#include "platform/decimal_text.h"
#include "platform/wxdialogs/data_exchange.h"
#include "rigtune/core/steinhart_hart.h"

namespace s_core::s_rigtune {
namespace {

struct s_range {
  int low, high;
};
// Octet 4 is never 0. The spin buttons keep octet 1 among the addresses a
// host may have; one typed outside them is refused with the reason
// (change_ip_refusal).
constexpr s_range octet_ranges[4] = {{0, 255}, {0, 255}, {0, 255}, {1, 255}};
// Octet 1 spins only over 1 to 223, while octet_ranges accepts 0 to 255 when typed; such an
// address is left to m_refusal.
constexpr s_range spin_ranges[4] = {{1, 223}, {0, 255}, {0, 255}, {1, 255}};

} // namespace

// Change IP.

void s_change_ip_dialog::open(i_dialog_view& view) {
  m_view = &view;
  for (size_t i = 0; i < 4; ++i) {
    view.set_range(spin_ids[i], spin_ranges[i].low, spin_ranges[i].high);
    view.set_value(spin_ids[i], m_octets[i]);
    view.set_text(edit_ids[i], std::to_wstring(m_octets[i]));
  }
}

void s_change_ip_dialog::on_command(int id) {
  // A spin button writes its value into the edit beside it.
  for (size_t i = 0; i < 4; ++i)
    if (id == spin_ids[i])
      m_view->set_text(edit_ids[i], std::to_wstring(m_view->value(spin_ids[i])));
}

bool s_change_ip_dialog::on_ok() {
  t_octets octets{};
  for (size_t i = 0; i < 4; ++i) {
    const auto value = exchange_integer(*m_view, edit_ids[i], octet_ranges[i].low, octet_ranges[i].high);
    if (!value)
      return false;
    octets[i] = uint8_t(*value);
  }
  // The refusal check runs only after all four octets have parsed; focus returns to the first
  // edit.
  if (const std::wstring refused = m_refusal ? m_refusal(octets) : std::wstring(); !refused.empty()) {
    m_view->message(refused, caption_error, e_icon::error);
    m_view->focus(edit_ids[0]);
    return false;
  }
  // A doubt is only a warning: Yes accepts the address, No keeps the dialog open.
  if (const std::wstring doubt = m_doubt ? m_doubt(octets) : std::wstring();
      !doubt.empty() && !m_view->ask_yes_no(doubt, L"Change IP", e_icon::warning)) {
    m_view->focus(edit_ids[0]);
    return false;
  }
  m_octets = octets;
  return true;
}

// Change frequency.

void s_change_frequency_dialog::open(i_dialog_view& view) {
  m_view = &view;
  view.set_text(id_frequency, std::to_wstring(m_hz));
}

bool s_change_frequency_dialog::on_ok() {
  const auto value = exchange_integer(*m_view, id_frequency, min_hz, max_hz);
  if (!value)
    return false;
  m_hz = uint32_t(*value);
  return true;
}

// Calibrate.

void s_calibrate_dialog::open(i_dialog_view& view) {
  m_view = &view;
  view.set_checked(id_delta_on, false);
  view.set_text(id_delta, L"0");
  view.enable(id_delta, false);
}

void s_calibrate_dialog::on_command(int id) {
  if (id == id_delta_on)
    m_view->enable(id_delta, m_view->checked(id_delta_on));
}

bool s_calibrate_dialog::on_ok() {
  // The range is that of int16_t, so the cast keeps the value. The field is read even while
  // disabled, where open() put "0".
  const auto value = exchange_integer(*m_view, id_delta, INT16_MIN, INT16_MAX);
  if (!value)
    return false;
  m_delta = int16_t(*value);
  m_flag = m_view->checked(id_delta_on) ? 1 : 0;
  return true;
}

// Choose thermistor.

void s_choose_thermistor_dialog::open(i_dialog_view& view) {
  m_view = &view;
  std::vector<std::wstring> names;
  for (const s_thermistor_model& model : thermistor_models)
    names.push_back(model.name);
  view.set_items(id_model, names);
  // A stored type past the list selects no row.
  view.select(id_model, m_type < names.size() ? int(m_type) : -1);
  for (int id : temperature_ids)
    view.set_text(id, L"0.00000000");
  for (int id : resistance_ids)
    view.set_text(id, L"0");
  enable_user_fields(m_type == user_thermistor_type);
  show_coefficients();
}

void s_choose_thermistor_dialog::on_command(int id) {
  if (id == id_model)
    choose();
  else if (id == id_calculate)
    calculate();
}

void s_choose_thermistor_dialog::choose() {
  const int index = m_view->selection(id_model);
  // No selection (-1) becomes 4294967295 as a uint32_t, which is outside every model.
  m_type = uint32_t(index);
  // Index 0, the user type and no selection take the else branch; the user fields are enabled for
  // all but index 0, so also when nothing is chosen.
  if (index > 0 && uint32_t(index) < user_thermistor_type) {
    const s_thermistor_model& model = thermistor_models[index];
    m_a = model.a;
    m_b = model.b;
    m_c = model.c;
    enable_user_fields(false);
  } else {
    // "NONE", "USER TYPE" or no choice: no coefficients until calculated.
    m_a = m_b = m_c = 0;
    enable_user_fields(index != 0);
  }
  show_coefficients();
}

void s_choose_thermistor_dialog::calculate() {
  s_calibration_point points[3];
  // Temperatures are read before resistances; the first value that does not parse ends the
  // calculation and leaves the coefficients unchanged.
  for (size_t i = 0; i < 3; ++i) {
    const auto celsius = exchange_number(*m_view, temperature_ids[i]);
    if (!celsius)
      return;
    points[i].celsius = *celsius;
  }
  for (size_t i = 0; i < 3; ++i) {
    const auto ohms = exchange_number(*m_view, resistance_ids[i]);
    if (!ohms)
      return;
    points[i].ohms = *ohms;
  }
  const s_steinhart_hart_fit fit = fit_steinhart_hart(points);
  // A failed fit is shown and the previous coefficients stay.
  if (!fit.error.empty()) {
    m_view->message(fit.error, caption_error, e_icon::error);
    return;
  }
  m_a = fit.a;
  m_b = fit.b;
  m_c = fit.c;
  show_coefficients();
}

void s_choose_thermistor_dialog::enable_user_fields(bool on) {
  for (int id : temperature_ids)
    m_view->enable(id, on);
  for (int id : resistance_ids)
    m_view->enable(id, on);
  m_view->enable(id_calculate, on);
}

void s_choose_thermistor_dialog::show_coefficients() {
  // Each coefficient is shown with nine decimals.
  m_view->set_text(id_sha, s_platform::fixed_decimal_text(m_a, 9));
  m_view->set_text(id_shb, s_platform::fixed_decimal_text(m_b, 9));
  m_view->set_text(id_shc, s_platform::fixed_decimal_text(m_c, 9));
}

} // namespace s_core::s_rigtune
