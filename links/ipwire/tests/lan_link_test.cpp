#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <thread>

#include "links/ipwire/lan_address.h"
#include "links/ipwire/lan_ports.h"
#include "links/ipwire/s_lan_enumerator.h"
#include "links/ipwire/tests/udp_peer.h"
#include "platform/utf16.h"
#include "tests/support/log_capture.h"
#include "tests/support/thread_count.h"

using namespace s_core;
using namespace s_core::s_io;
using s_test::listen_port;
using s_test::payload;
using s_test::s_sink_log;
using s_test::s_udp_peer;
using s_test::send_port;

namespace {

std::wstring filter_of(const char* address) {
  in_addr a{s_test::address_of(address)};
  return std::to_wstring(int32_t(source_value(a)));
}

// The enumerator and the links of one test, released at its end.
class lan_link : public testing::Test {
protected:
  ~lan_link() override {
    for (auto* link : m_links)
      link->release();
    m_enumerator->release();
  }

  i_link* make(const wchar_t* id, const std::wstring& port, const std::wstring& param) {
    i_link* link = m_enumerator->create_link();
    const s_link_entry entry{id, port, param};
    link->configure(&entry);
    m_links.push_back(link);
    return link;
  }

  s_lan_enumerator* m_enumerator = new s_lan_enumerator(std::vector<std::wstring>{});
  std::vector<i_link*> m_links;
};

// Tests always name a loopback destination, even where nothing is sent.
const std::wstring listen_param = L"enable_listen:1;port_listen:40501;dst:127.0.0.1;";

} // namespace

// What a link would receive, said alike by two links only one of which can
// receive it: the sender filter's address and the listen port while
// listening is asked; nothing for a link that only sends or cannot be read.
TEST_F(lan_link, what_a_link_would_receive_is_its_sender_and_listen_port) {
  const struct {
    std::wstring port, param;
    std::wstring key;
  } rows[] = {
      {filter_of("192.168.250.12"), L"enable_listen:1;port_listen:40501;dst:192.168.250.12;",
       L"192.168.250.12 on port 40501"},
      {filter_of("192.168.250.200"), L"enable_listen:1;dst:192.168.250.200;",
       L"192.168.250.200 on port " + std::to_wstring(lan_default_port_listen)},
      {L"0", L"enable_listen:1;port_listen:40600;dst:127.0.0.1;", L"every sender on port 40600"},
      {filter_of("192.168.250.12"), L"enable_send:1;port_listen:40501;dst:192.168.250.12;", L""},
      {filter_of("192.168.250.12"), L"enable_listen:1;port_listen:0;dst:192.168.250.12;", L""},
  };
  for (const auto& row : rows)
    EXPECT_EQ(make(L"trx", row.port, row.param)->receive_key(), row.key) << s_platform::to_utf8(row.param);
}

TEST_F(lan_link, routing_by_sender_filter_with_the_wildcard_for_the_rest) {
  s_test::s_log_capture log;
  s_sink_log first, second, rest, duplicate;
  i_link* a = make(L"trx1", filter_of("127.0.0.2"), listen_param);
  i_link* b = make(L"trx2", filter_of("127.0.0.3"), listen_param);
  i_link* w = make(L"any", L"0", listen_param);
  i_link* d = make(L"trx1bis", filter_of("127.0.0.2"), listen_param);
  for (auto [sink, link] : {std::pair{&first, a}, {&second, b}, {&rest, w}, {&duplicate, d}}) {
    sink->subscribe(link);
    ASSERT_TRUE(link->open(3));
  }
  EXPECT_EQ(log.count("is taken by another link: link 'trx1bis' receives nothing"), 1u) << log.text();
  // The late duplicate closing leaves the first link's entry in place.
  d->close();

  s_udp_peer p2("127.0.0.2"), p3("127.0.0.3"), p4("127.0.0.4");
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(p2.send_to("127.0.0.1", listen_port, payload(64, 2)));
    ASSERT_TRUE(p3.send_to("127.0.0.1", listen_port, payload(1600, 3)));
    ASSERT_TRUE(p4.send_to("127.0.0.1", listen_port, payload(7, 4)));
  }
  ASSERT_TRUE(first.wait_events(3));
  ASSERT_TRUE(second.wait_events(3));
  ASSERT_TRUE(rest.wait_events(3));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const struct {
    s_sink_log* sink;
    const char* sender;
    size_t size;
    uint8_t seed;
  } expected[] = {{&first, "127.0.0.2", 64, 2}, {&second, "127.0.0.3", 1600, 3}, {&rest, "127.0.0.4", 7, 4}};
  for (const auto& x : expected) {
    const auto got = x.sink->events();
    ASSERT_EQ(got.size(), 3u) << x.sender;
    for (const auto& item : got) {
      EXPECT_EQ(std::to_wstring(int32_t(item.source)), filter_of(x.sender));
      EXPECT_EQ(item.data, payload(x.size, x.seed));
    }
  }
  EXPECT_EQ(duplicate.event_count(), 0u);
}

