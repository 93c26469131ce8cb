// The device picker: which devices the relay holds and drives.
#include <gtest/gtest.h>

#include "hosts/relaytray/core/s_client_kvr_helper.h"
#include "hosts/relaytray/tests/started_count.h"
#include "storage/s_storage_packets.h"
#include "tests/support/log_capture.h"
#include "tests/support/one_link_hub.h"

using namespace s_core;
using namespace s_core::s_relaytray;
using relaytray_test::s_started_count;

namespace {

// Stands in for a device and records only what the helper hands it (links, store, callback), so
// each expectation below can tell which devices were held and driven; every other member does
// nothing.
class s_fake_device final : public s_devices::i_device {
public:
  void bind_links(s_io::i_wirehub* hub) override { links = hub; }
  void set_storage(s_proto::i_storage_packets* s) override { store = s; }
  void configure(const s_device_entry*) override {}
  bool set_param(const wchar_t*, s_variant*) override { return false; }
  bool get_param(const wchar_t*, s_variant*) override { return false; }
  void set_callback(s_devices::i_callback_device_obj* c) override { callback = c; }
  void tick(unsigned) override {}
  void notify(const wchar_t*, s_variant*) override {}
  void apply_config() override {}

  s_io::i_wirehub* links = nullptr;
  s_proto::i_storage_packets* store = nullptr;
  s_devices::i_callback_device_obj* callback = nullptr;
};

} // namespace

TEST(picker, holds_the_first_sharing_and_nmea_device_and_gives_every_device_the_store) {
  s_test::s_log_capture log;
  s_started_count listener;
  s_test::s_one_link_hub hub(L"GPS", nullptr);
  // Without this extra reference the helper's release would drop the hub below its own count of 1,
  // which is checked after release.
  hub.add_ref(); // the helper's reference
  s_fake_device net1, net2, nmea1, nmea2, clock;
  {
    s_client_kvr_helper helper(&listener);
    // The store is set by hand; the helper passes it on to each device as on_device reports it.
    helper.store = s_proto::create_storage_packets();
    helper.links = &hub;
    // Which device counts as first is set by the order of these calls (NMEA1 before GPS2, NET1
    // before NET2), and a device of another type such as TIMEDEV gets the store without being
    // held.
    helper.on_device(L"TIMEDEV", L"TME1", &clock, 0);
    helper.on_device(L"NMEA", L"GPS1", &nmea1, 0);
    helper.on_device(L"RIDIVI", L"NET1", &net1, 0);
    helper.on_device(L"RIDIVI", L"NET2", &net2, 0);
    helper.on_device(L"NMEA", L"GPS2", &nmea2, 0);

    for (s_fake_device* d : {&clock, &nmea1, &net1, &net2, &nmea2})
      EXPECT_EQ(d->store, helper.store);
    EXPECT_EQ(helper.sharing, &net1);
    EXPECT_EQ(helper.nmea, &nmea1);
    EXPECT_EQ(net1.callback, &helper);
    EXPECT_EQ(nmea1.links, &hub);
    // A second device of a type is neither held nor driven.
    EXPECT_EQ(net2.callback, nullptr);
    EXPECT_EQ(nmea2.links, nullptr);
    // A count of 1 shows the helper took no reference on a device it does not hold.
    EXPECT_EQ(net2.ref_count(), 1);
    EXPECT_EQ(nmea2.ref_count(), 1);
    EXPECT_EQ(log.count("Second network sharing device 'NET2' is not used"), 1u);
    EXPECT_EQ(log.count("Second NMEA device 'GPS2' is not used"), 1u);

    // Only the client's start, connection and stop reach the dialog.
    for (const wchar_t* event :
         {L"ridivi_client_connected", L"ridivi_server_started", L"ridivi_client_started",
          L"ridivi_client_stopped", L"ridivi_server_stopped", L"ridivi_can_start_server"})
      helper.on_device_event(L"NET1", event, nullptr);
    // Six events go out, yet each counter reaches exactly one, so the server's events and
    // ridivi_can_start_server change none of them.
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.connected, 1);
    EXPECT_EQ(listener.stopped, 1);

    helper.release();
    // Release unhooks the callback and gives back every reference the helper took, leaving each
    // held object at a count of 1.
    EXPECT_EQ(net1.callback, nullptr);
    EXPECT_EQ(net1.ref_count(), 1);
    EXPECT_EQ(nmea1.ref_count(), 1);
    EXPECT_EQ(hub.ref_count(), 1);
    EXPECT_EQ(helper.sharing, nullptr);
    EXPECT_EQ(helper.store, nullptr);
  }
}
