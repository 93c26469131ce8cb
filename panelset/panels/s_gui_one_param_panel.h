#pragma once
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/controls/s_gui_window.h"
#include "panelset/panels/one_value_rules.h"
#include "panelset/panels/s_move_wnd_panel.h"
#include "panelset/panels/view_names.h"
#include "shared/i_storage_packets.h"
#include "shared/transceiver_name.h"

namespace s_core::s_gui {

// The operations the template adds fill I's slots where I declares them.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif

// The window of the small data panels over their interface I: a caption at
// the left and the value at the right, both labels covering the panel; no
// caption band. The value keeps to the space right of the caption's text
// and inside the panel, drawn smaller where the panel is too narrow for it
// (the side strip), so it never covers its caption nor leaves the frame.
// It takes its packet types from the store, clears its value on its loss
// messages and on the player switch (s_move_wnd_panel), and, when bound to
// a transceiver, takes values only from the transceiver its binding follows
// (e_binding): a value from any other is never shown, and one shown goes
// when the panel comes to follow another. A transceiver told lost clears
// the value that came from it, until its lines bring values again; a trawl
// panel goes on following it meanwhile. Where more than one trawl sonar is
// known, a trawl panel's caption begins with the number of the one it
// follows, as the views' captions number them ("2. TSD").
// Dragging the panel moves the main window; its children never see the
// left button.
//
// Threads. Packets and status messages arrive on the packet store's
// dispatcher thread while the UI thread paints, so the labels are the UI
// thread's alone: the dispatcher changes the panel's state under m_lock and
// asks for a redraw, and the UI thread brings the labels up to that state
// (sync_labels) before it paints and after its own changes. The channel's
// device id and the transceivers a trawl panel knows, which the UI thread's
// channel handler writes and the dispatcher filters by, are part of that
// state. m_lock is a leaf: nothing is called while it is held but the
// panel's own *_locked operations.
template <class I>
class s_gui_one_param_panel : public s_gui_window<I>,
                              public s_move_wnd_panel,
                              public s_proto::i_listener_event_packet {
  using window = s_gui_window<I>;

public:
  using label = s_gui_static_ctrl<i_gui_static_ctrl>;

  // `loss`: the messages that clear the value; `binding`: whose values the
  // panel takes; `age_limit_ms`: how long a value stays current without
  // another from its source (0: for good).
  s_gui_one_param_panel(const s_loss_rule& loss, std::initializer_list<uint32_t> types, e_binding binding,
                        unsigned age_limit_ms = 0)
      : m_types(types), m_loss(loss), m_binding(binding), m_age_limit_ms(age_limit_ms) {
    this->m_caption = false;
    m_caption_label.set_align_h(-1);
    m_caption_label.set_margins(3, 0, 2, 0);
    m_value_label.set_align_h(1);
    m_value_label.set_margins(10, 0, 10, 0);
    // The value is drawn over the caption.
    this->add_ctrl(&m_caption_label);
    this->add_ctrl(&m_value_label);
    m_value_label.disable();
  }
  // The labels leave the client area before they go as members.
  ~s_gui_one_param_panel() override { this->remove_all_ctrls(); }

  virtual void subscribe_packets(s_proto::i_storage_packets* store) {
    if (store)
      for (uint32_t type : m_types)
        store->add_listener(type, this, 0xFFFFFFFFu);
  }
  virtual void unsubscribe_packets(s_proto::i_storage_packets* store) {
    if (store)
      for (uint32_t type : m_types)
        store->remove_listener(type, this);
  }
  // A null value font means the caption font.
  virtual void set_fonts(s_graph::i_font* caption, s_graph::i_font* value) {
    m_caption_label.set_font(caption);
    m_value_label.set_font(value ? value : caption);
  }
  // The move-window connection with the control bundle, and the sounder
  // bundle's events the panel follows.
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) {
    connect(control, sounder);
    if (sounder)
      bind_sounder(*sounder, true);
  }
  // Leaves the given sounder bundle and the kept control bundle.
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates*) {
    if (sounder)
      bind_sounder(*sounder, false);
    disconnect();
  }
  void set_text_color(const tpl_s_color<uint8_t>* color, int index) override {
    window::set_text_color(color, index);
    m_caption_label.set_text_color(color, index);
    m_value_label.set_text_color(color, index);
  }
  // The caption, after the followed trawl sonar's number where it has one.
  virtual void set_caption_text(const wchar_t* text) {
    m_caption_text = text ? text : L"";
    m_caption_label.set_text(named_caption(m_caption_name, m_caption_text).c_str());
  }
  virtual void set_value_text(const wchar_t* text) { m_value_label.set_text(text); }

  void on_size(int width, int height) override {
    window::on_size(width, height);
    m_caption_label.set_size(width, height);
    m_value_label.set_size(width, height);
  }
  void paint(i_double_buffer* surface) override {
    sync_labels();
    fit_value();
    window::paint(surface);
  }
  bool on_lbutton_down(const s_point*, unsigned) override { return move_window(true); }
  bool on_lbutton_up(const s_point*, unsigned) override { return move_window(false); }

  // Dispatcher thread.
  void on_packet(s_proto::i_packet* packet) override {
    if (packet)
      change([&] { return take_locked(*packet); }, true);
  }
  // Dispatcher thread (the status messages) or UI thread (the player switch).
  // A device's own losses clear only a value that came from it.
  void on_message(const s_data::s_message_struct& message) override {
    change([&] { return is_loss(m_loss, message, m_value_device) && clear(); }, false);
  }
  void reset() override {
    change([&] { return clear(); }, false);
  }
  // UI thread, once a second: a value whose source stayed silent past the
  // limit is cleared as a loss would clear it.
  void on_tick(unsigned elapsed_ms) override {
    window::on_tick(elapsed_ms);
    if (m_age_limit_ms == 0)
      return;
    change(
        [&] {
          if (!m_showing)
            return false;
          m_age_ms += elapsed_ms;
          return m_age_ms > m_age_limit_ms && clear();
        },
        false);
  }

  // UI thread: the labels take the panel's state when it changed since.
  void sync_labels() {
    s_shown shown;
    bool showing;
    std::wstring name;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_news)
        return;
      m_news = false;
      shown = shown_locked();
      showing = m_showing;
      name = caption_name_locked();
      m_drawn = s_look{shown, marks_locked(), showing, name};
    }
    if (name != m_caption_name) {
      m_caption_name = name;
      set_caption_text(m_caption_text.c_str());
    }
    if (shown.caption && *shown.caption != m_caption_text)
      set_caption_text(shown.caption->c_str());
    if (shown.value != m_value_label.text())
      set_value_text(shown.value.c_str());
    if (showing)
      m_value_label.enable();
    else
      m_value_label.disable();
  }

  // The labels as the UI thread last set them.
  label& caption_label() { return m_caption_label; }
  label& value_label() { return m_value_label; }
  // The device of the activated channel (empty: none activated yet).
  std::wstring channel_device() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_device;
  }
  // The device whose values the panel takes now (empty: none).
  std::wstring followed_device() {
    std::lock_guard<std::mutex> lock(m_lock);
    return std::wstring(followed_locked());
  }

