/*
 * Loads the carbon theme's pictures and font texts once from the resources built into the module,
 * each into a table keyed by its own name. set_variant then rebuilds the maps that hold one light
 * variant: logical names to table names, the reload flags, and the named and system colours.
 * Picture and handle lookups go in two steps: the logical name gives a table name, and the table
 * name gives what was loaded. Before init loads anything, every lookup returns null or false. done
 * and the destructor empty the handle table before the pictures, because a shared handle belongs
 * to its picture.
 */
#include "themes/carbon/s_carbon_theme.h"

#include <cstring>

#include "themes/carbon/carbon_resources.h"
#include "themes/carbon/carbon_tables.h"

namespace s_core::s_resources {

using namespace s_carbon;

namespace {

// Decodes the packed bitmap bytes of resource id into a handle; the callers treat a null handle as
// a resource that could not be loaded.
s_platform::h_bitmap load_bitmap(int id) {
  const std::span<const uint8_t> bytes = find_resource(e_resource_type::bitmap, id);
  return s_platform::load_packed_dib(bytes.data(), bytes.size());
}

// Gives a pointer to the mapped value, or null. A null name counts as absent and is never turned
// into a key, so a row whose mask is null finds no mask.
template <class Map> auto* find(Map& map, const wchar_t* name) {
  const auto it = name ? map.find(name) : map.end();
  return it == map.end() ? nullptr : &it->second;
}

} // namespace

s_carbon_theme::~s_carbon_theme() {
  release_bitmaps();
}

// Always returns true; with a variant outside 0 to 3, set_variant returns early and the logical
// names stay unset.
bool s_carbon_theme::init(int variant) {
  // A resource that cannot be loaded is left out: the theme then lacks its name.
  load_bitmaps();
  load_fonts();
  set_variant(variant);
  return true;
}

void s_carbon_theme::load_bitmaps() {
  for (const s_bitmap_row& row : bitmap_rows) {
    s_platform::h_bitmap color = load_bitmap(row.resource_id);
    if (!color)
      continue;
    // A handle-only row has no picture to own the bitmap, so the handle entry owns it (true) and
    // deletes it.
    if (row.tables == e_tables::handle) {
      m_handles[row.name] = std::make_unique<s_hbitmap_resource>(color, true);
      continue;
    }
    // A picture whose mask is missing is opaque.
    s_bitmap_resource** mask = find(m_bitmaps, row.mask);
    // The mask is a picture loaded by an earlier row: btn_small_day (126) uses alpha_btn_small
    // (139), which is the second row.
    s_bitmap_resource* picture = s_bitmap_resource::create(color, mask ? *mask : nullptr);
    if (!picture)
      continue;
    // If a name recurs, the earlier picture's reference is released before the new one takes the
    // slot.
    s_bitmap_resource*& slot = m_bitmaps[row.name];
    safe_release(slot);
    slot = picture;
    if (row.tables == e_tables::shared) {
      // The handle entry is not the owner (false): the picture holds the same bitmap, and
      // release_bitmaps clears the handles first.
      m_handles[row.name] = std::make_unique<s_hbitmap_resource>(color, false);
    } else if (row.tables == e_tables::separate) {
      // A second copy of the resource, owned by its handle entry; if this load fails, the name is
      // only in the bitmap table.
      if (s_platform::h_bitmap own = load_bitmap(row.resource_id))
        m_handles[row.name] = std::make_unique<s_hbitmap_resource>(own, true);
    }
  }
}

void s_carbon_theme::load_fonts() {
  for (const s_font_row& row : font_rows) {
    const std::span<const uint8_t> bytes = find_resource(e_resource_type::xml, row.resource_id);
    if (bytes.empty())
      continue;
    // The text ends at its NUL byte.
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    // The length stops at the first NUL byte, or covers the whole span if there is none: bytes
    // "abc\0" (size 4) give length 3.
    const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - bytes.data()) : bytes.size();
    m_fonts[row.name].assign(reinterpret_cast<const char*>(bytes.data()), length);
  }
}

void s_carbon_theme::release_bitmaps() {
  // Handles first: those shared with pictures are not theirs to delete.
  m_handles.clear();
  for (auto& [name, picture] : m_bitmaps)
    picture->release();
  m_bitmaps.clear();
}

