/*
 * Builds the carbon module's art files into its read-only data when it compiles, and finds them
 * again by type and number. One list, CARBON_RESOURCES, is expanded twice. The first expansion,
 * with CARBON_DECLARE, emits for each file an assembler block that includes the file between two
 * hidden symbols marking its start and end, in a 4-byte-aligned section named after the type. The
 * second, with CARBON_ENTRY, turns the same list into a table of those bounds, which find_resource
 * scans. Because both expansions take the same list, a file added to it gets both its data and its
 * table row.
 */
#include "themes/carbon/carbon_resources.h"

// The files of art/ (made by tools/carbon-artwork.py) assembled into the
// module's read-only data. KVR_CARBON_ART is that folder. A bitmap file is
// built in without its 14-byte file header, which leaves the packed bitmap; a
// description gets a NUL byte after it.
// clang-format off
#define CARBON_EMBED(type, id, file, skip, tail)                                                    \
  __asm__(".pushsection .rodata.carbon_" #type ",\"a\",@progbits\n"                                 \
          ".balign 4\n"                                                                             \
          ".globl carbon_" #type "_" #id "\n"                                                       \
          ".hidden carbon_" #type "_" #id "\n"                                                      \
          "carbon_" #type "_" #id ":\n"                                                             \
          ".incbin \"" KVR_CARBON_ART "/" file "\", " #skip "\n"                                    \
          tail                                                                                      \
          ".globl carbon_" #type "_" #id "_end\n"                                                   \
          ".hidden carbon_" #type "_" #id "_end\n"                                                  \
          "carbon_" #type "_" #id "_end:\n"                                                         \
          ".popsection\n");                                                                         \
  extern "C" __attribute__((visibility("hidden"))) const uint8_t carbon_##type##_##id[];            \
  extern "C" __attribute__((visibility("hidden"))) const uint8_t carbon_##type##_##id##_end[];

