#pragma once
#include "panelset/controls/i_gui_window.h"
#include "shared/control_delegates.h"
#include "shared/export.h"
#include "shared/i_font.h"
#include "shared/i_storage_packets.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_gui {

// The ship's position from "POS1": degrees, minutes and thousandths of a
// minute with the hemisphere, on two lines beside a caption or on one line
// without it. Greyed out while there is none or its source reported a loss;
// dragging it moves the main window. UI thread, but for the packets (the
// store's dispatcher) and the status messages (fired on that thread).
class i_gui_coord_panel : public i_gui_window {
public:
  // One reference to each font is held through the labels.
  virtual void set_value_font(s_graph::i_font* font) = 0;
  virtual void set_caption_font(s_graph::i_font* font) = 0;
  // The application's latitude and longitude texts, on two lines.
  virtual void set_caption_text(const wchar_t* text) = 0;
  virtual void subscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void unsubscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
};

// A new position panel with reference count 1 (0: caption and two lines;
// any other value: one line without caption); null when memory runs out.
KVR_EXPORT i_gui_coord_panel* create_coord_panel(unsigned char one_line);

} // namespace s_core::s_gui
