/*
 * Drives a sounder control strip: a caption, a value label, four step buttons (to minimum, one
 * down, one up, to maximum) and a close button, switched between setting pages by show_page.
 * Sounder delegates report the active echo channel and each transceiver's configuration, power,
 * TVG and gain, kept per device in m_records under m_lock; refresh_value turns the current page's
 * setting into the value label. A press computes the next value and sends it through the sounder
 * delegates, or steps the channel's window directly, while close goes to the outer listener.
 * Nothing is sent until connect_delegates has stored m_snd.
 */
#include "panelset/panels/s_gui_control_panel.h"

#include "panelset/panels/make_panel.h"
#include "platform/wformat.h"

namespace s_core::s_gui {
using namespace s_sounder;

namespace {

constexpr int button_size = 27;
constexpr int button_spacing = 2;
// Close is left out, so enable_steps can switch the four steps while close stays usable.
constexpr unsigned step_ids[] = {s_gui_control_panel::to_min, s_gui_control_panel::step_down,
                                 s_gui_control_panel::step_up, s_gui_control_panel::to_max};

// These are read into m_captions, which show_page indexes by the page value; the two filter pages
// share one key.
constexpr const char* caption_keys[8] = {
    "loc_power", "loc_gain",      "loc_shift",     "loc_range",
    "loc_tvg",   "loc_filter_st", "loc_filter_st", "loc_draw_echo_properties_curt"};

// The new value of a named setting or the gain: to the minimum, one step
// down, one step up (held at both ends) or to the maximum.
int stepped(unsigned id, int current, int max) {
  switch (id) {
  case s_gui_control_panel::to_min: return 0;
  // For power (max 2), step_down from 2 gives 1 and step_up from 2 stays at 2; any id other than
  // the three named here gives the maximum.
  case s_gui_control_panel::step_down: return current <= 0 ? 0 : current - 1;
  case s_gui_control_panel::step_up: return current >= max ? max : current + 1;
  default: return max;
  }
}

// The step of a window (shift, range): 10 and 1 metres each way.
short window_step(unsigned id) {
  switch (id) {
  case s_gui_control_panel::to_min: return -10;
  case s_gui_control_panel::step_down: return -1;
  case s_gui_control_panel::step_up: return 1;
  default: return 10;
  }
}

// The colour filter's step: 3 and 1 levels each way.
short filter_step(unsigned id) {
  switch (id) {
  case s_gui_control_panel::to_min: return -3;
  case s_gui_control_panel::step_down: return -1;
  case s_gui_control_panel::step_up: return 1;
  default: return 3;
  }
}

template <size_t N>
void read_texts(s_resources::i_language* language, std::wstring (&out)[N], const char* const (&keys)[N]) {
  for (size_t i = 0; i < N; ++i)
    out[i] = language->get_text(keys[i]);
}

} // namespace

s_gui_control_panel::s_gui_control_panel(bool horizontal)
    : m_buttons(new s_gui_buttons_panel()), m_horizontal(horizontal) {
  m_caption = false;
  add_ctrl(m_buttons);
  // The horizontal panel puts its buttons at the right end, and the vertical one centres them.
  m_buttons->set_layout(buttons_row, button_size, button_spacing, horizontal ? buttons_end : buttons_centre);
  add_ctrl(&m_caption_label);
  add_ctrl(&m_value_label);
  m_caption_label.set_margins(5, 0, 1, 0);
  m_caption_label.set_align_h(-1);
  m_caption_label.set_align_v(0);
  m_value_label.set_margins(2, 0, 2, 0);
  m_value_label.set_align_h(0);
  m_value_label.set_align_v(0);
  // The labels stay disabled until on_activate reports a channel.
  m_caption_label.disable();
  m_value_label.disable();
}

s_gui_control_panel::~s_gui_control_panel() {
  // The children, the member labels among them, are detached before the buttons panel's reference
  // is dropped.
  remove_all_ctrls();
  safe_release(m_buttons);
}

void s_gui_control_panel::set_button_skin(s_graph::i_bitmap* skin, short left, short right, short top,
                                          short bottom, const s_rect* source) {
  m_buttons->set_button_skin(skin, left, right, top, bottom, source);
}

void s_gui_control_panel::add_button(s_graph::i_bitmap* icons, const s_graph::s_sprite_cell* cell,
                                     unsigned id) {
  m_buttons->add_button(id, icons, cell);
  // Every new button starts disabled; enable_steps turns them on when refresh_value shows a value.
  m_buttons->enable_button(id, false);
}

void s_gui_control_panel::set_text_color(const tpl_s_color<uint8_t>* color, int state) {
  m_buttons->set_text_color(color, state);
  // Button states 0 and 3 also colour the labels, as label colours 0 and 1; other states reach
  // only the buttons.
  if (state == 0 || state == 3) {
    const int index = state == 0 ? 0 : 1;
    m_caption_label.set_text_color(color, index);
    m_value_label.set_text_color(color, index);
  }
}

void s_gui_control_panel::set_font(s_graph::i_font* font) {
  m_caption_label.set_font(font);
  m_value_label.set_font(font);
}

void s_gui_control_panel::set_toggle(bool toggle, unsigned id) {
  m_buttons->set_toggle(id, toggle);
}

void s_gui_control_panel::set_listener(i_btn_listener* listener) {
  m_listener = listener;
  // The panel puts itself between the buttons and the listener: on_button acts on the steps and
  // passes only close on.
  m_buttons->set_listener(this);
}

void s_gui_control_panel::set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) {
  m_buttons->set_tooltip_ctrl(tooltip);
}

