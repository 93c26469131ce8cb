// The sounder device over a capturing link: binding, connecting and the
// configuration report, the lock discipline around the link and the store,
// the lent configuration record and the stop frame at the end.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <set>
#include <thread>

#include "devices/pingnode/s_sounder_device.h"
#include "devices/pingnode/tests/capture_link.h"
#include "devices/pingnode/tests/connect_reply.h"
#include "devices/pingnode/tests/script_random.h"
#include "shared/fourcc.h"
#include "shared/s_data_sounder.h"
#include "shared/s_variant.h"
#include "tests/support/echo_frame_writer.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;
using namespace s_core::s_test;

namespace {

constexpr auto watchdog = std::chrono::seconds(5);

std::vector<uint8_t> connect_reply(const s_capture_link::s_frame& connect, const s_reply_fields& f) {
  return s_core::s_devices::s_ktrb_network::connect_reply(connect.data(), f);
}

// Each call a new ping, whose echo is never the same as another's.
std::vector<uint8_t> echo_frame(uint8_t sequence) {
  static uint32_t pings = 0;
  s_fake_echo_line line;
  line.unused_trailer = ++pings;
  line.channel0 = {1, 2, 3};
  line.channel1 = {4, 5, 6};
  line.trailer.sequence = sequence;
  return write_echo_frame(line);
}

s_device_entry sounder_entry(const wchar_t* trawl_type = L"0") {
  return {L"KTRB1",
          {L"device",
           {{L"id", L"KTRB1"}},
           {{L"link", {{L"id", L"lan0"}}, {}},
            {L"config", {{L"sn", L"4711"}, {L"type", L"196"}}, {}},
            {L"lf_freq", {{L"freq", L"38000"}, {L"trawl_type", trawl_type}}, {}}}}};
}

const wchar_t* const transceiver_link_params = L"enable_listen:1;enable_send:1;dst:127.0.0.1;";
// Source values as the LAN link gives them: the first octet in the lowest byte.
constexpr unsigned transceiver_source = 0x0100007Fu; // 127.0.0.1
constexpr unsigned stranger_source = 0x0200007Fu;    // 127.0.0.2

class sounder_device : public testing::Test {
protected:
  sounder_device() {
    const s_device_entry entry = sounder_entry();
    m_device->configure(&entry);
    m_device->bind_links(&m_hub);
    m_device->set_storage(&m_store);
  }
  ~sounder_device() override {
    safe_release(m_device);
    m_link->release();
  }

  bool uchar(const wchar_t* name, unsigned char value) {
    s_variant v;
    v.set_uchar(value);
    return m_device->set_param(name, &v);
  }
  bool cmd() { return m_device->set_param(L"cmd", nullptr); }
  bool connect(bool on) {
    s_variant v;
    v.set_bool(on);
    return m_device->set_param(L"set_can_connect", &v);
  }
  std::vector<s_put_recorder::s_put> puts_of(uint32_t type) const {
    std::vector<s_put_recorder::s_put> out;
    for (const auto& p : m_store.puts())
      if (p.type == type)
        out.push_back(p);
    return out;
  }
  size_t echo_lines() const {
    size_t n = 0;
    for (const auto& p : m_store.puts())
      n += (p.type & 0xFFFFFF00u) == fourcc('S', 'C', '1', 0);
    return n;
  }
  // Connects and answers with the reply; the connect frame is the last written.
  void connect_and_answer(const s_reply_fields& fields = {}) {
    ASSERT_TRUE(connect(true));
    const auto frames = m_link->frames();
    ASSERT_FALSE(frames.empty());
    ASSERT_EQ(frames.back()[1], frame_connect);
    m_link->deliver(connect_reply(frames.back(), fields));
  }

  s_script_random m_random;
  // The transceiver's address is where the frames go.
  s_capture_link* m_link = new s_capture_link({L"lan0", L"0", transceiver_link_params});
  s_one_link_hub m_hub{L"lan0", m_link};
  s_put_recorder m_store;
  s_sounder_device* m_device = new s_sounder_device(&m_random, 4096);
};

// Runs `call` on another thread; a call that does not finish in time is
// stuck on a lock, and the stuck threads cannot be freed: end the process.
bool finishes(std::function<void()> call) {
  auto done = std::async(std::launch::async, std::move(call));
  if (done.wait_for(watchdog) == std::future_status::ready)
    return true;
  std::fprintf(stderr, "device deadlocked\n");
  std::abort();
}

} // namespace

