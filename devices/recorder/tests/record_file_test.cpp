#include <gtest/gtest.h>

#include <tuple>

#include "devices/pingnode/s_device.h"
#include "devices/recorder/s_record_file.h"
#include "devices/recorder/tests/record_scan.h"
#include "platform/utf16.h"
#include "shared/s_variant.h"
#include "tests/support/log_capture.h"
#include "tests/support/record_fixture.h"
#include "tests/support/size_limit.h"

using namespace s_core;
using namespace s_core::s_file_v_1;
using namespace recorder_test;

namespace {

s_recorder::s_group_config group(std::vector<s_config_node> samples, bool can_use_limit = true) {
  s_config_node g{L"samples", {{L"name", L"ECHO_T"}, {L"ext", L"kvr"}}, std::move(samples)};
  if (can_use_limit)
    g.props.push_back({L"can_use_limit", L"1"});
  return s_recorder::read_recorder_config(s_config_node{L"device", {}, {g}}).at(0);
}

// Echo lines of sample 100, recorded as they are (sizes are then known).
s_recorder::s_group_config plain_echo_group() {
  return group({sample_element(L"100", {{L"idx_tbl", L"1"}}, {{L"SC", false}})});
}

// The device a writer raises its stop events on, as "<event>" or
// "<event> <file>"; may answer one at once.
class s_event_owner final : public s_devices::s_device {
public:
  void bind_links(s_io::i_wirehub*) override {}
  bool set_param(const wchar_t*, s_variant*) override { return false; }
  bool get_param(const wchar_t*, s_variant*) override { return false; }
  void apply_config() override {}
  void notify(const wchar_t* event, s_variant* value) override {
    if (value && value->kind == var_wstring && value->value.ws)
      events.push_back(std::wstring(event) + L" " + value->value.ws);
    else
      events.push_back(event);
    EXPECT_TRUE(!value || value->kind == var_wstring);
    if (on_event)
      on_event();
  }
  std::vector<std::wstring> events;
  std::function<void()> on_event;
};

struct writer_test : testing::Test {
  s_temp_dir dir;
  s_test_clock clock;
  s_event_owner owner;

  std::unique_ptr<s_record_file> make(s_recorder::s_group_config config,
                                      uint64_t cap = s_record_file::default_size_cap) {
    s_writer_options options;
    options.size_cap = cap;
    auto w = std::make_unique<s_record_file>(std::move(config), clock.function(), std::move(options));
    w->set_owner(&owner);
    return w;
  }
  // One packet, written before the test goes on (the clock it reads, the
  // events it raises).
  static void feed(s_record_file& w, const t_packet& p) {
    ASSERT_TRUE(p);
    w.on_packet(p.get());
    w.wait_written();
  }
  s_scanned_file scan(const std::string& name) const {
    return scan_record_file((dir.path() / name).wstring());
  }
};

} // namespace

