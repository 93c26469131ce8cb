#pragma once
#include <cstdint>
#include <span>

// The resources built into the theme module: its pictures (packed bitmaps, as
// bitmap resources hold them) and its font descriptions (UTF-8 XML texts that
// end with a NUL byte), found by type and number as the module's own
// resources are. Being part of the module, they need no module handle.
namespace s_core::s_resources::s_carbon {

enum class e_resource_type { bitmap, xml };

// The bytes of the resource; empty when the module has none of that type and number.
std::span<const uint8_t> find_resource(e_resource_type type, int id);

} // namespace s_core::s_resources::s_carbon
