#pragma once
#include "panelset/controls/i_gui_ctrls_mgr.h"
#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "shared/control_delegates.h"
#include "shared/i_font.h"
#include "shared/i_lang_controller.h"
#include "shared/i_storage_packets.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_gui {

// What the sounder panel calls on each of its frequency panels (one per
// transceiver channel, sounder or trawl). A frequency panel is a docking
// manager holding its channel views; it gets its echogram texture holders
// from the pool the sounder panel hands it at construction
// (i_storage_draw_texture_data). UI thread.
class i_gui_frequency_panel : public i_gui_ctrls_mgr {
public:
  // One reference held to each font given.
  virtual void set_font(s_graph::i_font* font) = 0;
  virtual void set_depth_font(s_graph::i_font* font) = 0;
  virtual void set_big_font(s_graph::i_font* font) = 0;
  // The sounder panel's copy, valid while the panel lives.
  virtual void set_text_color(const tpl_s_color<uint8_t>* color) = 0;
  // A colour scheme of the views' colour tables ("blue_theme", ...).
  virtual void set_palette_scheme(const char* scheme) = 0;
  // The application's bundles, not owned; the panel subscribes to their
  // events here and leaves them in disconnect_delegates.
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  // Echo and ship-data packets from the store; subscribed only while the
  // bundles are connected.
  virtual void subscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void unsubscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void update_texts(s_resources::i_language* language) = 0;
  // Announces the panel's active view.
  virtual void activate_view() = 0;
  // The caption of the main view ("38 kHz").
  virtual void set_frequency_text(const wchar_t* text) = 0;
  // The transceiver's name ("1001"), put before every view's caption where
  // another transceiver's views would carry the same captions; empty: none.
  virtual void set_transceiver_name(const wchar_t* name) = 0;
  // Not owned.
  virtual void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) = 0;
  // New echo lines: asks to repaint the echograms shown and the strips that
  // follow them, not the rest of the panel.
  virtual void invalidate_echoes() = 0;
};

} // namespace s_core::s_gui
