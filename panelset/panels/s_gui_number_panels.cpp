/*
 * Factory functions for the five number panels, each built by make_panel. Each class passes its
 * own kind row, which sets its packet type, loss rule, binding and texts.
 */
#include "panelset/panels/make_panel.h"
#include "panelset/panels/s_gui_number_panel.h"

namespace s_core::s_gui {

i_gui_speed_panel* create_speed_panel() {
  return make_panel<s_gui_speed_panel>();
}

i_gui_heading_panel* create_heading_panel() {
  return make_panel<s_gui_heading_panel>();
}

i_gui_temperature_echo_panel* create_temperature_echo_panel() {
  return make_panel<s_gui_temperature_echo_panel>();
}

i_gui_temperature_trawl_panel* create_temperature_trawl_panel() {
  return make_panel<s_gui_temperature_trawl_panel>();
}

i_gui_depth_trawl_panel* create_depth_trawl_panel() {
  return make_panel<s_gui_depth_trawl_panel>();
}

} // namespace s_core::s_gui
