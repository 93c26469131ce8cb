/*
 * Registers the bottom-search page and lays out two sub-pages side by side inside its tab control:
 * m_hf for channel 1 and m_lf for channel 0. Tab clicks select a transceiver by the serial number
 * kept as tab data, and the s_tabs_trn base calls the show and hide overrides with that
 * transceiver's record. Sounder events are written into the record through record_of and then
 * shown again wherever a sub-page shows that channel. Switching a depth output on makes the page
 * fire off-events for the rest of that channel's group.
 */
#include "dlgpack/pages/ground_dlg.h"

#include <vector>

#include "dlgpack/framework/page_registry.h"

namespace s_core::s_dlgpack {
namespace {

// Built at static initialisation: binds tab_ground to a factory that makes a fresh page and
// ignores the context.
const s_page_registration registration(tab_ground, [](const s_page_context&) -> std::unique_ptr<CBaseDlg> {
  return std::make_unique<CGroundDlg>();
});

} // namespace

// The channel 1 sub-page on the left, channel 0 on the right, each half
// the area.
void CGroundDlg::init() {
  const int half = area_width / 2;
  // Both sub-pages get the same width, the right half plus one: with area_width 324, half is 162
  // and width is 163, so m_hf starts at x 3 and m_lf at 3 + 162 + 1 = 166.
  const int width = area_width - half + 1;
  // A sub-page that cannot be created is left unplaced, and the tabs are attached all the same.
  if (m_hf.create_page(*view(), id_tabs)) {
    m_hf.view()->move_window(area_x, area_y);
    m_hf.view()->resize_window(width, area_height);
  }
  if (m_lf.create_page(*view(), id_tabs)) {
    m_lf.view()->move_window(area_x + half + 1, area_y);
    m_lf.view()->resize_window(width, area_height);
  }
  attach_tabs(view());
}

// Records and tabs go before the sub-pages are destroyed, the reverse of init.
void CGroundDlg::destroy() {
  clear_all();
  detach_tabs();
  m_hf.destroy_page(*view());
  m_lf.destroy_page(*view());
}

void CGroundDlg::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  s_tabs_trn::connect_delegates(sounder, ctrl);
  subscribe(sounder->s_set_depth_out_channel_dlgt, this, &CGroundDlg::on_depth_out);
  subscribe(sounder->s_enable_search_ground_dlgt, this, &CGroundDlg::on_enable_search);
  subscribe(sounder->s_set_type_search_ground_dlgt, this, &CGroundDlg::on_type_search);
  m_hf.connect_delegates(sounder, ctrl);
  m_lf.connect_delegates(sounder, ctrl);
}

// Removal runs in the reverse order of connect_delegates: own handlers first, then the sub-pages,
// and the base last.
void CGroundDlg::disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {
  sounder->s_set_depth_out_channel_dlgt.remove(this, &CGroundDlg::on_depth_out);
  sounder->s_enable_search_ground_dlgt.remove(this, &CGroundDlg::on_enable_search);
  sounder->s_set_type_search_ground_dlgt.remove(this, &CGroundDlg::on_type_search);
  m_hf.disconnect_delegates(sounder, ctrl);
  m_lf.disconnect_delegates(sounder, ctrl);
  s_tabs_trn::disconnect_delegates(sounder, ctrl);
}

void CGroundDlg::update_texts(i_language* language) {
  m_hf.update_texts(language);
  m_lf.update_texts(language);
}

void CGroundDlg::update_theme(i_theme_mgr* manager) {
  m_hf.update_theme(manager);
  m_lf.update_theme(manager);
}

void CGroundDlg::on_command(int id) {
  if (id == id_tabs && view())
    select_by_serial(uint32_t(view()->tab_data(id_tabs, view()->selection(id_tabs))));
}

void CGroundDlg::hide(CSubGroundDlg& page) {
  if (page.view())
    page.view()->show_window(false);
}

void CGroundDlg::show(CSubGroundDlg& page, const s_prop_ground_search& props) {
  // page.channel() picks the record, 1 for m_hf and 0 for m_lf as the constructor sets them;
  // current_id() tells the sub-page which transceiver it shows.
  page.show_props(props.channels[page.channel()], current_id());
  if (page.view())
    page.view()->show_window(true);
}

