// The utility's search and service commands against two fake transceivers
// on their own loopback addresses, inside the test's network namespace. The
// search goes to loopback's broadcast address, where both fakes listen
// besides their own address.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "rigtune/tests/core/rigtune_fixture.h"
#include "shared/i_device_tuner.h"
#include "shared/i_link.h"
#include "shared/i_unitmaster.h"
#include "shared/i_wirehub.h"
#include "shared/s_recieve_delegate.h"
#include "shared/s_variant.h"
#include "tests/support/fake_transceiver.h"
#include "tests/support/forwarding_hub.h"
#include "tests/support/poll_until.h"

using namespace s_core;
using namespace s_core::s_rigtune;
using namespace s_core::s_test;
using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

const wchar_t* const loopback_broadcast = L"127.255.255.255";

struct s_fake_setup {
  const char* address;
  uint32_t serial;
};
const s_fake_setup fakes[2] = {{"127.0.0.2", 1001}, {"127.0.0.3", 1002}};

// Copies of the core's transceiver records, taken under its lock, and a wait
// for the next change.
class s_transceiver_watch final : public i_trns_enumerator_listener {
public:
  explicit s_transceiver_watch(s_main_tuner* core) : m_core(core) { core->add_transceiver_observer(this); }
  ~s_transceiver_watch() { m_core->remove_transceiver_observer(this); }

  void on_transceiver(s_transceiver_record& record) override { m_copies.push_back(record); }
  void on_changed() override {
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_changes;
    m_changed.notify_all();
  }

  std::vector<s_transceiver_record> records() {
    m_copies.clear();
    m_core->enum_transceivers(this);
    std::sort(m_copies.begin(), m_copies.end(),
              [](const auto& a, const auto& b) { return a.config.serial_number < b.config.serial_number; });
    return m_copies;
  }

  // Waits until the records satisfy the predicate; false on time-out.
  template <class P> bool wait(P done, std::chrono::milliseconds timeout = 5s) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      unsigned seen;
      {
        std::lock_guard<std::mutex> lock(m_lock);
        seen = m_changes;
      }
      if (done(records()))
        return true;
      std::unique_lock<std::mutex> lock(m_lock);
      if (!m_changed.wait_until(lock, until, [&] { return m_changes != seen; }))
        return false;
    }
  }

private:
  s_main_tuner* m_core;
  std::vector<s_transceiver_record> m_copies; // the test thread's
  std::mutex m_lock;
  std::condition_variable m_changed;
  unsigned m_changes = 0;
};

// A link whose open fails, as a link of a module that cannot open its port.
class s_refusing_link final : public s_io::i_link {
public:
  explicit s_refusing_link(s_io::i_link* inner) : m_inner(inner) {}
  ~s_refusing_link() override { m_inner->release(); }
  s_guid* get_type_guid(s_guid* guid) override { return m_inner->get_type_guid(guid); }
  void configure(const s_link_entry* entry) override { m_inner->configure(entry); }
  bool open(unsigned) override { return false; }
  void close() override { m_inner->close(); }
  int write(const unsigned char* data, unsigned size) override { return m_inner->write(data, size); }
  s_io::s_recieve_delegate* get_delegate() override { return m_inner->get_delegate(); }
  bool is_open() override { return m_inner->is_open(); }
  unsigned get_flags() override { return m_inner->get_flags(); }
  const s_link_entry* get_entry() override { return m_inner->get_entry(); }
  bool set_param(const wchar_t* key, const wchar_t* value) override { return m_inner->set_param(key, value); }
  void set_flags(unsigned flags) override { m_inner->set_flags(flags); }

private:
  s_io::i_link* m_inner;
};

// The core's link controller, except that its links cannot open.
class s_refusing_hub final : public s_forwarding_hub {
public:
  using s_forwarding_hub::s_forwarding_hub;
  s_io::i_link* get_link(const wchar_t* id) override {
    s_io::i_link* link = inner()->get_link(id);
    return link ? new s_refusing_link(link) : nullptr;
  }
};

} // namespace

class search_end_to_end : public rigtune_fixture {
protected:
  void SetUp() override {
    for (size_t i = 0; i < 2; ++i) {
      s_fake_config config;
      config.address = fakes[i].address;
      config.broadcast_address = "127.255.255.255";
      config.listen_port = 40500;
      config.pc_port = 40501;
      config.identity.serial = fakes[i].serial;
      config.identity.mac[5] = uint8_t(i);
      config.identity.trawl_word = 2;
      m_fakes[i] = std::make_unique<s_fake_transceiver>(config);
      ASSERT_TRUE(m_fakes[i]->start()) << fakes[i].address;
    }
    ASSERT_TRUE(start()) << m_log.text();
    m_watch = std::make_unique<s_transceiver_watch>(m_core);
  }
  void TearDown() override {
    m_watch.reset();
    rigtune_fixture::TearDown();
  }

