/*
 * Opens or creates a named POSIX shared-memory object and maps it read-write, refusing one owned
 * by another user or open to group or others. The descriptor is closed on every path once mapping
 * is done; the mapping alone keeps the memory.
 */
#include "links/tapwire/shm_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace s_core::s_io {
namespace {

std::string object_path(const std::string& name) {
  return "/" + name;
}

bool name_usable(const std::string& name) {
  // object_path adds the one leading slash, so the name itself may hold none.
  return !name.empty() && name.size() < 250 && name.find('/') == std::string::npos;
}

} // namespace

bool s_shm_block::open(const std::string& name, size_t size) {
  close();
  if (!name_usable(name) || size == 0) {
    m_error = EINVAL;
    return false;
  }
  // O_NOFOLLOW refuses a symbolic link, and 0600 applies only when the object is created here.
  const int fd = ::shm_open(object_path(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    m_error = errno;
    return false;
  }
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
    err = EACCES;
  else if (st.st_size < off_t(size) && ::ftruncate(fd, off_t(size)) != 0)
    err = errno;
  void* p = MAP_FAILED;
  if (err == 0) {
    p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
      err = errno;
  }
  ::close(fd);
  if (err != 0) {
    m_error = err;
    return false;
  }
  m_data = static_cast<uint8_t*>(p);
  m_size = size;
  m_error = 0;
  return true;
}

void s_shm_block::close() {
  if (m_data) {
    ::munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
  }
}

} // namespace s_core::s_io
