#pragma once
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>

#include <array>
#include <cstdint>
#include <optional>

#include "platform/wxdialogs/address_typing.h"

class wxPopupWindow;
class wxStaticText;
class wxTextCtrl;

namespace s_core::s_dialogs {

// An IPv4 address in four fields of up to three digits, typed and pasted
// as people do (address_typing.h): "." or a full field moves on to the next
// field, a dotted address typed or pasted whole is split across the fields,
// and a key or paste that cannot go in is refused with a bell and a note
// under the field that says why. A change of any field reaches the parent
// as a text event of the control's own id.
class s_ip_address_ctrl final : public wxPanel {
public:
  s_ip_address_ctrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, const wxString& name = wxPanelNameStr);
  ~s_ip_address_ctrl() override;

  // Nothing while a field is blank or above 255 (parse_address_fields).
  std::optional<std::array<uint8_t, 4>> address() const;
  void set_address(const std::array<uint8_t, 4>& octets);
  // Puts the caret into the first field.
  void focus_first();
  // The text of the last refusal's note while it shows; empty otherwise.
  wxString refusal_shown() const;

  // How long a refusal's note stays unless the next key takes it away.
  static constexpr int refusal_ms = 4000;

private:
  void on_char(wxKeyEvent& event);
  void on_paste(wxClipboardTextEvent& event);
  void on_field(wxCommandEvent& event);
  // The fields as the toolkit holds them, the caret in `field`.
  s_address_fields fields_now(size_t field) const;
  void apply(const s_address_typed& typed);
  void show_refusal(const wxString& why, size_t field);
  void hide_refusal();
  size_t field_of(const wxObject* object) const;

  std::array<wxTextCtrl*, 4> m_fields{};
  bool m_setting = false;
  // The caret came to this field because the one before filled up.
  bool m_moved_on = false;
  wxPopupWindow* m_note = nullptr;
  wxStaticText* m_note_text = nullptr;
  wxString m_note_why; // the note's text, before it is wrapped to its width
  wxTimer m_note_timer;
};

// Makes the control from an object of class "kvrIpAddressCtrl" in a dialog
// resource.
class s_ip_address_xrc_handler final : public wxXmlResourceHandler {
public:
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;
};

} // namespace s_core::s_dialogs
