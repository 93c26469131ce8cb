#pragma once
// Helpers of the protocol tests: packets held by a smart pointer and their
// archive form as bytes.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "shared/i_packet.h"

namespace protocol_test {

using bytes = std::vector<uint8_t>;

struct releaser {
  void operator()(s_core::i_ref* p) const { p->release(); }
};
using packet_ptr = std::unique_ptr<s_core::s_proto::i_packet, releaser>;

// Bytes from hexadecimal text; blanks are ignored.
inline bytes hex(const std::string& text) {
  bytes out;
  std::string digits;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c)))
      digits.push_back(c);
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return out;
}

inline packet_ptr make(uint32_t type, const void* payload = nullptr, uint16_t size = 0, uint64_t stamp = 0) {
  return packet_ptr(s_core::s_proto::create_packet(type, stamp, payload, size));
}

template <class T> packet_ptr make_with(uint32_t type, const T& payload, uint64_t stamp = 0) {
  return make(type, &payload, uint16_t(sizeof payload), stamp);
}

template <class T> T& data_of(const packet_ptr& p) {
  return *static_cast<T*>(p->get_data());
}

// The archive form of a packet: a measure pass, then a write pass into
// exactly the measured size, which must be filled.
inline bytes write_packet(s_core::s_proto::i_packet* p) {
  using namespace s_core::s_proto;
  s_archive m{nullptr, 0, 0, archive_measure};
  EXPECT_TRUE(p->serialize(&m, p->get_type()));
  bytes out(m.limit, 0xEE);
  s_archive w{out.data(), 0, m.limit, archive_write};
  EXPECT_TRUE(p->serialize(&w, p->get_type()));
  EXPECT_EQ(w.pos, m.limit);
  return out;
}

// Reads `in` into `p` (a new default packet of `type` when p is null); the
// final position goes to *pos.
inline packet_ptr read_packet(uint32_t type, bytes in, uint32_t* pos = nullptr, packet_ptr p = nullptr) {
  using namespace s_core::s_proto;
  if (!p)
    p = make(type);
  s_archive r{in.data(), 0, uint32_t(in.size()), archive_read};
  EXPECT_TRUE(p->serialize(&r, type));
  if (pos)
    *pos = r.pos;
  return p;
}

} // namespace protocol_test