// Afterwards bitmap_resource, get_hbitmap and font_xml return null until init loads again.
void s_carbon_theme::done() {
  release_bitmaps();
  m_bitmap_names.clear();
  m_fonts.clear();
}

unsigned char s_carbon_theme::variant_count() {
  return s_carbon::variant_count;
}

void s_carbon_theme::set_variant(int variant) {
  if (variant < 0 || variant >= s_carbon::variant_count)
    return;
  const size_t v = size_t(variant);
  // m_handle_names is not cleared; every variant assigns the same logical names, so each one is
  // overwritten.
  m_bitmap_names.clear();
  m_bitmap_flags.clear();
  for (const s_fixed_picture& fixed : fixed_pictures)
    m_bitmap_names[fixed.logical] = fixed.name;
  // A row can feed both maps. bmp_chkbx_small goes to handles only, so at variant 2 its handle
  // name is chkbx_small_night.
  for (const s_variant_picture& picture : variant_pictures) {
    if (picture.bitmap)
      m_bitmap_names[picture.logical] = picture.names[v];
    if (picture.handle)
      m_handle_names[picture.logical] = picture.names[v];
  }
  for (const wchar_t* font : font_pictures)
    m_bitmap_names[font] = font;
  for (const s_flag_row& flag : flag_rows)
    m_bitmap_flags[flag.logical] = {flag.recreate, flag.reload};

  m_colors.clear();
  for (const s_named_color& color : named_colors)
    m_colors[color.name] = color.colors[v];
  m_system_colors.clear();
  for (const s_system_color& color : system_colors) {
    const s_platform::s_rgb& c = color.colors[v];
    m_system_colors[color.index] = s_platform::rgb(c.r, c.g, c.b);
  }
}

// At variant 1, bmp_tab gives tab_dusk, which gives that picture. Either step missing gives null.
i_bitmap_resource* s_carbon_theme::bitmap_resource(const wchar_t* name) {
  const std::wstring* table_name = find(m_bitmap_names, name);
  s_bitmap_resource** picture = table_name ? find(m_bitmaps, table_name->c_str()) : nullptr;
  return picture ? *picture : nullptr;
}

// Gives false for a logical name with no flags row; null out-pointers are skipped.
bool s_carbon_theme::bitmap_flags(const wchar_t* name, bool* recreate, bool* reload) {
  const std::pair<bool, bool>* flags = find(m_bitmap_flags, name);
  if (!flags)
    return false;
  if (recreate)
    *recreate = flags->first;
  if (reload)
    *reload = flags->second;
  return true;
}

// The width and height are the ones the entry recorded when it was made.
s_platform::h_bitmap s_carbon_theme::get_hbitmap(const wchar_t* name, int* width, int* height) {
  const std::wstring* table_name = find(m_handle_names, name);
  std::unique_ptr<s_hbitmap_resource>* entry = table_name ? find(m_handles, table_name->c_str()) : nullptr;
  if (!entry)
    return nullptr;
  if (width)
    *width = (*entry)->width();
  if (height)
    *height = (*entry)->height();
  return (*entry)->handle();
}

// The table has no rows for indices 25, 26 or 29, or for any index above 30; these give false and
// leave *color alone.
bool s_carbon_theme::system_color(int index, s_platform::colorref* color) {
  const auto it = m_system_colors.find(index);
  if (it == m_system_colors.end())
    return false;
  if (color)
    *color = it->second;
  return true;
}

// An unknown name gives opaque white rather than a failure.
s_colors::tpl_s_color<uint8_t> s_carbon_theme::get_color(const wchar_t* name) {
  const s_colors::tpl_s_color<uint8_t>* color = find(m_colors, name);
  return color ? *color : s_colors::tpl_s_color<uint8_t>{255, 255, 255, 255};
}

// The length leaves out the NUL. The pointer stays valid until m_fonts changes, that is, until
// done or load_fonts runs.
const char* s_carbon_theme::font_xml(const wchar_t* name, int* length) {
  const std::string* text = find(m_fonts, name);
  if (!text)
    return nullptr;
  if (length)
    *length = int(text->size());
  return text->c_str();
}

} // namespace s_core::s_resources
