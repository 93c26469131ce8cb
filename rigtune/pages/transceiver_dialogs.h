#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "rigtune/pages/dialogs.h"

// The service dialogs of the Transceivers page: a new address, a new user
// frequency, a thermistor calibration, and the thermistor model with the
// Steinhart-Hart fit of a user's own thermistor.
namespace s_core::s_rigtune {

class s_change_ip_dialog final : public i_dialog_logic {
public:
  static constexpr int template_id = 139;
  // Octets 1 to 4: the edit and the spin button beside it.
  static constexpr int edit_ids[4] = {1071, 1074, 1075, 1076};
  static constexpr int spin_ids[4] = {1073, 1070, 1069, 1072};

  // Why an address in range cannot be taken (empty: it can): said in a
  // box, and the dialog stays.
  using t_refusal = std::function<std::wstring(const t_octets&)>;

  // What the installer is asked before an address is taken (empty: nothing
  // to ask): No keeps the dialog.
  using t_doubt = std::function<std::wstring(const t_octets&)>;

  explicit s_change_ip_dialog(const t_octets& octets, t_refusal refusal = {}, t_doubt doubt = {})
      : m_octets(octets), m_refusal(std::move(refusal)), m_doubt(std::move(doubt)) {}

  void open(i_dialog_view& view) override;
  void on_command(int id) override;
  bool on_ok() override;
  const t_octets& octets() const { return m_octets; }

private:
  i_dialog_view* m_view = nullptr;
  t_octets m_octets;
  t_refusal m_refusal;
  t_doubt m_doubt;
};

class s_change_frequency_dialog final : public i_dialog_logic {
public:
  static constexpr int template_id = 7010;
  enum : int { id_frequency = 1089 };
  static constexpr uint32_t min_hz = 100;
  static constexpr uint32_t max_hz = 300000;

  explicit s_change_frequency_dialog(uint32_t hz) : m_hz(hz) {}

  void open(i_dialog_view& view) override;
  bool on_ok() override;
  uint32_t hz() const { return m_hz; }

private:
  i_dialog_view* m_view = nullptr;
  uint32_t m_hz;
};

class s_calibrate_dialog final : public i_dialog_logic {
public:
  static constexpr int template_id = 7011;
  enum : int { id_delta_on = 1090, id_delta = 1092 };

  void open(i_dialog_view& view) override;
  void on_command(int id) override;
  bool on_ok() override;
  int16_t delta() const { return m_delta; }
  uint8_t delta_flag() const { return m_flag; }

private:
  i_dialog_view* m_view = nullptr;
  int16_t m_delta = 0;
  uint8_t m_flag = 0;
};

class s_choose_thermistor_dialog final : public i_dialog_logic {
public:
  static constexpr int template_id = 147;
  enum : int { id_model = 1151, id_calculate = 1133, id_sha = 1158, id_shb = 1052, id_shc = 1053 };
  static constexpr int temperature_ids[3] = {1159, 1160, 1055};
  static constexpr int resistance_ids[3] = {1161, 1054, 1056};

  s_choose_thermistor_dialog(uint32_t type, double a, double b, double c)
      : m_type(type), m_a(a), m_b(b), m_c(c) {}

  void open(i_dialog_view& view) override;
  void on_command(int id) override;

  uint32_t type() const { return m_type; }
  double a() const { return m_a; }
  double b() const { return m_b; }
  double c() const { return m_c; }

private:
  void choose();
  void calculate();
  void enable_user_fields(bool on);
  void show_coefficients();

  i_dialog_view* m_view = nullptr;
  uint32_t m_type;
  double m_a, m_b, m_c;
};

} // namespace s_core::s_rigtune
