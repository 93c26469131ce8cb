#pragma once
#include "panelset/controls/i_gui_window.h"
#include "shared/control_delegates.h"
#include "shared/export.h"
#include "shared/i_font.h"
#include "shared/i_lang_controller.h"
#include "shared/i_storage_packets.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_gui {

// A small window around the echograms that shows one value taken from
// packets: a caption and the newest value, greyed out (the window's second
// text colour) while there is none or its source reported a loss. Dragging
// it moves the main window. The application creates it with its factory,
// gives it fonts, colours and texts, subscribes it to the packet store and
// connects the two bundles; at the end it disconnects and unsubscribes
// before it releases it. UI thread, but for the packets (the store's
// dispatcher) and the status messages (fired on that thread).
class i_gui_one_param_panel : public i_gui_window {
public:
  // Adds (removes) the panel's listener for each of its packet types, exact
  // type.
  virtual void subscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void unsubscribe_packets(s_proto::i_storage_packets* store) = 0;
  // A null value font means the caption font. One reference to each font is
  // held through the labels.
  virtual void set_fonts(s_graph::i_font* caption, s_graph::i_font* value) = 0;
  // The caption and the unit from the language; the value formatted again.
  virtual void update_texts(s_resources::i_language* language) = 0;
};

// A one-value panel with the bundles: the move-window events and the status
// messages of the control bundle, and for the panels bound to a transceiver
// the channel the operator activates (s_activate_channel_dlgt), whose device
// the panel then takes its values from. disconnect_delegates leaves the
// given sounder bundle and the control bundle kept by connect_delegates.
class i_gui_data_panel : public i_gui_one_param_panel {
public:
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
};

// Local time (or UTC, by the source of the time packets) and date.
class i_gui_time_panel : public i_gui_data_panel {};
// Speed over ground.
class i_gui_speed_panel : public i_gui_data_panel {};
// Course over ground.
class i_gui_heading_panel : public i_gui_data_panel {};
// Water temperature at the active channel's transceiver (or from an NMEA
// source while no channel was activated).
class i_gui_temperature_echo_panel : public i_gui_data_panel {};
// Depth of the trawl, from the active channel's transceiver.
class i_gui_depth_trawl_panel : public i_gui_data_panel {};
// Water temperature at the trawl, from the active channel's transceiver.
class i_gui_temperature_trawl_panel : public i_gui_data_panel {};

// The four catch sensors of the trawl: the numbers of the sensors the
// operator shows, each with an indicator of its state.
class i_gui_catch_trawl_panel : public i_gui_one_param_panel {
public:
  // The indicators' colours: empty net and filled net.
  virtual void set_catch_colors(const tpl_s_color<uint8_t>* empty, const tpl_s_color<uint8_t>* filled) = 0;
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
};

// Each a new panel with reference count 1, showing no value yet; null when
// memory runs out.
KVR_EXPORT i_gui_time_panel* create_time_panel();
KVR_EXPORT i_gui_speed_panel* create_speed_panel();
KVR_EXPORT i_gui_heading_panel* create_heading_panel();
KVR_EXPORT i_gui_temperature_echo_panel* create_temperature_echo_panel();
KVR_EXPORT i_gui_depth_trawl_panel* create_depth_trawl_panel();
KVR_EXPORT i_gui_temperature_trawl_panel* create_temperature_trawl_panel();
KVR_EXPORT i_gui_catch_trawl_panel* create_catch_trawl_panel();

} // namespace s_core::s_gui
