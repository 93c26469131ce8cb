#pragma once
#include <map>
#include <mutex>
#include <string>

#include "shared/export.h"
#include "shared/i_bitmap.h"
#include "shared/i_bitmap_resource.h"

namespace s_core::s_resources {

// The theme manager's tiled pictures by name, used from the UI thread and
// from picture callbacks on the loader thread (each with a GL context that
// shares textures). A union once handed out stays the same object until
// release_all: a cleared one is refilled in place. Its tiles are made aside,
// outside the lock, and moved in at once while the union is still empty,
// under the union's own lock, which drawing takes too.
//
// Lock order: m_lock, then a union's own lock.
class KVR_EXPORT s_union_cache {
public:
  s_union_cache() = default;
  ~s_union_cache() { release_all(); }
  s_union_cache(const s_union_cache&) = delete;
  s_union_cache& operator=(const s_union_cache&) = delete;

  // The union of the name, borrowed: made at the picture's size when new,
  // filled from the picture when empty, returned as it is when it holds
  // tiles. Without a picture only a cached union is returned. Null when
  // memory runs out.
  s_graph::i_bitmap_union* get(const wchar_t* name, i_bitmap_resource* picture);
  // Lets the tiles of a cached union go; the empty union stays cached.
  void clear(const wchar_t* name);
  void release_all();

private:
  std::mutex m_lock;                                         // guards m_unions
  std::map<std::wstring, s_graph::i_bitmap_union*> m_unions; // one reference each
};

} // namespace s_core::s_resources