TEST_F(sounder_device, connect_publishes_the_configuration_report) {
  EXPECT_EQ(m_link->opens, 0); // binding does not open
  connect_and_answer({4711, 196, 0x0305, 0x1234, 0});
  EXPECT_EQ(m_link->opened_with, 3u);
  const auto frames = m_link->frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0][cmd_body_offset + 36], 0); // no rescan
  const auto reports = puts_of(fourcc("CFS1"));
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].size, sizeof(s_data::s_cfg_sounder_struct));
  EXPECT_EQ(reports[0].tag, 0);

  s_variant v;
  ASSERT_TRUE(m_device->get_param(L"config", &v));
  const auto* record =
      static_cast<const s_data::s_cfg_sounder_struct*>(v.blob(sizeof(s_data::s_cfg_sounder_struct)));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->source_id, L"KTRB1");
  EXPECT_EQ(record->version, 0x0305);
  EXPECT_EQ(record->crc, 0x1234);
  EXPECT_EQ(record->lf_frequency, 38000u);

  EXPECT_TRUE(connect(false));
  EXPECT_FALSE(m_link->is_open());
}

TEST_F(sounder_device, reports_that_do_not_match_the_configuration_are_refused) {
  struct s_case {
    s_reply_fields fields;
    const char* line;
  };
  const s_case cases[] = {
      {{4712, 196, 1, 1, 0}, "Error: 162"},
      {{4711, 198, 1, 1, 0}, "Error: 163"},
      {{4711, 196, 1, 1, 2}, "Error: 'No trawl type finded'"},
  };
  for (const auto& c : cases) {
    s_log_capture log;
    connect_and_answer(c.fields);
    EXPECT_EQ(log.count_lines(std::string("|WARNING|\t") + c.line), 1u) << c.line << "\n" << log.text();
  }
  // The transceiver with a trawl type the file lacks is still the one
  // configured: its report is the configuration as the file has it.
  const auto reports = puts_of(fourcc("CFS1"));
  ASSERT_EQ(reports.size(), 1u);
  s_variant v;
  m_device->get_param(L"config", &v);
  EXPECT_EQ(static_cast<const s_data::s_cfg_sounder_struct*>(v.value.ptr)->version, 0);
}

