/*
 * Registers the transceiver page, which keeps one s_trn_state per source id in m_records: the
 * announced configuration and the states of channel 1, channel 0 and the trawl channel.
 * Announcements and display refreshes go through m_hand_over: on_snd_installed hands install over,
 * and post queues show_selected or show_ping_rate. Channel events are written through record_of
 * and the sounder_channel or trawl_channel selectors, and then show_again redraws the one sub-page
 * that shows that channel. Tabs carry serial numbers; selecting one sets m_selected and posts
 * show_selected, which decides which of the three sub-pages is visible.
 */
#include "dlgpack/pages/sounder_dlg.h"

#include <algorithm>
#include <cwchar>

#include "dlgpack/framework/page_registry.h"
#include "dlgpack/framework/subscribe.h"
#include "dlgpack/framework/texts.h"
#include "shared/control_delegates.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_dlgpack {
namespace {

// Binds tab_transceiver to a factory that makes a fresh page; the context is not used.
const s_page_registration registration(tab_transceiver,
                                       [](const s_page_context&) -> std::unique_ptr<CBaseDlg> {
                                         return std::make_unique<CSounderDlg>();
                                       });

// Firmware version: major in the high byte, minor in the low one.
std::wstring version_text(uint16_t version) {
  wchar_t text[16];
  // Example: 0x0105 gives "1.05" and 0x020A gives "2.10"; the minor part is padded to two digits.
  std::swprintf(text, 16, L"%d.%.2d", version >> 8, version & 0xFF);
  return text;
}

std::wstring crc_text(uint16_t crc) {
  wchar_t text[16];
  // Each byte is written as two uppercase hex digits, so 0x0A3F gives "0x0A3F".
  std::swprintf(text, 16, L"0x%02X%02X", crc >> 8, crc & 0xFF);
  return text;
}

} // namespace

void CSounderDlg::init() {
  // Attached before anything is posted, including show_ping_rate at the end of init.
  m_hand_over.attach(view());
  const auto place = [this](CBaseDlg& page, int x) {
    // A sub-page that cannot be created stays unplaced, and the rest of init still runs.
    if (!page.create_page(*view(), id_channels))
      return;
    page.view()->move_window(x, 0);
    page.view()->resize_window(sub_page_width - sub_page_gap, area_height);
  };
  place(m_high, 0);
  // The low and trawl sub-pages share the right slot; show_selected keeps at most one of them
  // visible.
  place(m_low, sub_page_width);
  place(m_trawl, sub_page_width);
  view()->set_range(id_ping_slider, 0, max_ping_offset);
  post(&CSounderDlg::show_ping_rate);
}

void CSounderDlg::destroy() {
  m_hand_over.detach();
  for (auto* page : {&m_high, &m_low})
    page->show_window(false);
  m_trawl.show_window(false);
  // Clearing the records and the selection makes a later init rebuild its tabs from new
  // announcements.
  m_records.clear();
  m_selected.clear();
  view()->delete_tabs(id_tabs);
  m_high.destroy_page(*view());
  m_low.destroy_page(*view());
  m_trawl.destroy_page(*view());
}

