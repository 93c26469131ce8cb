#pragma once
#include <cstdint>
#include <string>

#include "panelset/panels/i_gui_one_param_panel.h"
#include "panelset/panels/s_gui_one_param_panel.h"
#include "shared/export.h"

namespace s_core::s_gui {

// Time and date: "TME1" sets the time, "DAT1" the date, each shows the whole
// text at once (no skip count). The caption follows the time's source: the
// PC clock ("LOC") is local time, anything else UTC.
class KVR_EXPORT s_gui_time_panel final : public s_gui_one_param_panel<i_gui_time_panel> {
public:
  s_gui_time_panel();

  void update_texts(s_resources::i_language* language) override;

  bool is_local();

private:
  bool take_locked(s_proto::i_packet& packet) override;
  void clear_locked() override;
  s_shown shown_locked() override;

  // m_lock.
  uint8_t m_fields[6] = {}; // hour, minute, second, day, month, year
  bool m_local = true;
  std::wstring m_local_text;
  std::wstring m_utc_text;
};

} // namespace s_core::s_gui