void s_gui_control_panel::connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates*) {
  if (!sounder)
    return;
  m_snd = sounder;
  using self = s_gui_control_panel;
  using channel = const i_id_trn_channel*;
  // Each handler is allocated here; disconnect_delegates removes them by this object and method.
  sounder->s_snd_installed_dlgt.add(
      new tpl_s_methode_delegate_object<self, const s_data::s_cfg_sounder_struct&, bool, unsigned char>(
          this, &self::on_installed));
  sounder->s_activate_channel_dlgt.add(
      new tpl_s_methode_delegate_object<self, i_echo_channel*>(this, &self::on_activate));
  sounder->s_set_ranges_sounder_dlgt.add(
      new tpl_s_methode_delegate_object<self, channel, unsigned short>(this, &self::on_ranges_sounder));
  sounder->s_set_ranges_trawl_dlgt.add(
      new tpl_s_methode_delegate_object<self, channel, bool, unsigned short>(this, &self::on_ranges_trawl));
  sounder->s_set_tvg_dlgt.add(
      new tpl_s_methode_delegate_object<self, channel, e_tvg_sd_state>(this, &self::on_tvg));
  sounder->s_set_power_dlgt.add(
      new tpl_s_methode_delegate_object<self, channel, e_power_state>(this, &self::on_power));
  sounder->s_set_gain_dlgt.add(
      new tpl_s_methode_delegate_object<self, channel, unsigned char, bool>(this, &self::on_gain));
}

void s_gui_control_panel::disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates*) {
  if (sounder) {
    sounder->s_set_ranges_sounder_dlgt.remove(this, &s_gui_control_panel::on_ranges_sounder);
    sounder->s_set_ranges_trawl_dlgt.remove(this, &s_gui_control_panel::on_ranges_trawl);
    sounder->s_set_tvg_dlgt.remove(this, &s_gui_control_panel::on_tvg);
    sounder->s_set_power_dlgt.remove(this, &s_gui_control_panel::on_power);
    sounder->s_set_gain_dlgt.remove(this, &s_gui_control_panel::on_gain);
    sounder->s_activate_channel_dlgt.remove(this, &s_gui_control_panel::on_activate);
    sounder->s_snd_installed_dlgt.remove(this, &s_gui_control_panel::on_installed);
  }
  m_snd = nullptr;
}

