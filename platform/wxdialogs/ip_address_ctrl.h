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
// field, Tab too unless the box has just moved on by itself, Backspace and
// Delete reach over the dots, a dotted address typed or pasted whole is
// split across the fields, and a key or paste that cannot go in is refused
// with a bell and a note under the field that says why. What the toolkit
// puts into a field by itself (a middle-click paste) is held to the same
// rules. A refusal that lost something meant for a field marks the field
// and keeps its note until the field is changed; OK reads no address
// meanwhile. A change of any field reaches the parent as a text event of
// the control's own id.
class s_ip_address_ctrl final : public wxPanel {
public:
  s_ip_address_ctrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, const wxString& name = wxPanelNameStr);
  ~s_ip_address_ctrl() override;

  // Exactly what the fields show; nothing while a field is blank, no octet
  // or marked (address_refusal says which, and why).
  std::optional<std::array<uint8_t, 4>> address() const;
  std::wstring address_refusal() const;
  void set_address(const std::array<uint8_t, 4>& octets);
  // Puts the caret into the first field.
  void focus_first();
  // The text of the last refusal's note while it shows; empty otherwise.
  wxString refusal_shown() const;

  // How long the note of a refusal that marks no field stays unless the
  // next key takes it away.
  static constexpr int refusal_ms = 4000;

private:
  void on_key_down(wxKeyEvent& event);
  void on_char(wxKeyEvent& event);
  void on_paste(wxClipboardTextEvent& event);
  void on_field(wxCommandEvent& event);
  // The fields as the toolkit holds them, the caret in `field`.
  s_address_fields fields_now(size_t field) const;
  // True when it changed a field and told the parent so.
  bool apply(const s_address_typed& typed);
  // Tints the marked fields.
  void show_marks();
  // The note of the first marked field; none when no field is marked.
  void note_marks();
  void show_refusal(const wxString& why, size_t field, bool stays);
  void hide_refusal();
  size_t field_of(const wxObject* object) const;

  std::array<wxTextCtrl*, 4> m_fields{};
  bool m_setting = false;
  // The caret came to field m_moved_to because the one before filled up.
  bool m_moved_on = false;
  size_t m_moved_to = 0;
  // A key typed into field m_moved_to was refused since the caret was put
  // there (s_address_fields::refused_here).
  bool m_refused_here = false;
  // Every digit of field m_moved_to was typed since the caret was put there
  // (s_address_fields::typed_whole).
  bool m_typed_whole = false;
  std::array<std::wstring, 4> m_marks; // s_address_fields::marks
  std::array<bool, 4> m_tinted{};
  // The fields as last taken, to put back what the toolkit put in by itself
  // when it is refused.
  std::array<std::wstring, 4> m_taken;
  // The fields as a printable key found them, until its character comes.
  std::optional<s_address_fields> m_typing;
  // The toolkit's next change of a field is what a cut left of it.
  bool m_cutting = false;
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
