#pragma once
#include "platform/gdi_bitmap.h"

namespace s_core::s_resources {

// An entry of a theme's handle table: a bitmap handle with its size. It
// deletes the handle when it owns it; a handle that is also a picture of the
// bitmap table belongs to that picture, so it is deleted once.
class s_hbitmap_resource {
public:
  s_hbitmap_resource(s_platform::h_bitmap handle, bool owned)
      : m_handle(handle), m_width(handle->width), m_height(handle->height), m_owned(owned) {}
  virtual ~s_hbitmap_resource() {
    if (m_owned)
      s_platform::delete_bitmap(m_handle);
  }
  s_hbitmap_resource(const s_hbitmap_resource&) = delete;
  s_hbitmap_resource& operator=(const s_hbitmap_resource&) = delete;

  virtual s_platform::h_bitmap handle() const { return m_handle; }
  virtual int width() const { return m_width; }
  virtual int height() const { return m_height; }

private:
  s_platform::h_bitmap m_handle;
  int m_width;
  int m_height;
  bool m_owned;
};

} // namespace s_core::s_resources
