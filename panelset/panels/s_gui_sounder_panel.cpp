/*
 * Hosts the echogram frequency panels as tabs of a tab control and docks each one into a single
 * docking manager that fills the content area. add_frequency_panel builds a panel per transceiver
 * channel and gives it the fonts, colour, tooltip and language already set; the setters pass later
 * changes on to every panel. Tab selection decides which panels are visible and which one is
 * activated, and a width change shares the rows again. on_installed can run on any thread: it
 * keeps the list of lost transceivers under m_lost_lock, and draw_tab reads that list to paint
 * their tabs red.
 */
#include "panelset/panels/s_gui_sounder_panel.h"

#include <algorithm>

#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/echogram/s_gui_trawl_freq_panel.h"
#include "panelset/panels/make_panel.h"
#include "panelset/panels/view_names.h"
#include "platform/wformat.h"
#include "shared/transceiver_name.h"

namespace s_core::s_gui {

namespace {

// Bound passed to format_wide for tab names and frequency texts.
constexpr size_t text_limit = 127;
// Transceivers a panel keeps in mind as lost: more than an installation holds.
constexpr size_t lost_limit = 8;
const tpl_s_color<uint8_t> lost_fill{220, 30, 30, 255};
const tpl_s_color<uint8_t> lost_text{255, 255, 255, 255};

} // namespace

s_gui_sounder_panel::s_gui_sounder_panel(const s_texture_factory& textures, const s_ground_factory& search)
    : m_pool(textures), m_search(search), m_textures(textures) {
  // Without its manager the area shows no panel, but stays usable.
  m_content = create_gui_ctrls_mgr();
  if (m_content)
    add_ctrl(m_content);
}

// Fonts and language go first; the panels' tabs, docking and references go next, before the
// manager is removed from the children and released.
s_gui_sounder_panel::~s_gui_sounder_panel() {
  safe_release(m_language);
  safe_release(m_font);
  safe_release(m_depth_font);
  safe_release(m_big_font);
  remove_all_frequency_panels();
  if (m_content) {
    remove_ctrl(m_content);
    safe_release(m_content);
  }
}

void s_gui_sounder_panel::add_frequency_panel(const wchar_t* device_id, int channel, unsigned frequency_hz,
                                              int kind, const s_freq_panel_place* place) {
  // A null or empty device id adds no panel. It adds the user tab instead, which is selected only
  // when add_tab reports it was added.
  if (!device_id || !*device_id) {
    // The views as they were placed, all on one page: what the screen
    // shows once they are made, so its tab is the one taken.
    if (add_tab(user_tab, m_user_caption.c_str(), nullptr))
      select_index(unsigned(tabs().size() - 1));
    return;
  }
  s_entry entry;
  entry.channel = std::make_unique<s_id_trn_channel>(device_id, channel);
  entry.place = place ? *place : s_freq_panel_place{};
  entry.frequency = frequency_hz;
  entry.kind = kind;
  // Example: 38000 Hz on device L"X1" gives the tab name L"38_X1". Two channels of one device at
  // the same kHz get the same name.
  entry.tab_name = s_platform::format_wide(text_limit, L"%d_%s", int(frequency_hz / 1000), device_id);
  s_gui_trawl_freq_panel* trawl = nullptr;
  // The sounder kind makes a sounder panel; every other kind makes a trawl panel, which is kept in
  // trawl for the direction step below.
  if (kind == freq_panel_sounder) {
    entry.panel =
        new (std::nothrow) s_gui_sounder_freq_panel(this, entry.channel.get(), m_textures, m_search);
  } else {
    trawl = new (std::nothrow) s_gui_trawl_freq_panel(entry.channel.get(), this, m_textures, m_search);
    entry.panel = trawl;
  }
  // On allocation failure the entry, and its channel with it, is dropped and no tab is added.
  if (!entry.panel)
    return;
  i_gui_frequency_panel* panel = entry.panel;
  // Fonts and colour are passed only once set_font has stored a font; a panel added before that
  // gets them later through the setters' loops.
  if (m_font) {
    panel->set_font(m_font);
    panel->set_depth_font(m_depth_font);
    panel->set_big_font(m_big_font);
    panel->set_text_color(&m_text_color);
  }
  if (trawl) {
    const bool up = kind == freq_panel_trawl_up;
    // The trawl panel is turned only when its current mode disagrees with the kind: upper mode for
    // freq_panel_trawl_up, not upper for every other trawl kind.
    if ((trawl->trawl_mode() == int(s_sounder::e_trawl_mode::upper)) != up)
      trawl->set_trawl_direction(up);
  }
  // These are copied before the move into m_panels, because entry is emptied by it.
  const std::wstring caption = caption_of(entry);
  const std::wstring name = entry.tab_name;
  const s_freq_panel_place at = entry.place;
  m_panels.push_back(std::move(entry));
  add_tab(name.c_str(), caption.c_str(), nullptr);
  panel->set_frequency_text(frequency_text(frequency_hz).c_str());
  panel->set_tooltip_ctrl(m_tooltip);
  if (m_content) {
    // The panel is docked in the fill area at the place's row and position, and the splitter is
    // set for the row before it.
    m_content->add_docked_ctrl(panel, dock_fill, at.row, at.pos, true, 100, 100, dock_share, dock_share);
    m_content->set_row_splitter(true, dock_fill, at.row - 1);
  }
  // m_panels.back() is the stored entry, so shown_on compares the right address.
  panel->set_visible(shown_on(get_selected_name(), m_panels.back()));
  if (m_language)
    panel->update_texts(m_language);
  // Every panel is named again, since the new one can share a caption with an earlier one.
  name_panels();
}

void s_gui_sounder_panel::remove_all_frequency_panels() {
  remove_all_tabs();
  if (m_content)
    m_content->remove_all_docked();
  for (s_entry& entry : m_panels)
    safe_release(entry.panel);
  m_panels.clear();
  m_pool.clear_all();
  reset_capture();
}

void s_gui_sounder_panel::set_texture_width(int columns) {
  m_pool.set_texture_width(columns);
}

void s_gui_sounder_panel::draw_over(s_graph::i_double_buffer* surface) {
  tab_ctrl::draw_over(surface);
  m_pool.release_unused();
}

// The new font is referenced before the old one is released, so passing in the font already held
// does not free it.
void s_gui_sounder_panel::hold(s_graph::i_font*& field, s_graph::i_font* font) {
  if (font)
    font->add_ref();
  safe_release(field);
  field = font;
}

void s_gui_sounder_panel::set_font(s_graph::i_font* font) {
  hold(m_font, font);
  each_panel([font](i_gui_frequency_panel* panel) { panel->set_font(font); });
}

void s_gui_sounder_panel::set_big_font(s_graph::i_font* font) {
  hold(m_big_font, font);
  each_panel([font](i_gui_frequency_panel* panel) { panel->set_big_font(font); });
}

void s_gui_sounder_panel::set_depth_font(s_graph::i_font* font) {
  hold(m_depth_font, font);
  each_panel([font](i_gui_frequency_panel* panel) { panel->set_depth_font(font); });
}

// A null colour keeps the stored one but still sends it to every panel.
void s_gui_sounder_panel::set_text_color(const tpl_s_color<uint8_t>* color) {
  if (color)
    m_text_color = *color;
  each_panel([this](i_gui_frequency_panel* panel) { panel->set_text_color(&m_text_color); });
}

// A null channel sets the scheme on all panels; otherwise only the first panel of the same device
// and channel gets it.
void s_gui_sounder_panel::set_palette(const i_id_trn_channel* channel, const char* scheme) {
  if (!channel) {
    each_panel([scheme](i_gui_frequency_panel* panel) { panel->set_palette_scheme(scheme); });
    return;
  }
  for (s_entry& entry : m_panels)
    if (entry.channel->is_equal(channel->get_device_id(), channel->get_channel())) {
      entry.panel->set_palette_scheme(scheme);
      return;
    }
}

void s_gui_sounder_panel::subscribe_packets(s_proto::i_storage_packets* store) {
  each_panel([store](i_gui_frequency_panel* panel) { panel->subscribe_packets(store); });
}

void s_gui_sounder_panel::unsubscribe_packets(s_proto::i_storage_packets* store) {
  each_panel([store](i_gui_frequency_panel* panel) { panel->unsubscribe_packets(store); });
}

void s_gui_sounder_panel::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) {
  m_snd = sounder;
  m_ctrl = control;
  if (sounder)
    sounder->s_snd_installed_dlgt.add(
        new tpl_s_methode_delegate_object<s_gui_sounder_panel, const s_data::s_cfg_sounder_struct&, bool,
                                          unsigned char>(this, &s_gui_sounder_panel::on_installed));
  // The first panel shown is the active one, as the user tab makes it: the
  // program activates no other transceiver's view of its own accord (the
  // trawl data panels follow the trawl sonar whose view the operator
  // activates).
  i_gui_frequency_panel* first = nullptr;
  // Each panel is connected, and visible panels are told they are shown. The first visible one in
  // m_panels order is activated after the loop.
  each_panel([&](i_gui_frequency_panel* panel) {
    panel->connect_delegates(sounder, control);
    if (panel->is_visible()) {
      panel->on_visible_changed(true);
      if (!first)
        first = panel;
    }
  });
  if (first)
    activate(first);
}