TEST_F(lan_link, the_default_listen_port_and_a_cut_long_datagram) {
  s_sink_log got;
  i_link* link = make(L"any", L"", L"enable_listen:1;dst:127.0.0.1;"); // no number: the wildcard
  got.subscribe(link);
  ASSERT_TRUE(link->open(1));
  s_udp_peer peer("127.0.0.2");
  const auto big = payload(2000, 9);
  ASSERT_TRUE(peer.send_to("127.0.0.1", 1045, big));
  ASSERT_TRUE(got.wait_events(1));
  EXPECT_EQ(got.events()[0].data, std::vector<uint8_t>(big.begin(), big.begin() + 1600));
}

// A listen port out of range is refused with a WARNING and the default
// taken, not cut to 16 bits (99999 would listen on 34463).
TEST_F(lan_link, a_listen_port_out_of_range_takes_the_default) {
  for (const char* value : {"99999", "65536", "-1"}) {
    s_test::s_log_capture log;
    s_sink_log got;
    i_link* link = make(L"trx", L"",
                        L"enable_listen:1;port_listen:" + s_platform::from_utf8(value) + L";dst:127.0.0.1;");
    got.subscribe(link);
    ASSERT_TRUE(link->open(1));
    s_udp_peer peer("127.0.0.2");
    ASSERT_TRUE(peer.send_to("127.0.0.1", 1045, payload(10, 1)));
    EXPECT_TRUE(got.wait_events(1)) << value;
    EXPECT_EQ(log.count_lines(std::string("|WARNING|\tLAN link 'trx': 'port_listen:") + value +
                              "' is not a port from 0 to 65535, 1045 used"),
              1u)
        << log.text();
    link->close();
    got.unsubscribe(link);
  }
}

TEST_F(lan_link, writes_leave_as_datagrams_only_from_an_open_sending_link) {
  s_udp_peer transceiver("127.0.0.7", send_port);
  i_link* link = make(L"trx", L"0", L"enable_send:1;port_send:40500;dst:127.0.0.7;");
  i_link* deaf = make(L"rx only", L"0", L"dst:127.0.0.7;port_send:40500;");
  const auto data = payload(3200, 1);
  EXPECT_EQ(link->write(data.data(), 3200), 0); // closed: nothing
  ASSERT_TRUE(link->open(3));
  ASSERT_TRUE(deaf->open(3));
  EXPECT_EQ(deaf->write(data.data(), 64), 0);
  EXPECT_EQ(link->write(data.data(), 3200), 0);
  std::vector<uint8_t> joined;
  EXPECT_EQ(transceiver.receive_record(data.size(), &joined), (std::vector<size_t>{1500, 1500, 200}));
  EXPECT_EQ(joined, data);
  link->close();
  EXPECT_EQ(link->write(data.data(), 64), 0);
  std::vector<uint8_t> d;
  EXPECT_FALSE(transceiver.receive(d, 100));
}

// Every datagram of a link leaves from one source port, whatever it writes
// and however long apart: a chart plotter that goes by the sender (NMEA out
// once a second) sees one sender. Another link sending to the same port
// shares that sender.
TEST_F(lan_link, a_links_datagrams_leave_from_one_source_port) {
  s_udp_peer plotter("127.0.0.7", send_port);
  i_link* nmea_out = make(L"nmea", L"0", L"enable_send:1;port_send:40500;dst:127.0.0.7;");
  i_link* other = make(L"other", L"0", L"enable_send:1;port_send:40500;dst:127.0.0.7;");
  ASSERT_TRUE(nmea_out->open(3));
  ASSERT_TRUE(other->open(3));
  std::vector<uint16_t> ports;
  for (int i = 0; i < 6; ++i) {
    const auto data = payload(i == 3 ? 3200 : 40, uint8_t(i));
    EXPECT_EQ((i % 2 ? other : nmea_out)->write(data.data(), unsigned(data.size())), 0);
    std::vector<uint8_t> d;
    for (size_t got = 0; got < data.size(); got += d.size()) {
      uint16_t from = 0;
      ASSERT_TRUE(plotter.receive(d, 5000, &from)) << i;
      ports.push_back(from);
    }
  }
  ASSERT_EQ(ports.size(), 8u);
  EXPECT_EQ(std::count(ports.begin(), ports.end(), ports.front()), 8) << testing::PrintToString(ports);
}