void s_gui_control_panel::update_texts(s_resources::i_language* language) {
  if (!language)
    return;
  read_texts(language, m_captions, caption_keys);
  read_texts(language, m_power_names, {"loc_power_min", "loc_power_norm", "loc_power_max"});
  read_texts(language, m_tvg_names, {"loc_tvg_off", "loc_tvg_min", "loc_tvg_norm", "loc_tvg_max"});
  read_texts(language, m_filter_names, {"loc_off", "loc_filter_min", "loc_filter_norm", "loc_filter_max"});
  read_texts(
      language, m_main_names,
      {"loc_view_none_type", "loc_view_whiteline_type", "loc_view_bottom_type", "loc_view_contur_type"});
  read_texts(language, m_ext_names, {"loc_view_pelagic_mode", "loc_view_bottom_mode"});
  // The horizontal panel's caption label is 10 pixels wide.
  if (m_horizontal)
    for (std::wstring& caption : m_captions)
      caption = caption.substr(0, 1);
  const struct {
    unsigned id;
    const char* key;
  } tooltips[] = {{to_min, "loc_btn_tooltip_min"},
                  {step_down, "loc_btn_tooltip_minus"},
                  {close, "loc_btn_tooltip_close"},
                  {step_up, "loc_btn_tooltip_plus"},
                  {to_max, "loc_btn_tooltip_max"}};
  // The tooltips go to state 0 of the five buttons; an id with no button is ignored by the buttons
  // panel.
  for (const auto& tip : tooltips)
    m_buttons->set_tooltip_text(tip.id, language->get_text(tip.key), 0);
}

bool s_gui_control_panel::show_page(e_page page) {
  // When the page is already shown, this returns false and refreshes nothing.
  if (page == m_page)
    return false;
  m_page = page;
  m_caption_label.set_text(m_captions[page].c_str());
  m_caption_label.invalidate();
  refresh_value();
  return true;
}

// The value is drawn at the next frame: a press repaints only its button,
// and the operator must see the value he set at once.
void s_gui_control_panel::set_value(const wchar_t* text) {
  m_value_label.set_text(text);
  m_value_label.invalidate();
}

bool s_gui_control_panel::is_restricted() {
  // The sounder handlers write m_restricted under the same lock.
  std::lock_guard<std::mutex> lock(m_lock);
  return m_restricted;
}

void s_gui_control_panel::enable_steps(bool enable) {
  for (unsigned id : step_ids)
    m_buttons->enable_button(id, enable);
  // Close stays enabled whether or not the steps are.
  m_buttons->enable_button(close, true);
}

void s_gui_control_panel::show_name(const std::wstring* table, int count, int index) {
  // A value outside the names leaves the label as it is.
  if (index >= 0 && index < count)
    set_value(table[index].c_str());
}

int s_gui_control_panel::active_number() const {
  const i_id_trn_channel* id = m_active ? m_active->get_id_trn_channel() : nullptr;
  // This is the active channel's number, or 0 when there is no active channel or no id.
  return id ? id->get_channel() : 0;
}

void s_gui_control_panel::refresh_value() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // m_stale is cleared first, so a configuration installed while this runs sets it again and
    // paint refreshes once more.
    m_stale = false;
  }
  if (!m_active)
    return;
  auto number = [](unsigned value) { return s_platform::format_wide(15, L"%d", int(value)); };
  switch (m_page) {
  case page_power:
  case page_tvg:
  case page_gain: {
    s_trn_control_state::s_channel state;
    bool restricted;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_current)
        return;
      // The state is copied under the lock, and the labels are written after the lock is released.
      state = active_state_locked(*m_current);
      restricted = m_restricted;
    }
    if (m_page == page_gain) {
      enable_steps(true);
      // Gain is shown counting from one: a stored 0 reads 1.
      set_value(number(state.gain + 1u).c_str());
    } else {
      // Power and TVG steps are disabled on a restricted channel; gain steps stay enabled.
      enable_steps(!restricted);
      if (m_page == page_power)
        show_name(m_power_names, 3, int(state.power));
      else
        show_name(m_tvg_names, 4, int(state.tvg));
    }
    break;
  }
  case page_shift:
    enable_steps(true);
    set_value(number(m_active->get_shift()).c_str());
    break;
  case page_range:
    enable_steps(true);
    set_value(number(m_active->get_range()).c_str());
    break;
  case page_color_filter:
    enable_steps(true);
    set_value(number(uint16_t(m_active->get_filter_db())).c_str());
    break;
  case page_pulse_filter:
    enable_steps(true);
    show_name(m_filter_names, 4, m_active->get_ping_filter());
    break;
  case page_view_mode:
    enable_steps(true);
    if (m_active->is_ext_view())
      show_name(m_ext_names, 2, m_active->get_view_mode_ext());
    else
      show_name(m_main_names, 4, m_active->get_view_mode_main());
    break;
  case page_none: break;
  }
}

s_trn_control_state* s_gui_control_panel::find_locked(const std::wstring& device) {
  const auto it = m_records.find(device);
  return it == m_records.end() ? nullptr : it->second.get();
}

