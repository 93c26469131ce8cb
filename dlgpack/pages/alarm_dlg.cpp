/*
 * Keeps, for each transceiver device id, the last announcement and the alarm settings that the
 * sounder events report, and shows the selected transceiver's on the sub-pages. Each value handler
 * finds or makes an entry through entry_of, stores the value, and calls show_again, which passes
 * the updated record to whichever sub-page shows that device and channel. Announcements and status
 * messages go through m_hand_over before any state is touched. An announcement adds a tab that
 * carries the transceiver's serial, and select_tab maps that serial back to a device id in
 * m_entries. Status messages feed m_errors, whose rows show_errors rebuilds with sources turned
 * into serial labels where known.
 */
#include "dlgpack/pages/alarm_dlg.h"

#include <algorithm>

#include "dlgpack/framework/page_registry.h"
#include "dlgpack/framework/subscribe.h"
#include "dlgpack/framework/texts.h"
#include "platform/paths.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {
namespace {

// The alarm page needs nothing from the page context, so the factory ignores it.
const s_page_registration registration(tab_alarm, [](const s_page_context&) -> std::unique_ptr<CBaseDlg> {
  return std::make_unique<CAlarmDlg>();
});

using s_data::e_alarm_files_idx;

// Status codes that have a localized text; update_texts turns them into m_message_texts, and the
// error list shows any other code as its number with its source.
constexpr std::pair<uint32_t, const char*> message_keys[] = {
    {2, "loc_error_temp"},
    {10, "loc_error_catch"},
    {11, "loc_error_depth"},
    {12, "loc_error_temp_tr"},
    {13, "loc_error_wrong_freq"},
    {14, "loc_error_no_freq"},
    {15, "loc_error_damaged_cable_ts"},
    {16, "loc_error_all_telemetry_freq"},
    {17, "loc_error_to_short_pingrate"},
    {30, "loc_error_lost_coord"},
    {31, "loc_error_lost_time"},
    {32, "loc_error_lost_date"},
    {33, "loc_error_lost_speed"},
    {34, "loc_error_lost_heading"},
    {35, "loc_error_lost_temp"},
};

// The records take the frequencies and trawl type of the first announcement.
void first_announcement(s_alarm_trn_entry& entry, const s_data::s_cfg_sounder_struct& cfg) {
  // Marking the entry announced stops installed from calling this again, so later announcements
  // refresh only cfg and the records keep their first frequencies and trawl type.
  entry.announced = true;
  entry.low.frequency = cfg.lf_frequency;
  entry.high.frequency = cfg.hf_frequency;
  entry.trawl.trawl_type = cfg.trawl_type;
}

} // namespace

void CAlarmDlg::init() {
  m_hand_over.attach(view());
  const int half = area_width / 2;
  // A sub-page that fails to create is skipped and keeps a null view, which the show, text and
  // destroy paths check.
  for (CSubAlarmDlg* sub : {static_cast<CSubAlarmDlg*>(&m_high), static_cast<CSubAlarmDlg*>(&m_low),
                            static_cast<CSubAlarmDlg*>(&m_trawl)}) {
    if (!sub->create_page(*view(), id_tabs))
      continue;
    // The high sub-page takes the left half, and low and trawl share the right half, shown one at
    // a time by show_current; with area_width 326, half is 163, so high sits at x 3 and the others
    // at x 167, each 163 wide and 353 tall.
    sub->view()->move_window(sub == &m_high ? area_x : area_x + half + 1, area_y);
    sub->view()->resize_window(half, area_height - 2);
  }
  // The two headers stay empty until update_texts sets the localized time and description titles.
  view()->set_columns(id_errors, {L"", L""});
}

void CAlarmDlg::destroy() {
  // The hand-over is detached before the state it feeds is cleared, and the entries, current id
  // and tabs are dropped so that a recreated page starts with no transceivers.
  m_hand_over.detach();
  m_errors.clear();
  view()->set_rows(id_errors, {});
  m_entries.clear();
  m_current.clear();
  view()->delete_tabs(id_tabs);
  // Sub-pages that were never created have no view and are skipped; the others are hidden, then
  // destroyed.
  for (CSubAlarmDlg* sub : {static_cast<CSubAlarmDlg*>(&m_trawl), static_cast<CSubAlarmDlg*>(&m_high),
                            static_cast<CSubAlarmDlg*>(&m_low)})
    if (sub->view()) {
      sub->view()->show_window(false);
      sub->destroy_page(*view());
    }
}

