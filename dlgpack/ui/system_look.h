#pragma once
#include <map>
#include <memory>
#include <vector>

class wxWindow;

namespace s_core::s_resources {
class i_theme_mgr;
class s_windows_btn;
} // namespace s_core::s_resources

namespace s_core::s_dlgpack {

class s_system_button;

// How the library's windows look: the theme manager's system palette on
// every window it dresses (face and text colours, field colours for edits
// and lists), on the toolkit's own parts of the program's windows (the
// program's style: frames and buttons of drop-down lists and up-downs, list
// headers, borders), and the theme's skin on every push button, while the
// palette holds colours (a manager made to change system colours);
// otherwise the toolkit's own look. It follows every change of the palette.
// The first manager given is kept with a reference until release. UI thread
// only.
class s_system_look {
public:
  s_system_look();
  ~s_system_look();

  void take(s_resources::i_theme_mgr* manager);
  // Leaves the palette and lets the manager go; buttons lose their skins.
  void release();

  // Dressed now and at every change of the palette, until it goes.
  void dress(wxWindow* window);

  void add_button(s_system_button* button);
  void remove_button(s_system_button* button);

private:
  void on_palette_changed();
  void apply(wxWindow* window);
  bool has_colors() const;
  void skin_buttons();

  s_resources::i_theme_mgr* m_manager = nullptr;
  std::vector<wxWindow*> m_windows;
  std::map<s_system_button*, std::unique_ptr<s_resources::s_windows_btn>> m_buttons;
};

// The library's look.
s_system_look& system_look();

} // namespace s_core::s_dlgpack