// Nothing is appended to a bitmap, so its span is the file's size less 14 bytes and its end symbol
// sits right after the last byte of the file.
#define CARBON_EMBED_bitmap(id, file) CARBON_EMBED(bitmap, id, file, 14, "")
// A description is taken whole, and its zero byte lies before the end symbol. The span therefore
// includes the terminator: begin can be read as a C string, and size() counts one byte more than
// the text.
#define CARBON_EMBED_xml(id, file) CARBON_EMBED(xml, id, file, 0, ".byte 0\n")
// Token pasting chooses the bitmap or xml form from the list's type column. A type without a
// CARBON_EMBED_ form does not compile.
#define CARBON_DECLARE(type, id, file) CARBON_EMBED_##type(id, file)
// Names the same symbols the declaration made, and the type token must also be an e_resource_type
// member. The trailing comma lets the list expand straight into an array initialiser.
#define CARBON_ENTRY(type, id, file)                                                                         \
  {e_resource_type::type, id, carbon_##type##_##id, carbon_##type##_##id##_end},

// The module's resources by type, number and file.
#define CARBON_RESOURCES(X)                                                                                  \
  X(bitmap, 103, "alpha_icon_big.bmp")                                                                       \
  X(bitmap, 139, "alpha_btn_small.bmp")                                                                      \
  X(bitmap, 140, "alpha_groupbox.bmp")                                                                       \
  X(bitmap, 146, "alpha_tab.bmp")                                                                            \
  X(bitmap, 165, "alpha_tooltip.bmp")                                                                        \
  X(bitmap, 105, "icon_big_disabled.bmp")                                                                    \
  X(bitmap, 107, "icon_big_normal.bmp")                                                                      \
  X(bitmap, 126, "btn_small_day.bmp")                                                                        \
  X(bitmap, 129, "btn_small_dusk.bmp")                                                                       \
  X(bitmap, 135, "btn_small_night.bmp")                                                                      \
  X(bitmap, 134, "btn_small_nightinv.bmp")                                                                   \
  X(bitmap, 141, "groupbox_day.bmp")                                                                         \
  X(bitmap, 142, "groupbox_dusk.bmp")                                                                        \
  X(bitmap, 145, "groupbox_night.bmp")                                                                       \
  X(bitmap, 144, "groupbox_nightinv.bmp")                                                                    \
  X(bitmap, 166, "tooltip_day.bmp")                                                                          \
  X(bitmap, 162, "tooltip_dusk.bmp")                                                                         \
  X(bitmap, 163, "tooltip_night.bmp")                                                                        \
  X(bitmap, 164, "tooltip_nightinv.bmp")                                                                     \
  X(bitmap, 147, "tab_day.bmp")                                                                              \
  X(bitmap, 148, "tab_dusk.bmp")                                                                             \
  X(bitmap, 149, "tab_night.bmp")                                                                            \
  X(bitmap, 150, "tab_nightinv.bmp")                                                                         \
  X(bitmap, 127, "chkbx_small_day.bmp")                                                                      \
  X(bitmap, 130, "chkbx_small_dusk.bmp")                                                                     \
  X(bitmap, 137, "chkbx_small_night.bmp")                                                                    \
  X(bitmap, 136, "chkbx_small_nightinv.bmp")                                                                 \
  X(bitmap, 128, "bkg_small_day.bmp")                                                                        \
  X(bitmap, 131, "bkg_small_dusk.bmp")                                                                       \
  X(bitmap, 132, "bkg_small_night.bmp")                                                                      \
  X(bitmap, 133, "bkg_small_nightinv.bmp")                                                                   \
  X(bitmap, 115, "alpha_sys_font.bmp")                                                                       \
  X(bitmap, 111, "alpha_sns_font_14.bmp")                                                                    \
  X(bitmap, 112, "alpha_sns_font_18.bmp")                                                                    \
  X(bitmap, 156, "alpha_sns_font_18_conture.bmp")                                                            \
  X(bitmap, 113, "alpha_sns_font_36.bmp")                                                                    \
  X(bitmap, 155, "alpha_sns_font_36_conture.bmp")                                                            \
  X(bitmap, 114, "alpha_sns_font_72.bmp")                                                                    \
  X(bitmap, 154, "alpha_sns_font_72_conture.bmp")                                                            \
  X(bitmap, 110, "sys_font.bmp")                                                                             \
  X(bitmap, 116, "sns_font_14.bmp")                                                                          \
  X(bitmap, 117, "sns_font_18.bmp")                                                                          \
  X(bitmap, 118, "sns_font_36.bmp")                                                                          \
  X(bitmap, 119, "sns_font_72.bmp")                                                                          \
  X(xml, 124, "sys_font.xml")                                                                                \
  X(xml, 125, "sns_font_14.xml")                                                                             \
  X(xml, 121, "sns_font_18.xml")                                                                             \
  X(xml, 122, "sns_font_36.xml")                                                                             \
  X(xml, 123, "sns_font_72.xml")

// Emits every block and its two extern "C" declarations at file scope, ahead of the table that
// takes their addresses. Hidden visibility keeps these names out of the module's exported symbols.
CARBON_RESOURCES(CARBON_DECLARE)

// clang-format on

namespace s_core::s_resources::s_carbon {
namespace {

// One resource: its type and number as the list gives them, and the half-open byte range from
// begin up to end.
struct s_embedded {
  e_resource_type type;
  int id;
  const uint8_t* begin;
  const uint8_t* end;
};

// Rows are in the list's order, which is not sorted by number, so lookups scan it. No number
// appears twice in the list, across both types, so at most one row matches a type and number.
const s_embedded embedded[] = {CARBON_RESOURCES(CARBON_ENTRY)};

} // namespace

// Both type and number must match. Asking for bitmap 124 finds nothing, because 124 is listed as
// xml. The scan covers all 49 rows at worst.
std::span<const uint8_t> find_resource(e_resource_type type, int id) {
  for (const s_embedded& r : embedded)
    if (r.type == type && r.id == id)
      return {r.begin, r.end};
  // An unknown type or number gives a default span with null data and size 0, which a caller can
  // test with empty().
  return {};
}

} // namespace s_core::s_resources::s_carbon
