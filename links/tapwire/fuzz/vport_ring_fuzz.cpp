// A ring block as another process may have left it, then puts and gets: the
// header is the input's first 12 bytes, the ring holds the input over and
// over, and the rest of the input picks the operations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "links/tapwire/vport_ring.h"

using namespace s_core::s_io;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < vport_header_size)
    return 0;
  std::vector<uint8_t> block(vport_block_size);
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = i < vport_header_size ? data[i] : data[i % size];
  s_vport_ring ring(block.data());
  std::vector<char> text(vport_max_text + 2, 'm');
  std::vector<uint8_t> piece(vport_block_size);
  for (size_t i = vport_header_size; i + 1 < size; i += 2) {
    const size_t n = size_t(data[i + 1]) * 17;
    if (data[i] & 1) {
      if (ring.put_message(text.data(), n) != (n <= vport_max_text))
        std::abort();
    } else if (ring.get_message(piece.data(), n) > n) {
      std::abort();
    }
  }
  return 0;
}
