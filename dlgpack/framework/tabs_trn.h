#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/framework/texts.h"
#include "dlgpack/framework/ui_hand_over.h"
#include "platform/wxdialogs/dialog_view.h"
#include "shared/control_delegates.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {

// One announced transceiver of a tab strip: the page's properties of it,
// the last configuration announced, whether its tab is in the strip, and
// whether it was online.
template <class T> struct s_trn_tab_entry {
  std::unique_ptr<T> props = std::make_unique<T>();
  s_data::s_cfg_sounder_struct cfg;
  bool tab_inserted = false;
  bool online = false;
};

// The tab strip (control 7099) of a page with one tab per announced
// transceiver, labelled with its serial number, and one record of page
// properties `T` per transceiver. It keeps the live transceivers and those
// of the record file being played apart, and follows the set that is
// active: the live one, until the first configuration from the player, and
// again once the player is switched off (the live tabs come back with the
// properties they had). When the current transceiver changes, or its
// configuration does, the page's hooks show or hide its channel sub-pages.
//
// A page derives from CBaseDlg first and from this second: its init calls
// attach_tabs with its view, its destroy clear_all and then detach_tabs;
// its connect_delegates calls this one's first, its disconnect_delegates
// this one's last; its command handler passes a selected tab's number to
// select_by_serial. Everything runs on the UI thread: announcements fired
// elsewhere are handed over to it; tab insertions and the emptying of the
// strip are posted, so they run in the order they were asked for.
template <class T> class s_tabs_trn {
public:
  using t_entry = s_trn_tab_entry<T>;
  static constexpr int id_tabs = 7099;
  // Transceivers whose values came before their announcement, kept at most.
  static constexpr size_t max_waiting = 8;

  virtual ~s_tabs_trn() = default;

  void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
    m_sounder = sounder;
    m_ctrl = ctrl;
    subscribe(sounder->s_snd_installed_dlgt, this, &s_tabs_trn::on_snd_installed);
    subscribe(ctrl->s_player_enable_dlgt, this, &s_tabs_trn::on_player_enable_changed);
  }
  void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
    ctrl->s_player_enable_dlgt.remove(this, &s_tabs_trn::on_player_enable_changed);
    sounder->s_snd_installed_dlgt.remove(this, &s_tabs_trn::on_snd_installed);
    m_sounder = nullptr;
    m_ctrl = nullptr;
  }

  // Of the active set; null for an id it does not hold.
  T* find_props(const wchar_t* device_id) {
    t_entry* entry = find_entry(device_id);
    return entry ? entry->props.get() : nullptr;
  }
  t_entry* find_entry(const wchar_t* device_id) {
    const auto it = m_active->find(device_id ? device_id : L"");
    return it == m_active->end() ? nullptr : it->second.get();
  }
  // The record an event of the transceiver goes to: of the active set, or
  // for one not announced yet a record it takes when it is; null without
  // an id, or when max_waiting wait already.
  T* props_for(const wchar_t* device_id) {
    if (T* props = find_props(device_id))
      return props;
    if (!device_id || !*device_id)
      return nullptr;
    auto it = m_waiting.find(device_id);
    if (it == m_waiting.end()) {
      if (m_waiting.size() >= max_waiting)
        return nullptr;
      it = m_waiting.emplace(device_id, std::make_unique<T>()).first;
    }
    return it->second.get();
  }

  // The first transceiver of the active set with this serial number
  // becomes current; none: nothing changes.
  void select_by_serial(uint32_t serial) {
    for (auto& [id, entry] : *m_active)
      if (entry->cfg.serial_number == serial) {
        m_current = id;
        refresh_current();
        return;
      }
  }

  // Tabs for the transceivers of the active set that have none yet.
  void on_insert_tabs() {
    if (!m_view)
      return;
    for (auto& [id, entry] : *m_active) {
      if (entry->tab_inserted)
        continue;
      insert_tab(*entry);
      entry->tab_inserted = true;
      if (id == m_current)
        refresh_current();
    }
  }

  // The page's window goes: every transceiver and every tab.
  void clear_all() {
    m_live.clear();
    m_player.clear();
    m_waiting.clear();
    if (m_view)
      m_view->delete_tabs(id_tabs);
  }

  // Handlers of the bundles, on any thread.
  void on_snd_installed(const s_data::s_cfg_sounder_struct& cfg, bool online, unsigned char is_new) {
    m_hand_over.deliver([this, cfg, online, is_new] { install(cfg, online, is_new); });
  }
  void on_player_enable_changed(bool enabled) {
    m_hand_over.deliver([this, enabled] { player_enable_changed(enabled); });
  }

  // Every transceiver of the active set, by device id.
  template <class F> void for_each_entry(F&& visit) {
    for (auto& [id, entry] : *m_active)
      visit(id, *entry);
  }

  const std::wstring& current_id() const { return m_current; }
  s_gui_sounder_delegates* sounder_bundle() const { return m_sounder; }
  s_gui_ctrl_delegates* ctrl_bundle() const { return m_ctrl; }

