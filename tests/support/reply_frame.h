#pragma once
#include <cstddef>
#include <cstdint>

namespace s_core::s_test {

// Seals a transceiver's reply in place around the plain body already in
// frame[4..59]: start byte, type, bytes 2..61 scrambled with `key` and the
// checksum. A connect reply hides its key at 24 + the connect frame's reply
// key position (key_at) and carries a decoy at byte 62, so a reader must take
// the inner key; every other reply carries the key at byte 62.
void seal_reply_frame(uint8_t* frame, uint8_t type, uint8_t key, size_t key_at);

} // namespace s_core::s_test
