#pragma once
#include <atomic>
#include <cstdint>

namespace s_core {

// Root of every own interface. The count lives in the object and starts at 1
// when a factory hands it out. It is atomic: packets and devices are released
// from several threads.
class i_ref {
public:
  virtual ~i_ref() = default;

  int32_t add_ref() { return m_ref.fetch_add(1, std::memory_order_relaxed) + 1; }

  // The release that brings the count to zero deletes the object.
  int32_t release() {
    const int32_t left = m_ref.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
      delete this;
    return left;
  }

  int32_t ref_count() const { return m_ref.load(std::memory_order_acquire); }

protected:
  i_ref() = default;
  i_ref(const i_ref&) = delete;
  i_ref& operator=(const i_ref&) = delete;

private:
  std::atomic<int32_t> m_ref{1};
};

// Releases a held reference and clears the pointer.
template <class T> void safe_release(T*& p) {
  if (p) {
    p->release();
    p = nullptr;
  }
}

}  // namespace s_core
