#pragma once
#include <map>
#include <memory>
#include <string>

#include "dlgpack/framework/base_dlg.h"
#include "dlgpack/framework/ui_hand_over.h"
#include "dlgpack/pages/alarm_errors.h"
#include "dlgpack/pages/alarm_sub_dlgs.h"
#include "shared/i_main.h"
#include "shared/id_trn_channel.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_states.h"

namespace s_core::s_dlgpack {

// One live transceiver of the alarm page: its last announcement and the
// alarm settings of its channels as the events last told them. Values may
// come before the announcement: they are kept, and shown once it comes.
struct s_alarm_trn_entry {
  s_data::s_cfg_sounder_struct cfg;
  bool announced = false;
  bool online = false;
  s_snd_alarm_rec low;  // channel 0
  s_snd_alarm_rec high; // channel 1
  s_trawl_alarm_rec trawl;
};

// The alarm page: a tab per live transceiver (by its serial), under it the
// alarm settings of the transceiver selected (the high-frequency channel,
// and the low-frequency channel or the trawl), and the error list of the
// status messages still active. The page stores nothing on input: its
// sub-pages fire, and the page keeps and shows what the events bring back.
// Transceivers announced by the record player are not the page's.
//
// Announcements and status messages also arrive on the packet store's
// dispatcher and on the one-second thread: their handlers copy what they
// get and hand it to the UI thread (s_ui_hand_over), where alone the page's
// state is touched; an announcement fired on the UI thread is taken at
// once, so the values fired after it find its entry. Values of a
// transceiver not announced yet are kept (for at most max_waiting of them)
// until it is. The sound names are the "*.wav" files of the alarm
// folder (the program folder's parent's "Alarm"), each kept as its name
// under that folder; a name that would lead out of it is not listed.
class CAlarmDlg final : public CBaseDlg, public i_listen_filenames {
public:
  static constexpr int template_id = 7019;
  enum : int {
    id_tabs = 7099,
    id_area = 7114,
    id_error_group = 7214,
    id_errors = 7212,
  };
  // The sub-pages' area on the tab control, in pixels; the height is the
  // least one, the panel makes the sub-pages as tall as what they hold needs.
  static constexpr int area_x = 3, area_y = 25, area_width = 326, area_height = 355;
  // Transceivers whose values came before their announcement, kept at most.
  static constexpr size_t max_waiting = 8;

  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  const char* title_key() const override { return "log_alarm_settings"; }
  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) override;
  void update_texts(i_language* language) override;
  void update_theme(i_theme_mgr* manager) override;
  // The sounds of the alarm folder.
  void load(const wchar_t* folder, i_main* main) override { load_sounds(folder, main); }
  void load_sounds(const wchar_t* folder, i_main* main);
  void on_file_name(const wchar_t* path) override;
  void on_command(int id) override;

  // Handlers of the bundles; the first and the last from any thread.
  void on_snd_installed(const s_data::s_cfg_sounder_struct& cfg, bool online, unsigned char is_new);
  void on_depth_alarm(const s_gui::i_id_trn_channel* channel, int depth);
  void on_danger_depth(const s_gui::i_id_trn_channel* channel, int depth);
  void on_trawl_alarm(const s_gui::i_id_trn_channel* channel, int up, int down);
  void on_alarm_file(const s_gui::i_id_trn_channel* channel, s_data::e_alarm_files_idx index,
                     const wchar_t* name);
  void on_error_message(const s_data::s_message_struct& message);

  const std::wstring& alarm_folder() const { return m_folder; }
  const t_sound_names& sounds() const { return m_sounds; }
  const std::wstring& current() const { return m_current; }

private:
  void init() override;
  void destroy() override;
  void installed(const s_data::s_cfg_sounder_struct& cfg, bool online);
  void select_tab();
  void show_current();
  void show_errors();
  std::wstring source_of(const std::wstring& text) const;
  // The entry of the event's transceiver, one made to wait for its
  // announcement if need be; null for a channel other than 0 and 1, or
  // when none can be had.
  s_alarm_trn_entry* entry_of(const s_gui::i_id_trn_channel* channel);
  void show_again(const std::wstring& device_id);

  s_ui_hand_over m_hand_over;
  s_gui_sounder_delegates* m_sounder = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
  std::map<std::wstring, s_alarm_trn_entry> m_entries; // by device id
  std::wstring m_current;
  std::wstring m_folder;
  t_sound_names m_sounds;
  s_alarm_error_list m_errors;
  std::map<uint32_t, std::wstring> m_message_texts; // by code
  CSubAlarmSndDlg m_high{1, &m_sounds};
  CSubAlarmSndDlg m_low{0, &m_sounds};
  CSubAlarmTrawlDlg m_trawl{&m_sounds};
};

} // namespace s_core::s_dlgpack
