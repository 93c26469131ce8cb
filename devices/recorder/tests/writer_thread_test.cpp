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

// Another listener of the echo lines, as the display is.
class s_counting_listener final : public s_proto::i_listener_event_packet {
public:
  void on_packet(s_proto::i_packet*) override { ++count; }
  std::atomic<int> count{0};
};

} // namespace

TEST(writer_thread, a_slow_writer_does_not_hold_the_store_dispatcher) {
  s_test::s_log_capture log;
  s_temp_dir dir;
  s_test_clock clock;
  s_gate gate;
  std::atomic<int> packed{0};
  s_file_v_1::s_writer_options options;
  options.queue_records = 8;
  options.pack = [&](const uint8_t* in, uint32_t n, uint8_t* out, uint32_t capacity) {
    ++packed;
    gate.wait();
    return s_recorder::pack_bytes(in, n, out, capacity);
  };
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
    s_data::s_sounder_struct line = echo_line(7, 2000, 3);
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
  EXPECT_EQ(log.count_lines("|WARNING|\tRecorder group 'ECHO_T' drops a record: the disk does not keep up"),
            1u)
      << log.text();
  EXPECT_EQ(log.count_lines("|-ERROR-|\tRecord file '" + (dir.path() / "0403-0506-07.kvr").string() +
                            "' lacks 91 records: the disk did not keep up"),
            1u)
      << log.text();
}
