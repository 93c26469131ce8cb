#pragma once
#include "platform/wxdialogs/dialog_view.h"

namespace s_core {
class i_main;
}
namespace s_core::s_gui {
struct s_gui_sounder_delegates;
struct s_gui_ctrl_delegates;
} // namespace s_core::s_gui
namespace s_core::s_resources {
class i_language;
class i_theme_mgr;
} // namespace s_core::s_resources

namespace s_core::s_dlgpack {

using s_dialogs::i_dialog_view;
using s_gui::s_gui_ctrl_delegates;
using s_gui::s_gui_sounder_delegates;
using s_resources::i_language;
using s_resources::i_theme_mgr;

// The base of every settings page and sub-page: the logic behind a child
// window made from the page's own resource. The window exists from
// create_page until its owner destroys it (destroy_page); init runs when it
// has been made (with the view), destroy when it goes (the view still
// there). Pages keep no setting of their own on input: a control fires an
// event of the bundles, and what the page shows changes when the event
// comes back. UI thread only.
class CBaseDlg : public s_dialogs::i_dialog_logic {
public:
  // Makes the page's window from its resource as a child of control
  // `parent_id` of `owner` (the settings panel's tab control, or a page's
  // own for its sub-pages); false when it cannot be made.
  virtual bool create_page(i_dialog_view& owner, int parent_id) = 0;
  // The language key of the page's tab title; sub-pages have none.
  virtual const char* title_key() const { return ""; }
  virtual void connect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {}
  virtual void disconnect_delegates(s_gui_sounder_delegates* sounder, s_gui_ctrl_delegates* ctrl) {}
  // Every caption, list entry and kept message text from the language.
  virtual void update_texts(i_language* language) = 0;
  virtual void update_theme(i_theme_mgr* manager) = 0;
  // The settings panel's load step: the program folder (with its
  // separator) and the main controller, before the panel is shown.
  virtual void load(const wchar_t* folder, i_main* main) {}

  void open(i_dialog_view& view) final;
  void on_close() final;
  // The page's window goes (its owner's destroy_child).
  void destroy_page(i_dialog_view& owner);
  // Null while the page has no window.
  i_dialog_view* view() const { return m_view; }

protected:
  // For create_page: the window of `template_id`.
  bool create_from(i_dialog_view& owner, int parent_id, int template_id);
  // The window has just been made; fill it.
  virtual void init() {}
  // The window is about to go.
  virtual void destroy() {}

private:
  i_dialog_view* m_view = nullptr;
};

} // namespace s_core::s_dlgpack