void CAlarmDlg::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  m_sounder = sounder;
  m_ctrl = ctrl;
  subscribe(sounder->s_snd_installed_dlgt, this, &CAlarmDlg::on_snd_installed);
  subscribe(sounder->s_enable_depth_alarm_snd_dlgt, this, &CAlarmDlg::on_depth_alarm);
  subscribe(sounder->s_enable_danger_depth_alarm_snd_dlgt, this, &CAlarmDlg::on_danger_depth);
  subscribe(sounder->s_enable_depth_alarm_ts_dlgt, this, &CAlarmDlg::on_trawl_alarm);
  subscribe(sounder->s_set_alarm_filename_dlgt, this, &CAlarmDlg::on_alarm_file);
  subscribe(ctrl->s_message_dlgt, this, &CAlarmDlg::on_error_message);
  // The sub-pages connect to the same sounder bundle, which they use to fire setting changes back.
  for (CSubAlarmDlg* sub : {static_cast<CSubAlarmDlg*>(&m_high), static_cast<CSubAlarmDlg*>(&m_low),
                            static_cast<CSubAlarmDlg*>(&m_trawl)})
    sub->connect_delegates(sounder, ctrl);
}

// Removes each subscription made by connect_delegates, then the sub-pages' subscriptions, and
// forgets the bundles.
void CAlarmDlg::disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  ctrl->s_message_dlgt.remove(this, &CAlarmDlg::on_error_message);
  sounder->s_snd_installed_dlgt.remove(this, &CAlarmDlg::on_snd_installed);
  sounder->s_set_alarm_filename_dlgt.remove(this, &CAlarmDlg::on_alarm_file);
  sounder->s_enable_danger_depth_alarm_snd_dlgt.remove(this, &CAlarmDlg::on_danger_depth);
  sounder->s_enable_depth_alarm_ts_dlgt.remove(this, &CAlarmDlg::on_trawl_alarm);
  sounder->s_enable_depth_alarm_snd_dlgt.remove(this, &CAlarmDlg::on_depth_alarm);
  for (CSubAlarmDlg* sub : {static_cast<CSubAlarmDlg*>(&m_high), static_cast<CSubAlarmDlg*>(&m_low),
                            static_cast<CSubAlarmDlg*>(&m_trawl)})
    sub->disconnect_delegates(sounder, ctrl);
  m_sounder = nullptr;
  m_ctrl = nullptr;
}

void CAlarmDlg::update_texts(i_language* language) {
  // The message texts are rebuilt even without a view, so rows built later use the current
  // language; with a view, the headers and rows are redone at once.
  m_message_texts.clear();
  for (const auto& [code, key] : message_keys)
    m_message_texts[code] = text_of(language, key);
  if (view()) {
    view()->set_text(id_error_group, text_of(language, "loc_error_title"));
    view()->set_columns(
        id_errors, {text_of(language, "loc_error_time_title"), text_of(language, "loc_error_desc_title")});
    show_errors();
  }
  m_high.update_texts(language);
  m_low.update_texts(language);
  m_trawl.update_texts(language);
}

void CAlarmDlg::update_theme(i_theme_mgr* manager) {
  m_high.update_theme(manager);
  m_low.update_theme(manager);
  m_trawl.update_theme(manager);
}

// The folder one level above the program's (which ends with its separator).
void CAlarmDlg::load_sounds(const wchar_t* folder, i_main* main) {
  // The sound list is rebuilt from scratch; each sub-page then refills its lists and keeps its
  // selection index where it is still in range.
  m_sounds.clear();
  const std::wstring program = folder ? folder : L"";
  // Drops the last four characters of the program folder before joining "Alarm\\"; a folder of
  // four characters or fewer leaves an empty base.
  m_folder =
      s_platform::join_path(program.substr(0, program.size() > 4 ? program.size() - 4 : 0), L"Alarm\\");
  // Without a main interface the list stays empty; otherwise find_files reports each match to
  // on_file_name on this object.
  if (main)
    main->find_files(m_folder.c_str(), L"*.wav", this);
  m_high.fill_sounds();
  m_low.fill_sounds();
  m_trawl.fill_sounds();
}

// The application plays only names that stay under the alarm folder: a
// found path outside it, or a name that would lead out, is not listed.
void CAlarmDlg::on_file_name(const wchar_t* path) {
  // Example: with m_folder "X\\Alarm\\", the found path "X\\Alarm\\beep.wav" passes the prefix
  // test and is kept as "beep.wav"; a path equal to the folder or outside it is dropped, and only
  // the success of resolve_under matters, not the path it resolves.
  const std::wstring found = path ? path : L"";
  if (found.size() <= m_folder.size() || found.compare(0, m_folder.size(), m_folder) != 0)
    return;
  const std::wstring name = found.substr(m_folder.size());
  std::wstring resolved;
  if (s_platform::resolve_under(m_folder, name, L"", resolved))
    m_sounds.push_back(name);
}

