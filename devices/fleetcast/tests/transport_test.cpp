// The transports on loopback: datagrams to and from the group, a client and
// a session, and how each connection ends.
#include <gtest/gtest.h>
#include <netinet/tcp.h>

#include <boost/asio/post.hpp>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

#include "devices/fleetcast/s_client.h"
#include "devices/fleetcast/s_io_thread.h"
#include "devices/fleetcast/s_multicast_reader.h"
#include "devices/fleetcast/s_multicast_sender.h"
#include "devices/fleetcast/s_server_probe.h"
#include "devices/fleetcast/s_session.h"
#include "devices/fleetcast/s_session_acceptor.h"
#include "devices/fleetcast/tests/loopback_peers.h"

using namespace s_core;
using namespace fleetcast_test;
using namespace std::chrono_literals;

namespace {

// Everything the transports tell their owner, in order.
class s_recorder final : public i_reader_listener,
                         public i_session_listener,
                         public i_client_listener,
                         public i_probe_listener {
public:
  // Transport callbacks run on the I/O thread while the test thread reads these vectors through
  // with(), so each recording takes m_lock. datagrams and senders grow together, one entry per
  // call, so their indices stay paired.
  void on_datagram(const uint8_t* data, size_t size, const std::string& sender) override {
    std::lock_guard<std::mutex> hold(m_lock);
    datagrams.emplace_back(data, data + size);
    senders.push_back(sender);
  }
  // The shared_ptr kept here holds the session alive, so the test can send on it or close it
  // later.
  void on_session_started(const std::shared_ptr<s_session>& session) override {
    std::lock_guard<std::mutex> hold(m_lock);
    sessions.push_back(session);
    events.push_back("session started");
  }
  void on_session_closed(s_session&) override { event("session closed"); }
  // Bytes are appended in arrival order, so the whole stream can be compared however TCP split it
  // into reads.
  void on_session_data(s_session&, const uint8_t* data, size_t size) override {
    std::lock_guard<std::mutex> hold(m_lock);
    session_bytes.insert(session_bytes.end(), data, data + size);
  }
  void on_connected(s_client&) override { event("connected"); }
  void on_connect_failed(s_client&, const std::string&) override { event("connect failed"); }
  void on_disconnected(s_client&) override { event("disconnected"); }
  void on_data(s_client&, const uint8_t* data, size_t size) override {
    std::lock_guard<std::mutex> hold(m_lock);
    client_bytes.insert(client_bytes.end(), data, data + size);
  }
  void on_probe_answered(const std::string& address, e_probe_answer answer) override {
    static const char* const names[] = {"accepts", "refuses", "own address"};
    std::lock_guard<std::mutex> hold(m_lock);
    events.push_back(address + " " + names[int(answer)]);
  }

  // Runs f under the lock and returns its result. f must not call count or another locking member,
  // because m_lock is a plain std::mutex that cannot be taken twice by one thread.
  template <class F> auto with(F f) {
    std::lock_guard<std::mutex> hold(m_lock);
    return f();
  }
  size_t count(const std::string& e) {
    return with([&] { return size_t(std::count(events.begin(), events.end(), e)); });
  }
  // True once at least n events equal e exactly. False if eventually gives up first.
  bool wait_for(const std::string& e, size_t n = 1) {
    return eventually([&] { return count(e) >= n; });
  }

  std::vector<bytes> datagrams;
  std::vector<std::string> senders, events;
  std::vector<std::shared_ptr<s_session>> sessions;
  bytes session_bytes, client_bytes;

private:
  void event(const char* e) {
    std::lock_guard<std::mutex> hold(m_lock);
    events.push_back(e);
  }
  std::mutex m_lock;
};

// Every completion queued on the I/O thread so far has run, and what those
// queued in turn: a handler posted after them has.
void drain(s_io_thread& io) {
  // The promise is shared with the handler rather than kept on the stack, because if the 30 s wait
  // runs out, the handler may still run after drain has returned.
  for (int round = 0; round < 2; ++round) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    boost::asio::post(io.context(), [done] { done->set_value(); });
    ASSERT_EQ(ran.wait_for(30s), std::future_status::ready) << "the I/O thread is stuck";
  }
}

// Each byte is i * 7 wrapped to 8 bits, so pieces that start at different offsets differ. Byte 0
// is 0, while byte 1470 is 10290 mod 256 = 50, so a misplaced or reordered piece shows up.
bytes stepped_bytes(size_t size) {
  bytes b(size);
  for (size_t i = 0; i < size; ++i)
    b[i] = uint8_t(i * 7);
  return b;
}

class transport : public s_network_test {
protected:
  // TearDown runs before the members are destroyed, and recorder, declared last, is destroyed
  // before io.
  void TearDown() override {
    // The I/O thread goes first, as in the device: pending work is dropped.
    io.stop();
  }
  s_io_thread io;
  s_recorder recorder;
};

} // namespace

