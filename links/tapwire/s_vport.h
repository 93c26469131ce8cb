#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "links/tapwire/shared_ring.h"

namespace s_core::s_io {

// One virtual port: the ring this side reads and the ring it writes. Side 0
// is this program (reads "FromNS", writes "ToNS"); side 1 the other program.
class s_vport {
public:
  // Attaches both rings of the channel (1 to 9), emptying them. false with
  // error() set when either ring fails. `prefix` goes before every object
  // name: tests keep clear of the channels other programs use.
  bool attach(int channel, int side, const std::string& prefix = {});
  void detach();
  int error() const { return m_error; }

  bool put_message(const char* text, size_t n) { return m_write.put_message(text, n); }
  size_t get_message(uint8_t* buffer, size_t size) { return m_read.get_message(buffer, size); }

private:
  s_shared_ring m_read;
  s_shared_ring m_write;
  int m_error = 0;
};

} // namespace s_core::s_io
