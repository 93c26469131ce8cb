#pragma once
#include <atomic>

#include "shared/control_delegates.h"
#include "shared/export.h"
#include "shared/s_data_navigation.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_gui {

// What the title panel and the small data panels share: dragging one of them
// moves the borderless main window (the application moves it while the
// button is held between s_movemainwnd_dlgt true and false), and the switch
// between live data and playback clears them and makes them ignore the next
// two packets. A panel derives from it, gives its reset and may handle the
// status messages of the control bundle.
//
// Threads: connect, disconnect, the mouse and the player switch run on the
// UI thread; s_message_dlgt is fired on the packet store's dispatcher
// thread, so on_message and the reset it calls run there too, while the
// panel takes its packets. The skip count is atomic; what reset clears is
// the panel's to guard.
class KVR_EXPORT s_move_wnd_panel {
public:
  s_move_wnd_panel() = default;
  virtual ~s_move_wnd_panel() = default;
  s_move_wnd_panel(const s_move_wnd_panel&) = delete;
  s_move_wnd_panel& operator=(const s_move_wnd_panel&) = delete;

  // Handler of s_message_dlgt; the panels that clear on a producer's loss
  // override it.
  virtual void on_message(const s_data::s_message_struct& message) {}
  // The panel's value goes back to its empty state.
  virtual void reset() = 0;

  // Keeps both bundles and subscribes on_message to s_message_dlgt and the
  // player handler to s_player_enable_dlgt of the control bundle. A second
  // connect leaves the first bundle before.
  void connect(s_gui_ctrl_delegates* control, s_gui_sounder_delegates* sounder);
  // Leaves the kept control bundle and forgets both.
  void disconnect();
  // The left button went down (true) or up on the panel: fires
  // s_movemainwnd_dlgt and tells the event was handled, or tells it was not
  // while nothing is connected.
  bool move_window(bool down);
  // For each packet the panel would take: the skip count goes down by one,
  // not below 0, and the packet is ignored (true) while it is not 0.
  bool skip_packet();

  int skip_count() const { return m_skip.load(); }
  s_gui_ctrl_delegates* control_bundle() const { return m_ctrl; }
  s_gui_sounder_delegates* sounder_bundle() const { return m_snd; }

  // After a player switch the first two matching packets are dropped.
  static constexpr int player_skip = 3;

private:
  // Whatever the flag says.
  void on_player_enable(bool);

  s_gui_ctrl_delegates* m_ctrl = nullptr;   // not owned; UI thread
  s_gui_sounder_delegates* m_snd = nullptr; // not owned; UI thread
  std::atomic<int> m_skip{0};
};

} // namespace s_core::s_gui
