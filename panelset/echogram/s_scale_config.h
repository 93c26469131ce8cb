#pragma once
#include <cstdint>

namespace s_core::s_gui {

// Told when the operator changed the range or shift of a scale with the
// wheel. UI thread.
class i_digit_listener {
public:
  virtual void on_scale_changed(uint8_t key) = 0;

protected:
  ~i_digit_listener() = default;
};

// What a scale column shows and how far the operator may move it; copied
// whole into the scale. The formats are the owner's own texts.
struct s_scale_config {
  static constexpr int max_ranges = 16;
  static constexpr int format_length = 12; // wide characters, terminator included

  wchar_t cursor_format[format_length] = L"%.2f %s"; // the value, then the unit
  wchar_t label_format[format_length] = L"%.0f";
  double ranges[max_ranges] = {};
  double min_shift = 0;
  double max_shift = 0;
  double shift_step = 1;
  // The deepest value a downward window may reach (its shift + range), 0 for
  // no limit: an echo view cannot ask the transceiver for a line it could not
  // show.
  double max_end = 0;
  i_digit_listener* listener = nullptr; // not owned
  uint8_t range_count = 0;              // entries of ranges in use
  uint8_t key = 0;                      // 1: the view's depth scale
  bool downward = true;                 // false: the values grow upwards
};

} // namespace s_core::s_gui
