// The bridge-system device through fake links and a fake store: what goes
// out on which link, what comes back as events, and its threads together.
#include <gtest/gtest.h>

#include <atomic>
#include <cwchar>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "devices/kosval/s_kosval_device.h"
#include "devices/kosval/tests/frame_bytes.h"
#include "shared/i_wirehub.h"
#include "shared/packet_types.h"
#include "shared/s_data_navigation.h"
#include "shared/s_variant.h"
#include "tests/support/config_nodes.h"
#include "tests/support/fake_link.h"
#include "tests/support/listening_store.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_devices;
using namespace s_core::s_devices::s_kosval;
using s_core::s_test::element;
using s_core::s_test::s_fake_link;
using s_core::s_test::s_fake_packet;
using strings = std::vector<std::string>;
namespace pt = s_core::s_proto::packet_type;

namespace {

// A link controller that knows the test's links by id.
class s_links_hub final : public s_io::i_wirehub {
public:
  // Adding the same id again replaces the earlier link.
  void add(const std::wstring& id, s_io::i_link* link) { m_links[id] = link; }
  // The hub's other members report nothing or failure; the device uses only get_link.
  bool load_module(const wchar_t*) override { return false; }
  s_io::i_link_enumerator* get_enumerator(const wchar_t*) override { return nullptr; }
  bool is_module_loaded(const wchar_t*) override { return false; }
  s_io::i_link* get_link(const wchar_t* id) override {
    const auto it = m_links.find(id);
    if (it == m_links.end())
      return nullptr;
    // Each lookup adds a reference, which is why a link counts 2 while the device holds it and 1
    // after it goes.
    it->second->add_ref();
    return it->second;
  }
  bool has_link(const wchar_t* id) override { return m_links.count(id) != 0; }
  bool add_link(s_io::i_link_enumerator*, const s_link_entry*) override { return false; }
  void remove_link(const wchar_t*) override {}
  bool get_param(const wchar_t*, const wchar_t*, s_variant*) override { return false; }

private:
  std::map<std::wstring, s_io::i_link*> m_links;
};

// The application's side of the events: "get_pallete" and "set_pallete 2".
class s_event_log final : public i_callback_device_obj {
public:
  void on_device_event(const wchar_t* device_id, const wchar_t* event, s_variant* value) override {
    // Each wide character is narrowed to a char, which is enough for the ASCII event names the
    // device sends.
    std::string line(event, event + std::wcslen(event));
    if (value)
      line += value->kind == var_uchar ? " " + std::to_string(value->value.uc) : " ?";
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_lines.push_back(line);
      m_device_ids.insert(device_id);
    }
    // Called outside m_lock, so a handler may call back into the device, as the threads test does.
    if (on_event)
      on_event(line);
  }
  // Returns the lines so far and starts an empty list.
  strings take() {
    std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(m_lines, {});
  }
  std::set<std::wstring> device_ids() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_device_ids;
  }
  std::function<void(const std::string&)> on_event;

private:
  std::mutex m_lock;
  strings m_lines;
  std::set<std::wstring> m_device_ids;
};

// Frames as hex, one a string.
strings hex_frames(const strings& writes) {
  strings out;
  for (const std::string& w : writes)
    out.push_back(hex(w));
  return out;
}
std::string hex_frame(const s_frame& frame) {
  return hex(bytes_of(frame));
}
std::string hex_frame(const char* bytes) {
  return hex(bytes_of(bytes));
}

// The bytes of a palette request and of palette 2, written as hex.
const char* const request_bytes = "54 4c 50 52 01 00 00 00 00 00 00 00";
const char* const palette_2_bytes = "54 4c 50 41 04 00 00 00 02 00 00 00";

class kosval_device : public testing::Test {
protected:
  void SetUp() override {
    // MAIN is the external link and PLUGIN the built-in one (its child has "inbuild"); both blocks
    // are enabled.
    m_external.configure(&external_entry);
    m_built_in.configure(&built_in_entry);
    m_hub.add(L"MAIN", &m_external);
    m_hub.add(L"PLUGIN", &m_built_in);
    start(element(L"device", {{L"id", L"KSV1"}},
                  {element(L"link", {{L"id", L"MAIN"}}),
                   element(L"link", {{L"id", L"PLUGIN"}, {L"inbuild", L"1"}}), element(L"navblock"),
                   element(L"trnblock")}));
  }
  void TearDown() override {
    stop();
    // Each link is back to one reference once the device is gone.
    EXPECT_EQ(m_external.ref_count(), 1);
    EXPECT_EQ(m_built_in.ref_count(), 1);
  }

