#pragma once
#include <string>
#include <vector>

#include "rigtune/core/tuner_listeners.h"
#include "rigtune/core/tuner_records.h"
#include "rigtune/pages/sheet_page.h"

namespace s_core::s_rigtune {

class s_main_tuner;

// Finds the transceivers on the LAN, takes them into the configuration or
// out of it, and sends them service commands; its settings panel shows the
// selected transceiver. Rows are copies of the core's records, which the
// page names by device id; the core's change callback only posts a rebuild.
class s_transceivers_page final : public s_sheet_page, private i_trns_enumerator_listener {
public:
  static constexpr int template_id = 132;
  enum : int {
    id_refresh = 1023,
    id_interface = 1055,
    id_install = 1027,
    id_uninstall = 1024,
    id_list = 1030,
    id_notice = 1068, // what the search left unknown
    // The settings panel and its controls.
    id_settings = 7008,
    id_ip = 1059,
    id_change_ip = 1056,
    id_choose_thermistor = 1091,
    id_calibrate = 1058,
    id_hf_frequency = 1061,
    id_hf_change = 1064,
    id_lf_frequency = 1062,
    id_lf_change = 1066,
    id_hf_transducer = 1025,
    id_lf_transducer = 1026,
    id_hf_transducer_change = 1065,
    id_lf_transducer_change = 1067,
  };
  // How long a search or a command waits for replies.
  static constexpr int wait_ms = 1000;

  s_transceivers_page(s_main_tuner& core, i_dialog_runner& runner) : m_core(core), m_runner(runner) {}
  ~s_transceivers_page() override;

  void on_command(int id) override;
  void on_timer() override;
  void on_close() override;

  // The list's texts of one record.
  static t_row row_text(const s_transceiver_record& record);
  // What the listed transceivers leave unknown and what the installer does
  // about it; empty when nothing is unknown.
  static std::wstring unknown_notice(const std::vector<s_transceiver_record>& records);

protected:
  void fill() override;

private:
  void on_transceiver(s_transceiver_record& record) override;
  void on_changed() override;

  void fill_interfaces();
  void rebuild() override;
  void update_buttons();
  void show_notice();
  void show_settings(const s_transceiver_record& record);
  void begin_wait();
  // Waits for the answer to the command just sent; `unanswered` is what the
  // user is told when none comes.
  void wait_for_answer(const std::wstring& unanswered);
  void refresh();
  void set_state(int32_t state);
  void change_ip();
  void change_frequency(uint8_t band);
  void calibrate();
  void choose_thermistor();

  s_main_tuner& m_core;
  i_dialog_runner& m_runner;
  std::vector<s_transceiver_record> m_rows;
  int m_current = -1;
  std::wstring m_unanswered; // what to say when the command waited for goes unanswered
};

} // namespace s_core::s_rigtune
