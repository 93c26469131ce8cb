/*
 * Checks, row by row, how writes to the transmit buffer become one message, and that taking it
 * empties the buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/tapwire/vport_tx_buffer.h"

using namespace s_core::s_io;

TEST(tx_buffer, writes_become_one_message_of_at_most_250_bytes) {
  struct row {
    const char* what;
    std::vector<std::string> writes;
    std::string message;
  };
  const std::string a200(200, 'a'), b200(200, 'b'), c300(300, 'c');
  // In the "exactly 256" row, 56 + 200 equals capacity, so nothing is dropped, but the message
  // stops at 250 bytes.
  const row rows[] = {
      {"two writes that fit", {"$GPGGA,", "1*5C\r\n"}, "$GPGGA,1*5C\r\n"},
      {"300 bytes keep the first 250", {c300}, std::string(250, 'c')},
      {"a write that does not fit drops what was held", {a200, b200}, b200},
      {"the message ends before a zero byte", {std::string("ab\0cd", 5)}, "ab"},
      {"exactly 256 held", {std::string(56, 'x'), a200}, std::string(56, 'x') + std::string(194, 'a')},
      {"nothing written", {}, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    s_vport_tx_buffer buffer;
    for (const std::string& w : r.writes)
      buffer.write(reinterpret_cast<const uint8_t*>(w.data()), w.size());
    // Sized to max_message, the most take_message writes.
    char text[s_vport_tx_buffer::max_message];
    EXPECT_EQ(std::string(text, buffer.take_message(text)), r.message);
    EXPECT_EQ(buffer.take_message(text), 0u); // taken means empty
  }
}