void s_gui_sounder_panel::disconnect_delegates(s_gui_sounder_delegates* sounder,
                                               s_gui_ctrl_delegates* control) {
  // These are cleared first, so tab selections made after this activate no panel.
  m_snd = nullptr;
  m_ctrl = nullptr;
  if (sounder)
    sounder->s_snd_installed_dlgt.remove(this, &s_gui_sounder_panel::on_installed);
  each_panel([&](i_gui_frequency_panel* panel) { panel->disconnect_delegates(sounder, control); });
}

void s_gui_sounder_panel::on_installed(const s_data::s_cfg_sounder_struct& config, bool online,
                                       unsigned char) {
  {
    std::lock_guard<std::mutex> lock(m_lost_lock);
    const auto at = std::find(m_lost.begin(), m_lost.end(), config.source_id);
    // Nothing changes when an online transceiver is not listed or a lost one already is, so no id
    // is listed twice. Example: A lost with m_lost empty is appended; A online later is erased. A
    // ninth lost transceiver is not recorded, though the panel is still invalidated.
    if (online == (at == m_lost.end()))
      return;
    if (online)
      m_lost.erase(at);
    else if (m_lost.size() < lost_limit)
      m_lost.push_back(config.source_id);
  }
  invalidate();
}

bool s_gui_sounder_panel::tab_marked_lost(std::wstring_view tab) {
  std::lock_guard<std::mutex> lock(m_lost_lock);
  if (m_lost.empty())
    return false;
  // A tab name shared by several panels is marked when any of them has a lost device.
  for (const s_entry& entry : m_panels)
    if (entry.tab_name == tab &&
        std::find(m_lost.begin(), m_lost.end(), entry.channel->get_device_id()) != m_lost.end())
      return true;
  return false;
}