void CAlarmDlg::on_command(int id) {
  // Only a change on the tab control is handled here; it maps the selected tab back to its
  // transceiver.
  if (id == id_tabs && view())
    select_tab();
}

void CAlarmDlg::on_snd_installed(const s_data::s_cfg_sounder_struct& cfg, bool online, unsigned char is_new) {
  if (is_new != 0) // the record player's
    return;
  // cfg and online are captured by value, so the handed-over call does not depend on the caller's
  // arguments.
  m_hand_over.deliver([this, cfg, online] { installed(cfg, online); });
}

void CAlarmDlg::installed(const s_data::s_cfg_sounder_struct& cfg, bool online) {
  // The entry is made here if values have not already made it; installed does not count it against
  // max_waiting.
  s_alarm_trn_entry& entry = m_entries[cfg.source_id];
  entry.cfg = cfg;
  entry.online = online;
  if (!entry.announced) {
    first_announcement(entry, cfg);
    // The new tab goes at the end and carries the serial that select_tab matches; the first tab
    // added is selected, so the page shows a transceiver at once.
    const int before = view()->tab_count(id_tabs);
    view()->insert_tab(id_tabs, before, transceiver_label(cfg), intptr_t(cfg.serial_number));
    if (before == 0)
      select_tab();
  }
  // Only a refresh of the transceiver on show redraws the sub-pages.
  if (cfg.source_id == m_current)
    show_current();
  // A source of the error list may have become a known transceiver.
  show_errors();
}

void CAlarmDlg::select_tab() {
  // A tab whose data is 0 changes nothing; otherwise every entry is searched, because tabs carry
  // serials while entries are keyed by device id, and the first announced entry with that serial
  // becomes current.
  const intptr_t serial = view()->tab_data(id_tabs, view()->selection(id_tabs));
  if (serial == 0)
    return;
  for (const auto& [id, entry] : m_entries)
    if (entry.announced && intptr_t(entry.cfg.serial_number) == serial) {
      m_current = id;
      show_current();
      return;
    }
}

void CAlarmDlg::show_current() {
  const auto found = m_entries.find(m_current);
  if (found == m_entries.end() || !found->second.announced)
    return;
  const s_alarm_trn_entry& entry = found->second;
  auto show = [](CSubAlarmDlg& sub, bool on) {
    if (sub.view())
      sub.view()->show_window(on);
  };
  // The high page shows when the high channel kind is nonzero; the right half shows the trawl when
  // the low channel exists and a trawl type is set, otherwise the low record, otherwise nothing.
  // For example, lf_channel_kind 1 with trawl_type 3 gives the trawl page, and trawl_type 0 gives
  // the low page.
  m_high.show_alarms(m_current, entry.high);
  show(m_high, entry.cfg.hf_channel_kind != 0);
  const bool low = entry.cfg.lf_channel_kind != 0;
  const bool trawl = low && entry.cfg.trawl_type != 0;
  if (trawl)
    m_trawl.show_alarms(m_current, entry.trawl);
  else if (low)
    m_low.show_alarms(m_current, entry.low);
  show(m_trawl, trawl);
  show(m_low, low && !trawl);
}

s_alarm_trn_entry* CAlarmDlg::entry_of(const s_gui::i_id_trn_channel* channel) {
  // A null device id and channels other than 0 and 1 are rejected.
  if (!channel || !channel->get_device_id() || (channel->get_channel() != 0 && channel->get_channel() != 1))
    return nullptr;
  const std::wstring id = channel->get_device_id();
  if (const auto found = m_entries.find(id); found != m_entries.end())
    return &found->second;
  // A known device gets its entry whether announced or not; an unknown one gets a new waiting
  // entry only while fewer than max_waiting wait, so with 8 waiting, a ninth device's values are
  // dropped until one of them is announced.
  const auto waiting = std::count_if(m_entries.begin(), m_entries.end(),
                                     [](const auto& entry) { return !entry.second.announced; });
  return size_t(waiting) < max_waiting ? &m_entries[id] : nullptr;
}

