/*
 * Keeps the library's single look, which holds a counted reference to the theme manager and
 * listens to its system palette's changed event. On each change it sets the program style from
 * eight palette colours, gives or takes away button skins by whether any palette entry has a
 * value, reloads the skins it keeps and recolours every dressed window tree. Windows stay tracked
 * until their destroy event, and buttons from their constructor to their destructor. The
 * destructor calls release, which does nothing when no manager is held.
 */
#include "dlgpack/ui/system_look.h"

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <algorithm>
#include <optional>

#include "dlgpack/framework/subscribe.h"
#include "dlgpack/ui/system_button.h"
#include "platform/wxdialogs/dib_image.h"
#include "platform/wxdialogs/program_style.h"
#include "shared/i_theme_mgr.h"
#include "themes/buttons/s_windows_btn.h"

namespace s_core::s_dlgpack {
namespace {

// System colour numbers of the palette.
constexpr int color_window = 5;
constexpr int color_window_text = 8;
constexpr int color_highlight = 13;
constexpr int color_highlight_text = 14;
constexpr int color_button_face = 15;
constexpr int color_button_shadow = 16;
constexpr int color_gray_text = 17;
constexpr int color_button_text = 18;

wxColour colour_of(const s_resources::s_system_palette* palette, int index) {
  s_resources::s_system_palette::colorref c = 0;
  if (!palette || !palette->color(index, &c))
    return wxNullColour; // the toolkit's own
  return s_dialogs::colour_of(c);
}

std::optional<uint32_t> palette_colour(const s_resources::s_system_palette& palette, int index) {
  s_resources::s_system_palette::colorref c = 0;
  // An entry the palette lacks becomes nullopt rather than colour 0.
  return palette.color(index, &c) ? std::optional<uint32_t>(c) : std::nullopt;
}

// The toolkit's own parts in the palette's colours.
s_dialogs::s_system_colours toolkit_colours(const s_resources::s_system_palette& palette) {
  const auto of = [&](int index) { return palette_colour(palette, index); };
  // Brace initialisation fills s_system_colours in member order, so this order must match its
  // declaration.
  return {of(color_button_face),   of(color_button_text), of(color_window),    of(color_window_text),
          of(color_button_shadow), of(color_gray_text),   of(color_highlight), of(color_highlight_text)};
}

bool is_field(wxWindow* window) {
  // Edit and list controls get the window colour, every other window the button face.
  return dynamic_cast<wxTextCtrl*>(window) || dynamic_cast<wxListCtrl*>(window) ||
         dynamic_cast<wxChoice*>(window) || dynamic_cast<wxListBox*>(window);
}

} // namespace

s_system_look& system_look() {
  static s_system_look look;
  return look;
}

s_system_look::s_system_look() = default;

s_system_look::~s_system_look() {
  release();
}

void s_system_look::take(s_resources::i_theme_mgr* manager) {
  // Only the first manager is kept; later calls, and a null manager, are ignored until release.
  if (m_manager || !manager)
    return;
  // This reference is balanced by safe_release in release().
  manager->add_ref();
  m_manager = manager;
  subscribe(m_manager->system_palette()->changed, this, &s_system_look::on_palette_changed);
  // Run once now, so the current palette applies without waiting for a change.
  on_palette_changed();
}

void s_system_look::release() {
  if (!m_manager)
    return;
  m_manager->system_palette()->changed.remove(this, &s_system_look::on_palette_changed);
  for (auto& [button, skin] : m_buttons) {
    // The button drops its pointer before the skin it points to is destroyed.
    button->set_skin(nullptr);
    skin.reset();
  }
  s_dialogs::set_program_style(nullptr);
  safe_release(m_manager);
}

void s_system_look::dress(wxWindow* window) {
  // A window dressed twice is ignored, so it gets one destroy handler.
  if (!window || std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
    return;
  m_windows.push_back(window);
  window->Bind(wxEVT_DESTROY, [this, window](wxWindowDestroyEvent& event) {
    // The check keeps removal to the dressed window itself; Skip lets other handlers see the
    // event.
    if (event.GetEventObject() == window)
      m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
    event.Skip();
  });
  apply(window);
}

void s_system_look::add_button(s_system_button* button) {
  // operator[] adds the button with a null skin; skin_buttons then gives it one if the palette has
  // colours.
  m_buttons[button];
  skin_buttons();
}

void s_system_look::remove_button(s_system_button* button) {
  // Erasing the entry destroys that button's skin with it.
  m_buttons.erase(button);
}

bool s_system_look::has_colors() const {
  if (!m_manager)
    return false;
  const auto& all = m_manager->system_palette()->all();
  // One entry with a value is enough to count as colours.
  return std::any_of(all.begin(), all.end(), [](const auto& c) { return c.has_value(); });
}

// Skins while the palette has colours, the toolkit's look otherwise.
void s_system_look::skin_buttons() {
  const bool skinned = has_colors();
  for (auto& [button, skin] : m_buttons) {
    // Existing skins are kept and only missing ones made, so a palette that gains colours skins
    // every button once.
    if (skinned && !skin) {
      skin = std::make_unique<s_resources::s_windows_btn>(m_manager);
      skin->load_skin();
      button->set_skin(skin.get());
    } else if (!skinned && skin) {
      button->set_skin(nullptr);
      skin.reset();
    }
  }
}

void s_system_look::on_palette_changed() {
  if (has_colors()) {
    const s_dialogs::s_system_colours colours = toolkit_colours(*m_manager->system_palette());
    s_dialogs::set_program_style(&colours);
  } else {
    s_dialogs::set_program_style(nullptr);
  }
  skin_buttons();
  // Every kept skin loads again after a change, including ones skin_buttons just made.
  for (auto& [button, skin] : m_buttons)
    if (skin) {
      skin->load_skin();
      button->skin_reloaded();
    }
  for (wxWindow* window : m_windows)
    apply(window);
}

void s_system_look::apply(wxWindow* window) {
  const s_resources::s_system_palette* palette = m_manager ? m_manager->system_palette() : nullptr;
  // The whole tree is recoloured, so a child added after dress keeps old colours until the next
  // change.
  window->SetBackgroundColour(colour_of(palette, is_field(window) ? color_window : color_button_face));
  window->SetForegroundColour(colour_of(palette, color_window_text));
  for (wxWindow* child : window->GetChildren())
    apply(child);
  window->Refresh();
}

} // namespace s_core::s_dlgpack
