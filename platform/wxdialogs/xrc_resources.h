#pragma once
#include <memory>

class wxDialog;
class wxPanel;
class wxWindow;
class wxXmlResource;
class wxXmlResourceHandler;

namespace s_core::s_dialogs {

// Dialog resources as a program or library builds them in (kvr_embed_xrc in
// cmake/kvr.cmake): XRC documents whose windows are named by their template
// ids ("7017") and whose controls by their numeric ids.
struct s_xrc_document {
  const char* name;
  const char* text;
};
struct s_xrc_table {
  const s_xrc_document* documents;
  unsigned count;
};

// The dialog resources of one program or library, in an XRC resource object
// of their own, so that a library's resources never mix with its host's. It
// knows the standard controls and ours: the IP address control
// ("kvrIpAddressCtrl") and the tab control ("kvrTabCtrl"); other classes of
// a program come with handlers of its own. Resources name no "subclass": a
// library loaded after the toolkit has started (the settings dialogs) finds
// the XRC library's subclass factories never set up, and such an object
// would crash the load. UI thread only; made after the toolkit has started.
class s_xrc_resources {
public:
  s_xrc_resources();
  ~s_xrc_resources();
  s_xrc_resources(const s_xrc_resources&) = delete;
  s_xrc_resources& operator=(const s_xrc_resources&) = delete;

  // A handler asked before the standard ones, for every object of the
  // classes it takes; the resources own it.
  void add_first_handler(wxXmlResourceHandler* handler);
  // False when a document does not parse, which only a broken build can
  // cause; the documents before it stay loaded.
  bool load(const s_xrc_table& table);

  // Null when the resources have no such window.
  wxPanel* load_panel(wxWindow* parent, int template_id) const;
  // With its OK and Cancel buttons known to the framework (Return and
  // Escape).
  wxDialog* load_dialog(wxWindow* parent, int template_id) const;
  // Two-step creation into a dialog object of the caller's class, which
  // keeps the toolkit's Return and Escape.
  bool load_dialog(wxDialog* dialog, wxWindow* parent, int template_id) const;

private:
  std::unique_ptr<wxXmlResource> m_xml;
};

} // namespace s_core::s_dialogs