TEST_F(transport, frames_reach_the_group_in_pieces_of_1470_bytes_in_order) {
  auto reader = s_multicast_reader::create("0.0.0.0", recorder, io.context(), group, group_port);
  auto sender = s_multicast_sender::create(group, io.context(), group_port);
  ASSERT_NE(reader, nullptr);
  ASSERT_NE(sender, nullptr);
  // 3016 = 1470 + 1470 + 76, which gives three datagrams. The 100-byte frame fits in one, for four
  // in all.
  const bytes first = stepped_bytes(3016), second = stepped_bytes(100);
  ASSERT_TRUE(sender->send(first.data(), first.size(), false));
  ASSERT_TRUE(sender->send(second.data(), second.size(), true));
  // The test waits for at least four and then requires exactly four, so an extra datagram would
  // fail it.
  ASSERT_TRUE(eventually([&] { return recorder.with([&] { return recorder.datagrams.size(); }) >= 4; }));
  recorder.with([&] {
    ASSERT_EQ(recorder.datagrams.size(), 4u);
    EXPECT_EQ(recorder.datagrams[0], bytes(first.begin(), first.begin() + 1470));
    EXPECT_EQ(recorder.datagrams[1], bytes(first.begin() + 1470, first.begin() + 2940));
    EXPECT_EQ(recorder.datagrams[2], bytes(first.begin() + 2940, first.end()));
    EXPECT_EQ(recorder.datagrams[3], second);
    EXPECT_EQ(recorder.senders[0], "127.0.0.1");
  });
  // Once closed, the sender refuses to send.
  reader->close();
  sender->close();
  EXPECT_FALSE(sender->send(second.data(), second.size(), false));
}

TEST_F(transport, a_client_and_its_session_carry_bytes_both_ways) {
  auto acceptor = s_session_acceptor::create(server_port, io.context(), recorder);
  ASSERT_NE(acceptor, nullptr);
  auto client = s_client::create(recorder, io.context(), "127.0.0.1", std::to_string(server_port));
  ASSERT_NE(client, nullptr);
  // Both sides must have reported before bytes are sent: the client has connected and the acceptor
  // has handed over its session.
  ASSERT_TRUE(recorder.wait_for("connected"));
  ASSERT_TRUE(recorder.wait_for("session started"));
  EXPECT_TRUE(client->is_open());
  const auto session = recorder.with([&] { return recorder.sessions.front(); });
  EXPECT_EQ(session->remote_address(), "127.0.0.1");

  const bytes up = stepped_bytes(5000), down = stepped_bytes(3000);
  ASSERT_TRUE(client->send(up.data(), up.size(), false));
  ASSERT_TRUE(session->send(down.data(), down.size(), false));
  // Each side waits until it has at least the full size and then compares the streams whole, so
  // any extra or altered byte fails.
  ASSERT_TRUE(
      eventually([&] { return recorder.with([&] { return recorder.session_bytes.size() >= up.size(); }); }));
  ASSERT_TRUE(
      eventually([&] { return recorder.with([&] { return recorder.client_bytes.size() >= down.size(); }); }));
  EXPECT_EQ(recorder.with([&] { return recorder.session_bytes; }), up);
  EXPECT_EQ(recorder.with([&] { return recorder.client_bytes; }), down);
  acceptor->close();
}

// The loop below also closes the session whose client closed first. The final count of 1 shows
// that closing a session from the server side reports nothing, and that only the peer's end does.
TEST_F(transport, an_ended_connection_is_told_once_and_a_closed_one_not_at_all) {
  auto acceptor = s_session_acceptor::create(server_port, io.context(), recorder);
  ASSERT_NE(acceptor, nullptr);
  auto kept = s_client::create(recorder, io.context(), "127.0.0.1", std::to_string(server_port));
  auto closed = s_client::create(recorder, io.context(), "127.0.0.1", std::to_string(server_port));
  ASSERT_TRUE(recorder.wait_for("connected", 2));
  ASSERT_TRUE(recorder.wait_for("session started", 2));

  // The owner closes one client while its read is pending: no word back. Its
  // session sees the connection end.
  closed->close();
  EXPECT_FALSE(closed->is_open());
  ASSERT_TRUE(recorder.wait_for("session closed"));
  // The server ends the other session: its client hears it once.
  recorder.with([&] {
    for (auto& s : recorder.sessions)
      s->close();
    return 0;
  });
  ASSERT_TRUE(recorder.wait_for("disconnected"));
  // Draining first lets any late duplicate callback arrive before the events are counted.
  drain(io);
  EXPECT_EQ(recorder.count("disconnected"), 1u);
  EXPECT_EQ(recorder.count("session closed"), 1u);
  EXPECT_FALSE(kept->is_open());
  const bytes late = stepped_bytes(10);
  EXPECT_FALSE(kept->send(late.data(), late.size(), false));
  acceptor->close();
}

