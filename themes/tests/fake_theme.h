#pragma once
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/gdi_bitmap.h"
#include "shared/i_theme.h"
#include "themes/pictures/s_bitmap_resource.h"

namespace s_core::s_test {

// A theme that holds what a test gives it, per variant, and counts every
// call by operation, and lookups also by name ("bitmap_resource:skin").
// Names without flags are unknown to bitmap_flags, as in a real theme.
class s_fake_theme final : public s_resources::i_theme {
public:
  // variants is only reported by variant_count; set_variant does not check against it.
  explicit s_fake_theme(unsigned char variants = 4) : m_variants(variants) {}
  ~s_fake_theme() override {
    // Releases any pictures that done did not, before the callback runs.
    drop_pictures();
    if (on_destroyed)
      on_destroyed();
  }

  // A width x height picture of one colour behind the name in the variant.
  void add_picture(const std::wstring& name, int variant, int width, int height, s_platform::s_rgb color) {
    s_platform::h_bitmap dib = s_platform::create_dib_section(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Each pixel is stored blue, green, red at y * stride + x * 3.
        uint8_t* p = dib->bits.data() + dib->stride * size_t(y) + size_t(x) * 3;
        p[0] = color.b;
        p[1] = color.g;
        p[2] = color.r;
      }
    // operator[] inserts an empty slot for a new key; a picture already under this name and
    // variant is released before the new one takes its place.
    s_resources::i_bitmap_resource*& slot = m_pictures[{name, variant}];
    safe_release(slot);
    slot = s_resources::s_bitmap_resource::create(dib, nullptr);
  }
  void set_flags(const std::wstring& name, bool recreate, bool reload) { m_flags[name] = {recreate, reload}; }
  void add_color(const std::wstring& name, int variant, s_colors::tpl_s_color<uint8_t> color) {
    m_colors[{name, variant}] = color;
  }
  void add_system_color(int index, int variant, s_platform::colorref color) {
    m_system_colors[{index, variant}] = color;
  }
  void add_font(const std::wstring& name, std::string xml) { m_fonts[name] = std::move(xml); }

  int calls(const std::wstring& what) const {
    const auto it = m_calls.find(what);
    return it != m_calls.end() ? it->second : 0;
  }
  int current_variant() const { return m_variant; }

  // Run when the object goes (a module's theme tells its test so).
  std::function<void()> on_destroyed;

  bool init(int variant) override {
    count(L"init");
    m_variant = variant;
    // The variant is recorded even when init_result makes init fail, so later lookups use it.
    return init_result;
  }
  void done() override {
    count(L"done");
    drop_pictures();
  }
  unsigned char variant_count() override { return m_variants; }
  void set_variant(int variant) override {
    count(L"set_variant");
    m_variant = variant;
  }
  s_resources::i_bitmap_resource* bitmap_resource(const wchar_t* name) override {
    count(L"bitmap_resource:", name);
    return picture(name);
  }
  bool bitmap_flags(const wchar_t* name, bool* recreate, bool* reload) override {
    count(L"bitmap_flags:", name);
    const auto it = m_flags.find(name);
    // Outputs are written only for names given to set_flags; other names return false and leave
    // recreate and reload untouched.
    if (it == m_flags.end())
      return false;
    *recreate = it->second.first;
    *reload = it->second.second;
    return true;
  }
  s_platform::h_bitmap get_hbitmap(const wchar_t* name, int* width, int* height) override {
    count(L"get_hbitmap:", name);
    s_resources::i_bitmap_resource* found = picture(name);
    // Width and height stay unwritten when nothing is stored under the name for the current
    // variant.
    if (!found)
      return nullptr;
    *width = found->width();
    *height = found->height();
    return found->hbitmap();
  }
  bool system_color(int index, s_platform::colorref* color) override {
    const auto it = m_system_colors.find({index, m_variant});
    if (it == m_system_colors.end())
      return false;
    *color = it->second;
    return true;
  }
  s_colors::tpl_s_color<uint8_t> get_color(const wchar_t* name) override {
    const auto it = m_colors.find({name, m_variant});
    // Unknown names, or names missing in this variant, give opaque white.
    return it != m_colors.end() ? it->second : s_colors::tpl_s_color<uint8_t>{255, 255, 255, 255};
  }
  const char* font_xml(const wchar_t* name, int* length) override {
    count(L"font_xml:", name);
    const auto it = m_fonts.find(name);
    if (it == m_fonts.end())
      return nullptr;
    *length = int(it->second.size());
    // The pointer and length stay valid until add_font replaces that name or the theme is
    // destroyed.
    return it->second.c_str();
  }

  bool init_result = true;

private:
  // Counts the bare operation and, for a non-empty name, also operation plus name, e.g.
  // bitmap_resource:skin.
  void count(const std::wstring& what, const wchar_t* name = L"") {
    ++m_calls[what];
    if (*name)
      ++m_calls[what + name];
  }
  s_resources::i_bitmap_resource* picture(const wchar_t* name) const {
    const auto it = m_pictures.find({name, m_variant});
    return it != m_pictures.end() ? it->second : nullptr;
  }
  void drop_pictures() {
    for (auto& [key, found] : m_pictures)
      safe_release(found);
    m_pictures.clear();
  }

  unsigned char m_variants;
  int m_variant = 0;
  std::map<std::pair<std::wstring, int>, s_resources::i_bitmap_resource*> m_pictures; // one reference each
  std::map<std::wstring, std::pair<bool, bool>> m_flags;
  std::map<std::pair<std::wstring, int>, s_colors::tpl_s_color<uint8_t>> m_colors;
  std::map<std::pair<int, int>, s_platform::colorref> m_system_colors;
  std::map<std::wstring, std::string> m_fonts;
  std::map<std::wstring, int> m_calls;
};

} // namespace s_core::s_test