void CSounderDlg::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  m_sounder = sounder;
  // Kept for on_command and fire_trawl_mode, which do nothing while these are null.
  m_ctrl = ctrl;
  subscribe(sounder->s_external_sync_enable_dlgt, this, &CSounderDlg::on_external_sync);
  subscribe(sounder->s_snd_installed_dlgt, this, &CSounderDlg::on_snd_installed);
  subscribe(sounder->s_set_12db_dlgt, this, &CSounderDlg::on_12db);
  subscribe(sounder->s_set_gain_dlgt, this, &CSounderDlg::on_gain);
  subscribe(sounder->s_set_tvg_dlgt, this, &CSounderDlg::on_tvg);
  subscribe(sounder->s_set_power_dlgt, this, &CSounderDlg::on_power);
  subscribe(sounder->s_set_fm_dlgt, this, &CSounderDlg::on_fm);
  subscribe(sounder->s_set_gain_trawl_dlgt, this, &CSounderDlg::on_gain_trawl);
  subscribe(sounder->s_set_tvg_trawl_dlgt, this, &CSounderDlg::on_tvg_trawl);
  subscribe(sounder->s_set_dlt_pingrate_dlgt, this, &CSounderDlg::on_dlt_pingrate);
  subscribe(sounder->s_set_range_pingrate_dlgt, this, &CSounderDlg::on_range_pingrate);
  subscribe(sounder->s_set_trawl_mode_dlgt, this, &CSounderDlg::on_trawl_mode);
  subscribe(ctrl->s_player_enable_dlgt, this, &CSounderDlg::on_player_enable);
  m_high.connect_delegates(sounder, ctrl);
  m_low.connect_delegates(sounder, ctrl);
  m_trawl.connect_delegates(sounder, ctrl);
}

void CSounderDlg::disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  sounder->s_external_sync_enable_dlgt.remove(this, &CSounderDlg::on_external_sync);
  sounder->s_snd_installed_dlgt.remove(this, &CSounderDlg::on_snd_installed);
  sounder->s_set_12db_dlgt.remove(this, &CSounderDlg::on_12db);
  sounder->s_set_gain_dlgt.remove(this, &CSounderDlg::on_gain);
  sounder->s_set_tvg_dlgt.remove(this, &CSounderDlg::on_tvg);
  sounder->s_set_power_dlgt.remove(this, &CSounderDlg::on_power);
  sounder->s_set_fm_dlgt.remove(this, &CSounderDlg::on_fm);
  sounder->s_set_gain_trawl_dlgt.remove(this, &CSounderDlg::on_gain_trawl);
  sounder->s_set_tvg_trawl_dlgt.remove(this, &CSounderDlg::on_tvg_trawl);
  sounder->s_set_dlt_pingrate_dlgt.remove(this, &CSounderDlg::on_dlt_pingrate);
  sounder->s_set_range_pingrate_dlgt.remove(this, &CSounderDlg::on_range_pingrate);
  sounder->s_set_trawl_mode_dlgt.remove(this, &CSounderDlg::on_trawl_mode);
  ctrl->s_player_enable_dlgt.remove(this, &CSounderDlg::on_player_enable);
  m_high.disconnect_delegates(sounder, ctrl);
  m_low.disconnect_delegates(sounder, ctrl);
  m_trawl.disconnect_delegates(sounder, ctrl);
  m_sounder = nullptr;
  m_ctrl = nullptr;
}

void CSounderDlg::update_texts(i_language* language) {
  if (view()) {
    const std::pair<int, const char*> captions[] = {
        {id_ping_label, "loc_ping_rate"},      {id_ping_units, "loc_ping_rate_units"},
        {id_info_group, "loc_trn_info"},       {id_version_label, "loc_ver_trn"},
        {id_crc_label, "loc_crc_trn"},         {id_serial_label, "loc_sn"},
        {id_external_sync, "loc_extern_sync"},
    };
    for (const auto& [id, key] : captions)
      view()->set_text(id, text_of(language, key));
  }
  m_high.update_texts(language);
  m_low.update_texts(language);
  m_trawl.update_texts(language);
}

void CSounderDlg::update_theme(i_theme_mgr* manager) {
  if (view())
    view()->redraw(id_ping_slider);
  m_high.update_theme(manager);
  m_low.update_theme(manager);
  m_trawl.update_theme(manager);
}

void CSounderDlg::on_command(int id) {
  if (!view())
    return;
  switch (id) {
  case id_tabs: select_from_tab(); break;
  case id_ping_slider:
    if (m_sounder)
      m_sounder->s_set_dlt_pingrate_dlgt.invoke(view()->value(id_ping_slider));
    break;
  case id_external_sync:
    if (m_sounder)
      m_sounder->s_external_sync_enable_dlgt.invoke(m_external_sync == 0 ? 1 : 0);
    break;
  default: break;
  }
}

