#pragma once
#include "dlgpack/pages/sub_trn_dlg.h"
#include "dlgpack/pages/trn_state.h"

namespace s_core::s_dlgpack {

// A sounder channel of the transceiver page: its frequency, TVG, power,
// chirp, +12 dB and gain.
class CSubTrnSndDlg final : public tpl_sub_trn_dlg<s_snd_channel_state> {
public:
  static constexpr int template_id = 7008;
  static constexpr int id_tvg = 7056;
  static constexpr int id_power = 7007;
  static constexpr int id_chirp = 7082;
  static constexpr int id_tvg_label = 7066;
  static constexpr int id_power_label = 7065;
  static constexpr int max_gain = 15;

  // Channel 1 (high frequency) or 0 (low frequency).
  explicit CSubTrnSndDlg(int channel) : tpl_sub_trn_dlg(channel, max_gain) {}

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  void update_texts(i_language* language) override;
  void on_command(int id) override;
  void enable_controls(bool on) override;

private:
  void show() override;
  void show_group();

  std::wstring m_khz = L"kHz";
};

} // namespace s_core::s_dlgpack