  void start(const s_config_node& node) {
    // A previous device is released first. The calls then follow the order the core uses:
    // configure, bind links, set storage, set callback.
    stop();
    m_device = new s_kosval_device();
    const s_device_entry entry{L"KSV1", node};
    m_device->configure(&entry);
    m_device->bind_links(&m_hub);
    m_device->set_storage(&m_store);
    m_device->set_callback(&m_events);
  }
  void stop() { safe_release(m_device); }

  // A local state packet unless remote is set; a remote one only moves the followed station's
  // gate.
  void state(uint32_t state, uint32_t mode, uint8_t gate, uint8_t remote = 0) {
    s_data::s_server_state_struct s;
    s.state = state, s.mode = mode, s.gate = gate, s.remote = remote;
    put(pt::sss1, s);
  }
  template <class T> void put(s_proto::s_packet_type<T> type, const T& payload) {
    s_fake_packet<T> packet(type.code, payload);
    m_store.deliver(&packet);
  }
  // One navigation field and one sounder field, each of which sets its own bit.
  void position_and_depth() {
    s_data::s_position_struct position;
    position.latitude = 1.0, position.longitude = -0.5;
    put(pt::pos1, position);
    s_data::s_depth_struct depth;
    depth.talker = L"SD", depth.depth = 2.0;
    put(pt::dph1, depth);
  }

  const s_link_entry external_entry{L"MAIN", L"0", L"dst:127.0.0.7;"};
  const s_link_entry built_in_entry{L"PLUGIN", L"kvrrxsdcomp", L"tx:kosvalrxsdcomp;"};
  s_fake_link m_external, m_built_in;
  s_links_hub m_hub;
  s_test::s_listening_store m_store;
  s_event_log m_events;
  s_kosval_device* m_device = nullptr;
};

s_sounder_block depth_only() {
  s_sounder_block b;
  b.channel_mask = channel_bit::sounder;
  b.sounder_mask = sounder_bit::depth;
  b.depth = 2.0;
  return b;
}

} // namespace

TEST_F(kosval_device, embedded_the_bridge_gets_its_request_the_state_blocks_and_marks) {
  // Mode 1 opens the built-in link and writes the palette request, then the expected writes show a
  // state frame with 00.
  state(0, 1, 0);
  EXPECT_EQ(m_built_in.get_flags(), 3u);
  EXPECT_EQ(m_external.opens, 0);
  // The remote gate becomes 1, so a state frame with 01 goes out and data is taken from then on.
  state(0, 0, 1, 1); // the followed station pings
  position_and_depth();
  m_device->tick(999);
  // 999 plus 1 completes the period, so both blocks go out here.
  m_device->tick(1);
  // Due again, but both masks are empty, so nothing is written.
  m_device->tick(1000); // nothing fresh
  s_data::s_request_set_point_struct mark;
  mark.point.bottom_depth = 2.0;
  mark.store = 1;
  // A mark with store set goes out at once, after the blocks.
  put(pt::rsp1, mark);

  s_nav_block position;
  position.mask = nav_bit::position;
  position.latitude = 1.0, position.longitude = -0.5;
  EXPECT_EQ(hex_frames(m_built_in.take_writes()),
            (strings{hex_frame(request_bytes), hex_frame("44 42 43 53 08 00 00 00 00 00 00 00 00 00 00 00"),
                     hex_frame("44 42 43 53 08 00 00 00 00 00 00 00 01 00 00 00"),
                     hex_frame(navigation_frame(position)), hex_frame(sounder_frame(depth_only())),
                     hex_frame(mark_frame(mark))}));
  EXPECT_TRUE(m_external.take_writes().empty());
}

TEST_F(kosval_device, standalone_only_the_state_and_the_palette_go_out) {
  // In standalone mode on_data drops the data and the mark, and tick never fires, so only the
  // request, the state frames and the palette frames appear.
  state(0, 2, 0);
  EXPECT_EQ(m_external.get_flags(), 3u);
  state(0, 0, 1, 1);
  position_and_depth();
  s_data::s_request_set_point_struct mark;
  mark.store = 1;
  put(pt::rsp1, mark);
  for (int i = 0; i < 3; ++i)
    m_device->tick(1000);
  s_variant palette;
  palette.set_uchar(2);
  EXPECT_TRUE(m_device->set_param(L"send_pallete", &palette));
  EXPECT_TRUE(m_device->set_param(L"request_pallete", nullptr));

  EXPECT_EQ(hex_frames(m_external.take_writes()),
            (strings{hex_frame(request_bytes), hex_frame("44 42 43 53 08 00 00 00 00 00 00 00 00 00 00 00"),
                     hex_frame("44 42 43 53 08 00 00 00 00 00 00 00 01 00 00 00"), hex_frame(palette_2_bytes),
                     hex_frame(request_bytes)}));
  EXPECT_EQ(m_built_in.opens, 0);
}

