#include "themes/manager/s_union_cache.h"

#include <GL/gl.h>

#include "themes/pictures/picture_upload.h"

namespace s_core::s_resources {

using s_graph::i_bitmap_union;

i_bitmap_union* s_union_cache::get(const wchar_t* name, i_bitmap_resource* picture) {
  const std::wstring key = name ? name : L"";
  i_bitmap_union* cached = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_unions.find(key);
    if (it != m_unions.end()) {
      cached = it->second;
      if (!picture || cached->count() > 0)
        return cached;
    } else if (!picture) {
      return nullptr;
    } else {
      cached = s_graph::create_union_bitmap(picture->width(), picture->height());
      if (!cached)
        return nullptr;
      m_unions.emplace(key, cached);
    }
  }
  // The tiles are made aside: the union may be drawn meanwhile.
  i_bitmap_union* aside = s_graph::create_union_bitmap(picture->width(), picture->height());
  if (!aside)
    return cached;
  add_picture_tiles(aside, picture);
  // Drawn by another context (the UI thread's): the uploads must be done.
  glFinish();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // Cached unions stay until release_all, so `cached` is still this
    // name's; another thread may have filled it meanwhile.
    if (cached->count() == 0)
      cached->take_tiles(aside);
  }
  aside->release();
  return cached;
}

void s_union_cache::clear(const wchar_t* name) {
  std::lock_guard<std::mutex> lock(m_lock);
  const auto it = m_unions.find(name ? name : L"");
  if (it != m_unions.end())
    it->second->clear();
}

void s_union_cache::release_all() {
  std::map<std::wstring, i_bitmap_union*> unions;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    unions.swap(m_unions);
  }
  for (auto& [name, bitmaps] : unions)
    safe_release(bitmaps);
}

} // namespace s_core::s_resources
