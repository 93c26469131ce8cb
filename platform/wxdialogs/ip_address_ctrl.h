#pragma once
#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

#include <array>
#include <cstdint>
#include <optional>

class wxTextCtrl;

namespace s_core::s_dialogs {

// An IPv4 address in four fields of up to three digits. A change of any
// field reaches the parent as a text event of the control's own id.
class s_ip_address_ctrl final : public wxPanel {
public:
  s_ip_address_ctrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, const wxString& name = wxPanelNameStr);

  // Nothing while a field is blank or above 255 (parse_address_fields).
  std::optional<std::array<uint8_t, 4>> address() const;
  void set_address(const std::array<uint8_t, 4>& octets);
  // Puts the caret into the first field.
  void focus_first();

private:
  void on_field(wxCommandEvent& event);

  std::array<wxTextCtrl*, 4> m_fields{};
  bool m_setting = false;
};

// Makes the control from an object of class "kvrIpAddressCtrl" in a dialog
// resource.
class s_ip_address_xrc_handler final : public wxXmlResourceHandler {
public:
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;
};

} // namespace s_core::s_dialogs