void s_gui_sounder_panel::draw_tab(i_double_buffer* surface, s_tab_entry& tab, bool active) {
  if (!tab_marked_lost(tab.name)) {
    tab_ctrl::draw_tab(surface, tab, active);
    return;
  }
  draw_tab_skin(surface, tab);
  // Inside the skin's outline, so the tab keeps its shape.
  const s_rect inner{tab.rect.x + 2, tab.rect.y + 2, tab.rect.width - 4, tab.rect.height - 4};
  // Example: a tab at (10, 0) sized 80 by 24 gets its red fill at (12, 2) sized 76 by 20.
  surface->fill_round_bottom(&inner, angle_step, &lost_fill);
  tab.text->draw(surface, 0, &lost_text);
}

void s_gui_sounder_panel::name_panels() {
  std::vector<s_panel_captions> panels;
  // Each entry gives, in m_panels order, its device id and its caption; trawl kinds add the down
  // and up captions as well.
  for (const s_entry& entry : m_panels) {
    s_panel_captions p{entry.channel->get_device_id(), {caption_of(entry)}};
    if (entry.kind != freq_panel_sounder)
      p.captions.insert(p.captions.end(), {m_down_caption, m_up_caption});
    panels.push_back(std::move(p));
  }
  const std::vector<std::wstring> names = panel_names(panels);
  for (size_t i = 0; i < m_panels.size(); ++i) {
    s_entry& entry = m_panels[i];
    // names[i] is taken as the name of m_panels[i], so panel_names must return one name per entry.
    entry.panel->set_transceiver_name(names[i].c_str());
    // A tab name given twice is the first panel's tab.
    const auto owner = std::find_if(m_panels.begin(), m_panels.end(),
                                    [&](const s_entry& e) { return e.tab_name == entry.tab_name; });
    // Only the first entry with this tab name sets the caption, as shown_on also decides.
    if (owner - m_panels.begin() == ptrdiff_t(i))
      set_tab_caption(entry.tab_name.c_str(), named_caption(names[i], caption_of(entry)).c_str());
  }
}

void s_gui_sounder_panel::update_texts(s_resources::i_language* language) {
  if (!language)
    return;
  // The language is referenced before the old one is released, as in hold.
  language->add_ref();
  safe_release(m_language);
  m_language = language;
  m_unit = language->get_text("kHz");
  m_user_caption = language->get_text("tab_user_panel");
  m_down_caption = language->get_text("ts_down");
  m_up_caption = language->get_text("ts_up");
  m_double_caption = language->get_text("ts_duble");
  // Frequency texts and all captions, the user tab's included, are rebuilt in the new language.
  for (s_entry& entry : m_panels)
    entry.panel->set_frequency_text(frequency_text(entry.frequency).c_str());
  name_panels();
  set_tab_caption(user_tab, m_user_caption.c_str());
}

