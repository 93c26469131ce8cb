/*
 * Keeps one theme module and its theme object and builds the resources drawn from it. load_theme
 * resolves and opens the module, asks it for a theme object and attaches that; bitmaps and fonts
 * are then made on first request and cached by name. set_variant refills both caches from the
 * theme and then invokes the delegate, whose first subscriber reskins the manager's own buttons.
 * start_loader gives the loader and save_screenshot the drawing surface. done tears everything
 * down with the loader first, and a process-wide pointer lets create_system_button reach the
 * newest manager.
 */
#include "themes/manager/s_theme_res_mgr.h"

#include <atomic>
#include <new>

#include "platform/paths.h"
#include "platform/utf16.h"
#include "shared/i_double_buffer.h"
#include "shared/i_gl_target.h"
#include "shared/s_logger.h"
#include "shared/theme_module.h"
#include "themes/fonts/font_description.h"
#include "themes/pictures/frame_capture.h"
#include "themes/pictures/picture_file.h"
#include "themes/pictures/picture_upload.h"
#include "themes/themes.h"

namespace s_core::s_resources {
using namespace s_logger;
using s_graph::i_bitmap;
using s_graph::i_font;

namespace {

// The process's manager: the newest one made, until it goes.
std::atomic<s_theme_res_mgr*> g_manager{nullptr};

} // namespace

s_theme_res_mgr::s_theme_res_mgr(std::wstring program_folder, bool change_syscolors)
    : m_program_folder(std::move(program_folder)), m_change_syscolors(change_syscolors) {
  // The manager's own subscriber comes first: skins are new before anybody
  // repaints.
  m_theme_delegate.add(new tpl_s_methode_delegate_object1<s_theme_res_mgr, unsigned char>(
      this, &s_theme_res_mgr::on_theme_changed));
}

s_theme_res_mgr::~s_theme_res_mgr() {
  done();
  s_theme_res_mgr* self = this;
  // The pointer is cleared only when it still names this manager, so a newer manager stays
  // registered.
  g_manager.compare_exchange_strong(self, nullptr);
}

void s_theme_res_mgr::done() {
  if (m_done)
    return;
  // The destructor calls done again; this flag makes that second call do nothing.
  m_done = true;
  // Callbacks on the loader thread may reach the tiled pictures.
  m_loader.stop();
  m_buttons.clear();
  if (m_theme)
    m_theme->done();
  release_theme();
  m_unions.release_all();
  for (auto& [name, font] : m_fonts)
    safe_release(font);
  m_fonts.clear();
  for (auto& [name, entry] : m_bitmaps)
    safe_release(entry.bitmap);
  m_bitmaps.clear();
  // Closed only after the theme object is released, since that object's code lives in the module.
  m_module.close();
  if (m_change_syscolors)
    m_palette.set({});
  safe_release(m_surface);
}

bool s_theme_res_mgr::load_theme(const wchar_t* module_path) {
  const std::wstring path = module_path ? module_path : L"";
  // One theme per manager, and none after done.
  if (m_done || m_theme) {
    log_f(L"Theme not loaded: '%s' (%s)", L"", 0, ERROR, path.c_str(),
          m_done ? L"the manager has ended" : L"a theme is loaded already");
    return false;
  }
  std::wstring file;
  // The path is resolved against the program folder's themes/ and may be refused there.
  if (!s_platform::resolve_module_file(m_program_folder, path, L"themes", file)) {
    log_f(L"Module path refused: '%s'", L"", 0, ERROR, path.c_str());
    return false;
  }
  if (!m_module.open(file)) {
    log_f(L"Cannot find module theme:'%s'", L"", 0, ERROR, path.c_str());
    log_f(L"Loader error: '%s'", L"", 0, ERROR, m_module.error().c_str());
    return false;
  }
  const auto create = m_module.function<create_theme_object_fn>("create_theme_object");
  if (!create) {
    log_s(L"Cannot find: 'create_theme_object'", L"", 0, ERROR);
    m_module.close();
    return false;
  }
  i_theme* theme = create();
  if (!theme) {
    log_s(L"Cannot create theme object", L"", 0, ERROR);
    m_module.close();
    return false;
  }
  // attach_theme takes over the object's reference whether or not it succeeds.
  return attach_theme(theme);
}

bool s_theme_res_mgr::attach_theme(i_theme* theme) {
  if (!theme)
    return false;
  if (m_done || m_theme) {
    theme->release();
    return false;
  }
  m_theme = theme;
  m_variant = 0;
  // When init fails the theme stays held, so a later load_theme is refused.
  return m_theme->init(0);
}

void s_theme_res_mgr::release_theme() {
  if (!m_theme)
    return;
  // Read before the release: a count of 1 means the manager held the last reference; any other
  // count leaves holders whose calls still need the module's code.
  const int32_t count = m_theme->ref_count();
  safe_release(m_theme);
  if (count != 1) {
    // Somebody still holds the object: its code must stay mapped.
    log_f(L"Leak theme object, cnt ref: '%d'", L"", 0, FATAL, int(count));
    m_module.keep_loaded();
  }
}

uint8_t s_theme_res_mgr::variant_count() {
  return m_theme ? m_theme->variant_count() : 0;
}

void s_theme_res_mgr::set_variant(uint8_t variant) {
  // With 3 variants, 0 to 2 are taken and 3 is refused; with no theme the count is 0 and every
  // variant is refused.
  if (!m_theme || variant >= m_theme->variant_count()) {
    log_f(L"Theme variant refused: '%d' (the theme has %d)", L"", 0, WARNING, int(variant),
          int(variant_count()));
    return;
  }
  m_theme->set_variant(variant);
  m_variant = variant;
  // Each cached bitmap is refilled as its flags ask, then each font takes its atlases again from
  // the bitmap cache.
  for (auto& [name, entry] : m_bitmaps)
    fill(name, entry);
  for (auto& [name, font] : m_fonts)
    take_atlases(name, font);
  if (m_change_syscolors)
    apply_system_colors();
  m_theme_delegate.invoke(variant);
}

// First use makes and uploads; later, recreate makes and uploads, reload only uploads, and neither
// flag does nothing.
bool s_theme_res_mgr::fill(const std::wstring& name, s_bitmap_entry& entry) {
  bool make = entry.recreate;
  bool upload = entry.recreate || entry.reload;
  if (!entry.bitmap) {
    entry.bitmap = s_graph::create_bitmap();
    if (!entry.bitmap)
      return false;
    make = upload = true;
  }
  if (!make && !upload)
    return true;
  // Called only while a theme is held: get_bitmap and set_variant check for one first.
  return fill_bitmap(entry.bitmap, m_theme->bitmap_resource(name.c_str()), make, upload);
}

i_bitmap* s_theme_res_mgr::get_bitmap(const wchar_t* name) {
  if (!name)
    return nullptr;
  if (const auto it = m_bitmaps.find(name); it != m_bitmaps.end())
    return it->second.bitmap;
  if (!m_theme)
    return nullptr;
  s_bitmap_entry entry;
  // False when the theme has no such bitmap; nothing is cached, so the next call asks the theme
  // again.
  if (!m_theme->bitmap_flags(name, &entry.recreate, &entry.reload))
    return nullptr;
  if (!fill(name, entry)) {
    safe_release(entry.bitmap);
    return nullptr;
  }
  // Only a filled bitmap is cached; its one reference goes over to the cache.
  m_bitmaps.emplace(name, entry);
  return entry.bitmap;
}

s_platform::h_bitmap s_theme_res_mgr::get_hbitmap(const wchar_t* name, int* width, int* height) {
  return m_theme && name ? m_theme->get_hbitmap(name, width, height) : nullptr;
}

void s_theme_res_mgr::take_atlases(const std::wstring& name, i_font* font) {
  font->set_text_bitmap(get_bitmap(name.c_str()));
  // The outline atlas is the text atlas's name plus "_conture": "menu" gives "menu_conture";
  // either bitmap is null when the theme has none.
  font->set_outline_bitmap(get_bitmap((name + L"_conture").c_str()));
}

i_font* s_theme_res_mgr::get_font(const wchar_t* name) {
  if (!name)
    return nullptr;
  if (const auto it = m_fonts.find(name); it != m_fonts.end())
    return it->second;
  if (!m_theme)
    return nullptr;
  i_font* font = s_graph::create_font();
  if (!font)
    return nullptr;
  font->set_name(s_platform::to_utf8(name).c_str());
  // A theme without the description gives a font without glyphs.
  int length = 0;
  const char* xml = m_theme->font_xml(name, &length);
  read_font_description(font, xml, length);
  take_atlases(name, font);
  // Cached even without glyphs, so a missing description is not read again.
  m_fonts.emplace(name, font);
  return font;
}

s_colors::tpl_s_color<uint8_t> s_theme_res_mgr::get_color(const wchar_t* name) {
  if (!m_theme || !name)
    return {255, 255, 255, 255};
  return m_theme->get_color(name);
}

void s_theme_res_mgr::start_loader(s_graph::i_double_buffer* surface) {
  // Only the first surface is taken; the reference added here is dropped in done.
  if (m_done || m_surface || !surface)
    return;
  surface->add_ref();
  m_surface = surface;
  if (!m_loader.start(surface))
    log_s(L"Cannot start the picture loader", L"", 0, ERROR);
}

void s_theme_res_mgr::save_screenshot(const wchar_t* jpeg_path, s_graph::i_gl_target* window, int, int) {
  const wchar_t* path = jpeg_path ? jpeg_path : L"";
  uint32_t error = 0;
  // The window's context, when a window is given, is made current before the frame is read.
  if (!m_surface || (window && !window->make_current(&error))) {
    log_f(L"Cannot save screenshot: '%s' (%s, err '%d')", L"", 0, ERROR, path,
          m_surface ? L"the window's context" : L"no drawing surface yet", int(error));
    return;
  }
  // The frame is read at the full size of the drawing surface.
  i_bitmap_resource* picture = capture_frame(m_surface->width(), m_surface->height());
  if (!picture)
    return;
  save_picture_jpeg(picture, path);
  picture->release();
}

void s_theme_res_mgr::apply_system_colors() {
  // An index the theme has no colour for keeps the toolkit's own.
  s_system_palette::colors colors{};
  for (int i = 0; i < s_system_palette::count; ++i)
    if (s_platform::colorref color = 0; m_theme->system_color(i, &color))
      colors[size_t(i)] = color;
  m_palette.set(colors);
}

void s_theme_res_mgr::on_theme_changed(unsigned char) {
  for (auto& button : m_buttons)
    button->load_skin();
}

s_windows_btn* s_theme_res_mgr::add_system_button() {
  // No button is made after done, or when the manager leaves system colours alone.
  if (!m_change_syscolors || m_done)
    return nullptr;
  auto button = std::make_unique<s_windows_btn>(this);
  button->load_skin();
  m_buttons.push_back(std::move(button));
  return m_buttons.back().get();
}

i_theme_mgr* create_theme_mgr(bool change_syscolors) {
  // The theme modules lie beside this library, in the program folder's themes/.
  static const int anchor = 0;
  auto* manager = new (std::nothrow) s_theme_res_mgr(s_platform::module_folder(&anchor), change_syscolors);
  // The newest manager replaces the last one as the one create_system_button reaches.
  if (manager)
    g_manager.store(manager);
  return manager;
}

s_windows_btn* create_system_button() {
  s_theme_res_mgr* manager = g_manager.load();
  return manager ? manager->add_system_button() : nullptr;
}

} // namespace s_core::s_resources
