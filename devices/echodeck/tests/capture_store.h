#pragma once
// A packet store that keeps what is put into it (from any thread) and
// delivers nothing by itself, and the sessions the player's tests record
// with the real writer.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "devices/recorder/s_record_file.h"
#include "shared/i_storage_packets.h"
#include "shared/packet_types.h"
#include "tests/support/record_fixture.h"

namespace echodeck_test {

using namespace s_core;
using recorder_test::t_packet;

// A packet as the tests compare it: type, timestamp and archive form.
struct s_seen {
  uint32_t type = 0;
  uint64_t timestamp = 0;
  int32_t tag = 0;
  std::vector<uint8_t> payload;

  bool same_record(const s_seen& o) const {
    return type == o.type && timestamp == o.timestamp && payload == o.payload;
  }
};

inline std::vector<uint8_t> archive_of(s_proto::i_packet* p) {
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  p->serialize(&measure, p->get_type());
  std::vector<uint8_t> bytes(measure.limit);
  s_proto::s_archive ar{bytes.data(), 0, measure.limit, s_proto::archive_write};
  p->serialize(&ar, p->get_type());
  return bytes;
}

inline s_seen seen_of(s_proto::i_packet* p) {
  return {p->get_type(), p->get_timestamp(), p->get_tag(), archive_of(p)};
}

class s_capture_store final : public s_proto::i_storage_packets {
public:
  struct s_mark_put {
    s_recorder::t_mark mark;
    int32_t tag;
  };

  void add_listener(uint32_t type, s_proto::i_listener_event_packet* l, uint32_t mask) override {
    std::lock_guard lock(m_lock);
    listeners.push_back({type, l, mask});
  }
  void remove_listener(uint32_t type, s_proto::i_listener_event_packet* l) override {
    std::lock_guard lock(m_lock);
    for (auto it = listeners.begin(); it != listeners.end(); ++it)
      if (it->type == type && it->listener == l) {
        listeners.erase(it);
        return;
      }
  }
  void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) override {
    std::lock_guard lock(m_lock);
    if (type == s_proto::packet_type::rsp1.code && size == sizeof(s_recorder::t_mark))
      m_marks.push_back({*static_cast<const s_recorder::t_mark*>(data), tag});
    m_order.push_back(type);
  }
  void put_packet(s_proto::i_packet* p) override {
    if (before_put)
      before_put(p->get_type());
    std::lock_guard lock(m_lock);
    m_packets.push_back(seen_of(p));
    m_order.push_back(p->get_type());
  }

  // Hands a packet to the listeners of its type, as the dispatcher would.
  void deliver(const t_packet& p) {
    std::vector<s_entry> copy;
    {
      std::lock_guard lock(m_lock);
      copy = listeners;
    }
    for (const s_entry& e : copy)
      if ((e.mask & e.type) == (e.mask & p->get_type()))
        e.listener->on_packet(p.get());
  }

  std::vector<s_seen> packets() const {
    std::lock_guard lock(m_lock);
    return m_packets;
  }
  std::vector<s_mark_put> marks() const {
    std::lock_guard lock(m_lock);
    return m_marks;
  }
  // Types in the order they were put, packets and marks alike.
  std::vector<uint32_t> order() const {
    std::lock_guard lock(m_lock);
    return m_order;
  }
  void clear() {
    std::lock_guard lock(m_lock);
    m_packets.clear();
    m_marks.clear();
    m_order.clear();
  }

  struct s_entry {
    uint32_t type;
    s_proto::i_listener_event_packet* listener;
    uint32_t mask;
  };
  std::vector<s_entry> listeners;
  // Runs on the putting thread before a packet is kept (a test holds the
  // player there); set before the player runs.
  std::function<void(uint32_t type)> before_put;

private:
  mutable std::mutex m_lock;
  std::vector<s_seen> m_packets;
  std::vector<s_mark_put> m_marks;
  std::vector<uint32_t> m_order;
};

// What a session put into a record file, in the order of its records (the
// initial packets kept before the start first).
struct s_session {
  std::filesystem::path file;
  std::vector<s_seen> records;
  std::vector<s_seen> initial;
};

// The k-th record of an echo group session: per ping the first channel's
// line (it opens an entry of sample 100), a position (each one opens an
// entry of sample 10), the second channel's line and a time. Line sizes
// vary by ping; the stamps count up from 100, and `apart` more from one
// ping to the next.
inline t_packet session_record(uint64_t k, uint64_t apart = 0) {
  using namespace recorder_test;
  const uint32_t n = uint32_t(k / 4);
  const uint64_t ts = 100 + k + n * apart;
  const auto ping = int32_t(1000 + n);
  switch (k % 4) {
  case 0: return echo(1, ts, ping, 7, 40 + 13 * (n % 7));
  case 1: return position(ts, 59.5 + n / 1000.0);
  case 2: return echo(2, ts, ping, 7, 300 + n % 5);
  default: return time_of_day(ts);
  }
}

// An echo group session written by the real writer: a configuration report
// kept as the initial packet (and so the file's first record), `pings` pings
// of session_record (`apart` hundredths more between pings), and a stored
// mark on every third ping (its key in the file is the number of the ping's
// entry). `finish` false leaves the file as a killed writer would: records
// only. `config_stamp`: the configuration's stamp (a transceiver that
// reports it as the first line comes stamps it as that line).
inline s_session record_echo_session(const recorder_test::s_temp_dir& dir, uint32_t pings, bool finish = true,
                                     uint64_t apart = 0, uint64_t config_stamp = 1) {
  using namespace recorder_test;
  s_test_clock clock;
  s_file_v_1::s_record_file writer(echo_group(), clock.function());
  s_session s;
  t_packet cfs = config_report(config_stamp);
  s.initial.push_back(seen_of(cfs.get()));
  writer.on_packet(cfs.get());
  writer.start_record(dir.prefix());
  s.file = std::filesystem::path(writer.file_name());
  s.records.push_back(s.initial[0]);
  for (uint64_t k = 0; k < uint64_t(pings) * 4; ++k) {
    const t_packet p = session_record(k, apart);
    s.records.push_back(seen_of(p.get()));
    writer.on_packet(p.get());
    if (k % 4 == 3 && k / 4 % 3 == 1)
      writer.on_packet(mark(uint32_t(1000 + k / 4)).get());
    if (k % 4 == 3)
      writer.wait_written(); // the queue never fills: nothing is dropped
  }
  if (finish)
    writer.close_file();
  return s;
}

// Waits for a condition with a generous bound.
template <class F> bool eventually(F condition, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

} // namespace echodeck_test
