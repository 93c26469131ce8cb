#pragma once
#include "shared/id_trn_channel.h"

namespace s_core::s_gui {

// The active echogram view of a frequency panel, announced with
// s_activate_channel_dlgt. The control panel, the one-value panels and the
// settings pages read and step its settings through it. Not reference-counted:
// the panel owns it; receivers keep it only until the next announcement.
class i_echo_channel {
public:
  virtual ~i_echo_channel() = default;
  virtual const i_id_trn_channel* get_id_trn_channel() const = 0;
  virtual unsigned short get_range() const = 0; // metres
  virtual unsigned char get_range_index() const = 0;
  virtual bool step_range(int step) = 0;
  virtual unsigned short get_shift() const = 0; // metres
  virtual bool step_shift(short step) = 0;
  virtual void set_ping_filter(int filter) = 0; // e_snd_filter value
  virtual int get_ping_filter() const = 0;
  virtual void set_scale_db(unsigned char step) = 0;
  virtual unsigned char get_scale_db() const = 0;
  virtual void set_gain(unsigned char gain) = 0; // palette gain
  virtual unsigned char get_gain() const = 0;
  virtual void set_filter_db(short level) = 0;
  virtual short get_filter_db() const = 0;
  virtual bool is_ext_view() const = 0;
  virtual void set_view_mode_main(int mode) = 0; // e_mode_view_main value
  virtual int get_view_mode_main() const = 0;
  virtual void set_view_mode_ext(int mode) = 0; // e_mode_view_ext value
  virtual int get_view_mode_ext() const = 0;
};

} // namespace s_core::s_gui
