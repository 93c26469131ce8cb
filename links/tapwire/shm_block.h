#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace s_core::s_io {

// A named POSIX shared-memory object, mapped read-write. Either program may
// create it first; it outlives both, so a later attach finds the same object
// the other side still maps.
class s_shm_block {
public:
  s_shm_block() = default;
  ~s_shm_block() { close(); }
  s_shm_block(const s_shm_block&) = delete;
  s_shm_block& operator=(const s_shm_block&) = delete;

  // Creates the object with mode 0600, or opens the existing one, makes it at
  // least `size` bytes and maps that much. An object owned by another user or
  // open to others is refused (EACCES): what it holds could come from anyone.
  // false with error() set to the system error number.
  bool open(const std::string& name, size_t size);
  void close();

  uint8_t* data() const { return m_data; }
  int error() const { return m_error; }

private:
  uint8_t* m_data = nullptr;
  size_t m_size = 0;
  int m_error = 0;
};

} // namespace s_core::s_io