// The page lists live transceivers only: what the record-file player
// announces is not for it.
void CSounderDlg::on_snd_installed(const s_data::s_cfg_sounder_struct& cfg, bool online,
                                   unsigned char is_new) {
  if (is_new)
    return;
  // cfg and online are captured by value, so install works on copies whenever it runs.
  m_hand_over.deliver([this, cfg, online] { install(cfg, online); });
}

void CSounderDlg::install(const s_data::s_cfg_sounder_struct& cfg, bool online) {
  // Node-based: the reference stays good while handlers of the trawl-mode
  // event fired below come back into the page.
  s_trn_state& record = m_records[cfg.source_id];
  // A record may already exist unannounced, created by record_of for early channel events. Its
  // channel values are kept, and only the frequencies and the trawl type are set on the first
  // announcement.
  const bool first = !record.announced;
  record.announced = true;
  record.online = online;
  record.cfg = cfg;
  if (first) {
    record.channel1.frequency = cfg.hf_frequency;
    record.channel0.frequency = cfg.lf_frequency;
    record.trawl.trawl_type = cfg.trawl_type;
    // Only the first announcement adds a tab, so repeated announcements do not duplicate it.
    append_tab(record);
    if (record.trawl.trawl_type != 0)
      fire_trawl_mode(record);
  } else if (cfg.trawl_type != record.trawl.trawl_type) {
    record.trawl.trawl_type = cfg.trawl_type;
    if (record.trawl.trawl_type != 0)
      fire_trawl_mode(record);
  }
  // A changed configuration of the transceiver shown is redrawn.
  if (cfg.source_id == m_selected)
    post(&CSounderDlg::show_selected);
}

// A transducer looking up (type 3) starts upwards, every other one down.
void CSounderDlg::fire_trawl_mode(const s_trn_state& record) {
  if (!m_sounder)
    return;
  const s_gui::s_id_trn_channel channel(record.cfg.source_id.c_str(), 0);
  m_sounder->s_set_trawl_mode_dlgt.invoke(&channel, record.trawl.trawl_type == 3
                                                        ? s_sounder::e_trawl_mode::upper
                                                        : s_sounder::e_trawl_mode::lower);
}

void CSounderDlg::append_tab(const s_trn_state& record) {
  const uint32_t serial = record.cfg.serial_number;
  // Appended at the end with the serial as tab data; a result of 0 selects the new tab at once.
  if (view()->insert_tab(id_tabs, view()->tab_count(id_tabs), transceiver_label(record.cfg),
                         intptr_t(serial)) == 0)
    select_from_tab();
}

// Two transceivers with one serial number: the first found.
void CSounderDlg::select_from_tab() {
  const auto serial = uint32_t(view()->tab_data(id_tabs, view()->selection(id_tabs)));
  // A serial of 0 selects nothing.
  if (serial == 0)
    return;
  for (const auto& [id, record] : m_records)
    if (record.cfg.serial_number == serial) {
      m_selected = id;
      post(&CSounderDlg::show_selected);
      return;
    }
}

