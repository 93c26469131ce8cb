// The part every device shares: its own copy of the configuration entry, the
// packet store reference and the event receiver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "devices/pingnode/s_device.h"
#include "shared/s_variant.h"
#include "tests/support/null_store.h"

using namespace s_core;
using namespace s_core::s_devices;

namespace {

// Reads two settings in apply_config, as concrete devices do.
class s_probe_device final : public s_device {
public:
  void bind_links(s_io::i_wirehub*) override {}
  bool set_param(const wchar_t*, s_variant*) override { return false; }
  bool get_param(const wchar_t*, s_variant*) override { return false; }
  void apply_config() override {
    ++applied;
    mode = get_prop(L"mode");
    absent = get_prop(L"absent");
  }

  using s_device::entry;
  using s_device::storage;

  int applied = 0;
  std::wstring mode;
  std::wstring absent = L"unset";
};

struct s_event {
  std::wstring device_id;
  std::wstring name;
  s_variant* value;
};

class s_event_log final : public i_callback_device_obj {
public:
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override {
    events.push_back({device_id, event, value});
  }
  std::vector<s_event> events;
};

s_device_entry sounder_entry() {
  s_config_node sensor{
      L"termosensor", {{L"sha", L"0.001"}, {L"sensor_type", L"2"}}, {{L"calibration", {}, {}}}};
  return {L"KTRB_1", {L"device", {{L"id", L"KTRB_1"}, {L"mode", L"3"}, {L"mode", L"7"}}, {sensor}}};
}

} // namespace

TEST(device_base, configure_keeps_a_deep_copy_and_applies_it) {
  auto* device = new s_probe_device;
  auto caller = std::make_unique<s_device_entry>(sounder_entry());
  device->configure(caller.get());
  EXPECT_EQ(device->applied, 1);
  EXPECT_EQ(device->mode, L"3"); // the first attribute of the name wins
  EXPECT_EQ(device->absent, L"");

  // The caller changes and frees its entry: the device's copy stays whole.
  caller->id = L"other";
  caller->node.props[1].value = L"9";
  caller->node.children[0].props[0].value = L"changed";
  caller->node.children[0].children.clear();
  caller.reset();
  EXPECT_EQ(device->entry(), sounder_entry());
  device->release();
}

TEST(device_base, notify_reaches_the_receiver_only_while_one_is_set) {
  auto* device = new s_probe_device;
  const s_device_entry entry = sounder_entry();
  device->configure(&entry);
  s_variant value;
  value.set_int(5);
  device->notify(L"before", &value); // no receiver: nothing happens

  s_event_log first, second;
  device->set_callback(&first);
  device->notify(L"alarm", &value);
  device->notify(L"lost", nullptr);
  device->set_callback(&second);
  device->notify(L"replaced", nullptr);
  device->set_callback(nullptr);
  device->notify(L"cleared", &value);

  ASSERT_EQ(first.events.size(), 2u);
  EXPECT_EQ(first.events[0].device_id, L"KTRB_1");
  EXPECT_EQ(first.events[0].name, L"alarm");
  EXPECT_EQ(first.events[0].value, &value); // lent, not copied
  EXPECT_EQ(first.events[1].name, L"lost");
  EXPECT_EQ(first.events[1].value, nullptr);
  ASSERT_EQ(second.events.size(), 1u);
  EXPECT_EQ(second.events[0].name, L"replaced");
  device->release();
}

TEST(device_base, holds_one_reference_on_its_store_until_it_goes) {
  s_test::s_null_store first, second;
  auto* device = new s_probe_device;
  device->set_storage(&first);
  EXPECT_EQ(first.ref_count(), 2);
  EXPECT_EQ(device->storage(), &first);
  device->set_storage(&second); // the earlier store is let go
  EXPECT_EQ(first.ref_count(), 1);
  EXPECT_EQ(second.ref_count(), 2);
  device->release();
  EXPECT_EQ(second.ref_count(), 1);

  // A device that never got a store releases nothing when it goes.
  auto* bare = new s_probe_device;
  EXPECT_EQ(bare->storage(), nullptr);
  bare->release();
  EXPECT_EQ(first.ref_count(), 1);
  EXPECT_EQ(second.ref_count(), 1);
}