// Shows the transceiver's records again on the sub-pages that show it.
void CAlarmDlg::show_again(const std::wstring& device_id) {
  // Callers reach this only after entry_of found or made the entry, so at finds it; each sub-page
  // redraws only when it shows this device on its own channel, high on 1 and low and trawl on 0.
  const s_alarm_trn_entry& entry = m_entries.at(device_id);
  if (m_high.shows(device_id, 1))
    m_high.show_alarms(device_id, entry.high);
  if (m_low.shows(device_id, 0))
    m_low.show_alarms(device_id, entry.low);
  if (m_trawl.shows(device_id, 0))
    m_trawl.show_alarms(device_id, entry.trawl);
}

void CAlarmDlg::on_depth_alarm(const s_gui::i_id_trn_channel* channel, int depth) {
  // entry_of passes only channels 0 and 1: channel 1 writes the high record and channel 0 the low
  // one.
  s_alarm_trn_entry* entry = entry_of(channel);
  if (!entry)
    return;
  (channel->get_channel() == 1 ? entry->high : entry->low).depth_alarm = depth;
  show_again(channel->get_device_id());
}

void CAlarmDlg::on_danger_depth(const s_gui::i_id_trn_channel* channel, int depth) {
  s_alarm_trn_entry* entry = entry_of(channel);
  if (!entry)
    return;
  (channel->get_channel() == 1 ? entry->high : entry->low).danger_depth = depth;
  show_again(channel->get_device_id());
}

void CAlarmDlg::on_trawl_alarm(const s_gui::i_id_trn_channel* channel, int up, int down) {
  // Trawl limits belong to channel 0 only; any other channel is dropped before entry_of could make
  // a waiting entry for it.
  s_alarm_trn_entry* entry = channel && channel->get_channel() == 0 ? entry_of(channel) : nullptr;
  if (!entry)
    return;
  entry->trawl.up_depth = up;
  entry->trawl.down_depth = down;
  show_again(channel->get_device_id());
}

// Channel 0 keeps the sounder's sounds (0 to 2) and the trawl's (3 to 7)
// each in its record: a transceiver not announced yet has no trawl type to
// tell which one its channel 0 is.
void CAlarmDlg::on_alarm_file(const s_gui::i_id_trn_channel* channel, e_alarm_files_idx index,
                              const wchar_t* name) {
  s_alarm_trn_entry* entry = entry_of(channel);
  if (!entry)
    return;
  std::wstring* target = nullptr;
  // The sounder indexes point at the channel's own record; for channel 0, the trawl indexes then
  // override the target, so each index lands in at most one field.
  s_snd_alarm_rec& sounder = channel->get_channel() == 1 ? entry->high : entry->low;
  switch (index) {
  case e_alarm_files_idx::depth_more: target = &sounder.more_file; break;
  case e_alarm_files_idx::depth_less: target = &sounder.less_file; break;
  case e_alarm_files_idx::danger_depth: target = &sounder.danger_file; break;
  default: break;
  }
  if (channel->get_channel() == 0) {
    switch (index) {
    case e_alarm_files_idx::trawl_up: target = &entry->trawl.up_file; break;
    case e_alarm_files_idx::trawl_down: target = &entry->trawl.down_file; break;
    case e_alarm_files_idx::catch_sensor_1: target = &entry->trawl.catch1_file; break;
    case e_alarm_files_idx::catch_sensor_2: target = &entry->trawl.catch2_file; break;
    case e_alarm_files_idx::damaged_cable: target = &entry->trawl.cable_file; break;
    default: break;
    }
  }
  // An index that matched neither switch changes nothing; a null name is stored as empty, which
  // means no sound.
  if (!target)
    return;
  *target = name ? name : L"";
  show_again(channel->get_device_id());
}

void CAlarmDlg::on_error_message(const s_data::s_message_struct& message) {
  // The message is copied into the posted call so that the list and view change only on the UI
  // thread; rows are redrawn whether or not take kept the message.
  m_hand_over.post([this, message] {
    m_errors.take(message);
    show_errors();
  });
}

void CAlarmDlg::show_errors() {
  if (view())
    view()->set_rows(id_errors, m_errors.rows(m_message_texts,
                                              [this](const std::wstring& text) { return source_of(text); }));
}

// A text that is an announced transceiver's device id shows as its serial label; any other text is
// cut to max_source characters, so a 100-character text shows its first 63.
std::wstring CAlarmDlg::source_of(const std::wstring& text) const {
  const auto found = m_entries.find(text);
  if (found != m_entries.end() && found->second.announced)
    return serial_label(found->second.cfg.serial_number);
  return text.substr(0, s_alarm_error_list::max_source);
}

} // namespace s_core::s_dlgpack