// A destination no datagram can reach is known at once (a route, broadcasts
// allowed): the writer hears it, rather than a send that fails unseen later.
TEST_F(lan_link, a_write_that_cannot_leave_says_so) {
  s_test::s_log_capture log;
  s_udp_peer everyone("127.255.255.255", send_port);
  struct s_case {
    const wchar_t* param;
    int result;
  };
  const s_case cases[] = {
      {L"enable_send:1;port_send:40500;dst:127.255.255.255;", -1},
      {L"enable_send:1;enable_broadcast:1;port_send:40500;dst:127.255.255.255;", 0},
  };
  const auto data = payload(64, 3);
  for (const s_case& c : cases) {
    i_link* link = make(L"trx", L"0", c.param);
    ASSERT_TRUE(link->open(3));
    EXPECT_EQ(link->write(data.data(), 64), c.result);
    std::vector<uint8_t> d;
    EXPECT_EQ(everyone.receive(d, c.result == 0 ? 2000 : 100), c.result == 0);
    // A device writes once a second for days: the log hears of it once,
    // then as a count at most once a minute.
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(link->write(data.data(), 64), c.result);
    link->close();
  }
  EXPECT_EQ(log.count_lines("UDP Cannot connect to port: '40500'"), 1u) << log.text();
}

// A parameter the link cannot open as written is named, so that start-up
// leaves the link out instead of sending to the broadcast address or another
// port, binding any free port, opening nothing or taking one of two values.
TEST_F(lan_link, the_parameter_a_link_cannot_open_is_named) {
  const struct {
    const wchar_t* param;
    const wchar_t* unreadable;
  } rows[] = {
      {L"enable_listen:1;enable_send:1;dst:127.0.0.2;proto:udp;port_listen:40501;port_send:40500;", L""},
      {L"enable_broadcast:0;enable_send:1;dst:255.255.255.255;port_send:65535;port_listen:1;", L""},
      {L"enable_listen:1;port_listen:0;", L"port_listen:0"},
      {L"enable_send:1;port_send:0;", L"port_send:0"},
      {L"dst:999.1.1.1;enable_send:1;", L"dst:999.1.1.1"},
      {L"dst:;", L"dst:"},
      {L"dst:ship-bus.local;", L"dst:ship-bus.local"},
      {L"dst:127.0.0.1;port_send:99999999999;", L"port_send:99999999999"},
      {L"port_send:65536;", L"port_send:65536"},
      {L"port_listen:-1;", L"port_listen:-1"},
      {L"port_listen:40501x;", L"port_listen:40501x"},
      {L"enable_send:yes;", L"enable_send:yes"},
      {L"dst:1.2.3;port_send:70000;", L"dst:1.2.3"}, // the first is named
      {L"proto:udp;speed:4800;speed:9600;", L""},    // keys that are not the link's are left alone
      {L"proto:tcp;", L"proto:tcp"},                 // no LAN link opens TCP
      {L"proto:UDP;", L"proto:UDP"},
      {L"proto:;", L"proto:"},
      {L"dst:127.0.0.2;enable_send:1;dst:127.0.0.3;", L"dst:127.0.0.2;dst:127.0.0.3"},
      {L"port_listen:40501;port_listen:40501;", L"port_listen:40501;port_listen:40501"},
      {L"enable_send:1;dst:127.0.0.2;dst:1.2.3;", L"dst:1.2.3"}, // a value no reading takes comes first
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(s_platform::to_utf8(r.param));
    EXPECT_EQ(make(L"lan", L"0", r.param)->unreadable_param(), r.unreadable);
  }
}

TEST_F(lan_link, a_second_open_fails_and_does_not_apply_new_parameters) {
  s_udp_peer seven("127.0.0.7", send_port), eight("127.0.0.8", send_port);
  i_link* link = make(L"trx", L"0", L"enable_send:1;port_send:40500;dst:127.0.0.7;");
  ASSERT_TRUE(link->open(3));
  const s_link_entry moved{L"trx", L"0", L"enable_send:1;port_send:40500;dst:127.0.0.8;"};
  link->configure(&moved);
  EXPECT_FALSE(link->open(3));
  const auto data = payload(10, 1);
  link->write(data.data(), 10);
  std::vector<uint8_t> d;
  EXPECT_TRUE(seven.receive(d));
  // Applied at the next open.
  link->close();
  ASSERT_TRUE(link->open(3));
  link->write(data.data(), 10);
  EXPECT_TRUE(eight.receive(d));
  EXPECT_FALSE(seven.receive(d, 100));
}

