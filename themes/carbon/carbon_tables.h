#pragma once
#include <array>
#include <cstdint>

#include "platform/gdi_bitmap.h"
#include "shared/tpl_s_color.h"

// What the carbon theme holds: its pictures with their resource ids, masks and
// tables, its font descriptions, and per light variant (day, dusk, night,
// night inverse) the pictures behind the logical names and the colours.
namespace s_core::s_resources::s_carbon {

constexpr int variant_count = 4;

// Which tables a picture goes into. `shared`: the bitmap table's picture and
// the handle table's entry are one bitmap, which the picture owns; `separate`:
// the resource is loaded once for each table.
enum class e_tables { bitmap, handle, shared, separate };

struct s_bitmap_row {
  const wchar_t* name;
  int resource_id;
  const wchar_t* mask; // a bitmap-table name loaded earlier, or null
  e_tables tables;
};

// In loading order: every mask comes before the pictures that use it.
extern const std::array<s_bitmap_row, 47> bitmap_rows;

struct s_font_row {
  int resource_id;
  const wchar_t* name;
};

extern const std::array<s_font_row, 5> font_rows;

// The font pictures: each is its own logical name.
extern const std::array<const wchar_t*, 8> font_pictures;

// Logical names whose picture does not change with the variant.
struct s_fixed_picture {
  const wchar_t* logical;
  const wchar_t* name;
};

extern const std::array<s_fixed_picture, 2> fixed_pictures;

struct s_variant_picture {
  const wchar_t* logical;
  bool bitmap; // a logical bitmap name
  bool handle; // a logical handle name
  std::array<const wchar_t*, variant_count> names;
};

extern const std::array<s_variant_picture, 6> variant_pictures;

// The logical names whose texture is made again (recreate) or whose pixels
// are uploaded again (reload) when the variant changes.
struct s_flag_row {
  const wchar_t* logical;
  bool recreate;
  bool reload;
};

extern const std::array<s_flag_row, 15> flag_rows;

struct s_named_color {
  const wchar_t* name;
  std::array<s_colors::tpl_s_color<uint8_t>, variant_count> colors;
};

extern const std::array<s_named_color, 26> named_colors;

// Indices of the system's colour table (0 scroll bar ... 30 menu bar).
struct s_system_color {
  int index;
  std::array<s_platform::s_rgb, variant_count> colors;
};

extern const std::array<s_system_color, 28> system_colors;

} // namespace s_core::s_resources::s_carbon
