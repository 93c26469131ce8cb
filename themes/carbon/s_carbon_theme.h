#pragma once
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "shared/i_theme.h"
#include "themes/carbon/s_hbitmap_resource.h"
#include "themes/pictures/s_bitmap_resource.h"

namespace s_core::s_resources {

// The carbon theme ("Metallic"): four light variants over the pictures, font
// descriptions and colours built into its module. No lock: the theme manager
// calls it from one thread at a time.
class s_carbon_theme final : public i_theme {
public:
  using bitmap_table = std::unordered_map<std::wstring, s_bitmap_resource*>;
  using handle_table = std::unordered_map<std::wstring, std::unique_ptr<s_hbitmap_resource>>;

  s_carbon_theme() = default;

  bool init(int variant) override;
  void done() override;
  unsigned char variant_count() override;
  // Variants other than 0 to 3 change nothing.
  void set_variant(int variant) override;
  i_bitmap_resource* bitmap_resource(const wchar_t* name) override;
  bool bitmap_flags(const wchar_t* name, bool* recreate, bool* reload) override;
  s_platform::h_bitmap get_hbitmap(const wchar_t* name, int* width, int* height) override;
  bool system_color(int index, s_platform::colorref* color) override;
  s_colors::tpl_s_color<uint8_t> get_color(const wchar_t* name) override;
  const char* font_xml(const wchar_t* name, int* length) override;

  // The pictures by their table names, as loaded.
  const bitmap_table& bitmaps() const { return m_bitmaps; }
  const handle_table& handles() const { return m_handles; }

private:
  ~s_carbon_theme() override;

  void load_bitmaps();
  void load_fonts();
  void release_bitmaps();

  // One reference per picture.
  bitmap_table m_bitmaps;
  handle_table m_handles;
  // Logical names to table names, and the logical names' flags (recreate,
  // reload), for the current variant.
  std::unordered_map<std::wstring, std::wstring> m_bitmap_names;
  std::unordered_map<std::wstring, std::pair<bool, bool>> m_bitmap_flags;
  std::unordered_map<std::wstring, std::wstring> m_handle_names;
  std::unordered_map<std::wstring, std::string> m_fonts;
  std::unordered_map<std::wstring, s_colors::tpl_s_color<uint8_t>> m_colors;
  std::map<int, s_platform::colorref> m_system_colors;
};

} // namespace s_core::s_resources
