#pragma once
#include <cstddef>

namespace s_core {

// A transport that sends: the multicast sender, a client, a session.
class i_sender {
public:
  // Copies the bytes into the transport's queue, so the caller may reuse its
  // buffer at once; they leave in order, in pieces of at most 1470 bytes.
  // Expendable bytes (echo lines) are the first a full queue gives up. False
  // when the transport is closed or the copy cannot be made.
  virtual bool send(const void* data, size_t size, bool expendable) = 0;

protected:
  ~i_sender() = default;
};

} // namespace s_core
