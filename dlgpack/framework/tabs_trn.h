#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/framework/ui_hand_over.h"
#include "shared/control_delegates.h"
#include "shared/s_data_sounder.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {

// A transceiver's serial number as its tab shows it: its four bytes, least
// significant first, each as at least two decimal digits.
std::wstring serial_text(uint32_t serial);

// The tab strip of the pages that hold something per transceiver: one tab
// per announced transceiver, labelled with its serial number, and for each
// one a record of the page's properties `T` (made with T's defaults). It
// keeps the live transceivers and those of a record file being played, and
// follows the set that is active: the player's from its first
// configuration until the player is switched off, when the live tabs come
// back with their properties as they were. When the current transceiver or
// its configuration changes, the hooks tell the page which channels to
// show. The page calls attach_tabs once its window is made, clear_all when
// it goes, select_by_serial when the operator picks a tab.
//
// UI thread only, no lock. Announcements and the player switch may be
// fired on other threads: their handlers copy what they get and hand the
// work to the page's window (s_ui_hand_over), which runs it on the UI
// thread; what arrives while the page has no window is dropped.
template <class T> class s_tabs_trn {
public:
  struct s_trn_tab_entry {
    std::unique_ptr<T> props = std::make_unique<T>();
    s_data::s_cfg_sounder_struct cfg;
    bool tab_inserted = false;
    bool online = false;
  };

  virtual ~s_tabs_trn() = default;

  // Hooks for the page; all do nothing unless overridden.
  virtual void on_player_enable(bool enabled) {}
  virtual void show_hf(unsigned hf_frequency, T* props) {}
  virtual void hide_hf() {}
  virtual void show_trawl(unsigned trawl_type, T* props) {}
  virtual void hide_trawl() {}
  virtual void show_lf(unsigned lf_frequency, T* props) {}
  virtual void hide_lf() {}

  // First thing of the page's connect_delegates.
  void connect_delegates(s_gui::s_gui_sounder_delegates* sounder, s_gui::s_gui_ctrl_delegates* ctrl) {
    m_sounder = sounder;
    m_ctrl = ctrl;
    subscribe(sounder->s_snd_installed_dlgt, this, &s_tabs_trn::on_snd_installed_any);
    subscribe(ctrl->s_player_enable_dlgt, this, &s_tabs_trn::on_player_enable_any);
  }
  // Last thing of the page's disconnect_delegates.
  void disconnect_tabs(s_gui::s_gui_sounder_delegates* sounder, s_gui::s_gui_ctrl_delegates* ctrl) {
    ctrl->s_player_enable_dlgt.remove(this, &s_tabs_trn::on_player_enable_any);
    sounder->s_snd_installed_dlgt.remove(this, &s_tabs_trn::on_snd_installed_any);
    m_sounder = nullptr;
    m_ctrl = nullptr;
  }

  // In the active set; null when absent.
  T* find_props(const wchar_t* device_id) {
    s_trn_tab_entry* entry = find_entry(device_id);
    return entry ? entry->props.get() : nullptr;
  }
  s_trn_tab_entry* find_entry(const wchar_t* device_id) {
    const auto it = m_active->find(device_id ? device_id : L"");
    return it == m_active->end() ? nullptr : it->second.get();
  }

  // The first transceiver of the active set with this serial becomes
  // current; none: nothing changes.
  void select_by_serial(uint32_t serial) {
    for (auto& [id, entry] : *m_active)
      if (entry->cfg.serial_number == serial) {
        m_current_id = id;
        refresh_current();
        return;
      }
  }

  // The hooks for the current transceiver's channels.
  void refresh_current() {
    s_trn_tab_entry* entry = find_entry(m_current_id.c_str());
    if (!entry)
      return;
    const s_data::s_cfg_sounder_struct& cfg = entry->cfg;
    T* props = entry->props.get();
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

  // A tab for every entry of the active set that has none yet.
  void on_insert_tabs() {
    for (auto& [id, entry] : *m_active) {
      if (entry->tab_inserted)
        continue;
      insert_tab(*entry);
      // A tab that fails to go in is not tried again.
      entry->tab_inserted = true;
      if (id == m_current_id)
        refresh_current();
    }
  }

  // The handler of an announcement, on the UI thread. `is_new` (1) marks
  // a configuration of the record-file player: each starts the player's
  // set afresh.
  void on_snd_installed(const s_data::s_cfg_sounder_struct& cfg, bool online, unsigned char is_new) {
    if (is_new != 0) {
      clear_player_map();
      m_active = &m_player;
    }
    if (s_trn_tab_entry* entry = find_entry(cfg.source_id.c_str())) {
      entry->online = online;
      entry->cfg = cfg;
      if (cfg.source_id == m_current_id)
        refresh_current();
      return;
    }
    auto entry = std::make_unique<s_trn_tab_entry>();
    entry->online = online;
    entry->cfg = cfg;
    (*m_active)[cfg.source_id] = std::move(entry);
    m_hand_over.post([this] { on_insert_tabs(); });
  }

  // The handler of the player switch, on the UI thread: switched off, the
  // live tabs come back.
  void on_player_enable_changed(bool enabled) {
    if (!enabled) {
      clear_player_map();
      m_active = &m_live;
      for (auto& [id, entry] : m_live)
        entry->tab_inserted = false;
      m_hand_over.post([this] { on_insert_tabs(); });
    }
    on_player_enable(enabled);
  }

  // Both sets and the tabs go; first thing when the page's window goes.
  void clear_all() {
    m_live.clear();
    m_player.clear();
    if (m_view)
      m_view->delete_tabs(m_tab_control);
    m_view = nullptr;
    m_hand_over.detach();
  }

  // Every entry of the active set, by device id.
  template <class F> void for_each_entry(F&& visit) {
    for (auto& [id, entry] : *m_active)
      visit(id, *entry);
  }

  const std::wstring& current_id() const { return m_current_id; }
  // The kept bundles; null while disconnected.
  s_gui::s_gui_sounder_delegates* sounder_bundle() const { return m_sounder; }

protected:
  // The page's window has been made: its tab control is `tab_control`.
  void attach_tabs(s_dialogs::i_dialog_view* view, int tab_control) {
    m_view = view;
    m_tab_control = tab_control;
    m_hand_over.attach(view);
  }

private:
  using t_map = std::map<std::wstring, std::unique_ptr<s_trn_tab_entry>>;

  void insert_tab(const s_trn_tab_entry& entry) {
    if (!m_view)
      return;
    const uint32_t serial = entry.cfg.serial_number;
    const int index = m_view->insert_tab(m_tab_control, m_view->tab_count(m_tab_control), serial_text(serial),
                                         intptr_t(serial));
    // The first tab of an empty strip is selected: its transceiver is current.
    if (index == 0)
      select_by_serial(uint32_t(m_view->tab_data(m_tab_control, m_view->selection(m_tab_control))));
  }

  // Runs on the UI thread: the player's tabs go before any are inserted
  // again, as the insertion is always handed over.
  void clear_player_map() {
    if (m_view)
      m_view->delete_tabs(m_tab_control);
    m_player.clear();
  }

  void on_snd_installed_any(const s_data::s_cfg_sounder_struct& cfg, bool online, unsigned char is_new) {
    m_hand_over.post([this, cfg, online, is_new] { on_snd_installed(cfg, online, is_new); });
  }
  void on_player_enable_any(bool enabled) {
    m_hand_over.post([this, enabled] { on_player_enable_changed(enabled); });
  }

  s_dialogs::i_dialog_view* m_view = nullptr;
  int m_tab_control = 0;
  s_ui_hand_over m_hand_over;
  t_map m_live;
  t_map m_player;
  t_map* m_active = &m_live;
  std::wstring m_current_id;
  s_gui::s_gui_sounder_delegates* m_sounder = nullptr;
  s_gui::s_gui_ctrl_delegates* m_ctrl = nullptr;
};

} // namespace s_core::s_dlgpack
