// The bridge-system device as the display program runs it: kosval.dev
// loaded by the device controller, its built-in link a mailslot link of
// postwire.lci, a real packet store, and a fake bridge at the other end of a
// second mailslot link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "devices/kosval/kosval_frames.h"
#include "devices/kosval/tests/frame_bytes.h"
#include "shared/i_device.h"
#include "shared/i_link.h"
#include "shared/i_link_enumerator.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"
#include "shared/s_variant.h"
#include "storage/s_storage_packets.h"
#include "tests/support/config_nodes.h"
#include "tests/support/log_capture.h"
#include "tests/support/packet_watch.h"
#include "tests/support/recieve_recorder.h"
#include "unitmaster/unitmaster.h"
#include "wirehub/wirehub.h"

using namespace s_core;
using namespace s_core::s_devices::s_kosval;
using s_core::s_test::element;
namespace pt = s_core::s_proto::packet_type;
namespace fs = std::filesystem;

namespace {

// The application: answers the bridge's palette request with the day
// palette and keeps the palettes the bridge sets.
class s_application final : public s_devices::i_callback_device_obj {
public:
  // Answers "get_pallete" by passing palette 0 to the device through the "send_pallete" parameter.
  // The test later reads that answer back as the sixth frame on the bridge link. `device` must be
  // set before any event arrives.
  void on_device_event(const wchar_t*, const wchar_t* event, s_variant* value) override {
    if (std::wstring(event) == L"get_pallete") {
      s_variant palette;
      palette.set_uchar(0);
      device->set_param(L"send_pallete", &palette);
      return;
    }
    // Any other event, a null value, or a value that is not an unsigned char is dropped, so only
    // palette settings with a value are recorded.
    if (std::wstring(event) != L"set_pallete" || !value || value->kind != var_uchar)
      return;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_palettes.push_back(value->value.uc);
    }
    // Notified after the lock is released, so a woken waiter can take the lock at once.
    m_changed.notify_all();
  }
  bool wait_palettes(size_t count) {
    std::unique_lock<std::mutex> hold(m_lock);
    // Waits at most five seconds and returns false on timeout. The predicate also covers palettes
    // recorded before the wait began.
    return m_changed.wait_for(hold, std::chrono::seconds(5), [&] { return m_palettes.size() >= count; });
  }
  // Returns a copy taken under the lock, so the caller can read it while events keep arriving.
  std::vector<int> palettes() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_palettes;
  }

  // Set by the test once the device exists; on_device_event dereferences it to answer palette
  // requests.
  s_devices::i_device* device = nullptr;

private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<int> m_palettes;
};

// The first four bytes, read in reverse, give the frame's type name; for example, 31 4e 44 53
// gives "SDN1". A frame shorter than four bytes gives an empty string.
std::string frame_type(const std::vector<uint8_t>& frame) {
  return frame.size() < 4 ? "" : std::string{char(frame[3]), char(frame[2]), char(frame[1]), char(frame[0])};
}

} // namespace