// Whoever answers on the link may refuse every connect the same way: each
// refusal is logged once, then counted at most once a minute.
TEST_F(sounder_device, a_repeated_refusal_is_logged_once_then_counted) {
  s_log_capture log;
  for (int i = 0; i < 5; ++i) {
    connect_and_answer({4712, 196, 1, 1, 0});
    connect_and_answer({4711, 198, 1, 1, 0});
  }
  EXPECT_EQ(log.count_lines("|WARNING|\tError: 162"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tError: 163"), 1u) << log.text();
  m_device->tick(60000);
  EXPECT_EQ(log.count_lines("|WARNING|\tError: 162 (4 times since the last line)"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tError: 163 (4 times since the last line)"), 1u) << log.text();
  EXPECT_TRUE(puts_of(fourcc("CFS1")).empty());
}

TEST_F(sounder_device, pinging_puts_echo_payloads_and_reconnecting_stops_it) {
  connect_and_answer();
  uchar(L"enable_ping", 1);
  cmd();
  auto frames = m_link->frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1][1], frame_settings_ping);
  const uint8_t sequence = frames[1][cmd_body_offset + body::sequence];
  m_link->deliver(echo_frame(sequence));
  const size_t lines = echo_lines();
  EXPECT_GE(lines, 1u);

  // Connecting again closes the open link first and stops the decoding.
  const int closes = m_link->closes;
  ASSERT_TRUE(connect(true));
  EXPECT_EQ(m_link->closes, closes + 1);
  EXPECT_TRUE(m_link->is_open());
  m_link->deliver(echo_frame(sequence));
  EXPECT_EQ(echo_lines(), lines);
}

// Another sender on the LAN: its reply does not pass for the transceiver's,
// and its datagram in the middle of an echo frame does not spoil the frame.
// One line says so; later drops are counted once a minute.
TEST_F(sounder_device, datagrams_from_another_sender_are_dropped) {
  s_log_capture log;
  ASSERT_TRUE(connect(true));
  const auto connect_frame = m_link->frames().back();
  m_link->deliver(connect_reply(connect_frame, {}), stranger_source);
  EXPECT_TRUE(puts_of(fourcc("CFS1")).empty());
  m_link->deliver(connect_reply(connect_frame, {}), transceiver_source);
  EXPECT_EQ(puts_of(fourcc("CFS1")).size(), 1u);

  uchar(L"enable_ping", 1);
  cmd();
  const uint8_t sequence = m_link->frames().back()[cmd_body_offset + body::sequence];
  const std::vector<uint8_t> frame = echo_frame(sequence);
  const auto half = frame.begin() + std::ptrdiff_t(frame.size() / 2);
  m_link->deliver({frame.begin(), half}, transceiver_source);
  m_link->deliver(echo_frame(sequence), stranger_source);
  m_link->deliver({half, frame.end()}, transceiver_source);
  const size_t lines = echo_lines();
  EXPECT_EQ(lines, 2u) << log.text();       // one a channel
  m_link->deliver(echo_frame(sequence), 0); // a link that names no sender
  EXPECT_EQ(echo_lines(), lines + 2);

  const std::string dropped = "|WARNING|\tDatagram from 127.0.0.2 dropped: not the transceiver of 'KTRB1'";
  EXPECT_EQ(log.count_lines(dropped), 1u) << log.text();
  m_link->deliver(echo_frame(sequence), stranger_source);
  m_device->tick(60000);
  EXPECT_EQ(log.count_lines(dropped + " (2 times since the last line)"), 1u) << log.text();
  EXPECT_EQ(echo_lines(), lines + 2);
}

// A link that names nobody to take passes the device nothing from the LAN:
// binding says so once.
TEST(sounder_device_link, binding_warns_when_the_link_names_no_sender) {
  struct row {
    const char* what;
    s_link_entry entry;
    bool warns;
  };
  const row rows[] = {
      {"the transceiver's address", {L"lan0", L"0", transceiver_link_params}, false},
      {"a sender filter", {L"lan0", std::to_wstring(transceiver_source), L"dst:255.255.255.255;"}, false},
      {"a broadcast destination", {L"lan0", L"0", L"enable_broadcast:1;dst:255.255.255.255;"}, true},
      {"no destination", {L"lan0", L"0", L"enable_listen:1;"}, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    s_log_capture log;
    s_script_random random;
    auto* link = new s_capture_link(r.entry);
    s_one_link_hub hub(L"lan0", link);
    auto* device = new s_sounder_device(&random, 4096);
    const s_device_entry entry = sounder_entry();
    device->configure(&entry);
    device->bind_links(&hub);
    EXPECT_EQ(
        log.count_lines("|WARNING|\tLink 'lan0' of device 'KTRB1' names no sender to take (sender filter 0, "
                        "\"dst\" not one host's address): datagrams from the LAN are dropped"),
        r.warns ? 1u : 0u)
        << log.text();
    device->release();
    link->release();
  }
}

TEST_F(sounder_device, set_can_connect_takes_only_a_bool) {
  s_log_capture log;
  s_variant v;
  v.set_uchar(1);
  EXPECT_FALSE(m_device->set_param(L"set_can_connect", &v));
  EXPECT_FALSE(m_device->set_param(L"set_can_connect", nullptr));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'set_can_connect'"), 2u) << log.text();
  EXPECT_EQ(m_link->opens, 0);
}

// The link's open and close, and the store's put, may wait for a thread that
// wants the device: none of them may run under the device lock.
TEST_F(sounder_device, link_and_store_calls_are_made_without_the_device_lock) {
  auto touch_device = [this] {
    EXPECT_TRUE(finishes([this] {
      s_variant v;
      m_device->get_param(L"gain_lf", &v);
    }));
  };
  m_link->on_open = touch_device;
  m_link->on_close = touch_device;
  m_store.on_put = [&](uint32_t, const void*) { touch_device(); };
  connect_and_answer();
  ASSERT_TRUE(connect(true)); // closes, then opens
  const auto frames = m_link->frames();
  m_link->deliver(connect_reply(frames.back(), {}));
  uchar(L"enable_ping", 1);
  cmd();
  m_link->deliver(echo_frame(m_link->frames().back()[cmd_body_offset + body::sequence]));
  EXPECT_GE(m_store.puts().size(), 3u);
  EXPECT_TRUE(connect(false));
  m_link->on_open = m_link->on_close = nullptr;
  m_store.on_put = nullptr;
}

TEST_F(sounder_device, the_lent_record_never_changes_under_the_asker) {
  s_variant first;
  ASSERT_TRUE(m_device->get_param(L"config", &first));
  EXPECT_EQ(first.owns, false);
  s_variant again;
  m_device->get_param(L"config", &again);
  EXPECT_EQ(again.value.ptr, first.value.ptr); // nothing changed: the same record

  connect_and_answer({4711, 196, 0x0999, 0x1111, 0});
  s_variant after;
  m_device->get_param(L"config", &after);
  EXPECT_NE(after.value.ptr, first.value.ptr);
  EXPECT_EQ(static_cast<const s_data::s_cfg_sounder_struct*>(first.value.ptr)->version, 0);
  EXPECT_EQ(static_cast<const s_data::s_cfg_sounder_struct*>(after.value.ptr)->version, 0x0999);
}

// A transceiver whose report flips, or changes on every connect, cannot make
// the lent records grow: an equal record is lent again, and a new one takes
// the oldest of a few slots.
TEST_F(sounder_device, the_lent_records_are_a_bounded_set) {
  auto lend = [this] {
    s_variant v;
    EXPECT_TRUE(m_device->get_param(L"config", &v));
    return static_cast<const s_data::s_cfg_sounder_struct*>(v.value.ptr);
  };
  std::set<const void*> flips;
  for (int i = 0; i < 40; ++i) {
    connect_and_answer({4711, 196, uint16_t(i % 2 ? 0x0100 : 0x0200), 1, 0});
    flips.insert(lend());
  }
  EXPECT_EQ(flips.size(), 2u);

  std::set<const void*> all;
  for (uint16_t version = 1; version <= 40; ++version) {
    connect_and_answer({4711, 196, version, 1, 0});
    const auto* record = lend();
    EXPECT_EQ(record->version, version);
    all.insert(record);
  }
  EXPECT_LE(all.size(), 8u);
}

TEST_F(sounder_device, release_sends_the_stop_frame_and_unsubscribes) {
  connect_and_answer();
  uchar(L"enable_ping", 1);
  cmd();
  m_link->add_ref();                           // keep the link past the device
  s_sounder_device* const released = m_device; // compared by address only once freed
  safe_release(m_device);
  const auto frames = m_link->frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2][1], frame_settings_stop);
  // Nothing of the freed device is left on the link to call it.
  EXPECT_FALSE(m_link->get_delegate()->remove(released, &s_sounder_device::on_receive));
  m_link->deliver(echo_frame(0));
  m_link->release();
}

TEST_F(sounder_device, release_when_not_pinging_sends_nothing) {
  connect_and_answer();
  safe_release(m_device);
  EXPECT_EQ(m_link->frames().size(), 1u);
}

TEST(sounder_device_unbound, parameters_work_without_a_link) {
  s_script_random random;
  s_sounder_device* device = new s_sounder_device(&random, 4096);
  const s_device_entry entry = sounder_entry();
  device->configure(&entry);
  s_one_link_hub hub(L"other", nullptr);
  device->bind_links(&hub);
  s_variant v;
  v.set_uchar(1);
  EXPECT_TRUE(device->set_param(L"enable_ping", &v));
  EXPECT_TRUE(device->set_param(L"cmd", nullptr));
  v.set_bool(true);
  EXPECT_TRUE(device->set_param(L"set_can_connect", &v));
  s_variant rate;
  EXPECT_TRUE(device->get_param(L"min_pingrate", &rate));
  EXPECT_EQ(rate.value.i, 100);
  device->tick(5000);
  device->release();
}

namespace {

std::wstring refused_transceiver(s_sounder_device* device) {
  s_variant v;
  if (!device->get_param(L"refused_transceiver", &v) || v.kind != var_wstring || !v.value.ws)
    return L"?";
  return v.value.ws;
}

} // namespace

// Whatever the serial number and type code another transceiver answers the
// connect with, as long as either is not the configured one: it is sent
// nothing but connect frames, however the application drives the device and
// time passes, none of its echo frames becomes a line, no report is put, and
// the refusal names where it answered from and both identities.
RC_GTEST_FIXTURE_PROP(sounder_device, a_transceiver_answering_as_another_is_neither_driven_nor_drawn, ()) {
  const uint32_t serial =
      *rc::gen::oneOf(rc::gen::just(4711u), rc::gen::just(4712u), rc::gen::arbitrary<uint32_t>());
  const uint8_t type = *rc::gen::oneOf(rc::gen::just(uint8_t(196)), rc::gen::arbitrary<uint8_t>());
  RC_PRE(serial != 4711u || type != 196);
  const auto sequences = *rc::gen::container<std::vector<uint8_t>>(rc::gen::arbitrary<uint8_t>());

  RC_ASSERT(connect(true));
  const auto connects = m_link->frames();
  RC_ASSERT(!connects.empty());
  m_link->deliver(connect_reply(connects.back(), {serial, type, 1, 1, 0}), transceiver_source);
  uchar(L"enable_ping", 1);
  cmd();
  for (uint8_t sequence : sequences) {
    m_link->deliver(echo_frame(sequence), transceiver_source);
    m_device->tick(5000);
  }
  m_device->tick(60000);
  uchar(L"enable_ping", 0);
  cmd();

  for (const auto& frame : m_link->frames())
    RC_ASSERT(frame[1] == frame_connect);
  RC_ASSERT(echo_lines() == 0u);
  RC_ASSERT(puts_of(fourcc("CFS1")).empty());
  RC_ASSERT(refused_transceiver(m_device) ==
            L"127.0.0.1\t4711\t196\t" + std::to_wstring(serial) + L"\t" + std::to_wstring(type));
}

// The configured transceiver put back at its address ends the refusal by
// answering the connect the device itself sends at its recovery pace: it is
// reported, driven and drawn, whether or not pinging was asked meanwhile.
TEST_F(sounder_device, the_right_transceiver_answering_again_ends_the_refusal) {
  for (const bool pinging : {true, false}) {
    SCOPED_TRACE(pinging ? "pinging" : "not pinging");
    connect_and_answer({1002, 196, 1, 1, 0});
    uchar(L"enable_ping", pinging ? 1 : 0);
    cmd();
    const size_t refused_at = m_link->frames().size();
    EXPECT_NE(refused_transceiver(m_device), L"");

    m_device->tick(s_sounder_control::recovery_pace_min_ms);
    const auto frames = m_link->frames();
    ASSERT_EQ(frames.size(), refused_at + 1);
    ASSERT_EQ(frames.back()[1], frame_connect);
    const size_t reports = puts_of(fourcc("CFS1")).size();
    m_link->deliver(connect_reply(frames.back(), {}));
    EXPECT_EQ(refused_transceiver(m_device), L"");
    EXPECT_EQ(puts_of(fourcc("CFS1")).size(), reports + 1);
    uchar(L"enable_ping", 1);
    cmd();
    const auto after = m_link->frames();
    ASSERT_EQ(after.back()[1], frame_settings_ping);
    const size_t lines = echo_lines();
    m_link->deliver(echo_frame(after.back()[cmd_body_offset + body::sequence]), transceiver_source);
    EXPECT_GT(echo_lines(), lines);
    uchar(L"enable_ping", 0);
    cmd();
  }
}

// A transceiver that did not answer its connect (down when it went out, up
// again later) still has its lines: whatever the order of connects, answers
// and echo frames, no line of a connection is put before a report of its
// configuration, and lines add one report a connection at most, not one a
// line.
RC_GTEST_FIXTURE_PROP(sounder_device, every_connections_lines_follow_a_report_of_the_transceiver, ()) {
  enum e_step { line, answer, reconnect };
  const auto steps = *rc::gen::container<std::vector<e_step>>(
      rc::gen::weightedElement<e_step>({{6, line}, {1, answer}, {1, reconnect}}));
  uint32_t reported_frequency = 0;
  m_store.on_put = [&](uint32_t type, const void* data) {
    if (type == fourcc("CFS1"))
      reported_frequency = static_cast<const s_data::s_cfg_sounder_struct*>(data)->lf_frequency;
  };
  size_t connections = 0;
  size_t answers = 0;
  size_t since = 0; // the puts before the newest connect
  const auto start = [&] {
    since = m_store.puts().size();
    RC_ASSERT(connect(true));
    ++connections;
    uchar(L"enable_ping", 1);
    cmd();
  };
  start();
  for (e_step step : steps) {
    const auto frames = m_link->frames();
    if (step == reconnect) {
      start();
    } else if (step == answer) {
      const auto connect_frame =
          std::find_if(frames.rbegin(), frames.rend(), [](const auto& f) { return f[1] == frame_connect; });
      m_link->deliver(connect_reply(*connect_frame, {}));
      ++answers;
    } else {
      m_link->deliver(echo_frame(frames.back()[cmd_body_offset + body::sequence]));
    }
    const auto puts = m_store.puts();
    const auto first_line = std::find_if(puts.begin() + long(since), puts.end(), [](const auto& p) {
      return (p.type & 0xFFFFFF00u) == fourcc('S', 'C', '1', 0);
    });
    RC_ASSERT(std::find_if(puts.begin() + long(since), first_line,
                           [](const auto& p) { return p.type == fourcc("CFS1"); }) != first_line ||
              first_line == puts.end());
  }
  const size_t reports = puts_of(fourcc("CFS1")).size();
  RC_ASSERT(reports <= answers + connections);
  RC_ASSERT(reports == 0u || reported_frequency == 38000u);
  RC_TAG(echo_lines() > 0 ? "drawn" : "no lines");
  m_store.on_put = nullptr;
}
