#pragma once
#include <string>
#include <vector>

#include "shared/i_echo_channel.h"
#include "shared/id_trn_channel.h"

namespace s_core::s_test {

// An active echogram view as a frequency panel announces it, for the
// panels and pages that read and step its settings: every value is a field
// the test sets, and the step calls are recorded ("range -10", "shift 1")
// and move its range and shift.
class s_fake_echo_channel final : public s_gui::i_echo_channel {
public:
  s_fake_echo_channel(const wchar_t* device_id, int channel) : id(device_id, channel) {}

  const s_gui::i_id_trn_channel* get_id_trn_channel() const override { return &id; }
  unsigned short get_range() const override { return range; }
  unsigned char get_range_index() const override { return 0; }
  bool step_range(int step) override {
    steps.push_back("range " + std::to_string(step));
    range = static_cast<unsigned short>(range + step);
    return true;
  }
  unsigned short get_shift() const override { return shift; }
  bool step_shift(short step) override {
    steps.push_back("shift " + std::to_string(step));
    shift = static_cast<unsigned short>(shift + step);
    return true;
  }
  void set_ping_filter(int filter) override { ping_filter = filter; }
  int get_ping_filter() const override { return ping_filter; }
  void set_scale_db(unsigned char step) override { scale_db = step; }
  unsigned char get_scale_db() const override { return scale_db; }
  void set_gain(unsigned char value) override { gain = value; }
  unsigned char get_gain() const override { return gain; }
  void set_filter_db(short level) override { filter_db = level; }
  short get_filter_db() const override { return filter_db; }
  bool is_ext_view() const override { return ext_view; }
  void set_view_mode_main(int mode) override { view_main = mode; }
  int get_view_mode_main() const override { return view_main; }
  void set_view_mode_ext(int mode) override { view_ext = mode; }
  int get_view_mode_ext() const override { return view_ext; }

  s_gui::s_id_trn_channel id;
  unsigned short range = 100;
  unsigned short shift = 0;
  int ping_filter = 0;
  unsigned char scale_db = 3;
  unsigned char gain = 0;
  short filter_db = 0;
  bool ext_view = false;
  int view_main = 0;
  int view_ext = 0;
  std::vector<std::string> steps;
};

} // namespace s_core::s_test
