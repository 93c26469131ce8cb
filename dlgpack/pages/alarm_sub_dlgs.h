#pragma once
#include <string>
#include <vector>

#include "dlgpack/framework/base_dlg.h"
#include "shared/setting_ranges.h"

namespace s_core::s_dlgpack {

// The alarm settings of one sounder channel (channel 0 low, 1 high).
struct s_snd_alarm_rec {
  int danger_depth = 0; // m
  std::wstring danger_file;
  int depth_alarm = 0; // m
  std::wstring more_file;
  std::wstring less_file;
  unsigned frequency = 0; // Hz, for the caption
};

// The depth limits of a trawl (channel 0 of a trawl transceiver) and the
// sounds of its alarms.
struct s_trawl_alarm_rec {
  int up_depth = 0;   // m
  int down_depth = 0; // m
  std::wstring up_file, down_file, catch1_file, catch2_file, cable_file;
  unsigned trawl_type = 0; // 1 to 4, for the caption
};

// The sounds to choose from: names under the alarm folder, the page's
// list, shared by its sub-pages.
using t_sound_names = std::vector<std::wstring>;

// What both alarm sub-pages share: the transceiver and channel shown, the
// bundles, the sound lists (the text of "loc_none" first, then every name
// of the page's sounds) and the up-downs, which rest at 0 and tell a step
// of one either way. The sub-pages store nothing on input: they fire, and
// the page shows them the record again when the event comes back.
class CSubAlarmDlg : public CBaseDlg {
public:
  // Deepest limit, m.
  static constexpr int max_depth = s_data::alarm_depth_max;

  CSubAlarmDlg(int channel, const t_sound_names* sounds) : m_channel(channel), m_sounds(sounds) {}

  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates*) override {
    m_sounder = sounder;
  }
  void disconnect_delegates(s_gui_sounder_delegates*, s_gui_ctrl_delegates*) override { m_sounder = nullptr; }
  void update_theme(i_theme_mgr*) override {}
  // The sound lists again from the page's sounds, keeping their selection.
  void fill_sounds();
  // Whether it shows this transceiver's channel.
  bool shows(const std::wstring& device_id, int channel) const {
    return channel == m_channel && device_id == m_device_id;
  }
  int channel() const { return m_channel; }

protected:
  // The sound lists and the up-downs of the sub-page.
  virtual std::vector<int> sound_lists() const = 0;
  virtual std::vector<int> spins() const = 0;

  void init() override;
  // The list selects the sound of that name (the first entry whose text
  // begins with it, ignoring case, from the second entry); an empty name,
  // or one not there, is the first entry and comes back empty.
  std::wstring select_sound(int list, const std::wstring& name);
  // Fires the sound chosen in list `list` for alarm `index`: empty for the
  // first entry.
  void fire_sound(int list, int index);
  // The operator's step on an up-down: +1, -1 or 0; the up-down rests again.
  int spin_step(int spin);
  // The transceiver shown; nothing fires before one is.
  bool can_fire() const { return m_sounder && view() && !m_device_id.empty(); }
  void update_common_texts(i_language* language);

  const int m_channel;
  const t_sound_names* m_sounds;
  std::wstring m_device_id;
  std::wstring m_none = L"loc_none";
  s_gui_sounder_delegates* m_sounder = nullptr;
};

// The depth alarm, the danger depth and their three sounds of one sounder
// channel.
class CSubAlarmSndDlg final : public CSubAlarmDlg {
public:
  static constexpr int template_id = 7194;
  enum : int {
    id_group = 7105,
    id_danger_label = 7201,
    id_depth_label = 7188,
    id_sounds_label = 7189,
    id_danger = 7202,
    id_danger_spin = 7203,
    id_depth = 7187,
    id_depth_spin = 7196,
    id_danger_sound = 7204,
    id_more_sound = 7192,
    id_less_sound = 7132,
    id_danger_sound_label = 7205,
    id_more_sound_label = 7190,
    id_less_sound_label = 7191,
  };

  using CSubAlarmDlg::CSubAlarmDlg;
  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  void update_texts(i_language* language) override;
  void on_command(int id) override;
  void show_alarms(const std::wstring& device_id, const s_snd_alarm_rec& record);

private:
  std::vector<int> sound_lists() const override { return {id_danger_sound, id_more_sound, id_less_sound}; }
  std::vector<int> spins() const override { return {id_danger_spin, id_depth_spin}; }
  void show();
  void show_caption();

  s_snd_alarm_rec m_record;
  std::wstring m_khz = L"kHz";
};

// The trawl's upper and lower depth limits and its five sounds.
class CSubAlarmTrawlDlg final : public CSubAlarmDlg {
public:
  static constexpr int template_id = 7196;
  enum : int {
    id_group = 7105,
    id_up_label = 7215,
    id_down_label = 7198,
    id_up = 7216,
    id_up_spin = 7217,
    id_down = 7199,
    id_down_spin = 7200,
    id_sounds_label = 7189,
    id_up_sound = 7218,
    id_down_sound = 7219,
    id_up_sound_label = 7220,
    id_down_sound_label = 7221,
    id_catch1_sound = 7133,
    id_catch2_sound = 7134,
    id_cable_sound = 7135,
    id_catch1_label = 7195,
    id_catch2_label = 7194,
    id_cable_label = 7197,
  };

  explicit CSubAlarmTrawlDlg(const t_sound_names* sounds) : CSubAlarmDlg(0, sounds) {}
  bool create_page(i_dialog_view& owner, int parent_id) override {
    return create_from(owner, parent_id, template_id);
  }
  void update_texts(i_language* language) override;
  void on_command(int id) override;
  void show_alarms(const std::wstring& device_id, const s_trawl_alarm_rec& record);

private:
  std::vector<int> sound_lists() const override {
    return {id_up_sound, id_down_sound, id_catch1_sound, id_catch2_sound, id_cable_sound};
  }
  std::vector<int> spins() const override { return {id_up_spin, id_down_spin}; }
  void show();

  s_trawl_alarm_rec m_record;
  std::wstring m_down = L"ts_down", m_up = L"ts_up", m_double = L"ts_duble";
};

} // namespace s_core::s_dlgpack