void CSounderDlg::show_selected() {
  const auto it = m_records.find(m_selected);
  if (it == m_records.end())
    return;
  const s_trn_state& record = it->second;
  const s_data::s_cfg_sounder_struct& cfg = record.cfg;
  view()->set_text(id_serial, serial_label(cfg.serial_number));
  view()->set_text(id_version, version_text(cfg.version));
  view()->set_text(id_crc, crc_text(cfg.crc));
  for (int id : {int(id_serial), int(id_version), int(id_crc)})
    view()->enable(id, record.online);
  view()->set_checked(id_external_sync, m_external_sync != 0);
  // An offline transceiver shows its identity but none of its sub-pages.
  if (!record.online) {
    m_high.show_window(false);
    m_low.show_window(false);
    m_trawl.show_window(false);
    return;
  }
  if (cfg.hf_channel_kind != 0)
    m_high.show_state(m_selected, record.channel1);
  m_high.show_window(cfg.hf_channel_kind != 0);
  const bool low = cfg.lf_channel_kind != 0;
  // Example: lf_channel_kind 1 with trawl_type 0 shows m_low, with trawl_type 2 it shows m_trawl,
  // and lf_channel_kind 0 hides both.
  if (low && cfg.trawl_type == 0)
    m_low.show_state(m_selected, record.channel0);
  else if (low)
    m_trawl.show_state(m_selected, record.trawl);
  m_low.show_window(low && cfg.trawl_type == 0);
  m_trawl.show_window(low && cfg.trawl_type != 0);
}

// The check box too: the state may come from elsewhere (a profile), and
// would otherwise show the old one until a transceiver is shown again.
void CSounderDlg::show_ping_rate() {
  // The rate shown is the range rate plus the offset: a range rate of 10 and an offset of 5 show
  // 15.
  view()->set_text(id_ping_rate, decimal(m_range_pingrate.load() + m_ping_offset));
  view()->set_value(id_ping_slider, m_ping_offset);
  view()->set_checked(id_external_sync, m_external_sync != 0);
}

void CSounderDlg::post(void (CSounderDlg::*work)()) {
  // The member function runs later, through m_hand_over, on this page.
  m_hand_over.post([this, work] { (this->*work)(); });
}

void CSounderDlg::on_range_pingrate(int rate) {
  // Each of these handlers only stores its value; the redraw is posted.
  m_range_pingrate.store(rate);
  post(&CSounderDlg::show_ping_rate);
}

void CSounderDlg::on_dlt_pingrate(int offset) {
  m_ping_offset = offset;
  post(&CSounderDlg::show_ping_rate);
}

void CSounderDlg::on_external_sync(unsigned char state) {
  m_external_sync = state;
  post(&CSounderDlg::show_ping_rate);
}

void CSounderDlg::on_player_enable(bool playing) {
  // While the player runs, the ping slider and every sub-page's controls are disabled.
  if (view())
    view()->enable(id_ping_slider, !playing);
  m_high.enable_controls(!playing);
  m_low.enable_controls(!playing);
  m_trawl.enable_controls(!playing);
}

s_trn_state* CSounderDlg::record_of(t_channel channel) {
  // A null channel, a null device id, or a channel number other than 0 or 1 gets no record.
  if (!channel || !channel->get_device_id() || (channel->get_channel() != 0 && channel->get_channel() != 1))
    return nullptr;
  const std::wstring id = channel->get_device_id();
  if (const auto it = m_records.find(id); it != m_records.end())
    return &it->second;
  const auto waiting = std::count_if(m_records.begin(), m_records.end(),
                                     [](const auto& record) { return !record.second.announced; });
  // An unknown id gets a new unannounced record only while fewer than max_waiting records are
  // waiting for their announcement; beyond that, its events are dropped.
  return size_t(waiting) < max_waiting ? &m_records[id] : nullptr;
}

s_snd_channel_state* CSounderDlg::sounder_channel(s_trn_state& record, t_channel channel) {
  if (channel->get_channel() == 1)
    return &record.channel1;
  // Channel 0 is a sounder channel unless an announced configuration gives it a trawl type; before
  // the announcement it counts as both.
  if (channel->get_channel() == 0 && (!record.announced || record.cfg.trawl_type == 0))
    return &record.channel0;
  return nullptr;
}

s_trawl_channel_state* CSounderDlg::trawl_channel(s_trn_state& record, t_channel channel) {
  // Before the announcement channel 0 is also a trawl channel, so on_12db and on_gain fill both
  // records until install decides which one is shown.
  return channel->get_channel() == 0 && (!record.announced || record.cfg.trawl_type != 0) ? &record.trawl
                                                                                          : nullptr;
}

