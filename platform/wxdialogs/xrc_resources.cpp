/*
 * Keeps one wxXmlResource holding the XRC documents of a program or library, and builds panels and
 * dialogs from it by template id. The IP address and tab control handlers are added before the
 * standard ones. load must run before any window is asked for, and windows are looked up by the
 * decimal text of their id.
 */
#include "platform/wxdialogs/xrc_resources.h"

#include <wx/dialog.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <cstring>

#include "platform/wxdialogs/dialog_view.h"
#include "platform/wxdialogs/ip_address_ctrl.h"
#include "platform/wxdialogs/tab_ctrl.h"

namespace s_core::s_dialogs {
namespace {

// 7017 becomes "7017", the name the documents give the window.
wxString resource_name(int template_id) {
  return wxString::Format("%d", template_id);
}

void know_buttons(wxDialog* dialog) {
  dialog->SetAffirmativeId(id_ok);
  dialog->SetEscapeId(id_cancel);
}

} // namespace

// wxXRC_USE_LOCALE has the resource translate the documents' text through the current locale.
s_xrc_resources::s_xrc_resources() : m_xml(std::make_unique<wxXmlResource>(wxXRC_USE_LOCALE)) {
  m_xml->AddHandler(new s_ip_address_xrc_handler);
  m_xml->AddHandler(new s_tab_ctrl_xrc_handler);
  m_xml->InitAllHandlers();
}

s_xrc_resources::~s_xrc_resources() = default;

void s_xrc_resources::add_first_handler(wxXmlResourceHandler* handler) {
  m_xml->InsertHandler(handler);
}

bool s_xrc_resources::load(const s_xrc_table& table) {
  for (unsigned i = 0; i < table.count; ++i) {
    const s_xrc_document& document = table.documents[i];
    wxMemoryInputStream stream(document.text, std::strlen(document.text));
    auto xml = std::make_unique<wxXmlDocument>();
    // Documents loaded before this one stay loaded; this one is freed by the unique_ptr.
    if (!xml->Load(stream))
      return false;
    // LoadDocument owns the parsed document from here on, hence release.
    m_xml->LoadDocument(xml.release(), document.name); // takes the document
  }
  return true;
}

wxPanel* s_xrc_resources::load_panel(wxWindow* parent, int template_id) const {
  return m_xml->LoadPanel(parent, resource_name(template_id));
}

wxDialog* s_xrc_resources::load_dialog(wxWindow* parent, int template_id) const {
  wxDialog* dialog = m_xml->LoadDialog(parent, resource_name(template_id));
  if (dialog)
    know_buttons(dialog);
  return dialog;
}

// Unlike the other overload, this one sets no affirmative or escape id.
bool s_xrc_resources::load_dialog(wxDialog* dialog, wxWindow* parent, int template_id) const {
  return m_xml->LoadDialog(dialog, parent, resource_name(template_id));
}

} // namespace s_core::s_dialogs