  // Searches and waits for both replies; the exchange is over afterwards.
  std::vector<s_transceiver_record> search_both() {
    EXPECT_TRUE(m_core->search_transceivers(loopback_broadcast)) << m_log.text();
    EXPECT_TRUE(m_watch->wait([](const auto& r) { return r.size() == 2 && r[1].config.serial_number != 0; }))
        << m_log.text();
    m_core->release_tuners();
    return m_watch->records();
  }

  std::array<std::unique_ptr<s_fake_transceiver>, 2> m_fakes;
  std::unique_ptr<s_transceiver_watch> m_watch;
};

TEST_F(search_end_to_end, a_search_finds_both_transceivers) {
  const auto found = search_both();
  ASSERT_EQ(found.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(fakes[i].address);
    const s_transceiver_record& t = found[i];
    EXPECT_EQ(t.config.serial_number, fakes[i].serial);
    EXPECT_EQ(t.installed, state_free);
    EXPECT_EQ(t.entry.online, 1);
    EXPECT_THAT(t.entry.ip, ElementsAre(127, 0, 0, 2 + i));
    EXPECT_EQ(t.entry.mac[5], i);
    EXPECT_EQ(t.config.type_code, 196);
    EXPECT_EQ(t.entry.version, 0x0203);
    EXPECT_EQ(t.entry.checksum, 0xBEEF);
    s_io::i_link* link = m_core->links()->get_link(t.entry.link_id.c_str());
    ASSERT_NE(link, nullptr);
    EXPECT_THAT(s_platform::to_utf8(link->get_entry()->param),
                testing::HasSubstr(std::string("dst:") + fakes[i].address + ";"));
    link->release();
    EXPECT_EQ(m_fakes[i]->heard().searches, 1u);
  }
  EXPECT_NE(found[0].config.source_id, found[1].config.source_id);
  EXPECT_FALSE(m_core->links()->has_link(search_link_id));
}

// Identification and configuration replies, asked for with the sounder
// module's tuner on a found transceiver's link, fill its record; the
// coefficients the user chose stay.
TEST_F(search_end_to_end, identification_and_configuration_replies_fill_the_record) {
  const auto found = search_both();
  ASSERT_EQ(found.size(), 2u);
  m_core->set_thermistor(found[0].config.source_id, 2, 0.001124975, 0.0002348, 8.5e-8);

  s_devices::i_unitmaster* units = m_core->get_unitmaster();
  s_devices::i_device_tuner* tuner =
      units->create_tuner(m_core->config()->module_file(L"devices/pingnode.dev").c_str());
  units->release();
  s_proto::i_storage_packets* store = m_core->get_storage();
  tuner->set_storage(store);
  ASSERT_TRUE(tuner->attach(m_core->links()->get_link(found[0].entry.link_id.c_str()), L"get_id", nullptr));
  ASSERT_TRUE(m_watch->wait([](const auto& r) { return r[0].identification != 0; })) << m_log.text();
  uint8_t rescan[12] = {};
  s_variant block;
  block.set_blob_ref(rescan, sizeof rescan);
  ASSERT_TRUE(tuner->request(L"rescan_trawl_type", &block));
  ASSERT_TRUE(m_watch->wait([](const auto& r) { return r[0].installed == state_installed; })) << m_log.text();
  if (s_io::i_link* link = tuner->detach())
    link->release();
  tuner->release();
  store->release();

  const s_transceiver_record t = m_watch->records()[0];
  EXPECT_EQ(t.identification, 0x454B4146u); // "FAKE"
  EXPECT_EQ(t.config.trawl_type, 2u);
  EXPECT_EQ(t.config.sensor_type, 2u);
  EXPECT_EQ(t.config.sha, 0.001124975);
  EXPECT_EQ(m_watch->records()[1].installed, state_free);
}

