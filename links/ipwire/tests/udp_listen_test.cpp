#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "links/ipwire/lan_address.h"
#include "links/ipwire/s_udp_listen.h"
#include "links/ipwire/tests/udp_peer.h"
#include "tests/support/log_capture.h"
#include "tests/support/thread_count.h"

using namespace s_core;
using namespace s_core::s_io;
using s_test::listen_port;
using s_test::payload;
using s_test::s_sink_log;
using s_test::s_udp_peer;

namespace {
uint32_t key_of(const char* address) {
  in_addr a{s_test::address_of(address)};
  return source_value(a);
}

} // namespace

TEST(routing, two_sender_filters_and_the_wildcard) {
  s_udp_listen rx(listen_port);
  s_sink_log first, second, rest;
  ASSERT_TRUE(rx.add_receiver(key_of("127.0.0.2"), &first));
  ASSERT_TRUE(rx.add_receiver(key_of("127.0.0.3"), &second));
  ASSERT_TRUE(rx.add_receiver(0, &rest));
  rx.start();
  s_udp_peer a("127.0.0.2"), b("127.0.0.3"), c("127.0.0.4");
  ASSERT_TRUE(a.bound() && b.bound() && c.bound());
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(a.send_to("127.0.0.1", listen_port, payload(64, 1)));
    ASSERT_TRUE(b.send_to("127.0.0.1", listen_port, payload(100, 2)));
    ASSERT_TRUE(c.send_to("127.0.0.1", listen_port, payload(10, 3)));
  }
  // One socket, read in the order sent: once a last datagram has reached the
  // wildcard, every one before it has been routed.
  ASSERT_TRUE(c.send_to("127.0.0.1", listen_port, payload(11, 4)));
  ASSERT_TRUE(rest.wait_events(4));
  for (auto& [sink, address, size, seed] :
       {std::tuple{&first, "127.0.0.2", 64, 1}, std::tuple{&second, "127.0.0.3", 100, 2},
        std::tuple{&rest, "127.0.0.4", 10, 3}}) {
    auto got = sink->events();
    if (sink == &rest) {
      ASSERT_EQ(got.size(), 4u);
      EXPECT_EQ(got.back().data, payload(11, 4));
      got.pop_back();
    }
    ASSERT_EQ(got.size(), 3u) << address;
    for (const auto& item : got) {
      EXPECT_EQ(item.source, key_of(address));
      EXPECT_EQ(item.data, payload(size_t(size), uint8_t(seed)));
    }
  }
}

TEST(routing, a_datagram_nobody_wants_is_dropped) {
  s_udp_listen rx(listen_port);
  s_sink_log only;
  ASSERT_TRUE(rx.add_receiver(key_of("127.0.0.2"), &only));
  rx.start();
  s_udp_peer stranger("127.0.0.9"), known("127.0.0.2");
  ASSERT_TRUE(stranger.send_to("127.0.0.1", listen_port, payload(8, 0)));
  ASSERT_TRUE(known.send_to("127.0.0.1", listen_port, payload(9, 0)));
  ASSERT_TRUE(stranger.send_to("127.0.0.1", listen_port, payload(8, 0)));
  ASSERT_TRUE(known.send_to("127.0.0.1", listen_port, payload(10, 0)));
  // The known sender's second datagram follows the stranger's second on the
  // one socket: by its arrival both of the stranger's have been dropped.
  ASSERT_TRUE(only.wait_events(2));
  const auto got = only.events();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].data.size(), 9u);
  EXPECT_EQ(got[1].data.size(), 10u);
}

TEST(routing, a_taken_filter_is_refused_and_only_its_owner_removes_it) {
  s_udp_listen rx(listen_port);
  s_sink_log owner, late;
  const uint32_t key = key_of("127.0.0.2");
  ASSERT_TRUE(rx.add_receiver(key, &owner));
  EXPECT_FALSE(rx.add_receiver(key, &late));
  rx.remove_receiver(key, &late); // the late link closing must not deafen the owner
  rx.start();
  s_udp_peer peer("127.0.0.2");
  ASSERT_TRUE(peer.send_to("127.0.0.1", listen_port, payload(5, 0)));
  ASSERT_TRUE(owner.wait_events(1));
  EXPECT_TRUE(late.events().empty());
  rx.remove_receiver(key, &owner);
  EXPECT_FALSE(rx.dispatch(key, key, nullptr, 0));
}

