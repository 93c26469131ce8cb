#pragma once
// The operator's hand on the display program's window through the X server
// (XTEST), as the demo and the real-program tests use it: clicks at the
// main screen's buttons, the record-file chooser, the play button, the
// screen saved as a PNG, the close box and the exit confirmation.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_display.h"
#include "tools/demo-screen/display_layout.h"

namespace s_core::s_demo {

// Waits for `done` (polled every 50 ms) at most `limit`.
template <class F> bool wait_for(F done, std::chrono::steady_clock::duration limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class s_operator_hand {
public:
  static constexpr auto start_limit = std::chrono::seconds(90); // a loaded machine starts slowly
  static constexpr auto action_limit = std::chrono::seconds(15);

  s_operator_hand(const s_test::s_x_display& x, Window window) : m_x(x), m_window(window) {}

  // The display program's window ("kvr-700") once it shows a drawn frame
  // (the themed main screen, not one colour); 0 when it does not.
  static Window wait_for_window(const s_test::s_x_display& x);

  // The part of the window that lies on the screen.
  s_test::s_screen_rect on_screen() const;

  // A click at a spot, `shift` pixels further left (a docked chooser).
  void click(s_spot spot, int shift = 0, bool twice = false) const;

  // The ping button, pressed again while it still looks as it did before
  // the first press (a click lost on a loaded X server). False when the
  // button never looked pressed.
  bool ping() const;
  void record() const { click(record_button); }
  // The colour button: the theme's next light variant, once the program
  // has drawn the new look.
  void next_variant() const;
  // The player button, then the play panel's choose button: the chooser
  // docks beside the side strip.
  void open_chooser() const;
  // A double click on the chooser's first row; true once the play button
  // is no longer greyed within `limit` (the file was read).
  bool choose_first_row(std::chrono::steady_clock::duration limit) const { return choose_row(0, limit); }
  // The same for the chooser's row `row` (0 the first).
  bool choose_row(int row, std::chrono::steady_clock::duration limit) const;
  // Only the double click, for a file that takes long to read.
  void double_click_first_row() const { double_click_row(0); }
  void double_click_row(int row) const;
  // The choose button again: the chooser goes.
  void close_chooser() const { click(choose_button, docked_width); }
  // The play button once it can be pressed.
  bool play() const;
  // The player list whole: open, the first file (tried a few times while
  // the chooser lists the folder), closed, played.
  bool play_first_recording() const;

  // The look round a spot once it has held still for a second (the
  // program lays its screen out again on its drawing timer).
  std::vector<uint8_t> hold_still(s_spot spot, int shift) const;
  // The pixels round a spot.
  std::vector<uint8_t> look_at(s_spot spot, int shift) const;
  // Whether the button's icon is drawn in the text's colour, which stands
  // out from the button's face, not in the shade of a disabled button, in
  // every light variant.
  bool enabled(s_spot spot, int shift) const;

  // The window's pixels on the screen (R, G, B, A rows top-down), and saved
  // as a PNG; false when they cannot be read or written.
  std::vector<uint8_t> pixels() const { return m_x.pixels(on_screen()); }
  bool save(const std::string& file, std::string& error) const;

  // The close box asks first, in a window of its own; its exit button has
  // the keyboard. False when no confirmation came.
  bool close() const;

private:
  const s_test::s_x_display& m_x;
  Window m_window;
};

} // namespace s_core::s_demo