// The mode picks the link: the old one is closed and stops reporting, the
// new one is opened, and only a link that was not open yet is asked for the
// palette.
TEST_F(kosval_device, switching_links) {
  // The second switch closes the built-in link and opens the external one, which is asked for its
  // palette.
  state(0, 1, 0);
  state(0, 2, 0);
  EXPECT_EQ(m_built_in.closes, 1);
  EXPECT_FALSE(m_built_in.is_open());
  EXPECT_TRUE(m_external.is_open());
  EXPECT_EQ(m_external.take_writes().front(), bytes_of(request_bytes));
  // The built-in link's handler was removed, so its delivery produces no event.
  m_built_in.deliver(bytes_of(request_bytes));
  EXPECT_TRUE(m_events.take().empty());
  m_external.deliver(bytes_of(request_bytes));
  EXPECT_EQ(m_events.take(), strings{"get_pallete"});
  EXPECT_EQ(m_events.device_ids(), std::set<std::wstring>{L"KSV1"});

  // A link someone else opened already knows us.
  m_built_in.take_writes();
  // Already open, so the device's open returns false and no palette request is written.
  m_built_in.open(3);
  state(0, 1, 0);
  EXPECT_TRUE(m_built_in.take_writes().empty());
  EXPECT_FALSE(m_external.is_open());
  m_built_in.deliver(bytes_of(palette_2_bytes));
  EXPECT_EQ(m_events.take(), strings{"set_pallete 2"});
}

// A mode whose link is not configured or not found sends and hears nothing;
// what came in meanwhile is kept for when there is a link.
TEST_F(kosval_device, a_mode_without_a_link_is_silent) {
  // GONE is not in the hub, so mode 1 has no link.
  start(
      element(L"device", {{L"id", L"KSV1"}},
              {element(L"link", {{L"id", L"MAIN"}}), element(L"link", {{L"id", L"GONE"}, {L"inbuild", L"1"}}),
               element(L"navblock"), element(L"trnblock")}));
  state(0, 2, 0);
  m_external.take_writes();
  // Switching to mode 1 closes the external link and leaves no active link.
  state(0, 1, 0);
  EXPECT_FALSE(m_external.is_open());
  state(0, 0, 1, 1);
  // Still taken, because mode 1 is embedded and the gate is open; only the writes have nowhere to
  // go.
  position_and_depth();
  m_device->tick(1000);
  s_variant palette;
  palette.set_uchar(1);
  // Accepted even though no link is active to write to.
  EXPECT_TRUE(m_device->set_param(L"send_pallete", &palette));
  EXPECT_TRUE(m_external.take_writes().empty());
  EXPECT_TRUE(m_built_in.take_writes().empty());
  EXPECT_EQ(m_built_in.opens, 0);
}

// Each bad delivery is logged and dropped, and the next good one is taken as
// if nothing had happened.
TEST_F(kosval_device, bad_frames_are_logged_and_dropped_and_the_next_is_taken) {
  s_test::s_log_capture log;
  state(0, 2, 0);
  struct row {
    const char* bytes;
    const char* line;
  };
  const row rows[] = {
      {"54 4c 50", "|WARNING|\tKosval packet of 3 bytes dropped: shorter than a header"},
      {"54 4c 50 41 04 00 00 00", "|WARNING|\tKosval packet dropped: type '1095781460', size '4' in 8 bytes"},
      {"54 4c 50 41 04 00 00 00 07 00 00 00", "|WARNING|\tKosval palette 7 dropped: there are 4"},
      {"54 4c 50 41 01 00 00 00 02 00 00 00",
       "|-ERROR-|\tUnknown kosval packet: type '1095781460', size '1'"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    // Each bad delivery is followed by a good palette to show the parser keeps no state between
    // deliveries.
    m_external.deliver(bytes_of(r.bytes));
    m_external.deliver(bytes_of(palette_2_bytes));
    EXPECT_EQ(m_events.take(), strings{"set_pallete 2"});
    EXPECT_EQ(log.count_lines(r.line), 1u) << log.text();
  }
  // More of a kind within the minute are counted, not written.
  m_external.deliver(bytes_of("31 4e 44 53 28 00 00 00"));
  m_external.deliver(bytes_of(request_bytes));
  EXPECT_EQ(m_events.take(), strings{"get_pallete"});
  EXPECT_EQ(log.count("Unknown kosval packet"), 1u) << log.text();
  // Bad frames produce no replies.
  EXPECT_EQ(m_external.take_writes().size(), 2u); // the request and the state only
}

// On a link that names the sender, only the bridge is heard.
TEST_F(kosval_device, frames_from_another_sender_are_dropped) {
  s_test::s_log_capture log;
  state(0, 2, 0);
  // The sender is neither the peer's filter (0) nor its destination, so the frame is dropped with
  // a warning.
  m_external.deliver(bytes_of(palette_2_bytes), 0x0900007F); // 127.0.0.9
  EXPECT_TRUE(m_events.take().empty());
  EXPECT_EQ(log.count_lines("|WARNING|\tKosval packet from 127.0.0.9 dropped: not the link's peer"), 1u)
      << log.text();
  m_external.deliver(bytes_of(palette_2_bytes), 0x0700007F); // 127.0.0.7
  EXPECT_EQ(m_events.take(), strings{"set_pallete 2"});
}

TEST_F(kosval_device, parameters_and_queries) {
  s_test::s_log_capture log;
  state(0, 2, 0);
  m_external.take_writes();
  s_variant wrong;
  wrong.set_int(2);
  // A wrong kind and a null value both fail without writing or logging.
  EXPECT_FALSE(m_device->set_param(L"send_pallete", &wrong));
  EXPECT_FALSE(m_device->set_param(L"send_pallete", nullptr));
  EXPECT_TRUE(m_external.take_writes().empty());
  EXPECT_TRUE(log.lines().empty()) << log.text();

  // Unknown names and a null name are refused and logged by name; get_param refuses every name,
  // even one set_param knows.
  EXPECT_FALSE(m_device->set_param(L"send_palette", nullptr));
  EXPECT_FALSE(m_device->set_param(nullptr, nullptr));
  s_variant answer;
  EXPECT_FALSE(m_device->get_param(L"send_pallete", &answer));
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'send_palette'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: 'send_pallete'"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tCannot find param: ''"), 1u) << log.text();
}