void s_gui_sounder_panel::update_layout() {
  // Zeroing the recorded width keeps on_size from returning early when the width has not changed.
  m_laid_out_width = 0;
  set_size(get_width(), get_height());
}

// The unit is the language's text, passed as an argument, never a format.
std::wstring s_gui_sounder_panel::frequency_text(unsigned frequency) const {
  // Example: 200000 Hz with unit text U gives L"200 U". The integer division drops any fraction of
  // a kHz, so 38500 shows as 38.
  return s_platform::format_wide(text_limit, L"%d %s", int(frequency / 1000), m_unit.c_str());
}

std::wstring s_gui_sounder_panel::caption_of(const s_entry& entry) const {
  // Both lower trawl kinds share the down caption; every kind not named here gets the double
  // caption.
  switch (entry.kind) {
  case freq_panel_sounder: return frequency_text(entry.frequency);
  case freq_panel_trawl_down:
  case freq_panel_trawl_down_2: return m_down_caption;
  case freq_panel_trawl_up: return m_up_caption;
  default: return m_double_caption;
  }
}

void s_gui_sounder_panel::invalidate_echoes() {
  // Nothing is redrawn while the area is hidden; inside it, only visible panels are asked.
  if (!is_visible())
    return;
  each_panel([](i_gui_frequency_panel* panel) {
    if (panel->is_visible())
      panel->invalidate_echoes();
  });
}

void s_gui_sounder_panel::activate(i_gui_frequency_panel* panel) {
  if (m_content)
    m_content->set_active_ctrl(panel);
  panel->activate_view();
}

bool s_gui_sounder_panel::shown_on(std::wstring_view tab, const s_entry& entry) const {
  // The user tab goes by the place's user flag and any other name goes by address, so entry must
  // be the one stored in m_panels, not a copy.
  if (tab == user_tab)
    return entry.place.user;
  // A tab name given twice is the first panel's tab.
  const auto owner =
      std::find_if(m_panels.begin(), m_panels.end(), [&](const s_entry& e) { return e.tab_name == tab; });
  return owner != m_panels.end() && &*owner == &entry;
}

// The tab taken decides every panel's visibility, whatever was shown
// before: a tab shows the same panels however it was reached.
void s_gui_sounder_panel::on_tab_selection(const wchar_t* name, bool selected, i_gui_ctrl* page) {
  // A null name is read as empty.
  const std::wstring_view tab = name ? name : L"";
  const bool connected = m_snd || m_ctrl;
  // Only a selection changes visibility; a deselection changes no panel's visibility.
  if (selected)
    for (s_entry& entry : m_panels)
      entry.panel->set_visible(shown_on(tab, entry));
  if (tab == user_tab) {
    if (!m_panels.empty() && connected)
      activate(m_panels.front().panel);
  } else {
    // Only the first panel the tab shows is considered. It is activated when the tab is selected
    // with delegates connected, and told of deactivation when the tab is deselected.
    for (s_entry& entry : m_panels)
      if (shown_on(tab, entry)) {
        if (selected && connected)
          activate(entry.panel);
        else if (!selected)
          entry.panel->on_deactivate();
        break;
      }
  }
  if (page)
    page->set_visible(selected);
  // On deselection the layout is redone at the current size and the area is redrawn.
  if (!selected) {
    on_size(get_width(), get_height());
    invalidate();
  }
}

void s_gui_sounder_panel::on_tab_changed() {
  // An index of -1 means no tab is selected and sends nothing; other indexes are passed narrowed
  // to uint8_t.
  const int index = get_selected_index();
  if (index != -1 && m_ctrl)
    m_ctrl->s_vactive_tab_num_dlgt.invoke(uint8_t(index), false);
  // Other panels are shown: the width is shared among them.
  m_laid_out_width = 0;
  set_size(get_width(), get_height());
}

void s_gui_sounder_panel::on_size(int width, int height) {
  tab_ctrl::on_size(width, height);
  // The method returns here when the width is the one last laid out, so a height-only change does
  // not share the rows again. Without a manager there is nothing to lay out.
  if (width == m_laid_out_width || !m_content)
    return;
  if (!m_panels.empty()) {
    // All rows at once: set one by one, each taken from the next, they would
    // keep what a narrower width left them (narrow rows, a gap, one row too
    // wide) when a docked panel closes or the window grows again. Shared after
    // the bars and below the rows' minimum if need be, so no panel is left
    // off the screen when a docked panel narrows the area.
    m_content->share_rows(dock_fill);
    m_content->update_splitters();
  }
  // The width is recorded even when there are no panels to share.
  m_laid_out_width = width;
}

i_gui_sounder_panel* create_sounder_panel() {
  return make_panel<s_gui_sounder_panel>();
}

} // namespace s_core::s_gui
