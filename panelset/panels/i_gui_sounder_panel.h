#pragma once
#include <cstdint>

#include "panelset/controls/i_gui_ctrl.h"
#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "shared/control_delegates.h"
#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_font.h"
#include "shared/i_lang_controller.h"
#include "shared/i_storage_packets.h"
#include "shared/id_trn_channel.h"
#include "shared/sounder_delegates.h"

namespace s_core::s_gui {

// Where a frequency panel stands in the echogram area: its row and its
// position in the row, and whether the user tab shows it.
struct s_freq_panel_place {
  int row = 0;
  int pos = 0;
  uint8_t user = 0;
};

// The kinds of frequency panel.
enum e_freq_panel_kind : int {
  freq_panel_sounder = 0,
  freq_panel_trawl_down = 1,
  freq_panel_trawl_down_2 = 2,
  freq_panel_trawl_up = 3,
  freq_panel_trawl_double = 4,
};

// The echogram area: one frequency panel per transceiver channel (sounder
// or trawl), each with a tab named "<kHz>_<device id>", and a user tab that
// shows the panels chosen for it side by side. It passes fonts, colours,
// texts, the packet store and the bundles to every panel, and pools the
// panels' echogram textures. UI thread.
class i_gui_sounder_panel : public i_gui_ctrl {
public:
  // An empty or null device id adds the user tab. Otherwise a new panel of
  // the kind (e_freq_panel_kind) for the channel, its tab, and its place in
  // the area (a null place: row 0, position 0, not on the user tab). May
  // throw the panel's construction error.
  virtual void add_frequency_panel(const wchar_t* device_id, int channel, unsigned frequency_hz, int kind,
                                   const s_freq_panel_place* place) = 0;
  // Every tab and panel goes; the pooled textures are cleared and kept.
  virtual void remove_all_frequency_panels() = 0;
  virtual void set_texture_width(int columns) = 0;
  virtual void set_tab_font(s_graph::i_font* font) = 0;
  // The panels' fonts; one reference held to each.
  virtual void set_font(s_graph::i_font* font) = 0;
  virtual void set_big_font(s_graph::i_font* font) = 0;
  virtual void set_depth_font(s_graph::i_font* font) = 0;
  virtual void set_text_color(const tpl_s_color<uint8_t>* color) = 0;
  // The tab control's looks.
  virtual void set_gradient_top_color(const tpl_s_color<uint8_t>* color) = 0;
  virtual void set_gradient_bottom_color(const tpl_s_color<uint8_t>* color) = 0;
  virtual void set_border_color(const tpl_s_color<uint8_t>* color) = 0;
  virtual void set_text_colors(const tpl_s_color<uint8_t>* active, const tpl_s_color<uint8_t>* inactive) = 0;
  virtual void set_frame_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                              const s_rect* source) = 0;
  virtual void set_tab_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                            const s_rect* source) = 0;
  // A colour scheme for every panel (null channel) or for the channel's.
  virtual void set_palette(const i_id_trn_channel* channel, const char* scheme) = 0;
  virtual void subscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void unsubscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void update_texts(s_resources::i_language* language) = 0;
  // The panels share the width equally again.
  virtual void update_layout() = 0;
  virtual void select_tab_index(uint8_t index) = 0;
  // Not owned; for the panels added later.
  virtual void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) = 0;
  // New echo lines: asks to repaint what they change in the panels shown.
  virtual void invalidate_echoes() = 0;
};

// An empty echogram area with its docking manager, reference count 1; null
// when memory runs out.
KVR_EXPORT i_gui_sounder_panel* create_sounder_panel();

} // namespace s_core::s_gui