protected:
  void attach_tabs(s_dialogs::i_dialog_view* page) {
    m_view = page;
    m_hand_over.attach(page);
  }
  void detach_tabs() {
    m_hand_over.detach();
    m_view = nullptr;
  }

  // The hooks again for the current transceiver, as the page changed what
  // it keeps of it; nothing without one.
  void refresh_current() {
    const auto it = m_active->find(m_current);
    if (it == m_active->end())
      return;
    const s_data::s_cfg_sounder_struct& cfg = it->second->cfg;
    T* props = it->second->props.get();
    if (cfg.hf_channel_kind != 0)
      show_hf(cfg.hf_frequency, props);
    else
      hide_hf();
    if (cfg.lf_channel_kind == 0) {
      hide_trawl();
      hide_lf();
    } else if (cfg.trawl_type != 0) {
      hide_lf();
      show_trawl(cfg.trawl_type, props);
    } else {
      hide_trawl();
      show_lf(cfg.lf_frequency, props);
    }
  }

  // The page's hooks.
  virtual void on_player_enable(bool enabled) {}
  // The current transceiver has, or lacks, a high-frequency channel.
  virtual void show_hf(unsigned hf_frequency, T* props) {}
  virtual void hide_hf() {}
  // Its low channel is, or is not, a trawl channel.
  virtual void show_trawl(unsigned trawl_type, T* props) {}
  virtual void hide_trawl() {}
  // Its low channel is, or is not, a sounder channel.
  virtual void show_lf(unsigned lf_frequency, T* props) {}
  virtual void hide_lf() {}

private:
  using t_map = std::map<std::wstring, std::unique_ptr<t_entry>>;

  // A configuration from the player goes into the player's set, a live one
  // into the live set, whichever is active: the player announces every
  // report of every transceiver it replays, so its set starts afresh only
  // with its first configuration after the live set was active, and a live
  // transceiver declared lost during playback stays a live one.
  void install(const s_data::s_cfg_sounder_struct& cfg, bool online, unsigned char is_new) {
    if (is_new && m_active == &m_live) {
      clear_player_map();
      m_active = &m_player;
    }
    t_map& set = is_new ? m_player : m_live;
    std::unique_ptr<t_entry>& entry = set[cfg.source_id];
    if (!entry) {
      entry = std::make_unique<t_entry>();
      if (const auto waiting = m_waiting.find(cfg.source_id); waiting != m_waiting.end()) {
        entry->props = std::move(waiting->second);
        m_waiting.erase(waiting);
      }
      entry->online = online;
      entry->cfg = cfg;
      m_hand_over.post([this] { on_insert_tabs(); });
      return;
    }
    entry->online = online;
    entry->cfg = cfg;
    if (&set == m_active && cfg.source_id == m_current)
      refresh_current();
  }

  void player_enable_changed(bool enabled) {
    if (!enabled) {
      clear_player_map();
      m_active = &m_live;
      for (auto& [id, entry] : m_live)
        entry->tab_inserted = false;
      m_hand_over.post([this] { on_insert_tabs(); });
    }
    on_player_enable(enabled);
  }

  // The strip's emptying is posted, so that it runs before the insertions
  // posted after it.
  void clear_player_map() {
    m_hand_over.post([this] {
      if (m_view)
        m_view->delete_tabs(id_tabs);
    });
    m_player.clear();
  }

  void insert_tab(const t_entry& entry) {
    const uint32_t serial = entry.cfg.serial_number;
    const int index = m_view->insert_tab(id_tabs, m_view->tab_count(id_tabs), transceiver_label(entry.cfg),
                                         intptr_t(serial));
    if (index == 0)
      select_by_serial(uint32_t(m_view->tab_data(id_tabs, m_view->selection(id_tabs))));
  }

  t_map m_live;
  t_map m_player;
  std::map<std::wstring, std::unique_ptr<T>> m_waiting; // by device id
  t_map* m_active = &m_live;
  std::wstring m_current;
  s_gui_sounder_delegates* m_sounder = nullptr;
  s_gui_ctrl_delegates* m_ctrl = nullptr;
  s_dialogs::i_dialog_view* m_view = nullptr;
  s_ui_hand_over m_hand_over;
};

} // namespace s_core::s_dlgpack
