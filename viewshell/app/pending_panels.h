#pragma once
// The two panels of the main screen whose interfaces panelset does not
// declare yet (the sounder panel and the screenshot viewer): the operations
// the application calls, as the panel library is to provide them. This
// header goes once panelset declares them and their factories.
#include <cstdint>

#include "panelset/controls/i_gui_ctrl.h"
#include "panelset/controls/i_gui_tooltip_ctrl.h"
#include "panelset/controls/i_gui_window.h"
#include "shared/control_delegates.h"
#include "shared/i_bitmap.h"
#include "shared/i_btn_listener.h"
#include "shared/i_font.h"
#include "shared/i_lang_controller.h"
#include "shared/i_storage_packets.h"
#include "shared/sounder_delegates.h"
#include "viewshell/app/s_echosounder_panels_mapper.h"

namespace s_core::s_resources {
class i_theme_mgr;
}

namespace s_core::s_gui {

// The echogram area: one frequency panel per transceiver channel in tabs.
class i_gui_sounder_panel : public i_gui_ctrl {
public:
  // An empty device id is the user tab.
  virtual void add_frequency_panel(const wchar_t* device_id, int channel, uint32_t frequency, uint32_t kind,
                                   const s_freq_panel_place* place) = 0;
  virtual void remove_all_frequency_panels() = 0;
  virtual void set_texture_width(int width) = 0;
  virtual void set_tab_font(s_graph::i_font* font) = 0;
  virtual void set_tab_text_colors(const tpl_s_color<uint8_t>* active,
                                   const tpl_s_color<uint8_t>* inactive) = 0;
  virtual void set_font(s_graph::i_font* font) = 0;
  virtual void set_depth_font(s_graph::i_font* font) = 0;
  virtual void set_big_font(s_graph::i_font* font) = 0;
  virtual void set_text_color(const tpl_s_color<uint8_t>* color) = 0;
  virtual void set_tab_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                            const s_rect* source) = 0;
  virtual void set_frame_skin(s_graph::i_bitmap* skin, short left, short right, short top, short bottom,
                              const s_rect* source) = 0;
  // Null channel: every channel.
  virtual void set_palette(const i_id_trn_channel* channel, const char* scheme) = 0;
  virtual void subscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void unsubscribe_packets(s_proto::i_storage_packets* store) = 0;
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* control) = 0;
  virtual void update_texts(s_resources::i_language* language) = 0;
  virtual void update_layout() = 0;
  virtual void select_tab_index(uint8_t tab) = 0;
  virtual void set_tooltip_ctrl(i_gui_tooltip_ctrl* tooltip) = 0;
};

// Screenshots shown in place of the echograms (slides).
class i_gui_screenshot_panel : public i_gui_ctrl {
public:
  virtual void set_theme_mgr(s_resources::i_theme_mgr* manager) = 0;
  virtual void show_picture(const wchar_t* path) = 0;
};

i_gui_sounder_panel* create_sounder_panel();
i_gui_screenshot_panel* create_screenshot_panel();

} // namespace s_core::s_gui
