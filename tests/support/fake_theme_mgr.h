#pragma once
#include <map>
#include <string>
#include <vector>

#include "shared/i_theme_mgr.h"

namespace s_core::s_test {

// A theme manager without a theme module: the bitmaps, fonts, tiled pictures
// and colours a test gives it, handed out by name and borrowed as the real
// manager hands them out (no reference added). Unknown names give null, and
// opaque white for a colour, as the theme does. Picture requests, releases
// and cleared unions are recorded for the test to answer, and so are
// loader starts and screenshots. load_theme succeeds; the variant is stored
// (set_variant fires the theme delegate); four variants.
class s_fake_theme_mgr : public s_resources::i_theme_mgr {
public:
  struct s_picture_request {
    std::wstring path;
    s_resources::i_callback_bitmap_loader* callback = nullptr;
    int width = 0;
    int height = 0;
  };

  s_fake_theme_mgr() = default;
  ~s_fake_theme_mgr() override {
    forget(m_bitmaps);
    forget(m_unions);
    forget(m_fonts);
  }

  // Each takes a reference to the object, letting an earlier one of the name go.
  void add_bitmap(const std::wstring& name, s_graph::i_bitmap* bitmap) { keep(m_bitmaps, name, bitmap); }
  void add_union(const std::wstring& name, s_graph::i_bitmap_union* bitmap) { keep(m_unions, name, bitmap); }
  void add_font(const std::wstring& name, s_graph::i_font* font) { keep(m_fonts, name, font); }
  void add_color(const std::wstring& name, s_colors::tpl_s_color<uint8_t> color) { m_colors[name] = color; }

  const std::vector<s_picture_request>& picture_requests() const { return m_requests; }
  const std::vector<std::wstring>& released_pictures() const { return m_released; }
  const std::vector<std::wstring>& cleared_unions() const { return m_cleared; }
  const std::vector<s_graph::i_double_buffer*>& loader_starts() const { return m_loader_starts; }
  const std::vector<std::wstring>& screenshots() const { return m_screenshots; }

  void done() override {}
  bool load_theme(const wchar_t*) override { return true; }
  void reset_variant() override { set_variant(0); }
  void set_variant(uint8_t variant) override {
    m_variant = variant;
    m_theme_delegate.invoke(variant);
  }
  uint8_t variant() override { return m_variant; }
  uint8_t variant_count() override { return 4; }
  s_graph::i_bitmap* get_bitmap(const wchar_t* name) override { return find(m_bitmaps, name); }
  s_platform::h_bitmap get_hbitmap(const wchar_t*, int*, int*) override { return nullptr; }
  void request_picture(const wchar_t* path, s_resources::i_callback_bitmap_loader* callback, int width,
                       int height) override {
    m_requests.push_back({path ? path : L"", callback, width, height});
  }
  void release_picture(const wchar_t* path) override { m_released.emplace_back(path ? path : L""); }
  s_graph::i_bitmap_union* get_union_bitmap(const wchar_t* name, s_resources::i_bitmap_resource*) override {
    return find(m_unions, name);
  }
  void clear_union_bitmap(const wchar_t* name) override { m_cleared.emplace_back(name ? name : L""); }
  s_graph::i_font* get_font(const wchar_t* name) override { return find(m_fonts, name); }
  s_colors::tpl_s_color<uint8_t> get_color(const wchar_t* name) override {
    const auto it = m_colors.find(name ? name : L"");
    return it != m_colors.end() ? it->second : s_colors::tpl_s_color<uint8_t>{255, 255, 255, 255};
  }
  s_resources::s_theme_delegate* theme_delegate() override { return &m_theme_delegate; }
  void start_loader(s_graph::i_double_buffer* surface) override { m_loader_starts.push_back(surface); }
  void save_screenshot(const wchar_t* jpeg_path, s_graph::i_gl_target*, int, int) override {
    m_screenshots.emplace_back(jpeg_path ? jpeg_path : L"");
  }
  s_resources::s_system_palette* system_palette() override { return &m_palette; }

private:
  template <class T> static void keep(std::map<std::wstring, T*>& held, const std::wstring& name, T* object) {
    if (object)
      object->add_ref();
    T*& slot = held[name];
    safe_release(slot);
    slot = object;
  }
  template <class T> static T* find(const std::map<std::wstring, T*>& held, const wchar_t* name) {
    const auto it = held.find(name ? name : L"");
    return it != held.end() ? it->second : nullptr;
  }
  template <class T> static void forget(std::map<std::wstring, T*>& held) {
    for (auto& [name, object] : held)
      safe_release(object);
    held.clear();
  }

  std::map<std::wstring, s_graph::i_bitmap*> m_bitmaps;
  std::map<std::wstring, s_graph::i_bitmap_union*> m_unions;
  std::map<std::wstring, s_graph::i_font*> m_fonts;
  std::map<std::wstring, s_colors::tpl_s_color<uint8_t>> m_colors;
  std::vector<s_picture_request> m_requests;
  std::vector<std::wstring> m_released;
  std::vector<std::wstring> m_cleared;
  std::vector<s_graph::i_double_buffer*> m_loader_starts;
  std::vector<std::wstring> m_screenshots;
  s_resources::s_theme_delegate m_theme_delegate;
  s_resources::s_system_palette m_palette;
  uint8_t m_variant = 0;
};

} // namespace s_core::s_test