void CGroundDlg::show_hf(unsigned hf_frequency, s_prop_ground_search* props) {
  m_hf.set_frequency(hf_frequency);
  show(m_hf, *props);
}

void CGroundDlg::hide_hf() {
  hide(m_hf);
}

// A trawl channel keeps the frequency it had.
void CGroundDlg::show_trawl(unsigned trawl_type, s_prop_ground_search* props) {
  m_lf.set_trawl_type(trawl_type);
  show(m_lf, *props);
}

void CGroundDlg::show_lf(unsigned lf_frequency, s_prop_ground_search* props) {
  m_lf.set_frequency(lf_frequency);
  show(m_lf, *props);
}

s_prop_ground_search::s_channel* CGroundDlg::record_of(const s_gui::i_id_trn_channel* channel) {
  // Only channels 0 and 1 pass, so indexing channels[] with the channel number stays within its
  // two records.
  if (!channel || (channel->get_channel() != 0 && channel->get_channel() != 1))
    return nullptr;
  s_prop_ground_search* props = props_for(channel->get_device_id());
  return props ? &props->channels[channel->get_channel()] : nullptr;
}

void CGroundDlg::show_again(const s_gui::i_id_trn_channel* channel) {
  const s_prop_ground_search::s_channel* record = record_of(channel);
  // A null record shows nothing; otherwise each sub-page that shows this device and channel
  // redraws from the updated record.
  for (CSubGroundDlg* page : {&m_hf, &m_lf})
    if (record && page->shows(channel->get_device_id(), channel->get_channel()))
      page->show_props(*record, channel->get_device_id());
}

void CGroundDlg::on_enable_search(const s_gui::i_id_trn_channel* channel, bool on) {
  // The record changes even when no sub-page shows it, so the new state appears when its
  // transceiver is selected later.
  if (s_prop_ground_search::s_channel* record = record_of(channel)) {
    record->enabled = on;
    show_again(channel);
  }
}

void CGroundDlg::on_type_search(const s_gui::i_id_trn_channel* channel, s_sounder::e_type_search type,
                                signed char level) {
  if (s_prop_ground_search::s_channel* record = record_of(channel)) {
    record->type = type;
    record->level = level;
    show_again(channel);
  }
}

void CGroundDlg::on_depth_out(const s_gui::i_id_trn_channel* channel, unsigned char value) {
  s_prop_ground_search::s_channel* record = record_of(channel);
  if (!record)
    return;
  // Any nonzero value counts as on. Only switching on enforces uniqueness, so the off events fired
  // below come back here with 0 and go no further.
  record->depth_out = value != 0;
  show_again(channel);
  if (value != 0)
    keep_depth_out_unique(channel);
}

// The trawl group is channel 0 of the trawl transceivers; the sounder group
// every other channel. The channels to switch off are gathered first: each
// event fired comes back through on_depth_out.
void CGroundDlg::keep_depth_out_unique(const s_gui::i_id_trn_channel* channel) {
  s_gui_sounder_delegates* sounder = sounder_bundle();
  const t_entry* own = find_entry(channel->get_device_id());
  if (!sounder || !own) // a transceiver not announced has no group yet
    return;
  const auto is_trawl = [](const t_entry& entry, int number) {
    // Example: a transceiver with trawl_type 2 has channel 0 in the trawl group and channel 1 in
    // the sounder group, while one with trawl_type 0 has both channels in the sounder group.
    return number == 0 && entry.cfg.trawl_type != 0;
  };
  const bool trawl_group = is_trawl(*own, channel->get_channel());
  std::vector<s_gui::s_id_trn_channel> others;
  for_each_entry([&](const std::wstring& id, t_entry& entry) {
    for (int number = 0; number < 2; ++number)
      if (is_trawl(entry, number) == trawl_group && entry.props->channels[number].depth_out &&
          !channel->is_equal(id.c_str(), number))
        others.emplace_back(id.c_str(), number);
  });
  for (const s_gui::s_id_trn_channel& other : others)
    sounder->s_set_depth_out_channel_dlgt.invoke(&other, 0);
}

} // namespace s_core::s_dlgpack
