// The writer's thread: a writer that falls behind (its packing held up here)
// never holds the packet store's dispatcher, which goes on serving its other
// listeners; what the queue cannot take is dropped, counted and logged, and
// what it took is written in order.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "devices/recorder/format/record_packing.h"
#include "devices/recorder/s_record_file.h"
#include "devices/recorder/tests/record_scan.h"
#include "storage/s_storage_packets.h"
#include "tests/support/log_capture.h"
#include "tests/support/poll_until.h"
#include "tests/support/record_fixture.h"

using namespace s_core;
using namespace recorder_test;

namespace {

// Holds whoever waits on it until it is opened.
class s_gate {
public:
  void wait() {
    std::unique_lock lock(m_lock);
    m_cv.wait(lock, [&] { return m_open; });
  }
  void open() {
    std::lock_guard lock(m_lock);
    m_open = true;
    m_cv.notify_all();
  }

private:
  std::mutex m_lock;
  std::condition_variable m_cv;
  bool m_open = false;
};

// Opens the gate when it goes, so nothing stays held when a check fails.
struct s_gate_opener {
  s_gate& gate;
  ~s_gate_opener() { gate.open(); }
};

// What a line's record takes of the queue.
uint64_t queued_bytes(const s_data::s_sounder_struct& line) {
  t_packet p = make_packet(sc1(1), line, 0);
  s_proto::s_archive measure{nullptr, 0, 0, s_proto::archive_measure};
  p->serialize(&measure, sc1(1));
  return measure.limit + s_recorder::s_write_queue::record_overhead;
}

// Another listener of the echo lines, as the display is.
class s_counting_listener final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet*) override { ++count; }
  std::atomic<int> count{0};
};

// A writer's surroundings, its packing held at the gate from the first
// record it packs until the gate opens.
struct s_held_packing {
  s_test::s_log_capture log;
  s_temp_dir dir;
  s_test_clock clock;
  s_gate gate;
  std::atomic<int> packed{0};
  s_file_v_1::s_writer_options options;

  s_held_packing() {
    options.pack = [this](const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
      ++packed;
      gate.wait();
      return s_recorder::pack_bytes(in, n, out, capacity);
    };
  }
};

} // namespace

TEST(writer_thread, a_slow_writer_does_not_hold_the_store_dispatcher) {
  s_held_packing held;
  auto& [log, dir, clock, gate, packed, options] = held;
  const s_data::s_sounder_struct sent = echo_line(7, 2000, 3);
  options.queue_bytes = 8 * queued_bytes(sent);
  // The store goes first, so its dispatcher never calls a writer that went.
  s_file_v_1::s_record_file writer(echo_group(), clock.function(), options);
  s_counting_listener display;
  std::unique_ptr<s_proto::i_storage_packets, releaser> store(s_proto::create_storage_packets());
  store->add_listener(sc1(1), &display, 0xFFFFFFFFu);
  for (const auto& s : writer.subscriptions())
    store->add_listener(s.type, &writer, s.mask);
  writer.start_record(dir.prefix());
  {
    s_gate_opener opener{gate};
    // Every line reaches the other listener while the writer is still held
    // on the first one.
    s_data::s_sounder_struct line = sent;
    constexpr int lines = 100;
    for (int n = 1; n <= lines; ++n) {
      line.range = uint16_t(n);
      store->put_data(sc1(1), &line, sizeof line, n);
      ASSERT_TRUE(s_test::poll_until([&] { return display.count == n; })) << "line " << n;
    }
    EXPECT_EQ(packed, 1);
  }
  for (const auto& s : writer.subscriptions())
    store->remove_listener(s.type, &writer);
  store->remove_listener(sc1(1), &display);
  writer.close_file();

  // The first line and the eight the queue held were written, in order.
  const s_scanned_file f = scan_record_file((dir.path() / "0403-0506-07.kvr").wstring());
  ASSERT_EQ(f.problem, "");
  ASSERT_EQ(f.records.size(), 9u);
  uint16_t last = 0;
  for (const s_scanned_record& r : f.records) {
    t_packet p(r.packet());
    ASSERT_TRUE(p);
    const uint16_t n = static_cast<const s_data::s_sounder_struct*>(p->get_data())->range;
    EXPECT_GT(n, last);
    last = n;
  }
  EXPECT_EQ(f.records[0].head.sample, 100);
  EXPECT_EQ(log.count_lines("|WARNING|\tRecorder group 'ECHO_T' drops a record: " +
                            std::to_string(options.queue_bytes >> 10) +
                            " KiB of records wait to be written, the disk or the packing does not keep up"),
            1u)
      << log.text();
  EXPECT_EQ(log.count_lines("|-ERROR-|\tRecord file '" + (dir.path() / "0403-0506-07.kvr").string() +
                            "' lacks 91 records: they came while its queue was full, the disk or the packing "
                            "did not keep up"),
            1u)
      << log.text();
}

// Ship data that comes back after an outage as a backlog (a buffering
// gateway hands over what it held, hundreds of sentences at once) while the
// echo lines go on and the writer is still packing the line before: the
// queue has room for all of it, and the file holds every record in the
// order it came.
TEST(writer_thread, a_backlog_of_ship_data_at_once_beside_the_lines_costs_no_record) {
  s_held_packing held;
  auto& [log, dir, clock, gate, packed, options] = held;
  s_file_v_1::s_record_file writer(echo_group(), clock.function(), options);
  writer.start_record(dir.prefix());
  constexpr int backlog = 1000, lines = 40;
  int sent = 0;
  {
    s_gate_opener opener{gate};
    // The writer is held on the first line; what follows comes as the
    // dispatcher hands it over, all before the writer takes the next.
    writer.on_packet(echo(1, 100, 1).get());
    ASSERT_TRUE(s_test::poll_until([&] { return held.packed == 1; }));
    ++sent;
    for (int n = 0; n < backlog; ++n, ++sent) {
      writer.on_packet(position(200 + uint64_t(n), 59.5 + n / 10000.0).get());
      if (n % (backlog / lines) == 0) {
        writer.on_packet(echo(1, 200 + uint64_t(n), n + 2).get());
        ++sent;
      }
    }
  }
  writer.close_file();

  const s_scanned_file f = scan_record_file((dir.path() / "0403-0506-07.kvr").wstring());
  ASSERT_EQ(f.problem, "");
  size_t from_session = 0;
  uint64_t last = 0;
  for (const s_scanned_record& r : f.records) {
    if (r.head.timestamp < 100)
      continue; // the configuration a writer puts first
    EXPECT_GE(r.head.timestamp, last);
    last = r.head.timestamp;
    ++from_session;
  }
  EXPECT_EQ(from_session, size_t(sent));
  EXPECT_EQ(log.count_lines("drops a record"), 0u) << log.text();
  EXPECT_EQ(log.count_lines("lacks"), 0u) << log.text();
}
