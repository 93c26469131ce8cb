// nmea.dev as the device controller loads it: the module's exports, the
// device's contract and the tuner's one query.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/nmea/nmea_groups.h"
#include "devices/nmea/tests/fake_store.h"
#include "devices/nmea/tests/nmea_module.h"
#include "devices/nmea/tests/nmea_test_data.h"
#include "shared/i_device_enum.h"
#include "shared/i_device_tuner.h"
#include "shared/s_data_sounder.h"
#include "shared/s_variant.h"
#include "tests/support/config_nodes.h"
#include "tests/support/fake_link.h"
#include "tests/support/log_capture.h"
#include "tests/support/one_link_hub.h"

using namespace s_core;
using s_core::s_test::element;
using s_core::s_test::sensor;

namespace {

// Builds device NMEA1 on the given link id, with one input sensor, "Time", read from ZDA. "GPS" is
// the link the hub knows, and "COM9" is one it does not.
s_config_node device_node(const wchar_t* link_id) {
  return element(
      L"device", {{L"id", L"NMEA1"}},
      {element(L"link", {{L"id", link_id}}), element(L"nmea_in", {}, {sensor(L"Time", {L"ZDA"})})});
}

// Collects each enumerated device as "type|id", so one comparison checks both the type and the id.
struct s_type_of : s_devices::i_device_enum {
  void on_device(const wchar_t* type_id, const wchar_t* device_id, s_devices::i_device*, int) override {
    seen.push_back(std::wstring(type_id) + L"|" + device_id);
  }
  std::vector<std::wstring> seen;
};

// Only mode (2) and last_byte (0) are set. In these tests, that state is what opens the link and
// lets input through.
void open_input(fake_store& store) {
  s_data::s_server_state_struct state;
  state.mode = 2;
  state.last_byte = 0;
  s_test::s_fake_packet<s_data::s_server_state_struct> packet(fourcc("SSS1"), state);
  store.deliver(&packet);
}

} // namespace

TEST(device, module_makes_an_nmea_device_and_its_tuner) {
  s_nmea_module module;
  s_devices::i_device* device = module.create(device_node(L"GPS"));
  ASSERT_NE(device, nullptr);
  s_type_of types;
  // Exactly one entry, for the device just created, is expected.
  module.units()->enum_devices(L"", &types, 0);
  EXPECT_EQ(types.seen, std::vector<std::wstring>{L"NMEA|NMEA1"});
  device->release();

  s_devices::i_device_tuner* tuner = module.units()->create_tuner(s_nmea_module::path);
  ASSERT_NE(tuner, nullptr);
  s_variant value;
  ASSERT_TRUE(tuner->get_param(L"groups", &value));
  // The blob is the pointer to the null-terminated group table, so the table is copied out by
  // dereferencing it.
  const void* block = value.blob(sizeof(void*));
  ASSERT_NE(block, nullptr);
  const s_nmea::nmea_group_table table = *static_cast<const s_nmea::nmea_group_table*>(block);
  size_t groups = 0;
  // Counts entries up to the terminating null. Ten groups are expected, with "Time" first.
  while (table[groups])
    ++groups;
  EXPECT_EQ(groups, 10u);
  EXPECT_STREQ(table[0]->name, L"Time");

  s_variant untouched;
  // An unknown name returns false and leaves the variant empty. An unknown request also returns
  // false.
  EXPECT_FALSE(tuner->get_param(L"config", &untouched));
  EXPECT_EQ(untouched.kind, var_empty);
  EXPECT_FALSE(tuner->request(L"search", nullptr));
  tuner->release();
}

TEST(device, takes_no_parameters_and_answers_no_queries) {
  s_test::s_log_capture log;
  s_nmea_module module;
  s_devices::i_device* device = module.create(device_node(L"GPS"));
  ASSERT_NE(device, nullptr);
  s_variant value;
  value.set_uchar(1);
  // The rejected set writes exactly one warning naming the parameter, while the failed get writes
  // nothing that mentions "config".
  EXPECT_FALSE(device->set_param(L"enable_ping", &value));
  EXPECT_FALSE(device->get_param(L"config", &value));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'enable_ping'"), 1u) << log.text();
  EXPECT_EQ(log.count("config"), 0u) << log.text();
  device->release();
}

// The configured link is looked up, read once the application's state opens
// it, and handed back closed when the device goes.
TEST(device, reads_its_configured_link_and_lets_go_of_it) {
  s_test::s_fake_link link;
  fake_store store;
  s_test::s_one_link_hub hub(L"GPS", &link);
  auto module = std::make_unique<s_nmea_module>();
  s_devices::i_device* device = module->create(device_node(L"GPS"));
  ASSERT_NE(device, nullptr);
  device->bind_links(&hub);
  device->set_storage(&store);
  // Binding adds the device's reference to the one the link already holds, so the count is 2. The
  // link stays closed until a state packet arrives.
  EXPECT_EQ(link.ref_count(), 2);
  EXPECT_EQ(link.opens, 0);

  open_input(store);
  EXPECT_TRUE(link.is_open());
  link.deliver(zda);
  std::vector<std::string> published = store.take_summary();
  // The first ZDA brings the time sensor's recovery (code 31), then its value and the sentence
  // itself.
  EXPECT_EQ(published, (std::vector<std::string>{"MES1 31+", "TME1", "NMA1"}));

  device->tick(3000); // the time sensor's 3000 ms, not past them
  EXPECT_TRUE(store.take().empty());
  // After 3000 ms of silence nothing is reported yet. The loss appears only after the next 1000
  // ms, once the 3000 ms limit is passed.
  device->tick(1000);
  EXPECT_EQ(store.take_summary(), std::vector<std::string>{"MES1 31-"});

  device->release();
  // Once the module goes, the link is closed, its count is back to 1 and no store listeners
  // remain.
  module.reset(); // the controller's reference goes last
  EXPECT_FALSE(link.is_open());
  EXPECT_EQ(link.ref_count(), 1);
  EXPECT_TRUE(store.listeners.empty());
}

TEST(device, an_unknown_link_leaves_the_device_deaf_but_working) {
  s_test::s_fake_link link;
  fake_store store;
  s_test::s_one_link_hub hub(L"GPS", &link);
  s_nmea_module module;
  // The hub has no "COM9", so nothing is bound. The device opens nothing, keeps no reference and
  // publishes nothing, not even a loss, after 4000 ms.
  s_devices::i_device* device = module.create(device_node(L"COM9"));
  ASSERT_NE(device, nullptr);
  device->bind_links(&hub);
  device->set_storage(&store);
  open_input(store);
  device->tick(4000);
  EXPECT_EQ(link.opens, 0);
  EXPECT_EQ(link.ref_count(), 1);
  EXPECT_TRUE(store.take().empty());
  device->release();
}