protected:
  // What the labels are to show.
  struct s_shown {
    std::optional<std::wstring> caption; // none: as it is
    std::wstring value;
    bool operator==(const s_shown&) const = default;
  };
  // With m_lock held. A packet of one of the panel's types: true when the
  // panel took its value (after its filter and, but for the time panel, the
  // skip count).
  virtual bool take_locked(s_proto::i_packet& packet) = 0;
  // The value goes back to its empty state.
  virtual void clear_locked() = 0;
  // With m_lock held: the texts of the current state.
  virtual s_shown shown_locked() = 0;
  // With m_lock held: what the panel draws beside its labels, where it
  // draws more (the catch panel's sensor states).
  virtual std::vector<uint32_t> marks_locked() { return {}; }
  // Subscribes (or unsubscribes) the panel's handlers of the sounder
  // bundle: the channel and transceiver handlers of a bound panel.
  virtual void bind_sounder(s_gui_sounder_delegates& sounder, bool add) {
    if (m_binding == e_binding::none)
      return;
    using self = s_gui_one_param_panel;
    using channel_handler = tpl_s_methode_delegate_object<self, i_echo_channel*>;
    using installed_handler =
        tpl_s_methode_delegate_object<self, const s_data::s_cfg_sounder_struct&, bool, unsigned char>;
    if (add) {
      sounder.s_activate_channel_dlgt.add(new channel_handler(this, &self::on_channel));
      sounder.s_snd_installed_dlgt.add(new installed_handler(this, &self::on_installed));
    } else {
      sounder.s_activate_channel_dlgt.remove(this, &self::on_channel);
      sounder.s_snd_installed_dlgt.remove(this, &self::on_installed);
    }
  }
  // With m_lock held: a reading of the panel's source came (taken or
  // skipped): the value it shows is current again.
  void heard_locked() { m_age_ms = 0; }
  // With m_lock held: whether the value shown came from the transceiver of
  // the panel's channel.
  bool shows_device_value_locked() const {
    return m_showing && !m_value_device.empty() && m_value_device == m_device;
  }
  // With m_lock held: whether the panel takes a value from `source` (empty:
  // the ship's instruments). A trawl panel learns here which transceivers
  // give its data: each is a trawl sonar.
  bool takes_source_locked(std::wstring_view source) {
    switch (m_binding) {
    case e_binding::none: return true;
    case e_binding::channel: return source.empty() || source == m_device;
    case e_binding::trawl:
      if (source.empty())
        return false;
      if (!known(m_givers, source) && m_givers.size() < known_limit)
        m_givers.emplace_back(source);
      return source == followed_locked();
    }
    return false;
  }

  // Runs `f` under the lock; when it reports a change, the labels follow at
  // the next paint (and `shows` makes the value label normal again). A
  // frame is asked for once until that paint, and not for a value that
  // leaves the panel as it is drawn: a transceiver sends its readings again
  // with every line, and a hidden panel is not painted.
  template <class F> void change(F&& f, bool shows) {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (!f())
        return;
      if (shows)
        m_showing = true;
      if (m_news || m_drawn == s_look{shown_locked(), marks_locked(), m_showing, caption_name_locked()})
        return;
      m_news = true;
    }
    this->invalidate();
  }
  // UI thread: the labels follow the state now.
  void refresh() {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_news = true;
    }
    sync_labels();
  }

  label m_caption_label;
  label m_value_label;
  std::mutex m_lock;     // guards the state below and the derived panel's
  std::wstring m_device; // m_lock
  // m_lock: the transceiver the value shown came from; empty when none or
  // from a source that names no device. take_locked sets it.
  std::wstring m_value_device;