void CSounderDlg::show_again(const s_trn_state& record, int channel) {
  const std::wstring& id = record.cfg.source_id;
  // Only the sub-page that shows this id and channel is redrawn; for channel 0 the record's trawl
  // type chooses which sub-page that is.
  if (channel == 1 && m_high.shows(id, 1))
    m_high.show_state(id, record.channel1);
  else if (channel == 0 && record.cfg.trawl_type == 0 && m_low.shows(id, 0))
    m_low.show_state(id, record.channel0);
  else if (channel == 0 && record.cfg.trawl_type != 0 && m_trawl.shows(id, 0))
    m_trawl.show_state(id, record.trawl);
}

template <class V> void CSounderDlg::set_sounder(t_channel channel, V s_snd_channel_state::*field, V value) {
  s_trn_state* record = record_of(channel);
  // Nothing is stored when no record can be had or when the channel is not a sounder channel.
  if (s_snd_channel_state* target = record ? sounder_channel(*record, channel) : nullptr) {
    target->*field = value;
    show_again(*record, channel->get_channel());
  }
}

template <class V> void CSounderDlg::set_trawl(t_channel channel, V s_trawl_channel_state::*field, V value) {
  s_trn_state* record = record_of(channel);
  // Only channel 0 of a trawl transceiver, or of one not yet announced, takes the value.
  if (s_trawl_channel_state* target = record ? trawl_channel(*record, channel) : nullptr) {
    target->*field = value;
    show_again(*record, 0);
  }
}

void CSounderDlg::on_fm(t_channel channel, s_sounder::e_fm_state state) {
  set_sounder(channel, &s_snd_channel_state::chirp, state);
}

void CSounderDlg::on_power(t_channel channel, s_sounder::e_power_state state) {
  set_sounder(channel, &s_snd_channel_state::power, state);
}

void CSounderDlg::on_tvg(t_channel channel, s_sounder::e_tvg_sd_state state) {
  set_sounder(channel, &s_snd_channel_state::tvg, state);
}

void CSounderDlg::on_12db(t_channel channel, s_sounder::e_12db_state state) {
  s_trn_state* record = record_of(channel);
  if (!record)
    return;
  if (s_snd_channel_state* target = sounder_channel(*record, channel))
    target->add_12db = state;
  if (s_trawl_channel_state* trawl = trawl_channel(*record, channel))
    trawl->add_12db = state;
  show_again(*record, channel->get_channel());
}

void CSounderDlg::on_gain(t_channel channel, unsigned char gain, bool automatic) {
  s_trn_state* record = record_of(channel);
  if (!record)
    return;
  if (s_snd_channel_state* target = sounder_channel(*record, channel)) {
    target->gain = gain;
    target->auto_gain = automatic;
  }
  if (s_trawl_channel_state* trawl = trawl_channel(*record, channel)) {
    trawl->gain = gain;
    trawl->auto_gain = automatic;
  }
  show_again(*record, channel->get_channel());
}

void CSounderDlg::on_tvg_trawl(t_channel channel, bool up, s_sounder::e_tvg_tr_state state) {
  // up picks the upward field and otherwise the downward one; the gain handler below works the
  // same way.
  set_trawl(channel, up ? &s_trawl_channel_state::tvg_up : &s_trawl_channel_state::tvg_down, state);
}

void CSounderDlg::on_gain_trawl(t_channel channel, bool up, s_sounder::e_gain_trawl_state state) {
  set_trawl(channel, up ? &s_trawl_channel_state::gain_up : &s_trawl_channel_state::gain_down, state);
}

void CSounderDlg::on_trawl_mode(t_channel channel, s_sounder::e_trawl_mode mode) {
  set_trawl(channel, &s_trawl_channel_state::trawl_mode, mode);
}

} // namespace s_core::s_dlgpack
