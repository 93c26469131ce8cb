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

  // The release that brings the count to zero ends the object (last_release).
  int32_t release() {
    const int32_t left = m_ref.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
      last_release();
    return left;
  }

  int32_t ref_count() const { return m_ref.load(std::memory_order_acquire); }

protected:
  i_ref() = default;

  // Runs in the release that brings the count to zero. An object that must
  // check its state before it goes overrides it; the override deletes the
  // object and may then report what it found by throwing to the releaser,
  // which a destructor must never do.
  virtual void last_release() { delete this; }

  i_ref(const i_ref&) = delete;
  i_ref& operator=(const i_ref&) = delete;

private:
  std::atomic<int32_t> m_ref{1};
};

// Releases a held reference and clears the pointer (first, so that it is
// cleared even when the release throws). The call names i_ref's release, as
// an interface may declare a release of its own (a control's clears its
// pressed and focused state).
template <class T> void safe_release(T*& p) {
  if (T* held = p) {
    p = nullptr;
    held->i_ref::release();
  }
}

} // namespace s_core
