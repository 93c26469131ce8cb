// A writer killed in the middle of a file (a child process, SIGKILL) leaves
// a file whose records up to the last complete one all read back.
#include <gtest/gtest.h>

#include "devices/recorder/s_record_file.h"
#include "devices/recorder/tests/record_scan.h"
#include "tests/support/killed_child.h"
#include "tests/support/record_fixture.h"

using namespace s_core;
using namespace recorder_test;

namespace {

constexpr uint64_t max_records = 200000;

uint32_t samples_of(uint64_t n) {
  return 1000 + uint32_t(n % 700);
}

// Records echo lines until killed; bounded. Lines wait in the writer's
// queue in bursts, so the kill meets the writer's thread anywhere.
void record_echo_lines(const std::wstring& prefix) {
  s_test_clock clock;
  s_file_v_1::s_record_file w(echo_group(), clock.function());
  w.start_record(prefix);
  for (uint64_t n = 0; n < max_records; ++n) {
    t_packet p = echo(uint8_t(1 + n % 2), n, int32_t(n + 1), 7, samples_of(n));
    w.on_packet(p.get());
    if (n % 32 == 31)
      w.wait_written();
  }
}

} // namespace

TEST(killed_writer, records_up_to_the_last_complete_one_stay_readable) {
  s_temp_dir dir;
  const std::filesystem::path file = dir.path() / "0403-0506-07.kvr";
  // Let it write a while, then kill it wherever it is.
  ASSERT_TRUE(s_test::kill_when_file_grows(file, 300000, [&] { record_echo_lines(dir.prefix()); }))
      << "the writer ended before it was killed";

  const s_scanned_file f = scan_record_file(file.wstring());
  ASSERT_EQ(f.problem, "");
  EXPECT_FALSE(f.finished); // the header of the start: offsets 0, readers scan
  EXPECT_EQ(f.header.index_offset, 0u);
  ASSERT_GT(f.records.size(), 100u);
  // Whatever follows the last complete record is less than one record.
  EXPECT_LT(f.size - f.records_end, 24u + 2u * 1700u + 100u);
  for (size_t n = 0; n < f.records.size(); ++n) {
    const s_scanned_record& r = f.records[n];
    ASSERT_EQ(r.head.timestamp, n);
    ASSERT_EQ(r.head.sample, n % 2 == 0 ? 100 : -100) << n;
    t_packet p(r.packet());
    ASSERT_TRUE(p);
    const auto* line = static_cast<const s_data::s_sounder_struct*>(p->get_data());
    const s_data::s_sounder_struct want = echo_line(7, samples_of(n), uint16_t(n));
    ASSERT_EQ(line->samples.count, want.samples.count) << n;
    ASSERT_TRUE(std::equal(line->samples.data, line->samples.data + line->samples.count, want.samples.data))
        << n;
  }
}
