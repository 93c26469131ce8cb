#include "panelset/panels/view_names.h"

#include <algorithm>

#include "shared/transceiver_name.h"

namespace s_core::s_gui {

std::vector<std::wstring> panel_names(const std::vector<s_panel_captions>& panels) {
  // The transceivers in the order of their first panel.
  std::vector<const s_panel_captions*> transceivers;
  for (const s_panel_captions& p : panels)
    if (std::none_of(transceivers.begin(), transceivers.end(),
                     [&](const s_panel_captions* t) { return t->device == p.device; }))
      transceivers.push_back(&p);
  const auto name_of = [&](const std::wstring& device) {
    for (size_t i = 0; i < transceivers.size(); ++i) {
      if (transceivers[i]->device != device)
        continue;
      const uint32_t serial = transceivers[i]->serial;
      const bool shared =
          std::any_of(transceivers.begin(), transceivers.end(),
                      [&](const s_panel_captions* t) { return t->device != device && t->serial == serial; });
      return serial != 0 && !shared ? transceiver_name(serial) : std::to_wstring(i + 1);
    }
    return std::wstring();
  };
  std::vector<std::wstring> names;
  for (const s_panel_captions& p : panels) {
    const bool alike = std::any_of(panels.begin(), panels.end(), [&](const s_panel_captions& other) {
      return other.device != p.device &&
             std::any_of(p.captions.begin(), p.captions.end(), [&](const std::wstring& c) {
               return !c.empty() &&
                      std::find(other.captions.begin(), other.captions.end(), c) != other.captions.end();
             });
    });
    names.push_back(alike ? name_of(p.device) : std::wstring());
  }
  return names;
}

} // namespace s_core::s_gui
