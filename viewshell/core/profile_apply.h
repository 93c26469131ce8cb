#pragma once
#include "shared/control_delegates.h"
#include "shared/i_window.h"
#include "shared/sounder_delegates.h"
#include "viewshell/core/s_profile_settings.h"

namespace s_core {

class s_echosounder_mgr;

// Where a profile goes: the application's manager, window (null when
// embedded) and two bundles. Any of them may be missing; what it would take
// is then skipped.
struct s_profile_targets {
  s_echosounder_mgr* manager = nullptr;
  i_window* window = nullptr;
  s_gui::s_gui_sounder_delegates* sounder = nullptr;
  s_gui::s_gui_ctrl_delegates* ctrl = nullptr;
};

// Applies a record as if the operator made every change: the sounders first
// (s_echosounder_mgr::apply_profile), then the window, the display and the
// recording settings through the bundles. The control-strip position only
// with `with_panel_position`. The record is copied first, under the
// manager's lock, so the application may pass its own record.
void apply_profile_settings(const s_profile_settings& record, bool with_panel_position,
                            const s_profile_targets& to);

// The views' part of a record, for views made again (a recording that
// names other sounders): the channels (s_echosounder_mgr::
// apply_channel_profile), the scroll speed, grid lines, a-scope and palette.
// The window, the tabs and the data blocks stay as they are.
void apply_view_settings(const s_profile_settings& record, const s_profile_targets& to);

// Hides the navigation and sounder data blocks (the embedded display starts
// without them).
void hide_data_blocks(s_gui::s_gui_ctrl_delegates& ctrl);

} // namespace s_core
