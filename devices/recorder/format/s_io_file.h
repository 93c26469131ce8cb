#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A record file as its writer and its readers use it: one descriptor and a
// position of their own. Every write is whole or reported; the position
// moves by what actually reached the file, so a caller can cut a partly
// written block off again. Not thread-safe: its owner's lock guards it.
namespace s_core::s_recorder {

class s_io_file {
public:
  s_io_file() = default;
  s_io_file(const s_io_file&) = delete;
  s_io_file& operator=(const s_io_file&) = delete;
  // Closes an open file without looking at the result; owners close first.
  ~s_io_file();

  // A new file that must not exist yet (mode 0644 before the umask). False
  // with error() EEXIST when the name is taken.
  bool create_new(const std::wstring& path);
  bool open_read(const std::wstring& path);
  bool open_read_write(const std::wstring& path);
  bool is_open() const { return m_fd >= 0; }
  // False when the system reports a failure (the file is closed anyway).
  bool close();

  uint64_t position() const { return m_pos; }
  void seek(uint64_t pos) { m_pos = pos; }
  // Current size of the file; 0 when it cannot be read.
  uint64_t size() const;
  bool at_end() const { return m_pos >= size(); }

  // Reads up to n bytes at the position; fewer at the end of the file or on
  // an error. The position moves by the bytes read.
  size_t read(void* out, size_t n);
  // Writes all n bytes at the position, or returns false (error() says why)
  // with the position behind what was written.
  bool write(const void* data, size_t n);
  // Cuts the file to `size` bytes and moves the position there.
  bool truncate(uint64_t size);
  // Data written so far reaches the disk.
  bool sync();
  // Takes the advisory write lock of the file without waiting: a recorder
  // holds it for as long as it writes the file, and nobody else writes a
  // file whose lock another open file holds. False with error() EWOULDBLOCK
  // while another holder has it. Closing the file lets it go.
  bool try_lock();

  // errno of the last failed call, and its text.
  int error() const { return m_error; }
  std::string error_text() const;

private:
  bool open_with(const std::wstring& path, int flags);
  bool fail();

  int m_fd = -1;
  uint64_t m_pos = 0;
  int m_error = 0;
};

} // namespace s_core::s_recorder
