#pragma once
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "shared/i_link.h"
#include "shared/i_packet.h"
#include "shared/s_recieve_delegate.h"

namespace s_core::s_test {

// A link that records what is written and lets the test deliver bytes, as
// the link's receive thread would, from a sender of its choice.
class s_fake_link : public s_io::i_link {
public:
  s_guid* get_type_guid(s_guid* guid) override { return guid; }
  void configure(const s_link_entry* entry) override { m_entry = *entry; }
  // Every attempt is counted, refused ones too. An open while already open, or any open with
  // refuse_open set, fails and leaves the flags unchanged.
  bool open(unsigned flags) override {
    ++opens;
    if (m_open || refuse_open)
      return false;
    m_open = true;
    m_flags = flags;
    return true;
  }
  void close() override {
    ++closes;
    m_open = false;
  }
  // Each call adds one string to writes and always reports 0. The mutex lets the test take writes
  // from another thread while the code under test is writing.
  int write(const unsigned char* data, unsigned size) override {
    std::lock_guard<std::mutex> hold(m_lock);
    writes.emplace_back(data, data + size);
    return 0;
  }
  s_io::s_recieve_delegate* get_delegate() override { return &m_delegate; }
  bool is_open() override { return m_open; }
  unsigned get_flags() override { return m_flags; }
  const s_link_entry* get_entry() override { return &m_entry; }
  bool set_param(const wchar_t*, const wchar_t*) override { return false; }
  void set_flags(unsigned flags) override { m_flags = flags; }

  // Runs the delegate on the caller's thread over a temporary copy that is destroyed on return, so
  // a handler cannot keep the pointer after the call.
  void deliver(const std::string& bytes, unsigned source = 0) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    m_delegate.invoke(copy.data(), static_cast<unsigned>(copy.size()), source);
  }

  // Hands over everything written since the last call and leaves writes empty, so repeated calls
  // see each write only once.
  std::vector<std::string> take_writes() {
    std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(writes, {});
  }

  int opens = 0;
  int closes = 0;
  bool refuse_open = false;
  std::vector<std::string> writes;

private:
  std::mutex m_lock;
  bool m_open = false;
  unsigned m_flags = 0;
  s_link_entry m_entry;
  s_io::s_recieve_delegate m_delegate;
};

// A packet around a payload the test owns.
template <class Payload> class s_fake_packet : public s_proto::i_packet {
public:
  s_fake_packet(uint32_t type, Payload payload) : m_type(type), m_payload(std::move(payload)) {}
  // Only the type is compared; payloads play no part.
  bool is_same_kind(const i_packet* other) const override { return other->get_type() == m_type; }
  i_packet* clone() const override { return nullptr; }
  void assign(const i_packet*) override {}
  // Points at the stored Payload, so a reader must cast it back to the same Payload type the test
  // used.
  void* get_data() override { return &m_payload; }
  uint32_t get_type() const override { return m_type; }
  uint64_t get_timestamp() const override { return 0; }
  bool serialize(s_proto::s_archive*, uint32_t) override { return false; }
  void set_tag(int32_t) override {}
  int32_t get_tag() const override { return 0; }

private:
  uint32_t m_type;
  Payload m_payload;
};

} // namespace s_core::s_test
