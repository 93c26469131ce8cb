#pragma once
#include <string>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/sub_page.h"
#include "dlgpack/framework/tabs_trn_props.h"
#include "shared/setting_ranges.h"

namespace s_core::s_dlgpack {

// One channel's bottom search on the bottom-search page: search on or off,
// the search type, the level (by level only) and whether its depth is the
// depth output. Each input fires an event of the sounder bundle for the
// channel shown; what the controls show changes when the event comes back
// (show_props). UI thread only.
class CSubGroundDlg final : public CSubPageDlg {
public:
  static constexpr int template_id = 7014;
  enum : int {
    id_group = 7105,
    id_enable = 7133,
    id_type_label = 7129,
    id_type = 7130,
    id_level_label = 7134,
    id_level = 7092,
    id_level_spin = 7131,
    id_depth_out = 7082,
  };
  static constexpr int min_level = s_data::search_level_min, max_level = s_data::search_level_max;

  explicit CSubGroundDlg(int channel) : m_channel(channel) {}

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr*) override {}
  void on_command(int id) override;

  // The frequency (Hz) of a sounder channel, or the trawl type (1..4) of a
  // trawl channel, for the caption.
  void set_frequency(unsigned frequency) {
    m_frequency = frequency;
    m_trawl_type = 0;
  }
  void set_trawl_type(unsigned trawl_type) { m_trawl_type = trawl_type; }
  // Shows the record of transceiver `device_id`.
  void show_props(const s_prop_ground_search::s_channel& record, const std::wstring& device_id);

  int channel() const { return m_channel; }
  // Whether this sub-page shows that channel.
  bool shows(const wchar_t* device_id, int channel) const {
    return channel == m_channel && device_id && m_device_id == device_id;
  }

private:
  void write_caption();
  void fire_type(s_sounder::e_type_search type, int level);

  const int m_channel;
  std::wstring m_device_id;
  s_prop_ground_search::s_channel m_record;
  unsigned m_frequency = 0;
  unsigned m_trawl_type = 0;
  std::wstring m_ts_down, m_ts_up, m_ts_duble, m_khz;
};

} // namespace s_core::s_dlgpack
