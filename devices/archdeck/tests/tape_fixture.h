#pragma once
// A store that keeps copies of the payloads put into it, a scratch folder,
// and the frames the tape tests build on.
#include <unistd.h>

#include <any>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "tests/support/tape_writer.h"

namespace archdeck_test {

using namespace s_core;
using s_test::s_tape;
using s_test::s_tape_frame;

struct releaser {
  void operator()(i_ref* p) const {
    if (p)
      p->release();
  }
};

// One put_data: its type, tag and a copy of the payload as its structure.
struct s_put {
  uint32_t type = 0;
  int32_t tag = 0;
  std::any payload;

  template <class T> const T& as() const { return std::any_cast<const T&>(payload); }
};

std::any copy_payload(uint32_t type, const void* data, uint32_t size);

// Keeps every payload put into it, from any thread; delivers nothing.
class s_capture_store final : public s_proto::i_storage_packets {
public:
  void add_listener(uint32_t, s_proto::i_listener_event_packet*, uint32_t) override { ++listeners; }
  void remove_listener(uint32_t, s_proto::i_listener_event_packet*) override { --listeners; }
  void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) override {
    s_put put{type, tag, copy_payload(type, data, size)};
    std::lock_guard lock(m_lock);
    m_puts.push_back(std::move(put));
  }
  void put_packet(s_proto::i_packet*) override { ++packets; }

  std::vector<s_put> puts() const {
    std::lock_guard lock(m_lock);
    return m_puts;
  }
  // The four letters of every type put, in order ("CFS1 POS1 SC10").
  std::string types() const;
  void clear() {
    std::lock_guard lock(m_lock);
    m_puts.clear();
  }

  std::atomic<int> listeners{0};
  std::atomic<int> packets{0};

private:
  mutable std::mutex m_lock;
  std::vector<s_put> m_puts;
};

// A private folder for one test, removed with everything in it.
class s_temp_dir {
public:
  s_temp_dir();
  ~s_temp_dir();
  s_temp_dir(const s_temp_dir&) = delete;
  s_temp_dir& operator=(const s_temp_dir&) = delete;
  std::filesystem::path path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

// A frame of channel 0 alone with the range index and start given, data
// bytes seed, seed + 1, ...
s_tape_frame channel_0_frame(uint8_t range_index, uint8_t seed, uint16_t start = 0);
// Both channels, channel 1's data behind channel 0's and the range skipped.
s_tape_frame dual_frame(uint8_t range0, uint8_t range1, uint8_t skip, uint8_t seed);
// A navigation block whose values tell frame `n` apart.
s_test::s_tape_navigation navigation_of(uint8_t n);

} // namespace archdeck_test
