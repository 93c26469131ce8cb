#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace s_core {

// A growable array on the C heap (echo samples, raw sentence bytes). Capacity
// counts bytes; 0 means the block is not ours: a producer may point `data` at
// its own array with `count` set and capacity 0, and nothing frees it here.
template <class E> class tpl_buff_dynamic_resize {
public:
  E* data = nullptr;
  uint32_t count = 0;    // elements in use
  uint32_t capacity = 0; // bytes of the owned block

  tpl_buff_dynamic_resize() = default;
  tpl_buff_dynamic_resize(const tpl_buff_dynamic_resize& other) { *this = other; }

  // The copy owns its block; the target's block is kept when it is large
  // enough, so a recycled payload copies without allocating. A source
  // without a block holds no samples, whatever its count says. Throws
  // std::bad_alloc, leaving this buffer empty, when memory runs out.
  tpl_buff_dynamic_resize& operator=(const tpl_buff_dynamic_resize& other) {
    if (this == &other)
      return *this;
    const uint32_t n = other.data ? other.count : 0;
    const uint64_t bytes = uint64_t(n) * sizeof(E);
    if (capacity < bytes && !grow(bytes))
      throw std::bad_alloc();
    count = n;
    if (bytes)
      std::memcpy(data, other.data, bytes);
    return *this;
  }

  virtual ~tpl_buff_dynamic_resize() {
    release_block();
    data = nullptr;
    count = 0;
    capacity = 0;
  }

  // Room for n elements; the contents are not kept when the block grows. A
  // non-zero m sets the count to min(n, m); m = 0 leaves it. False when memory
  // runs out: the buffer is then empty (no block, count and capacity 0).
  bool resize(uint32_t n, uint32_t m) {
    const uint64_t bytes = uint64_t(n) * sizeof(E);
    if (capacity < bytes && !grow(bytes))
      return false;
    if (m)
      count = n < m ? n : m;
    return true;
  }

private:
  // Replaces the block by a new owned one of exactly `bytes`. On failure the
  // buffer is left empty rather than with a capacity it does not have.
  bool grow(uint64_t bytes) {
    release_block();
    data = bytes <= UINT32_MAX ? static_cast<E*>(std::malloc(bytes)) : nullptr;
    capacity = data ? static_cast<uint32_t>(bytes) : 0;
    if (!data)
      count = 0;
    return data != nullptr;
  }

  void release_block() {
    if (capacity)
      std::free(data);
  }
};

} // namespace s_core
