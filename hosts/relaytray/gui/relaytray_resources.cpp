/*
 * Loads the relaytray_xrc table into one resources object on the first call, and returns that same
 * object on every later call.
 */
#include "hosts/relaytray/gui/relaytray_resources.h"

namespace s_core::s_relaytray {

extern const s_dialogs::s_xrc_table relaytray_xrc;

const s_dialogs::s_xrc_resources& dialog_resources() {
  static s_dialogs::s_xrc_resources* const resources = [] {
    auto* made = new s_dialogs::s_xrc_resources;
    made->load(relaytray_xrc);
    return made;
  }();
  return *resources;
}

} // namespace s_core::s_relaytray