TEST_F(writer_test, initial_packets_are_kept_and_written_first_and_behind_the_records) {
  s_test::s_log_capture log;
  // "C" also matches "CFS1": the initial-packet rule decides.
  auto w =
      make(group({sample_element(L"-1", {}, {{L"CFS", false}}), sample_element(L"0", {}, {{L"C", false}})}));
  for (uint32_t serial = 1; serial <= 8; ++serial) // eight transceivers: six kinds are kept
    feed(*w, config_report(serial, serial));
  w->start_record(dir.prefix());
  feed(*w, config_report(100, 3, 120000)); // updates the third kind
  feed(*w, echo(1, 101));                  // not matched by "C": not recorded
  w->close_file();

  const s_scanned_file f = scan("0403-0506-07.kvr");
  ASSERT_EQ(f.problem, "");
  // The kinds kept at the start are the file's first records, as they were
  // then; behind the records they are as they were at the close.
  ASSERT_EQ(f.records.size(), 6u);
  for (uint64_t i = 0; i < 6; ++i) {
    EXPECT_EQ(f.records[i].head.type, fourcc("CFS1"));
    EXPECT_EQ(f.records[i].head.sample, 0);
    EXPECT_EQ(f.records[i].head.timestamp, i + 1);
  }
  ASSERT_EQ(f.initial.size(), 6u);
  EXPECT_EQ(f.header.initial_count, 6);
  EXPECT_EQ(f.header.initial_offset, f.records_end);
  EXPECT_EQ(f.header.index_offset, 0u); // no index tables
  t_packet third(f.initial[2].packet());
  ASSERT_TRUE(third);
  EXPECT_EQ(third->get_timestamp(), 100u);
  EXPECT_EQ(static_cast<s_data::s_cfg_sounder_struct*>(third->get_data())->hf_frequency, 120000u);
  EXPECT_EQ(log.count_lines(
                "|WARNING|\tRecorder group 'ECHO_T' keeps 6 kinds of initial packet; 'CFS1' is not kept"),
            1u)
      << log.text();

  // Released, they are gone from the next file; a kind first met while it
  // is written is written at once.
  w->release_initial_packets();
  clock.advance(1);
  w->start_record(dir.prefix());
  feed(*w, config_report(200, 9));
  feed(*w, config_report(201, 9, 150000)); // the same kind: kept, not written again
  w->close_file();
  const s_scanned_file g = scan("0403-0506-08.kvr");
  ASSERT_EQ(g.problem, "");
  ASSERT_EQ(g.records.size(), 1u);
  EXPECT_EQ(g.records[0].head.timestamp, 200u);
  ASSERT_EQ(g.initial.size(), 1u);
  EXPECT_EQ(g.initial[0].head.timestamp, 201u);

  // Without kept packets the offset still says where they would be.
  w->release_initial_packets();
  clock.advance(1);
  w->start_record(dir.prefix());
  w->close_file();
  const s_scanned_file e = scan("0403-0506-09.kvr");
  ASSERT_EQ(e.problem, "");
  EXPECT_EQ(e.header.initial_count, 0);
  EXPECT_EQ(e.header.initial_offset, 40u);

  // A group without initial-packet rules has neither.
  auto plain = make(plain_echo_group());
  clock.advance(1);
  plain->start_record(dir.prefix());
  feed(*plain, echo(1, 1));
  plain->close_file();
  const s_scanned_file h = scan("0403-0506-10.kvr");
  ASSERT_EQ(h.problem, "");
  EXPECT_EQ(h.header.initial_count, 0);
  EXPECT_EQ(h.header.initial_offset, 0u);
  EXPECT_NE(h.header.index_offset, 0u);
}

// A mark goes under the number of the entry whose line it was set on, as a
// player numbers the entries: lost pings do not move it. A mark on a line
// the file does not hold (shown before recording started, or lost) is told,
// each in the log and to the application, naming the file.
TEST_F(writer_test, marks_are_filed_under_the_entry_of_their_line) {
  s_test::s_log_capture log;
  auto w = make(echo_group());
  w->start_record(dir.prefix());
  feed(*w, mark(5000));       // before any line: not in this file
  feed(*w, echo(1, 1, 5000)); // entry 0
  feed(*w, echo(2, 2, 5000));
  feed(*w, position(3));      // a sample without marks
  feed(*w, echo(1, 4, 5003)); // entry 1: pings 5001 and 5002 were lost
  feed(*w, echo(2, 5, 5003));
  feed(*w, echo(1, 6, 5007));        // entry 2
  feed(*w, mark(5003));              // key 1
  feed(*w, mark(5003, 1, L"KTRB2")); // another channel on the same line
  feed(*w, mark(5000));              // key 0, set late
  feed(*w, mark(5005));              // a lost ping: no line to put it on
  feed(*w, mark(5007, 0));           // not to be stored
  const std::wstring file = w->file_name();
  w->close_file();
  EXPECT_EQ(owner.events, std::vector<std::wstring>(2, L"mark_not_kept " + file));
  for (const char* ping : {"5000", "5005"})
    EXPECT_EQ(log.count_lines(std::string("|WARNING|\tA mark on the line of ping ") + ping +
                              " is not kept in record file '" + s_platform::to_utf8(file) + "'"),
              1u)
        << log.text();
  const s_scanned_file f = scan("0403-0506-07.kvr");
  ASSERT_EQ(f.problem, "");
  std::vector<std::tuple<int32_t, uint32_t, std::wstring>> got;
  for (const auto& [key, m] : f.marks)
    got.emplace_back(key, m.point.ping_number, m.channel_id);
  EXPECT_EQ(got, (std::vector<std::tuple<int32_t, uint32_t, std::wstring>>{
                     {0, 0, L"KTRB1"}, {1, 1, L"KTRB1"}, {1, 1, L"KTRB2"}}));
  for (const s_scanned_record& r : f.records)
    EXPECT_NE(r.head.type, fourcc("RSP1")); // marks are never records

  // Without a marked sample the group collects no marks at all.
  auto plain = make(plain_echo_group());
  clock.advance(1);
  plain->start_record(dir.prefix());
  feed(*plain, echo(1, 1, 100));
  feed(*plain, mark(100));
  plain->close_file();
  const s_scanned_file g = scan("0403-0506-08.kvr");
  ASSERT_EQ(g.problem, "");
  EXPECT_TRUE(g.marks.empty());
  EXPECT_EQ(g.end.mark_offset, 0u);
}

