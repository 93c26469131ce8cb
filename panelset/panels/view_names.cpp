/*
 * Picks the name that tells a frequency panel apart from same-captioned panels of other
 * transceivers. panel_names collects the transceivers in first-panel order and calls
 * transceiver_number only for panels that share a non-empty caption with another transceiver's
 * panel.
 */
#include "panelset/panels/view_names.h"

#include <algorithm>

#include "shared/transceiver_name.h"

namespace s_core::s_gui {

std::wstring transceiver_number(const std::vector<std::wstring>& devices, const std::wstring& device) {
  const std::wstring name = transceiver_name(device);
  // Digits only; an empty name never counts as a number.
  const bool numbered = !name.empty() && name.find_first_not_of(L"0123456789") == std::wstring::npos;
  const bool shared = std::any_of(devices.begin(), devices.end(), [&](const std::wstring& other) {
    return other != device && transceiver_name(other) == name;
  });
  // Example: names "12" and "A" give "12" for the first, and "2" for the second because it is
  // second in devices. Two transceivers both named "5" get their places instead.
  if (numbered && !shared)
    return name;
  const auto place = std::find(devices.begin(), devices.end(), device);
  return std::to_wstring(place == devices.end() ? 0 : place - devices.begin() + 1);
}

std::vector<std::wstring> panel_names(const std::vector<s_panel_captions>& panels) {
  // The transceivers in the order of their first panel.
  std::vector<std::wstring> devices;
  for (const s_panel_captions& p : panels)
    if (std::find(devices.begin(), devices.end(), p.device) == devices.end())
      devices.push_back(p.device);
  std::vector<std::wstring> names;
  for (const s_panel_captions& p : panels) {
    // Panels of the same transceiver never make each other alike.
    const bool alike = std::any_of(panels.begin(), panels.end(), [&](const s_panel_captions& other) {
      return other.device != p.device &&
             std::any_of(p.captions.begin(), p.captions.end(), [&](const std::wstring& c) {
               return !c.empty() &&
                      std::find(other.captions.begin(), other.captions.end(), c) != other.captions.end();
             });
    });
    names.push_back(alike ? transceiver_number(devices, p.device) : std::wstring());
  }
  return names;
}

} // namespace s_core::s_gui