TEST(receiving, a_long_datagram_is_cut_to_1600_bytes) {
  s_udp_listen rx(listen_port);
  s_sink_log all;
  ASSERT_TRUE(rx.add_receiver(0, &all));
  rx.start();
  s_udp_peer peer("127.0.0.5");
  const auto big = payload(2000, 4);
  ASSERT_TRUE(peer.send_to("127.0.0.1", listen_port, big));
  ASSERT_TRUE(all.wait_events(1));
  EXPECT_EQ(all.events()[0].data, std::vector<uint8_t>(big.begin(), big.begin() + 1600));
}

TEST(receiving, bind_failure_and_buffer_size_are_logged) {
  s_test::s_log_capture log;
  s_udp_peer squatter("0.0.0.0", listen_port);
  ASSERT_TRUE(squatter.bound());
  {
    s_udp_listen rx(listen_port);
    rx.start();
    rx.start(); // started once; its thread binds again, quietly
  }
  EXPECT_EQ(log.count("UDP Cannot bind to port:'40501', ip - INADDR_ANY"), 1u) << log.text();
  // The size the kernel grants is reported, whatever the cap.
  EXPECT_EQ(log.count("UDP receive buffer of port 40501: asked 500000 bytes, granted "), 1u) << log.text();
  {
    s_udp_listen rx(listen_port + 1);
    rx.start();
  }
  EXPECT_EQ(log.count("Binded to port:'40502', ip - INADDR_ANY sucessfull"), 1u) << log.text();
}

TEST(receiving, destroying_a_busy_receiver_ends_its_thread_and_frees_the_port) {
  // Under a flood the receive thread is always inside poll or recvfrom; the
  // destructor must still end it before the socket goes.
  const size_t before = s_test::settled_thread_count();
  for (int round = 0; round < 20; ++round) {
    s_test::s_flood flood("127.0.0.6", listen_port, payload(1500, 1));
    {
      s_udp_listen rx(listen_port);
      s_sink_log all;
      ASSERT_TRUE(rx.add_receiver(0, &all));
      rx.start();
      ASSERT_TRUE(all.wait_events(1)) << round;
      rx.remove_receiver(0, &all);
    }
    // The socket is closed: the port is free at once.
    s_udp_peer next("0.0.0.0", listen_port);
    EXPECT_TRUE(next.bound()) << round;
  }
  EXPECT_TRUE(s_test::wait_thread_count(before));
}

TEST(receiving, a_port_held_elsewhere_is_bound_once_it_is_free) {
  s_test::s_log_capture log;
  auto squatter = std::make_unique<s_udp_peer>("0.0.0.0", listen_port);
  ASSERT_TRUE(squatter->bound());
  s_udp_listen rx(listen_port);
  s_sink_log all;
  ASSERT_TRUE(rx.add_receiver(0, &all));
  rx.start();
  EXPECT_EQ(log.count("UDP Cannot bind to port:'40501'"), 1u) << log.text();
  squatter.reset();
  // The receiver binds within its pace; datagrams sent meanwhile are lost.
  s_udp_peer peer("127.0.0.5");
  for (int tries = 0; tries < 50 && all.event_count() == 0; ++tries) {
    ASSERT_TRUE(peer.send_to("127.0.0.1", listen_port, payload(8, 0)));
    all.wait_events(1, 100);
  }
  EXPECT_GT(all.event_count(), 0u);
  EXPECT_EQ(log.count("UDP port 40501 bound at last"), 1u) << log.text();
  EXPECT_EQ(log.count("UDP Cannot bind"), 1u) << log.text();
  rx.remove_receiver(0, &all);
}
