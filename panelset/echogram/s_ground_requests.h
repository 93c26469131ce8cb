#pragma once
#include <cstdint>

#include "panelset/echogram/i_ground.h"
#include "shared/export.h"

namespace s_core::s_sounder {

// The requests made of a bottom search between two lines, merged: flags are
// or-ed, values last-wins. The search applies them before its next line, so
// they take effect exactly as if they had arrived between lines.
struct s_ground_request {
  bool restart = false;    // start searching afresh
  bool change = false;     // take the settings' gain and let the search settle
  bool go_idle = false;    // stop where it is
  bool new_type = false;   // a search type was set (and the previous bottom forgotten)
  int type = 1;            // e_type_search
  bool new_levels = false; // fixed thresholds for the search by level
  int high = 0, low = 0;
  s_ground_settings settings; // the latest settings, always valid
};

// The callers' side of a bottom search: what set_params and set_search_type
// ask for, kept until the search takes it. Not locked: its owner locks.
class KVR_EXPORT s_ground_requests {
public:
  void set_params(bool restart, const s_ground_settings& settings);
  void set_search_type(int type, uint16_t level);

  // The requests since the last take, with the current settings; the flags
  // are then cleared.
  s_ground_request take();

private:
  s_ground_request m_pending;
};

} // namespace s_core::s_sounder