TEST_F(lan_link, a_tcp_link_opens_and_stays_silent) {
  s_udp_peer transceiver("127.0.0.7", send_port);
  s_sink_log got;
  i_link* link =
      make(L"tcp", L"0", L"proto:tcp;enable_listen:1;enable_send:1;port_send:40500;dst:127.0.0.7;");
  got.subscribe(link);
  ASSERT_TRUE(link->open(3));
  const auto data = payload(10, 1);
  link->write(data.data(), 10);
  s_udp_peer peer("127.0.0.2");
  peer.send_to("127.0.0.1", 1045, data);
  std::vector<uint8_t> d;
  EXPECT_FALSE(transceiver.receive(d, 200));
  EXPECT_EQ(got.event_count(), 0u);
}

TEST_F(lan_link, no_event_fires_after_close_returns) {
  // A flood on the port while links open and close. The second link keeps
  // the receiver alive, so both the entry removal and the receiver's end are
  // exercised; ThreadSanitizer watches the rest. A late callback is looked
  // for once it could no longer come: the receiver has ended, or it has
  // handed the keeper a datagram sent after the close.
  s_test::s_flood flood("127.0.0.2", listen_port, payload(1500, 1));
  i_link* keeper = make(L"other", filter_of("127.0.0.9"), listen_param);
  s_sink_log kept;
  kept.subscribe(keeper);
  s_udp_peer marker("127.0.0.9");
  const size_t receiverless = s_test::settled_thread_count();
  for (int round = 0; round < 40; ++round) {
    if (round == 20) {
      ASSERT_TRUE(keeper->open(3));
    }
    struct s_guard {
      std::atomic<bool> closed{false};
      std::atomic<int> calls{0}, late{0};
      void on_recieve(unsigned char*, unsigned, unsigned) {
        ++calls;
        if (closed)
          ++late;
      }
    } guard;
    i_link* link = make(L"trx", L"0", listen_param);
    link->get_delegate()->add(new tpl_s_methode_delegate_object3<s_guard, unsigned char*, unsigned, unsigned>(
        &guard, &s_guard::on_recieve));
    ASSERT_TRUE(link->open(3));
    for (int spin = 0; guard.calls == 0 && spin < 2000; ++spin)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    link->close();
    guard.closed = true;
    if (round < 20) {
      EXPECT_TRUE(s_test::wait_thread_count(receiverless))
          << "the receiver ends with its last link, " << round;
    } else {
      // Sent again until one comes: the flood may fill the socket's queue.
      const size_t marks = kept.event_count();
      bool came = false;
      for (int tries = 0; !came && tries < 250; ++tries) {
        marker.send_to("127.0.0.1", listen_port, payload(10, 2));
        came = kept.wait_events(marks + 1, 20);
      }
      EXPECT_TRUE(came) << "the receiver goes on for the keeper, " << round;
    }
    EXPECT_GT(guard.calls, 0) << round;
    EXPECT_EQ(guard.late, 0) << round;
    // Unsubscribe before the guard goes, as devices do.
    EXPECT_TRUE(link->get_delegate()->remove(&guard, &s_guard::on_recieve));
  }
}

TEST_F(lan_link, links_opened_while_the_last_one_closes_on_the_port_all_receive) {
  // Two threads take turns on one listen port: one closes the port's last
  // link while the other opens the next, again and again. The opening link
  // must never bind beside the socket still closing, and must receive.
  s_test::s_log_capture log;
  s_test::s_flood from_a("127.0.0.2", listen_port, payload(64, 1));
  s_test::s_flood from_b("127.0.0.3", listen_port, payload(64, 2));
  constexpr int rounds = 25;
  std::barrier turn(2);
  std::atomic<int> opened{0}, deaf{0};
  const auto side = [&](const char* sender, bool first) {
    for (int round = 0; round < rounds; ++round) {
      i_link* link = m_enumerator->create_link();
      const s_link_entry entry{L"trx", filter_of(sender), listen_param};
      link->configure(&entry);
      s_sink_log got;
      got.subscribe(link);
      // The first side opens while the second closes, then the other way round.
      if (!first)
        turn.arrive_and_wait();
      opened += link->open(3);
      if (!got.wait_events(1, 5000))
        ++deaf;
      turn.arrive_and_wait();
      link->close();
      if (first)
        turn.arrive_and_wait();
      got.unsubscribe(link);
      link->release();
    }
  };
  std::thread a(side, "127.0.0.2", true);
  side("127.0.0.3", false);
  a.join();
  EXPECT_EQ(opened, 2 * rounds);
  EXPECT_EQ(deaf, 0);
  EXPECT_EQ(log.count("UDP Cannot bind"), 0u) << log.text();
}