TEST_F(writer_test, the_limit_finishes_the_file_after_the_record_that_reaches_it) {
  auto w = make(plain_echo_group());
  w->enable_limit(1);
  w->start_record(dir.prefix());
  // 20,057 bytes a record: the 53rd passes the limit.
  for (int i = 0; i < 60; ++i)
    feed(*w, echo(1, uint64_t(i), 0, 7, 10000));
  EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"stop_recorder_limit"}));
  EXPECT_FALSE(w->recording());
  EXPECT_EQ(w->file_name(), L"");
  ASSERT_EQ(dir.files(), (std::vector<std::string>{"0403-0506-07.kvr"}));
  const s_scanned_file f = scan("0403-0506-07.kvr");
  ASSERT_EQ(f.problem, "");
  ASSERT_FALSE(f.records.empty());
  EXPECT_GE(f.records_end, 1048576u);
  EXPECT_LT(f.records.back().offset, 1048576u);
  EXPECT_EQ(f.index.table(100)->entries.size(), f.records.size());
}

TEST_F(writer_test, auto_restart_goes_on_in_a_new_file_and_never_overwrites_one) {
  auto w = make(plain_echo_group());
  w->enable_limit(1);
  w->set_auto_restart(true);
  w->start_record(dir.prefix());
  // Three limits within one second, then one a second later.
  for (int i = 0; i < 159; ++i)
    feed(*w, echo(1, uint64_t(i), 0, 7, 10000));
  clock.advance(1);
  for (int i = 159; i < 220; ++i)
    feed(*w, echo(1, uint64_t(i), 0, 7, 10000));
  EXPECT_TRUE(owner.events.empty());
  EXPECT_TRUE(w->recording());
  EXPECT_EQ(dir.files(),
            (std::vector<std::string>{"0403-0506-07.kvr", "0403-0506-07_1.kvr", "0403-0506-07_2.kvr",
                                      "0403-0506-07_3.kvr", "0403-0506-08.kvr"}));
  uint64_t first_timestamp = 0;
  for (const std::string name :
       {"0403-0506-07.kvr", "0403-0506-07_1.kvr", "0403-0506-07_2.kvr", "0403-0506-07_3.kvr"}) {
    const s_scanned_file f = scan(name);
    ASSERT_EQ(f.problem, "") << name;
    ASSERT_TRUE(f.finished) << name;
    ASSERT_EQ(f.records.size(), 53u) << name;
    EXPECT_EQ(f.records.front().head.timestamp, first_timestamp) << name;
    first_timestamp = f.records.back().head.timestamp + 1;
  }
  w->close_file();

  // Disabled while a file is open: the limit closes it and nothing follows.
  w->set_enabled(false);
  w->set_enabled(true);
  clock.advance(5);
  w->start_record(dir.prefix());
  w->set_enabled(false);
  for (int i = 0; i < 60; ++i)
    feed(*w, echo(1, uint64_t(i), 0, 7, 10000));
  EXPECT_FALSE(w->recording());
  EXPECT_TRUE(owner.events.empty());
  EXPECT_EQ(dir.files().size(), 6u);
}

TEST_F(writer_test, files_roll_over_below_four_gigabytes_without_a_limit) {
  s_test::s_log_capture log;
  const uint64_t cap = 100000;
  auto w = make(plain_echo_group(), cap);
  w->start_record(dir.prefix());
  // 10,057 bytes a record and 4 more of index: ten records a file.
  for (int i = 0; i < 25; ++i) {
    feed(*w, echo(1, uint64_t(i), 0, 7, 5000));
    clock.advance(1);
  }
  EXPECT_TRUE(owner.events.empty()); // not the operator's limit: recording goes on
  EXPECT_TRUE(w->recording());
  w->close_file();
  const std::vector<std::string> files = dir.files();
  ASSERT_EQ(files.size(), 3u);
  size_t records = 0;
  for (const std::string& name : files) {
    const s_scanned_file f = scan(name);
    ASSERT_EQ(f.problem, "") << name;
    // The cap counts the index that will follow the records.
    EXPECT_LT(f.records.back().offset, cap) << name;
    records += f.records.size();
  }
  EXPECT_EQ(records, 25u);
  EXPECT_EQ(log.count_lines("| INFO  |\tRecord file '"), files.size() - 1) << log.text();
  EXPECT_EQ(s_record_file::default_size_cap, 0xF0000000u);
}

