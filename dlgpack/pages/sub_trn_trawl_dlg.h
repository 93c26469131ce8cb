#pragma once
#include "dlgpack/pages/sub_trn_dlg.h"
#include "dlgpack/pages/trn_state.h"

namespace s_core::s_dlgpack {

// The trawl channel of the transceiver page (its low channel in trawl
// mode): TVG and gain of the upper and the lower transducer, the work
// mode, +12 dB and gain. Which transducers' lists show depends on the
// trawl type (1 none, 2 the lower, 3 the upper, 4 both and the work mode).
class CSubTrnTrawlDlg final : public tpl_sub_trn_dlg<s_trawl_channel_state> {
public:
  static constexpr int template_id = 7009;
  static constexpr int id_tvg_up = 7070;
  static constexpr int id_tvg_down = 7057;
  static constexpr int id_gain_up = 7071;
  static constexpr int id_gain_down = 7008;
  static constexpr int id_mode = 7054;
  static constexpr int id_tvg_up_label = 7085;
  static constexpr int id_tvg_down_label = 7067;
  static constexpr int id_gain_up_label = 7084;
  static constexpr int id_gain_down_label = 7068;
  static constexpr int id_mode_label = 7136;
  static constexpr int max_gain = 7;

  CSubTrnTrawlDlg() : tpl_sub_trn_dlg(0, max_gain) {}

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  void update_texts(i_language* language) override;
  void on_command(int id) override;
  void enable_controls(bool on) override;

  // A gain above the slider's top is shown, and kept, as its top.
  void show_state(const std::wstring& device_id, const s_trawl_channel_state& state);

private:
  void show() override;
  void show_type();

  std::wstring m_ts_down = L"ts_down";
  std::wstring m_ts_up = L"ts_up";
  std::wstring m_ts_double = L"ts_duble";
};

} // namespace s_core::s_dlgpack