TEST(kosval_end_to_end, a_bridge_on_a_mailslot_gets_the_blocks_and_sets_the_palette) {
  s_test::s_log_capture log;
  // The process id keeps the directories of concurrent test runs apart; the directory is removed
  // at the end of the test.
  const fs::path slots = fs::temp_directory_path() / ("kvr-kosval-" + std::to_string(::getpid()));
  fs::create_directories(slots);
  ::setenv("XDG_RUNTIME_DIR", slots.c_str(), 1);

  s_application application;
  s_test::s_packet_watch watch;
  s_test::s_recieve_recorder bridge_in;
  s_io::i_wirehub* hub = s_io::create_wirehub();
  s_devices::i_unitmaster* units = s_devices::create_unitmaster();
  s_proto::i_storage_packets* store = s_proto::create_storage_packets();
  ASSERT_TRUE(hub->load_module(L"links/postwire.lci")) << log.text();
  s_io::i_link_enumerator* mailslots = hub->get_enumerator(L"links/postwire.lci");
  // The two entries mirror each other: each one's tx names the other's slot name, so what the
  // device writes on PLUGIN reaches BRIDGE, and the reverse.
  const s_link_entry ours{L"PLUGIN", L"kvrrxsdcomp", L"tx:kosvalrxsdcomp;"};
  const s_link_entry theirs{L"BRIDGE", L"kosvalrxsdcomp", L"tx:kvrrxsdcomp;"};
  ASSERT_TRUE(hub->add_link(mailslots, &ours));
  ASSERT_TRUE(hub->add_link(mailslots, &theirs));
  s_io::i_link* bridge = hub->get_link(L"BRIDGE");
  // Subscribed before the link opens, so no frame delivered right after opening is lost.
  bridge_in.subscribe(bridge);
  ASSERT_TRUE(bridge->open(3));

  const wchar_t* module = L"devices/kosval.dev";
  ASSERT_TRUE(units->load_module(module)) << log.text();
  // PLUGIN is marked as the built-in link, which the embedded mode set below selects. navblock and
  // trnblock switch on the navigation and sounder blocks, so both SDN1 and SDT1 go out.
  const s_device_entry entry{L"KSV1", element(L"device", {{L"id", L"KSV1"}},
                                              {element(L"link", {{L"id", L"FREE"}}),
                                               element(L"link", {{L"id", L"PLUGIN"}, {L"inbuild", L"1"}}),
                                               element(L"navblock"), element(L"trnblock")})};
  ASSERT_TRUE(units->create_device(module, &entry));
  s_devices::i_device* device = units->get_device(L"KSV1");
  ASSERT_NE(device, nullptr);
  application.device = device;
  device->set_callback(&application);
  device->bind_links(hub);
  device->set_storage(store);
  store->add_listener(pt::sss1.code, &watch, 0xFFFFFFFFu);
  store->add_listener(pt::dph1.code, &watch, 0xFFFFFFFFu);
  store->add_listener(pt::pos1.code, &watch, 0xFFFFFFFFu);

  // Embedded, and the station pings.
  s_data::s_server_state_struct state;
  // Mode 1 is the embedded mode: the exchange switches to the built-in link and starts the
  // one-second block period.
  state.mode = 1;
  state.gate = 1;
  store->put_data(pt::sss1, state, 0);
  // The same state again, now as the followed station's. Its gate is the one that counts while not
  // replaying, and this is the second state the watch waits for.
  state.remote = 1;
  store->put_data(pt::sss1, state, 0);
  // The store hands pending packets over in the order of their types, so the
  // data waits until the mode is through.
  ASSERT_TRUE(watch.wait_for(2));
  s_data::s_position_struct position;
  position.latitude = 1.0, position.longitude = -0.5;
  // Only position and depth are put, so the navigation block should carry just the position bit
  // and the sounder block just the depth bit.
  store->put_data(pt::pos1, position, 0);
  s_data::s_depth_struct depth;
  depth.talker = L"SD", depth.depth = 2.0;
  store->put_data(pt::dph1, depth, 0);
  ASSERT_TRUE(watch.wait_for(4));
  // One second of elapsed time makes the blocks due, as the exchange's period test shows: 999 ms
  // is not enough, 1000 is.
  device->tick(1000);

  // Five frames are expected: the palette request, one state frame for each of the two state
  // packets, then the navigation and sounder blocks.
  ASSERT_TRUE(bridge_in.wait_events(5, 5000)) << bridge_in.event_count();
  const auto frames = bridge_in.events();
  std::vector<std::string> types;
  for (const auto& f : frames)
    types.push_back(frame_type(f.data));
  EXPECT_EQ(types, (std::vector<std::string>{"RPLT", "SCBD", "SCBD", "SDN1", "SDT1"}));
  s_nav_block sent;
  sent.mask = nav_bit::position;
  sent.latitude = 1.0, sent.longitude = -0.5;
  EXPECT_EQ(hex(std::string(frames[3].data.begin(), frames[3].data.end())),
            hex(bytes_of(navigation_frame(sent))));
  // Offset 8 skips the header and 8 more skip the channel mask, landing on the sounder mask.
  EXPECT_EQ(frames[4].data[8 + 8], sounder_bit::depth);

  // The bridge sets the night palette and asks for ours.
  const std::string night = bytes_of(palette_frame(2));
  const std::string ask = bytes_of(palette_request_frame());
  // The night palette goes first, then the request, so the recorded palette and the answer frame
  // come from separate deliveries.
  bridge->write(reinterpret_cast<const unsigned char*>(night.data()), unsigned(night.size()));
  bridge->write(reinterpret_cast<const unsigned char*>(ask.data()), unsigned(ask.size()));
  ASSERT_TRUE(application.wait_palettes(1));
  EXPECT_EQ(application.palettes(), std::vector<int>{2});
  // The sixth frame is the device's answer, built from the palette 0 that the application sent
  // back.
  ASSERT_TRUE(bridge_in.wait_events(6, 5000));
  const std::vector<uint8_t> answer = bridge_in.events()[5].data;
  EXPECT_EQ(hex(std::string(answer.begin(), answer.end())), hex(bytes_of(palette_frame(0))));

  // Listeners and the subscription are removed before anything is released, so the watch and the
  // recorder stop receiving before the objects that feed them go away.
  store->remove_listener(pt::sss1.code, &watch);
  store->remove_listener(pt::dph1.code, &watch);
  store->remove_listener(pt::pos1.code, &watch);
  bridge_in.unsubscribe(bridge);
  bridge->close();
  bridge->release();
  device->release();
  units->release();
  mailslots->release();
  hub->release();
  store->release();
  // The log is checked only after every object has been released, so any leak the components
  // report is already in it.
  EXPECT_EQ(log.count("Leak"), 0u) << log.text();
  fs::remove_all(slots);
}
