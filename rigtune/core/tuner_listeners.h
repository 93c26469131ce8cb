#pragma once
#include "rigtune/core/tuner_records.h"

// The pages' views of the configurator core's lists. Enumerations call the
// record operation once per record, under the core's lock; the record stays
// valid until the page rebuilds its view after the next on_changed. Replies
// change transceiver records on another thread: a page copies what it shows
// during the enumeration and edits through the core (set_transceiver_state,
// set_thermistor). on_changed
// comes on the thread that made the change (the user-interface thread, or the
// packet store's dispatcher for search and service replies), without the
// core's lock: it should only post a refresh to the page's own thread, and
// must never wait for the thread that removes observers.
namespace s_core::s_rigtune {

class i_links_enumerator_listener {
public:
  virtual void on_port_record(s_port_record& record) = 0;

protected:
  ~i_links_enumerator_listener() = default;
};

class i_links_event_listener {
public:
  virtual void on_changed() = 0;

protected:
  ~i_links_event_listener() = default;
};

class i_trns_enumerator_listener {
public:
  virtual void on_transceiver(s_transceiver_record& record) = 0;
  virtual void on_changed() = 0;

protected:
  ~i_trns_enumerator_listener() = default;
};

class i_nmeas_enumerator_listener {
public:
  virtual void on_nmea_device(s_nmea_device_record& record) = 0;
  virtual void on_changed() = 0;

protected:
  ~i_nmeas_enumerator_listener() = default;
};

// What the core has to tell the user; the program shows it in a message box.
class i_user_messages {
public:
  // Caption "Error", error icon.
  virtual void show_error(const std::wstring& text) = 0;
  // Caption "Warning", warning icon.
  virtual void show_warning(const std::wstring& text) = 0;
  // A question with Yes (true) and No; a box ended otherwise is No.
  virtual bool ask(const std::wstring& text, const std::wstring& caption) = 0;

protected:
  ~i_user_messages() = default;
};

} // namespace s_core::s_rigtune
