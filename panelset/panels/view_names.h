#pragma once
#include <string>
#include <vector>

#include "shared/export.h"

namespace s_core::s_gui {

// One frequency panel as the operator reads it: its transceiver's device
// id, and every caption it shows (its tab's, each of its views').
struct s_panel_captions {
  std::wstring device;
  std::vector<std::wstring> captions;
};

// How a transceiver is numbered among `devices` (the transceivers in the
// order of their panels) where its name must tell it from the others: its
// transceiver_name where that is a number no other of them has, else its
// place among them, from 1 (0 when it is not among them).
KVR_EXPORT std::wstring transceiver_number(const std::vector<std::wstring>& devices,
                                           const std::wstring& device);

// The name each panel puts before its captions: empty where no other
// transceiver's panel shows one of its captions, else its transceiver's name
// (transceiver_name); where that is no number (the caption font has few
// letters) or another transceiver's is the same, its place among the
// transceivers in the order of the panels, from 1.
KVR_EXPORT std::vector<std::wstring> panel_names(const std::vector<s_panel_captions>& panels);

} // namespace s_core::s_gui