void s_gui_control_panel::adopt_current_locked() {
  // m_current points into m_records; the unique_ptr keeps a record at one address as the map
  // grows, and no method here erases one.
  m_current = find_locked(m_active_device);
  // A channel is restricted when it is channel 0 of a device whose configuration has a non-zero
  // trawl_type; with no record, the channel is not restricted.
  m_restricted = m_active_channel == 0 && m_current && m_current->config.trawl_type != 0;
}

s_trn_control_state::s_channel& s_gui_control_panel::active_state_locked(s_trn_control_state& record) {
  // Channel 1 picks the second entry; any other channel number picks the first.
  return record.channels[m_active_channel == 1 ? 1 : 0];
}

void s_gui_control_panel::on_installed(const s_data::s_cfg_sounder_struct& config, bool, unsigned char) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // A new device gets an empty slot from operator[]; a repeated install replaces only the
    // configuration and keeps the channel states already heard.
    std::unique_ptr<s_trn_control_state>& record = m_records[config.source_id];
    if (!record)
      record = std::make_unique<s_trn_control_state>();
    record->config = config;
    // The active channel adopts a record only if its device had none when it was activated.
    if (m_has_active && !m_current)
      adopt_current_locked();
    m_stale = true;
  }
  // The label is not written here; paint sees m_stale and refreshes before drawing.
  invalidate();
}

void s_gui_control_panel::on_activate(i_echo_channel* channel) {
  m_active = channel;
  const i_id_trn_channel* id = channel ? channel->get_id_trn_channel() : nullptr;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_has_active = id != nullptr;
    // With no id, the device becomes empty and the channel 0, and m_current is cleared.
    m_active_device = id ? id->get_device_id() : L"";
    m_active_channel = id ? id->get_channel() : 0;
    if (id)
      adopt_current_locked();
    else
      m_current = nullptr;
  }
  if (!channel) {
    m_caption_label.disable();
    m_value_label.disable();
    enable_steps(false);
    return;
  }
  m_caption_label.enable();
  m_value_label.enable();
  // A hidden panel refreshes in on_visible_changed when it is shown.
  if (is_visible())
    refresh_value();
}

void s_gui_control_panel::on_ranges_sounder(const i_id_trn_channel*, unsigned short) {
  if (m_page == page_shift || m_page == page_range)
    refresh_value();
}

void s_gui_control_panel::on_ranges_trawl(const i_id_trn_channel*, bool, unsigned short) {
  if (m_page == page_shift || m_page == page_range)
    refresh_value();
}

template <class F> bool s_gui_control_panel::store_heard(const i_id_trn_channel* channel, F&& store) {
  if (!channel)
    return false;
  std::lock_guard<std::mutex> lock(m_lock);
  s_trn_control_state* record = find_locked(channel->get_device_id());
  if (!record)
    return false;
  // Any non-zero channel number is stored in the second entry.
  store(record->channels[channel->get_channel() != 0 ? 1 : 0]);
  return true;
}

void s_gui_control_panel::on_tvg(const i_id_trn_channel* channel, e_tvg_sd_state tvg) {
  // The label is refreshed only if the record exists and the current page shows TVG.
  if (store_heard(channel, [&](s_trn_control_state::s_channel& state) { state.tvg = tvg; }) &&
      m_page == page_tvg)
    refresh_value();
}

void s_gui_control_panel::on_power(const i_id_trn_channel* channel, e_power_state power) {
  if (store_heard(channel, [&](s_trn_control_state::s_channel& state) { state.power = power; }) &&
      m_page == page_power)
    refresh_value();
}

void s_gui_control_panel::on_gain(const i_id_trn_channel* channel, unsigned char gain, bool automatic) {
  if (store_heard(channel,
                  [&](s_trn_control_state::s_channel& state) {
                    state.gain = gain;
                    state.auto_gain = automatic;
                  }) &&
      m_page == page_gain)
    refresh_value();
}

