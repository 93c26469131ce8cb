/*
 * Sets a view profile's default temperature and trawl data blocks from the installed sounders'
 * configurations.
 */
#include "viewshell/core/default_blocks.h"

namespace s_core {

void show_configured_blocks(s_view_profile& view, const std::vector<s_data::s_cfg_sounder_struct>& sounders) {
  bool thermistor = false, trawl = false;
  for (const s_data::s_cfg_sounder_struct& s : sounders) {
    // One matching sounder is enough; an empty list turns all four blocks off.
    thermistor = thermistor || s.sensor_type != 0;
    trawl = trawl || (s.lf_channel_kind != 0 && s.trawl_type != 0);
  }
  view.snd_blocks.temperature = thermistor;
  view.trawl_blocks = {trawl, trawl, trawl};
}

} // namespace s_core