TEST_F(writer_test, the_limit_event_may_be_answered_with_close_on_the_same_thread) {
  auto w = make(plain_echo_group());
  owner.on_event = [&] { w->close_file(); };
  w->enable_limit(1);
  w->start_record(dir.prefix());
  for (int i = 0; i < 60; ++i)
    feed(*w, echo(1, uint64_t(i), 0, 7, 10000));
  EXPECT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(scan("0403-0506-07.kvr").problem, "");
}

// The record button goes out when the file cannot be made, as on a full
// disk, and the event names the file; a later start in a folder that can be
// written records again.
TEST_F(writer_test, a_file_that_cannot_be_created_raises_the_stop_event) {
  s_test::s_log_capture log;
  auto w = make(echo_group());
  w->start_record(dir.prefix() + L"missing/");
  EXPECT_EQ(owner.events, (std::vector<std::wstring>{L"stop_recorder_failed " + dir.prefix() +
                                                     L"missing/0403-0506-07.kvr"}));
  EXPECT_FALSE(w->recording());
  EXPECT_EQ(w->file_name(), L"");
  feed(*w, echo(1, 1));
  EXPECT_EQ(log.count_lines("|-ERROR-|\tCannot create record file '" + (dir.path() / "missing").string() +
                            "/0403-0506-07.kvr' (No such file or directory)"),
            1u)
      << log.text();
  w->close_file();
  EXPECT_FALSE(w->recording());
  EXPECT_TRUE(dir.files().empty()); // close without a file writes nothing

  w->start_record(dir.prefix());
  EXPECT_TRUE(w->recording());
  feed(*w, echo(1, 2));
  w->close_file();
  EXPECT_EQ(scan("0403-0506-07.kvr").records.size(), 1u);
  EXPECT_EQ(owner.events.size(), 1u);
}

TEST_F(writer_test, a_second_start_finishes_the_first_file) {
  auto w = make(echo_group());
  w->start_record(dir.prefix());
  feed(*w, echo(1, 1, 10));
  feed(*w, mark(10));
  w->start_record(dir.prefix()); // same second
  feed(*w, echo(1, 2, 20));
  w->close_file();
  const s_scanned_file first = scan("0403-0506-07.kvr");
  const s_scanned_file second = scan("0403-0506-07_1.kvr");
  ASSERT_EQ(first.problem, "");
  ASSERT_EQ(second.problem, "");
  ASSERT_EQ(first.records.size(), 1u);
  EXPECT_EQ(first.records[0].head.timestamp, 1u);
  EXPECT_EQ(first.marks.size(), 1u);
  ASSERT_EQ(second.records.size(), 1u);
  EXPECT_EQ(second.records[0].head.sample, 100); // the tracker starts afresh
  EXPECT_TRUE(second.marks.empty());
}

TEST_F(writer_test, subscriptions_leave_out_entries_that_would_deliver_a_packet_twice) {
  using t_subs = std::vector<std::pair<uint32_t, uint32_t>>;
  const auto subs = [&](s_recorder::s_group_config config) {
    t_subs out;
    for (const auto& s : make(std::move(config))->subscriptions())
      out.emplace_back(s.type, s.mask);
    return out;
  };
  const uint32_t rsp1 = fourcc("RSP1");
  EXPECT_EQ(subs(echo_group()), (t_subs{{fourcc("CFS\0"), 0xFFFFFF00},
                                        {fourcc("SC\0\0"), 0xFFFF0000},
                                        {fourcc("TC\0\0"), 0xFFFF0000},
                                        {fourcc("POS\0"), 0xFFFFFF00},
                                        {fourcc("TME\0"), 0xFFFFFF00},
                                        {fourcc("DAT\0"), 0xFFFFFF00},
                                        {fourcc("SPD\0"), 0xFFFFFF00},
                                        {fourcc("HDG\0"), 0xFFFFFF00},
                                        {fourcc("MES\0"), 0xFFFFFF00},
                                        {fourcc("TPW\0"), 0xFFFFFF00},
                                        {fourcc("TFI\0"), 0xFFFFFF00},
                                        {fourcc("TDS\0"), 0xFFFFFF00},
                                        {rsp1, 0xFFFFFFFF}}));
  EXPECT_EQ(
      subs(group({sample_element(
          L"1", {}, {{L"SC", false}, {L"S", false}, {L"POS", false}, {L"POS", false}, {L"R", false}})})),
      (t_subs{
          {fourcc("S\0\0\0"), 0xFF000000}, {fourcc("POS\0"), 0xFFFFFF00}, {fourcc("R\0\0\0"), 0xFF000000}}));
}