TEST_F(search_end_to_end, service_commands_are_sent_and_acknowledged) {
  const auto found = search_both();
  ASSERT_EQ(found.size(), 2u);
  const s_transceiver_record first = found[0];

  EXPECT_EQ(m_core->take_command_answer(), std::nullopt); // a search is no command
  ASSERT_TRUE(m_core->change_ip(first, 127, 0, 0, 9)) << m_log.text();
  EXPECT_TRUE(m_watch->wait([](const auto& r) { return r[0].entry.ip[3] == 9; })) << m_log.text();
  m_core->release_tuners();
  EXPECT_EQ(m_core->take_command_answer(), true);

  ASSERT_TRUE(m_core->change_user_frequency(first, 38000, 0));
  EXPECT_TRUE(m_watch->wait([](const auto& r) { return r[0].config.lf_frequency == 38000; })) << m_log.text();
  // One command per exchange, as the page runs them: a tuner still attached
  // would answer the next command's connect reply too.
  m_core->release_tuners();
  ASSERT_TRUE(m_core->change_user_frequency(first, 210000, 1));
  EXPECT_TRUE(m_watch->wait([](const auto& r) { return r[0].config.hf_frequency == 210000; }))
      << m_log.text();
  m_core->release_tuners();

  ASSERT_TRUE(m_core->calibrate_thermistor(first, -5, 1));
  EXPECT_TRUE(m_fakes[0]->wait_until([](const s_fake_heard& h) { return h.calibrations == 1; }));
  EXPECT_TRUE(poll_until([&] { return m_core->command_answered(); })) << "the calibration reported done";
  m_core->release_tuners();
  EXPECT_EQ(m_core->take_command_answer(), true);
  const s_fake_heard heard = m_fakes[0]->heard();
  EXPECT_EQ(heard.last_calibration_value, 0xFFFB);
  EXPECT_EQ(heard.last_calibration_flag, 1);
  EXPECT_EQ(heard.changes, 3u);
  EXPECT_EQ(m_fakes[1]->heard().changes + m_fakes[1]->heard().calibrations, 0u);

  // A transceiver that has gone answers nothing: the command is not taken
  // for done, and the log says so.
  m_fakes[0]->stop();
  for (bool calibration : {false, true}) {
    ASSERT_TRUE(calibration ? m_core->calibrate_thermistor(first, 0, 0)
                            : m_core->change_ip(first, 127, 0, 0, 7));
    m_core->release_tuners();
    EXPECT_EQ(m_core->take_command_answer(), false);
  }
  EXPECT_EQ(m_log.count_lines("did not answer 'change_ip'"), 1u) << m_log.text();
  EXPECT_EQ(m_log.count_lines("did not answer 'callibrate_termistor'"), 1u);

  // A record whose port is gone gets no command.
  m_core->remove_port(first.entry.link_id);
  EXPECT_FALSE(m_core->change_ip(first, 127, 0, 0, 10));
  EXPECT_EQ(m_core->config()->tuner_count(), 0u);
}

// While a search runs another is refused; a search on a link that cannot
// open fails and leaves nothing behind, so the next one works.
TEST_F(search_end_to_end, a_failed_search_leaves_nothing_behind) {
  EXPECT_FALSE(m_core->search_transceivers(L""));
  EXPECT_FALSE(m_core->search_transceivers(L"127.255.255.255;dst:10.0.0.1"));

  s_refusing_hub refusing(m_core->links());
  s_proto::i_storage_packets* store = m_core->get_storage();
  EXPECT_FALSE(m_core->config()->search_transceivers(store, loopback_broadcast, &refusing));
  store->release();
  EXPECT_EQ(m_core->config()->tuner_count(), 0u);
  EXPECT_FALSE(m_core->links()->has_link(search_link_id));
  EXPECT_EQ(m_fakes[0]->heard().searches, 0u);

  ASSERT_TRUE(m_core->search_transceivers(loopback_broadcast)) << m_log.text();
  EXPECT_FALSE(m_core->search_transceivers(loopback_broadcast));
  EXPECT_TRUE(m_watch->wait([](const auto& r) { return r.size() == 2; })) << m_log.text();
  m_core->release_tuners();
  m_core->release_tuners(); // a second teardown does nothing
  EXPECT_FALSE(m_core->links()->has_link(search_link_id));
  EXPECT_EQ(m_log.count_lines("Link is not present"), 0u);
}

// The broadcast address of an interface that is down: no datagram can
// leave, so the search fails (the page says so) and leaves nothing behind.
TEST_F(search_end_to_end, a_search_that_cannot_be_sent_fails) {
  // Nothing may leave this machine: only where loopback is all there is.
  if (!only_loopback_is_up())
    GTEST_SKIP() << "needs a network namespace with loopback alone";
  EXPECT_FALSE(m_core->search_transceivers(L"10.255.255.255"));
  EXPECT_EQ(m_core->config()->tuner_count(), 0u);
  EXPECT_FALSE(m_core->links()->has_link(search_link_id));
  EXPECT_EQ(m_log.count_lines("UDP Cannot connect to port: '40500'"), 1u) << m_log.text();
  EXPECT_EQ(search_both().size(), 2u);
}