private:
  // Pixels between the caption's text and the value's space.
  static constexpr int value_gap = 6;

  // UI thread: the value's space begins right of the caption's text as it
  // is laid out now and ends at the client area's edge (the labels are as
  // wide as the whole panel).
  void fit_value() {
    int left = 0;
    if (m_caption_label.is_visible()) {
      if (m_caption_label.is_layout_stale())
        m_caption_label.layout_text();
      s_rect text;
      m_caption_label.get_text_rect(&text);
      // The bounds are truncated to whole pixels: one more covers the cut.
      if (text.width > 0)
        left =
            m_caption_label.get_rect()->x + text.x + text.width + 1 + value_gap - m_value_label.get_rect()->x;
    }
    m_value_label.set_fit(true, left, this->client().get_width() - m_value_label.get_rect()->x);
  }

  bool clear() {
    clear_locked();
    m_showing = false;
    m_value_device.clear();
    return true;
  }
  // Transceivers a panel keeps in mind: more than an installation holds.
  static constexpr size_t known_limit = 8;
  static bool known(const std::vector<std::wstring>& devices, std::wstring_view device) {
    return std::find(devices.begin(), devices.end(), device) != devices.end();
  }
  // With m_lock held: whether `device` is a trawl sonar, as told installed
  // or as it gave the panel's data.
  bool trawl_sonar_locked(std::wstring_view device) const {
    return known(m_trawl_sonars, device) || known(m_givers, device);
  }
  // With m_lock held: the transceiver whose values the panel takes now. A
  // trawl panel follows the trawl sonar whose view the operator activated
  // last; before he did, the lowest-numbered one installed (or, where none
  // was told installed, the first that gave its data). A lost one is still
  // followed.
  std::wstring_view followed_locked() const {
    if (m_binding != e_binding::trawl)
      return m_device;
    for (const std::wstring& device : m_activated)
      if (trawl_sonar_locked(device))
        return device;
    if (m_trawl_sonars.empty())
      return m_givers.empty() ? std::wstring_view() : std::wstring_view(m_givers.front());
    return *std::min_element(
        m_trawl_sonars.begin(), m_trawl_sonars.end(),
        [](const std::wstring& a, const std::wstring& b) { return number_of(a) < number_of(b); });
  }
  // A transceiver's number (the digits ending its id), for the order of the
  // trawl sonars; one without a number comes after every numbered one, and
  // equal numbers keep the order the sonars were told in.
  static uint64_t number_of(const std::wstring& device) {
    const std::wstring name = transceiver_name(device);
    if (name.empty() || name.size() > 9 || name.find_first_not_of(L"0123456789") != std::wstring::npos)
      return UINT64_MAX;
    return std::stoull(name);
  }
  // With m_lock held: the number the caption begins with, where more than
  // one trawl sonar is known; empty otherwise.
  std::wstring caption_name_locked() const {
    if (m_binding != e_binding::trawl)
      return {};
    const std::wstring_view followed = followed_locked();
    size_t sonars = m_trawl_sonars.size();
    for (const std::wstring& giver : m_givers)
      sonars += !known(m_trawl_sonars, giver);
    if (sonars < 2 || followed.empty())
      return {};
    // Numbered among the transceivers as their views are.
    std::vector<std::wstring> devices = m_transceivers;
    for (const std::wstring& giver : m_givers)
      if (!known(devices, giver))
        devices.push_back(giver);
    return transceiver_number(devices, std::wstring(followed));
  }
  // With m_lock held: a value from a transceiver the panel no longer
  // follows goes.
  bool drop_unfollowed_locked() {
    return m_showing && !m_value_device.empty() && m_value_device != followed_locked() && clear();
  }
  // The activated channel's device becomes the panel's; a null channel
  // changes nothing.
  void on_channel(i_echo_channel* channel) {
    const i_id_trn_channel* id = channel ? channel->get_id_trn_channel() : nullptr;
    if (!id)
      return;
    std::wstring device = id->get_device_id();
    change(
        [&] {
          const auto was = std::find(m_activated.begin(), m_activated.end(), device);
          if (was != m_activated.end())
            m_activated.erase(was);
          else if (m_activated.size() == known_limit)
            m_activated.pop_back();
          m_activated.insert(m_activated.begin(), device);
          m_device.swap(device);
          return drop_unfollowed_locked();
        },
        false);
  }
  // A transceiver told installed, online or not (on the UI thread at start,
  // on the housekeeping thread or, handed over, the UI thread later): a
  // trawl panel learns the transceivers and which are trawl sonars. Told
  // lost, the value it gave is no longer current; told back, it changes
  // nothing: its lines bring the values.
  void on_installed(const s_data::s_cfg_sounder_struct& config, bool online, unsigned char) {
    change(
        [&] {
          if (!known(m_transceivers, config.source_id) && m_transceivers.size() < known_limit)
            m_transceivers.push_back(config.source_id);
          if (config.trawl_type != 0 && !known(m_trawl_sonars, config.source_id) &&
              m_trawl_sonars.size() < known_limit)
            m_trawl_sonars.push_back(config.source_id);
          if (!online && m_showing && !m_value_device.empty() && m_value_device == config.source_id)
            clear();
          drop_unfollowed_locked();
          // The caption's number may have changed: change() compares.
          return true;
        },
        false);
  }

  const std::vector<uint32_t> m_types;
  const s_loss_rule& m_loss;
  const e_binding m_binding;
  const unsigned m_age_limit_ms;
  unsigned m_age_ms = 0; // m_lock: since the source's last reading, in ticks
  // m_lock: the devices of the channels activated, the last first; those
  // that gave a trawl panel's data, in the order they first did; the
  // transceivers told installed, in their order, and those of them that
  // are trawl sonars.
  std::vector<std::wstring> m_activated;
  std::vector<std::wstring> m_givers;
  std::vector<std::wstring> m_transceivers;
  std::vector<std::wstring> m_trawl_sonars;
  struct s_look {
    s_shown shown;
    std::vector<uint32_t> marks;
    bool showing = false;
    std::wstring caption_name;
    bool operator==(const s_look&) const = default;
  };

  bool m_news = true;     // m_lock
  bool m_showing = false; // m_lock
  // m_lock: what the labels took at their last sync; none before it.
  std::optional<s_look> m_drawn;
  // UI thread: the caption as it was given, and the number before it.
  std::wstring m_caption_text;
  std::wstring m_caption_name;
};

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

} // namespace s_core::s_gui
