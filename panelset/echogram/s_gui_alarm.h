#pragma once
#include <string>

#include "panelset/controls/s_gui_static_ctrl.h"
#include "panelset/echogram/s_alarm_entries.h"
#include "shared/export.h"

namespace s_core::s_gui {

// Told which alarm the banner has just put up, so that it can be sounded.
// Called on the thread that raised, cleared or ticked it.
class i_alarm_listener {
public:
  virtual void on_alarm_shown(int id) = 0;

protected:
  ~i_alarm_listener() = default;
};

// The small banner in the corner of a frequency panel that shows one alarm
// text at a time on a red ground: the first raised entry, changing to the
// next raised one every 5 seconds, each shown entry then locked out for its
// own time (s_alarm_entries). The owner adds its entries once and raises
// and clears them as its checks decide; the banner attaches no meaning to
// an id.
//
// Threads: add_entry, set_entry_text, raise, clear and clear_all from any
// thread; ticks and drawing on the UI thread, which alone touches the label
// (the text shown is taken from the entries when it draws). The listener is
// called without a lock held.
// Where the banner stands in a frequency panel of that size: below the
// caption at the top left, or where the panel is narrow across its whole
// width less a small margin, and inside the panel however small it is. An
// alarm or a loss is seen in whatever room a view has.
KVR_EXPORT s_rect alarm_banner_rect(int panel_width, int panel_height);

class KVR_EXPORT s_gui_alarm final : public s_gui_static_ctrl<i_gui_static_ctrl> {
public:
  explicit s_gui_alarm(i_alarm_listener* listener);

  void add_entry(int id, int lockout_ms) { m_entries.add(id, lockout_ms); }
  // Each asks for the banner's redraw when what it shows changes.
  void set_entry_text(int id, const wchar_t* text);
  void raise(int id);
  void clear(int id);
  void clear_all();
  // A held entry stays shown past its time while no other waits.
  void hold(int id, bool held) { m_entries.hold(id, held); }
  int shown_id() const { return m_entries.shown_id(); }
  void set_background_color(const tpl_s_color<uint8_t>& color) { m_background = color; }

  void draw(s_graph::i_double_buffer* surface) override;
  void on_tick(unsigned elapsed_ms) override;
  // Narrower than its full width, its text is made smaller or cut to fit.
  void on_size(int width, int height) override;

private:
  void announce(const s_alarm_entries::s_shown& shown);
  // Asks for a redraw when the shown entry is no longer `before`.
  void redraw_unless(int before);

  tpl_s_color<uint8_t> m_background{255, 0, 0, 200};
  s_alarm_entries m_entries;
  i_alarm_listener* m_listener; // not owned
  std::wstring m_text;          // the UI thread's copy of the text shown
};

} // namespace s_core::s_gui