TEST_F(writer_test, packets_without_an_archive_form_are_not_written) {
  // "S" takes every type beginning with S: "SCN1" has no archive form.
  auto w = make(group({sample_element(L"0", {}, {{L"S", false}})}));
  w->start_record(dir.prefix());
  s_data::s_chgset_sounder_struct change;
  feed(*w, make_packet(fourcc("SCN1"), change, 1));
  s_data::s_server_state_struct state;
  feed(*w, make_packet(fourcc("SSS1"), state, 2));
  w->close_file();
  const s_scanned_file f = scan("0403-0506-07.kvr");
  ASSERT_EQ(f.problem, "");
  ASSERT_EQ(f.records.size(), 1u);
  EXPECT_EQ(f.records[0].head.type, fourcc("SSS1"));
}

// The largest echo line a sounder sends is recorded whole; a payload past
// what readers take is not written at all.
TEST_F(writer_test, records_stay_within_what_readers_take) {
  s_test::s_log_capture log;
  auto w = make(plain_echo_group());
  w->start_record(dir.prefix());
  s_data::s_sounder_struct largest = echo_line(7, 250000, 1);
  std::vector<s_sounder::s_restore_echodata_row> rows(255, {0, 1000, 1, 0});
  largest.restore.assign(255, rows.data());
  feed(*w, make_packet(sc1(1), largest, 1));
  const uint32_t too_many = (s_recorder::max_record_payload - 20) / 2;
  feed(*w, make_packet(sc1(1), echo_line(7, too_many, 2), 2));
  feed(*w, echo(1, 3));
  w->close_file();
  const s_scanned_file f = scan("0403-0506-07.kvr");
  ASSERT_EQ(f.problem, "");
  ASSERT_EQ(f.records.size(), 2u);
  EXPECT_GT(f.records[0].head.raw_size, 503000u);
  EXPECT_EQ(f.records[1].head.timestamp, 3u);
  EXPECT_EQ(log.count_lines("|WARNING|\tRecorder group 'ECHO_T' does not record a 'SC1?' packet of 1048593 "
                            "bytes (at most 1048576)"),
            1u)
      << log.text();
}

// A write that fails ends the file and tells the application which file,
// and it switches recording off; so does a next file that cannot be made
// after the limit. (A file size limit is not a full disk: see full_disk.)
TEST_F(writer_test, a_failed_write_or_a_lost_folder_raises_the_stop_event) {
  s_test::s_log_capture log;
  auto w = make(plain_echo_group());
  {
    s_test::s_size_limit full(200000);
    w->start_record(dir.prefix());
    // 20,057 bytes a record: the tenth does not fit.
    for (int i = 0; i < 12; ++i)
      feed(*w, echo(1, uint64_t(i), 0, 7, 10000));
  }
  EXPECT_EQ(owner.events,
            (std::vector<std::wstring>{L"stop_recorder_failed " + dir.prefix() + L"0403-0506-07.kvr"}));
  EXPECT_FALSE(w->recording());
  EXPECT_EQ(scan("0403-0506-07.kvr").records.size(), 9u);

  // Auto-restart at the limit, but the folder is gone by then.
  owner.events.clear();
  s_temp_dir other;
  const std::filesystem::path moved = other.path() / "moved";
  w->enable_limit(1);
  w->set_auto_restart(true);
  clock.advance(1);
  const std::filesystem::path folder = dir.path() / "sub";
  std::filesystem::create_directories(folder);
  w->start_record(folder.wstring() + L"/");
  feed(*w, echo(1, 0, 0, 7, 10000));
  std::filesystem::rename(folder, moved);
  for (int i = 1; i < 60; ++i)
    feed(*w, echo(1, uint64_t(i), 0, 7, 10000));
  EXPECT_EQ(owner.events,
            (std::vector<std::wstring>{L"stop_recorder_failed " + folder.wstring() + L"/0403-0506-08.kvr"}));
  w->close_file();
  const s_scanned_file f = scan_record_file((moved / "0403-0506-08.kvr").wstring());
  EXPECT_EQ(f.problem, "");
  EXPECT_TRUE(f.finished);
  EXPECT_EQ(f.records.size(), 53u);
}
