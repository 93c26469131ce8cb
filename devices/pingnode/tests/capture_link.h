#pragma once
#include <array>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "devices/pingnode/command_frame.h"
#include "shared/i_link.h"
#include "shared/i_storage_packets.h"
#include "shared/s_recieve_delegate.h"
#include "tests/support/one_link_hub.h"

namespace s_core::s_test {

// A link that records the frames written to it (unscrambled) and lets the
// test fire its receive event. Hooks run inside open and close.
class s_capture_link final : public s_io::i_link {
public:
  using s_frame = std::array<uint8_t, s_devices::s_ktrb_network::cmd_frame_size>;

  // The entry tells the device who may send on the link.
  explicit s_capture_link(s_link_entry entry = {}) : m_entry(std::move(entry)) {}

  s_guid* get_type_guid(s_guid* guid) override { return guid; }
  void configure(const s_link_entry*) override {}
  bool open(unsigned flags) override {
    ++opens;
    opened_with = flags;
    if (on_open)
      on_open();
    if (m_open)
      return false;
    m_open = true;
    return true;
  }
  void close() override {
    ++closes;
    if (on_close)
      on_close();
    m_open = false;
  }
  int write(const unsigned char* data, unsigned size) override {
    using namespace s_devices::s_ktrb_network;
    if (refuse_writes)
      return -1;
    s_frame plain{};
    if (size == cmd_frame_size) {
      std::memcpy(plain.data(), data, size);
      unscramble_cmd_frame(plain.data(), plain[cmd_key_offset]);
    }
    std::lock_guard<std::mutex> lock(m_frames_lock);
    m_frames.push_back(plain);
    return 0;
  }
  s_io::s_recieve_delegate* get_delegate() override { return &m_event; }
  bool is_open() override { return m_open; }
  unsigned get_flags() override { return 0; }
  const s_link_entry* get_entry() override { return &m_entry; }
  bool set_param(const wchar_t*, const wchar_t*) override { return false; }
  void set_flags(unsigned) override {}

  // What the link's receive thread would do.
  void deliver(std::vector<uint8_t> bytes, unsigned source = 0) {
    m_event.invoke(bytes.data(), unsigned(bytes.size()), source);
  }

  std::vector<s_frame> frames() const {
    std::lock_guard<std::mutex> lock(m_frames_lock);
    return m_frames;
  }

  std::function<void()> on_open, on_close;
  // Writes answer -1 and record nothing, as a link whose bytes cannot leave.
  bool refuse_writes = false;
  int opens = 0, closes = 0;
  unsigned opened_with = 0;

private:
  bool m_open = false;
  s_io::s_recieve_delegate m_event;
  s_link_entry m_entry;
  mutable std::mutex m_frames_lock;
  std::vector<s_frame> m_frames;
};

// A store that records what is put; a hook runs inside put_data.
class s_put_recorder final : public s_proto::i_storage_packets {
public:
  struct s_put {
    uint32_t type, size;
    int32_t tag;
  };
  void add_listener(uint32_t, s_proto::i_listener_event_packet*, uint32_t) override {}
  void remove_listener(uint32_t, s_proto::i_listener_event_packet*) override {}
  void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) override {
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_puts.push_back({type, size, tag});
      if (on_put)
        on_put(type, data);
    }
  }
  void put_packet(s_proto::i_packet*) override {}

  std::vector<s_put> puts() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_puts;
  }

  std::function<void(uint32_t type, const void* data)> on_put;

private:
  mutable std::mutex m_lock;
  std::vector<s_put> m_puts;
};

} // namespace s_core::s_test
