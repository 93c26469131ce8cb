#pragma once
#include <string>
#include <vector>

#include "rigtune/core/tuner_listeners.h"
#include "rigtune/core/tuner_records.h"
#include "rigtune/pages/dialogs.h"

namespace s_core::s_rigtune {

class s_main_tuner;

// An NMEA device's port and output period. OK moves the device to the
// chosen port (the old one becomes "FREE") and puts the device back into
// the core. The periods 1000, 500, 200 and 100 ms are offered, and the
// device's own where it is none of them (kept unless another is chosen).
class s_nmea_device_dialog final : public i_dialog_logic, private i_links_enumerator_listener {
public:
  static constexpr int template_id = 141;
  enum : int { id_period = 1140, id_port = 1139 };

  s_nmea_device_dialog(s_main_tuner& core, s_nmea_device_record device)
      : m_core(core), m_device(std::move(device)) {}

  void open(i_dialog_view& view) override;
  bool on_ok() override;
  const s_nmea_device_record& device() const { return m_device; }

private:
  void on_port_record(s_port_record& record) override;

  s_main_tuner& m_core;
  s_nmea_device_record m_device;
  i_dialog_view* m_view = nullptr;
  std::vector<std::wstring> m_ports;
};

// Which sentences of a catalogue group a device's group takes.
class s_choose_sentences_dialog final : public i_dialog_logic {
public:
  static constexpr int template_id = 142;
  enum : int { id_sentences = 1142 };

  // `chosen` is the device's group, `offered` the catalogue's.
  s_choose_sentences_dialog(std::vector<std::wstring> chosen, std::vector<std::wstring> offered)
      : m_chosen(std::move(chosen)), m_offered(std::move(offered)) {}

  void open(i_dialog_view& view) override;
  bool on_ok() override;
  // After OK: the ticked sentences, in catalogue order.
  const std::vector<std::wstring>& chosen() const { return m_chosen; }

private:
  std::vector<std::wstring> m_chosen;
  const std::vector<std::wstring> m_offered;
  i_dialog_view* m_view = nullptr;
};

} // namespace s_core::s_rigtune
