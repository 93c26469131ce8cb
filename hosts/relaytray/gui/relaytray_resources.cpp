#include "hosts/relaytray/gui/relaytray_resources.h"

#include <memory>

#include <wx/sstream.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

namespace s_core::s_relaytray {

bool load_dialog_resources() {
  static bool loaded = false;
  if (loaded)
    return true;
  wxXmlResource::Get()->InitAllHandlers();
  wxStringInputStream text(wxString::FromUTF8(dialog_resources));
  auto document = std::make_unique<wxXmlDocument>(text);
  if (!document->IsOk())
    return false;
  // The resource object takes the document.
  loaded = wxXmlResource::Get()->LoadDocument(document.release(), "relaytray.xrc");
  return loaded;
}

} // namespace s_core::s_relaytray
