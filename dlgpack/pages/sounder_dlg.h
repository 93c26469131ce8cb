#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/ui_hand_over.h"
#include "dlgpack/pages/sub_trn_snd_dlg.h"
#include "dlgpack/pages/sub_trn_trawl_dlg.h"
#include "dlgpack/pages/trn_state.h"

namespace s_core::s_dlgpack {

// The transceiver page: one tab per live transceiver announced, the ping
// rate and external synchronisation shared by all of them, the serial
// number, firmware version and checksum of the selected one, and below
// them its channels: the high-frequency sounder channel on the left, and on
// the right the low-frequency sounder channel or, in trawl mode, the trawl
// channel. The page keeps its own copy of every transceiver's channel
// settings, filled only from the events of the sounder bundle, and the
// sub-pages show that copy.
//
// Announcements and the range ping rate also arrive on the packet store's
// dispatcher thread and on the application's one-second thread: the
// announcement is handed over to the UI thread (s_ui_hand_over), which
// alone touches the records and the tabs; the range ping rate is an atomic
// number read when the refresh posted after it runs. No lock of its own.
class CSounderDlg final : public CBaseDlg {
public:
  using t_channel = const s_gui::i_id_trn_channel*;
  static constexpr int template_id = 7007;
  enum : int {
    id_tabs = 7099,
    id_ping_slider = 7038,
    id_ping_rate = 7037,
    id_ping_label = 7039,
    id_ping_units = 7040,
    id_external_sync = 7082,
    id_info_group = 7113,
    id_version_label = 7107,
    id_crc_label = 7108,
    id_serial_label = 7109,
    id_version = 7110,
    id_crc = 7111,
    id_serial = 7112,
    id_channels = 7114, // where the sub-pages go
  };
  static constexpr int max_ping_offset = 900;
  // The sub-pages side by side in the channels' area, each in a half of its
  // width (the right one's x) less a gap; they are as tall as what they hold
  // needs, and the area as tall as they are (the panel fits them).
  static constexpr int sub_page_width = 168, sub_page_gap = 4, area_height = 236;
  // Transceivers whose values came before their announcement, kept at most.
  static constexpr size_t max_waiting = 8;

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  const char* title_key() const override { return "log_tranciever_settings"; }
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr* manager) override;
  void on_command(int id) override;

  // Handlers of the sounder bundle; the announcement and the range ping
  // rate on any thread.
  void on_snd_installed(const s_data::s_cfg_sounder_struct& cfg, bool online, unsigned char is_new);
  void on_range_pingrate(int rate);
  void on_dlt_pingrate(int offset);
  void on_external_sync(unsigned char state);
  void on_fm(t_channel channel, s_sounder::e_fm_state state);
  void on_power(t_channel channel, s_sounder::e_power_state state);
  void on_tvg(t_channel channel, s_sounder::e_tvg_sd_state state);
  void on_12db(t_channel channel, s_sounder::e_12db_state state);
  void on_gain(t_channel channel, unsigned char gain, bool automatic);
  void on_tvg_trawl(t_channel channel, bool up, s_sounder::e_tvg_tr_state state);
  void on_gain_trawl(t_channel channel, bool up, s_sounder::e_gain_trawl_state state);
  void on_trawl_mode(t_channel channel, s_sounder::e_trawl_mode mode);
  // Of the control bundle.
  void on_player_enable(bool playing);

  // The sub-pages: the left one (channel 1), the right one (channel 0) and
  // the trawl one (channel 0 in trawl mode, in the right one's place).
  CSubTrnSndDlg& high_page() { return m_high; }
  CSubTrnSndDlg& low_page() { return m_low; }
  CSubTrnTrawlDlg& trawl_page() { return m_trawl; }
  const std::wstring& selected_id() const { return m_selected; }

private:
  void init() override;
  void destroy() override;
  void install(const s_data::s_cfg_sounder_struct& cfg, bool online);
  void fire_trawl_mode(const s_trn_state& record);
  void append_tab(const s_trn_state& record);
  void select_from_tab();
  void show_selected();
  void show_ping_rate();
  void post(void (CSounderDlg::*work)());
  // The record of the event's transceiver, one made to wait for its
  // announcement if need be; null when none can be had.
  s_trn_state* record_of(t_channel channel);
  // The sounder channel a sounder event of `channel` goes to (null: none).
  // Before the announcement channel 0 may be either kind: an event goes to
  // both of its records, and the announcement tells which one is shown.
  s_snd_channel_state* sounder_channel(s_trn_state& record, t_channel channel);
  // The trawl channel a trawl event goes to (null: none).
  s_trawl_channel_state* trawl_channel(s_trn_state& record, t_channel channel);
  // Stores an event's value into the sounder or trawl channel it names,
  // and shows it again; nothing for a channel the event is not for.
  template <class V> void set_sounder(t_channel channel, V s_snd_channel_state::*field, V value);
  template <class V> void set_trawl(t_channel channel, V s_trawl_channel_state::*field, V value);
  // The sub-page that shows `channel` of the record shows it again.
  void show_again(const s_trn_state& record, int channel);

  std::unordered_map<std::wstring, s_trn_state> m_records;
  std::wstring m_selected;
  int m_ping_offset = 500;
  std::atomic<int> m_range_pingrate{100};
  unsigned char m_external_sync = 0;
  s_gui_sounder_delegates* m_sounder = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
  CSubTrnSndDlg m_high{1};
  CSubTrnSndDlg m_low{0};
  CSubTrnTrawlDlg m_trawl;
  s_ui_hand_over m_hand_over;
};

} // namespace s_core::s_dlgpack
