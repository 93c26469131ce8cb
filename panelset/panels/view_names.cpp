#include "panelset/panels/view_names.h"

#include <algorithm>

#include "shared/transceiver_name.h"

namespace s_core::s_gui {

std::vector<std::wstring> panel_names(const std::vector<s_panel_captions>& panels) {
  const auto name_of = [&](const std::wstring& device) {
    const std::wstring name = transceiver_name(device);
    const bool shared = std::any_of(panels.begin(), panels.end(), [&](const s_panel_captions& other) {
      return other.device != device && transceiver_name(other.device) == name;
    });
    return shared ? device : name;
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