// Nothing listens at server_port in this test, so the connection attempt is refused.
TEST_F(transport, a_connection_that_cannot_be_made_says_so) {
  auto client = s_client::create(recorder, io.context(), "127.0.0.1", std::to_string(server_port));
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(recorder.wait_for("connect failed"));
  EXPECT_EQ(recorder.count("connected"), 0u);
  // Names are never looked up: only numeric addresses resolve.
  EXPECT_EQ(s_client::create(recorder, io.context(), "localhost", "1"), nullptr);
  EXPECT_EQ(s_client::create(recorder, io.context(), "127.0.0.1", "http"), nullptr);
}

TEST_F(transport, a_peer_that_vanishes_without_a_word_ends_its_session) {
  auto acceptor = s_session_acceptor::create(server_port, io.context(), recorder, s_keepalive{1s, 1s, 2});
  ASSERT_NE(acceptor, nullptr);
  s_fd peer = connect_from("127.0.0.7", "127.0.0.1", server_port);
  ASSERT_GE(peer.get(), 0);
  ASSERT_TRUE(recorder.wait_for("session started"));
  // In repair mode a socket closes without FIN or RST, as if its host lost
  // power: only the server's keepalive probes can find out.
  const int on = 1;
  // TCP_REPAIR is Linux-specific and needs network-admin privilege, so if setsockopt fails the
  // test is skipped rather than failed.
  if (::setsockopt(peer.get(), IPPROTO_TCP, TCP_REPAIR, &on, sizeof on) != 0)
    GTEST_SKIP() << "no TCP repair mode here";
  peer.reset();
  // After 300 ms the session must still be open. This shows that the later close comes from the
  // keepalive timing rather than from the socket's closing.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(recorder.count("session closed"), 0u);
  EXPECT_TRUE(recorder.wait_for("session closed"));
  acceptor->close();
}

TEST_F(transport, a_port_in_use_or_a_group_that_is_not_one_makes_no_transport) {
  auto first = s_session_acceptor::create(server_port, io.context(), recorder);
  ASSERT_NE(first, nullptr);
  // A listener on every address at server_port + 1 makes the acceptor's bind there fail.
  const s_fd taken = listen_at("0.0.0.0", server_port + 1);
  EXPECT_EQ(s_session_acceptor::create(server_port + 1, io.context(), recorder), nullptr);
  EXPECT_EQ(s_multicast_reader::create("0.0.0.0", recorder, io.context(), "127.0.0.1", group_port), nullptr);
  EXPECT_EQ(s_multicast_sender::create("not an address", io.context(), group_port), nullptr);
  first->close();
}

TEST_F(transport, a_probe_finds_out_whether_another_station_accepts_sessions) {
  const s_fd listening = listen_at("127.0.0.8", server_port);
  // A listener whose queue is full drops new connections without a word.
  const s_fd full = listen_at("127.0.0.9", server_port, 0);
  const s_fd queued = connect_from("127.0.0.1", "127.0.0.9", server_port);
  struct s_case {
    const char* address;
    bool serving;
    const char* answer;
    bool connected; // the listener at 127.0.0.8 saw the probe
  } const cases[] = {
      {"127.0.0.8", false, "127.0.0.8 accepts", true},
      {"127.0.0.10", false, "127.0.0.10 refuses", false},
      {"192.0.2.9", false, "192.0.2.9 refuses", false}, // no route
      {"not an address", false, "not an address refuses", false},
      // The station's own acceptor would answer at its own addresses.
      {"127.0.0.8", true, "127.0.0.8 own address", false},
      {"192.0.2.9", true, "192.0.2.9 refuses", false},
      {"127.0.0.9", false, "127.0.0.9 refuses", false}, // no answer in time
  };
  s_server_probe probe(io.context(), recorder);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const s_case& c = cases[i];
    SCOPED_TRACE(std::string(c.address) + (c.serving ? ", serving" : ""));
    if (i + 1 == std::size(cases))
      probe.probe(c.address, server_port, c.serving); // replaced at once
    probe.probe(c.address, server_port, c.serving);
    ASSERT_TRUE(eventually([&] { return recorder.with([&] { return recorder.events.size() > i; }); }));
    EXPECT_EQ(recorder.with([&] { return recorder.events[i]; }), c.answer);
    const s_fd probed = accept_within(listening, 0);
    EXPECT_EQ(probed.get() >= 0, c.connected);
    if (probed.get() >= 0) {
      EXPECT_TRUE(closed_by_peer(probed)); // closed at once
    }
  }
  // The one replaced by the last case's probe of the same address never answered.
  drain(io);
  // The last case sent two probes but added one event, so the count equals the number of cases.
  EXPECT_EQ(recorder.with([&] { return recorder.events.size(); }), std::size(cases));
}
