#pragma once
#include <string>

#include "panelset/panels/i_gui_one_param_panel.h"
#include "panelset/panels/s_gui_one_param_panel.h"

namespace s_core::s_gui {

// A data panel that shows one number of one packet type, as its row of the
// table in one_value_rules.h says: which packets are its own, how the number
// is written (with the unit's text as an argument), which messages clear it.
template <class I> class s_gui_number_panel : public s_gui_one_param_panel<I> {
  using base = s_gui_one_param_panel<I>;

public:
  explicit s_gui_number_panel(const s_number_panel_kind& kind)
      : base(*kind.loss, {kind.packet_type}, kind.binding, kind.age_limit_ms), m_kind(kind) {}

  void update_texts(s_resources::i_language* language) override {
    if (!language)
      return;
    this->set_caption_text(language->get_text(m_kind.caption_key));
    if (m_kind.unit_key) {
      std::wstring unit = language->get_text(m_kind.unit_key);
      std::lock_guard<std::mutex> lock(this->m_lock);
      m_unit.swap(unit);
    }
    this->refresh();
  }

protected:
  bool take_locked(s_proto::i_packet& packet) override {
    if (packet.get_type() != m_kind.packet_type)
      return false;
    const std::optional<s_reading> reading = m_kind.value_of(packet);
    if (!reading || !this->takes_source_locked(reading->source))
      return false;
    // A reading from the ship's instruments stands in only while the
    // channel's transceiver gives none of its own.
    if (reading->source.empty() && this->shows_device_value_locked())
      return false;
    this->heard_locked();
    if (this->skip_packet())
      return false;
    m_value = reading->value;
    this->m_value_device = reading->source;
    return true;
  }
  void clear_locked() override { m_value = 0; }
  typename base::s_shown shown_locked() override {
    return {std::nullopt, number_text(m_kind, m_value, m_unit)};
  }

private:
  const s_number_panel_kind& m_kind;
  double m_value = 0;  // m_lock
  std::wstring m_unit; // m_lock
};

class s_gui_speed_panel final : public s_gui_number_panel<i_gui_speed_panel> {
public:
  s_gui_speed_panel() : s_gui_number_panel(speed_panel_kind) {}
};

class s_gui_heading_panel final : public s_gui_number_panel<i_gui_heading_panel> {
public:
  s_gui_heading_panel() : s_gui_number_panel(heading_panel_kind) {}
};

class s_gui_temperature_echo_panel final : public s_gui_number_panel<i_gui_temperature_echo_panel> {
public:
  s_gui_temperature_echo_panel() : s_gui_number_panel(water_temperature_kind) {}
};

class s_gui_temperature_trawl_panel final : public s_gui_number_panel<i_gui_temperature_trawl_panel> {
public:
  s_gui_temperature_trawl_panel() : s_gui_number_panel(trawl_temperature_kind) {}
};

class s_gui_depth_trawl_panel final : public s_gui_number_panel<i_gui_depth_trawl_panel> {
public:
  s_gui_depth_trawl_panel() : s_gui_number_panel(trawl_depth_kind) {}
};

} // namespace s_core::s_gui