TEST_F(kosval_device, going_away_unsubscribes_and_lets_go_of_both_links) {
  // Ten data types and the state type, each with the full mask.
  ASSERT_EQ(m_store.listeners.size(), 11u);
  EXPECT_EQ(m_store.listeners.back().type, pt::sss1.code); // the state last
  for (const auto& l : m_store.listeners)
    EXPECT_EQ(l.mask, 0xFFFFFFFFu);
  state(0, 1, 0);
  // Both references the device got from bind_links, whichever link is active.
  EXPECT_EQ(m_built_in.ref_count(), 2);
  EXPECT_EQ(m_external.ref_count(), 2);
  stop();
  EXPECT_TRUE(m_store.listeners.empty());
  // The destructor detaches from the link but leaves it open, and later deliveries reach no one.
  EXPECT_TRUE(m_built_in.is_open()); // its controller closes it
  m_built_in.deliver(bytes_of(request_bytes));
  EXPECT_TRUE(m_events.take().empty());
}

// The dispatcher (data, state and link switches), the tick, both links'
// receive threads and an application that answers every palette request at
// once, together. Every frame that goes out is whole.
TEST_F(kosval_device, threads_share_the_device) {
  // Answers from inside the receive thread's notify, which holds no device lock while notifying.
  m_events.on_event = [this](const std::string& event) {
    if (event != "get_pallete")
      return;
    s_variant palette;
    palette.set_uchar(3);
    m_device->set_param(L"send_pallete", &palette);
  };
  std::atomic<bool> done{false};
  std::thread dispatcher([&] {
    for (int i = 0; i < 400; ++i) {
      // Every fifth packet replays, the mode changes every 20 packets (each change switching
      // links), and the gate alternates.
      state(i % 5 == 0 ? 1 : 0, i % 40 < 20 ? 1 : 2, uint8_t(i % 2));
      position_and_depth();
      s_data::s_request_set_point_struct mark;
      mark.store = 1;
      put(pt::rsp1, mark);
    }
    done = true;
  });
  std::thread ticks([&] {
    while (!done)
      m_device->tick(250);
  });
  std::vector<std::thread> receivers;
  // Both links deliver all the time, active or not, so dropped and accepted deliveries interleave
  // with switches.
  for (s_fake_link* link : {&m_external, &m_built_in})
    receivers.emplace_back([&, link] {
      while (!done) {
        link->deliver(bytes_of(request_bytes));
        link->deliver(bytes_of(palette_2_bytes));
      }
    });
  dispatcher.join();
  ticks.join();
  for (auto& r : receivers)
    r.join();

  // The expected size of each frame type; each write must match it exactly, so no frame is torn or
  // merged.
  const std::map<std::string, size_t> sizes = {{"SDN1", 48}, {"SDT1", 128}, {"SCBD", 16},
                                               {"RSUP", 40}, {"APLT", 12},  {"RPLT", 12}};
  size_t frames = 0;
  for (s_fake_link* link : {&m_external, &m_built_in})
    for (const std::string& w : link->take_writes()) {
      ++frames;
      ASSERT_GE(w.size(), 8u);
      // The type is read from the first four bytes in reverse order.
      const std::string type{w[3], w[2], w[1], w[0]};
      ASSERT_EQ(sizes.count(type), 1u) << type;
      EXPECT_EQ(w.size(), sizes.at(type)) << type;
    }
  EXPECT_GT(frames, 0u);
}