void s_gui_control_panel::on_button(i_gui_button_ctrl* button, unsigned id) {
  // Close is handled even when there is no active channel.
  if (id == close) {
    if (m_listener)
      m_listener->on_button(button, close);
    return;
  }
  if (!m_active)
    return;
  i_echo_channel* active = m_active;
  const i_id_trn_channel* channel = active->get_id_trn_channel();
  switch (m_page) {
  case page_power:
  case page_gain:
  case page_tvg: {
    s_trn_control_state::s_channel state;
    bool trawl_low;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_current)
        return;
      state = active_state_locked(*m_current);
      // This is the same rule as m_restricted; it caps gain at 7 instead of 15, so step_up from 7
      // stays at 7 and to_max gives 7.
      trawl_low = m_active_channel == 0 && m_current->config.trawl_type != 0;
    }
    if (!m_snd)
      return;
    // Power steps over 0 to 2 and TVG over 0 to 3; gain is sent with its automatic flag unchanged.
    if (m_page == page_power)
      m_snd->s_set_power_dlgt.invoke(channel, e_power_state(stepped(id, int(state.power), 2)));
    else if (m_page == page_tvg)
      m_snd->s_set_tvg_dlgt.invoke(channel, e_tvg_sd_state(stepped(id, int(state.tvg), 3)));
    else
      m_snd->s_set_gain_dlgt.invoke(channel, uint8_t(stepped(id, state.gain, trawl_low ? 7 : 15)),
                                    state.auto_gain);
    break;
  }
  case page_shift:
    // Shift and range are stepped on the channel itself, by 10 or 1, and the label is refreshed at
    // once.
    active->step_shift(window_step(id));
    refresh_value();
    break;
  case page_range:
    active->step_range(window_step(id));
    refresh_value();
    break;
  case page_color_filter: {
    if (!m_snd)
      return;
    // With filter_db 2, to_min gives 2 - 3 = -1, which is held at 0.
    short level = short(active->get_filter_db() + filter_step(id));
    if (level < 0)
      level = 0;
    m_snd->s_set_filter_db_dlgt.invoke(channel, level, active->is_ext_view());
    // Announcing the channel again runs this panel's on_activate, which refreshes the label when
    // the panel is visible.
    m_snd->s_activate_channel_dlgt.invoke(active);
    break;
  }
  case page_pulse_filter:
    if (!m_snd)
      return;
    // The pulse filter steps over 0 to 3, like the other named settings.
    m_snd->s_set_ping_filter_dlgt.invoke(channel, e_snd_filter(stepped(id, active->get_ping_filter(), 3)));
    m_snd->s_activate_channel_dlgt.invoke(active);
    break;
  case page_view_mode:
    if (!m_snd)
      return;
    // The extended view has two modes (max 1), and the main view has four (max 3).
    if (active->is_ext_view())
      m_snd->s_set_view_mode_ext_dlgt.invoke(channel,
                                             e_mode_view_ext(stepped(id, active->get_view_mode_ext(), 1)));
    else
      m_snd->s_set_view_mode_main_dlgt.invoke(channel,
                                              e_mode_view_main(stepped(id, active->get_view_mode_main(), 3)));
    m_snd->s_activate_channel_dlgt.invoke(active);
    break;
  case page_none: break;
  }
}

void s_gui_control_panel::on_size(int width, int height) {
  s_gui_window::on_size(width, height);
  if (m_horizontal) {
    m_caption_label.set_pos(0, 0);
    m_caption_label.set_size(10, height);
    m_value_label.set_pos(25, 0);
    m_value_label.set_size(120, height);
  } else {
    // For a width of 200, half is 70: the caption takes 0 to 70 and the value 70 to 200, both 40
    // high.
    const int half = width / 2 - 30;
    m_caption_label.set_pos(0, 0);
    m_caption_label.set_size(half, 40);
    m_value_label.set_pos(half, 0);
    m_value_label.set_size(width - half, 40);
  }
  // The buttons take a 31-pixel strip whose top is 35 pixels above the bottom edge.
  m_buttons->set_pos(0, height - 35);
  m_buttons->set_size(width, 31);
}

void s_gui_control_panel::on_visible_changed(bool visible) {
  if (visible)
    refresh_value();
}

void s_gui_control_panel::paint(i_double_buffer* surface) {
  bool stale;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    stale = m_stale;
  }
  // Refreshing before the base paint puts the current text into this frame.
  if (stale)
    refresh_value();
  s_gui_window::paint(surface);
}

i_gui_control_panel* create_control_panel(bool horizontal) {
  return make_panel<s_gui_control_panel>(horizontal);
}

} // namespace s_core::s_gui
