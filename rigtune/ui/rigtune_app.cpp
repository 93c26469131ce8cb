#include "rigtune/ui/rigtune_app.h"

#include <wx/mstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <cstring>

#include "rigtune/pages/module_files.h"
#include "rigtune/ui/ip_address_ctrl.h"
#include "rigtune/ui/xrc_documents.h"

namespace s_core::s_rigtune {

void load_rigtune_resources() {
  wxXmlResource* resources = wxXmlResource::Get();
  resources->InitAllHandlers();
  resources->AddHandler(new s_ip_address_xrc_handler);
  for (unsigned i = 0; i < xrc_document_count; ++i) {
    const s_xrc_document& document = xrc_documents[i];
    wxMemoryInputStream stream(document.text, std::strlen(document.text));
    auto* xml = new wxXmlDocument;
    if (xml->Load(stream))
      resources->LoadDocument(xml, document.name); // takes the document
    else
      delete xml;
  }
}

bool s_rigtune_app::OnInit() {
  SetAppName("rigtune");
  load_rigtune_resources();
  return true;
}

int s_rigtune_app::OnRun() {
  return run_utility(get_program_folder(), m_ui);
}

} // namespace s_core::s_rigtune
