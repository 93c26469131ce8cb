#include "rigtune/ui/rigtune_app.h"

#include "rigtune/pages/module_files.h"

namespace s_core::s_rigtune {

extern const s_xrc_table rigtune_xrc;

const s_xrc_resources& rigtune_resources() {
  static s_xrc_resources* const resources = [] {
    auto* made = new s_xrc_resources;
    made->load(rigtune_xrc);
    return made;
  }();
  return *resources;
}

bool s_rigtune_app::OnInit() {
  SetAppName("rigtune");
  rigtune_resources();
  return true;
}

int s_rigtune_app::OnRun() {
  return run_utility(get_program_folder(), m_ui);
}

} // namespace s_core::s_rigtune
