// One configured transceiver address over generated timelines: the
// configured transceiver and others (another serial number, another type
// code) power on and off there and take each other's place at any moment,
// outages of every length, the application changes the settings, and frames
// the configured one sent are sent again: once it is gone, once a newer body
// of settings was taken, or its last few over and over with no silence
// before them, from its address after it died or by itself stuck. The world
// answers every connect frame as the one at the address then is, and takes
// every settings frame as its own.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices/pingnode/tests/capture_port.h"
#include "devices/pingnode/tests/connect_reply.h"
#include "devices/pingnode/tests/script_random.h"
#include "shared/s_variant.h"
#include "tests/support/echo_frame_writer.h"

using namespace s_core;
using namespace s_core::s_devices::s_ktrb_network;

namespace {

constexpr uint32_t configured_serial = 1002;
constexpr uint8_t configured_type = 196;

enum class e_who : uint8_t { nobody, configured, other_serial, other_type };

const char* name_of(e_who who) {
  static const char* const names[] = {"nobody", "the configured transceiver", "serial 1099", "type 200"};
  return names[int(who)];
}

s_reply_fields identity_of(e_who who) {
  switch (who) {
  case e_who::other_serial: return {1099, configured_type};
  case e_who::other_type: return {configured_serial, 200};
  default: return {configured_serial, configured_type};
  }
}

enum class e_step : uint8_t {
  swap,          // another (or nobody) at the address, at once
  ping,          // the one at the address pings, when it pings at all
  replay,        // a frame the configured transceiver sent, sent again from its address
  time,          // the control's time moves on
  change_gain,   // the operator changes the gain
  dies_replayed, // nobody at the address, its frames sent again as time passes
  repeats,       // its last frames over and over at once: it died (who: nobody) or is stuck (configured)
  ping_switch,   // the operator switches ping off, or on again
};

struct s_step {
  e_step kind = e_step::time;
  e_who who = e_who::nobody; // swap
  unsigned ms = 0;           // time, dies_replayed, repeats
  size_t pick = 0;           // replay: which captured frame; change_gain: the gain; repeats: how many
};

rc::Gen<s_step> steps() {
  const auto step = [](e_step kind, e_who who, unsigned ms, size_t pick) {
    return s_step{kind, who, ms, pick};
  };
  const auto whos = rc::gen::weightedElement<e_who>(
      {{1, e_who::nobody}, {3, e_who::configured}, {1, e_who::other_serial}, {1, e_who::other_type}});
  return rc::gen::weightedOneOf<s_step>(
      {{2,
        rc::gen::apply(step, rc::gen::just(e_step::swap), whos, rc::gen::just(0u), rc::gen::just(size_t(0)))},
       {8, rc::gen::just(s_step{e_step::ping})},
       {2, rc::gen::apply(step, rc::gen::just(e_step::replay), rc::gen::just(e_who::nobody),
                          rc::gen::just(0u), rc::gen::inRange<size_t>(0, 1000))},
       {4,
        rc::gen::apply(step, rc::gen::just(e_step::time), rc::gen::just(e_who::nobody),
                       rc::gen::element(100u, 500u, 1000u, 3000u, 5000u, 20000u), rc::gen::just(size_t(0)))},
       {1, rc::gen::apply(step, rc::gen::just(e_step::change_gain), rc::gen::just(e_who::nobody),
                          rc::gen::just(0u), rc::gen::inRange<size_t>(0, 4))},
       {1, rc::gen::apply(step, rc::gen::just(e_step::dies_replayed), rc::gen::just(e_who::nobody),
                          rc::gen::inRange(0u, 12000u), rc::gen::inRange<size_t>(0, 1000))},
       {2, rc::gen::apply(step, rc::gen::just(e_step::repeats),
                          rc::gen::element(e_who::nobody, e_who::configured), rc::gen::inRange(0u, 12000u),
                          rc::gen::inRange<size_t>(1, 5))},
       {1, rc::gen::just(s_step{e_step::ping_switch})}});
}

// What one transceiver at the address knows: the settings it pings with.
struct s_unit {
  e_who who = e_who::nobody;
  bool pinging = false;
  uint8_t sequence = 0;
};

class s_world {
public:
  s_world() {
    m_control.apply_config(
        {L"device",
         {{L"id", L"KTRB1"}},
         {{L"config", {{L"sn", std::to_wstring(configured_serial)}, {L"type", L"196"}}, {}}}});
  }

  // Connects, and pings as the operator asked at the start.
  void start() {
    m_control.send_connect();
    serve_frames();
    s_variant on;
    on.set_uchar(1);
    m_control.set_param(L"enable_ping", &on);
    m_control.set_param(L"cmd", nullptr);
    m_operator_frames = m_port.frames.size();
    m_alive_at = m_now;
    serve_frames();
  }

  // What the timeline came to, for the distribution of cases.
  void tag() const {
    RC_TAG(m_sink.sounder.empty() ? "no lines" : "lines");
    RC_TAG(m_refused_seen ? "refused on the way" : "never refused");
    RC_TAG(m_repeats_seen ? "frames repeated at once" : "no repeats");
  }

  void run(const s_step& step) {
    switch (step.kind) {
    case e_step::swap: arrive(step.who); break;
    case e_step::ping: ping(); break;
    case e_step::dies_replayed:
      arrive(e_who::nobody);
      for (unsigned done = 0; done < step.ms; done += 500) {
        pass(500);
        replay(step.pick + done);
      }
      break;
    case e_step::replay: replay(step.pick); break;
    case e_step::repeats: repeat(step); break;
    case e_step::ping_switch: switch_ping(); break;
    case e_step::time:
      RC_LOG() << "at " << m_now << " ms: " << step.ms << " ms pass\n";
      pass(step.ms);
      break;
    case e_step::change_gain: {
      RC_LOG() << "at " << m_now << " ms: the operator sets the HF gain " << 10 + step.pick << "\n";
      s_variant gain;
      const uint8_t block[8] = {1, 0, 0, 0, uint8_t(10 + step.pick), 0, 0, 0};
      gain.set_blob_copy(block, 8);
      m_control.set_param(L"set_gain", &gain);
      m_control.set_param(L"cmd", nullptr);
      m_operator_frames = m_port.frames.size();
      m_alive_at = m_now;
      serve_frames();
      break;
    }
    }
  }

private:
  void pass(unsigned ms) {
    for (unsigned done = 0; done < ms; done += 100) { // the world answers in between
      m_now += 100;
      m_control.tick(100);
      serve_frames();
      check_timely();
    }
  }

  // No new frame comes: the last `step.pick` the configured transceiver
  // sent come again in turn every 100 ms, from the first moment on, from its
  // address after it died, or from itself stuck (it still answers who it is).
  void repeat(const s_step& step) {
    if (step.who == e_who::nobody)
      arrive(e_who::nobody);
    else if (m_unit.who != e_who::configured)
      return;
    if (m_sent.empty())
      return;
    const size_t count = std::min(step.pick, m_sent.size());
    RC_LOG() << "at " << m_now << " ms: the last " << count << " frames of the configured transceiver again "
             << (step.who == e_who::nobody ? "after it died" : "from itself, stuck") << " for " << step.ms
             << " ms\n";
    m_repeats_seen = m_repeats_seen || step.ms > 0;
    for (unsigned done = 0; done < step.ms; done += 100) {
      const s_sent& sent = m_sent[m_sent.size() - count + (done / 100) % count];
      if (deliver(sent.frame))
        RC_FAIL("a frame sent again became a line at " + std::to_string(m_now) + " ms");
      serve_frames();
      pass(100);
    }
  }

  // Another transceiver comes pinging with its power-on settings, under a
  // number of its own, as one that is not told what to do does; the
  // configured one waits to be told. (One that waits, given the settings
  // of an operator's change before any frame of its own was heard, would
  // ping for the device, and nothing at the PC can tell it.)
  void arrive(e_who who) {
    RC_LOG() << "at " << m_now << " ms: " << name_of(who) << " at the address\n";
    if (m_unit.who == e_who::configured && who != e_who::configured)
      m_configured_left_at = m_now;
    if (who == e_who::configured && m_unit.who != e_who::configured)
      m_configured_since = m_now;
    if (who != e_who::configured && who != e_who::nobody)
      m_configured_answered = false;
    m_unit = s_unit{who};
    if (who == e_who::other_serial || who == e_who::other_type) {
      m_unit.pinging = true;
      m_unit.sequence = uint8_t(m_control.receiver().history().next_sequence() + 100);
      for (int i = 0; i < 3; ++i)
        ping();
    }
  }

  // The one at the address reads what the control wrote since the last look.
  void serve_frames() {
    while (m_served < m_port.frames.size()) {
      const size_t i = m_served++;
      const uint8_t type = m_port.type(i);
      if (type == frame_settings_ping || type == frame_settings_stop)
        m_order.try_emplace(m_port.sequence(i), m_order.size());
      // What the operator's change sends goes to whoever is there: the
      // control cannot know of a swap it has not heard yet.
      if (type != frame_connect && m_unit.who != e_who::nobody && m_unit.who != e_who::configured &&
          i >= m_operator_frames)
        RC_FAIL("frame type " + std::to_string(type) + " went to " + name_of(m_unit.who));
      if (m_unit.who == e_who::nobody)
        continue;
      if (type == frame_connect) {
        RC_LOG() << "at " << m_now << " ms: " << name_of(m_unit.who) << " answers the connect\n";
        if (m_unit.who == e_who::configured) {
          m_configured_answered = true;
          m_alive_at = m_now;
          m_configured_heard_at = m_now;
        }
        const std::vector<uint8_t> reply = connect_reply(m_port.frames[i].data(), identity_of(m_unit.who));
        m_control.on_datagram(reply.data(), reply.size(), m_sink);
        m_refused_seen = m_refused_seen || m_control.refused_transceiver().has_value();
      } else if (type == frame_settings_ping || type == frame_settings_stop) {
        m_unit.pinging = type == frame_settings_ping;
        m_unit.sequence = m_port.sequence(i);
      }
    }
  }

  // Ping off, nothing comes from the address and a swap there goes unseen;
  // ping on again after longer than the silence limit without a word from
  // the configured transceiver, nothing but a connect may go to another
  // one: only a ping on within that limit goes to whoever is there.
  void switch_ping() {
    const bool on = !m_control.pinging();
    RC_LOG() << "at " << m_now << " ms: the operator switches ping " << (on ? "on" : "off") << ", "
             << m_now - m_configured_heard_at << " ms after the configured transceiver was last heard\n";
    s_variant ping;
    ping.set_uchar(on ? 1 : 0);
    m_control.set_param(L"enable_ping", &ping);
    m_control.set_param(L"cmd", nullptr);
    if (!on || m_now - m_configured_heard_at <= m_control.silence_limit_ms())
      m_operator_frames = m_port.frames.size();
    if (on)
      m_ping_on_at = m_alive_at = m_now;
    serve_frames();
  }

  void ping() {
    if (m_unit.who == e_who::nobody || !m_unit.pinging)
      return;
    RC_LOG() << "at " << m_now << " ms: " << name_of(m_unit.who) << " pings under " << int(m_unit.sequence)
             << "\n";
    const std::vector<uint8_t> frame = echo_frame(m_unit.sequence, ++m_pings);
    const bool drawn = deliver(frame);
    if (drawn && !(m_unit.who == e_who::configured && m_configured_answered))
      RC_FAIL(std::string("a line drawn from ") + name_of(m_unit.who) + ", which has not said it is the one");
    if (m_unit.who == e_who::configured) {
      m_sent.push_back({frame, m_unit.sequence});
      if (drawn) {
        m_newest_drawn = std::max(m_newest_drawn, order_of(m_unit.sequence));
        m_alive_at = m_now;
        m_configured_heard_at = m_now;
      }
    }
    serve_frames();
  }

  // A captured frame of the configured transceiver, sent again from its
  // address at any moment. It is no line when it was one already, when the
  // transceiver has been gone for longer than the silence limit, or when its
  // body is older than one a line was drawn with since.
  void replay(size_t pick) {
    if (m_sent.empty())
      return;
    const s_sent& sent = m_sent[pick % m_sent.size()];
    const bool gone = m_unit.who != e_who::configured && m_now - m_configured_left_at > silence_ms;
    const bool older = order_of(sent.sequence) < m_newest_drawn;
    RC_LOG() << "at " << m_now << " ms: a frame of the configured transceiver under " << int(sent.sequence)
             << " sent again"
             << (gone    ? " (it is gone)"
                 : older ? " (a newer body was drawn)"
                         : "")
             << "\n";
    const bool was_drawn = m_drawn.count(sent.frame) != 0;
    if (deliver(sent.frame)) {
      // One it never took, of the body in force, while the transceiver is
      // there: a new line as far as anyone can tell.
      if (was_drawn || gone || older)
        RC_FAIL("a frame sent again became a line");
      m_alive_at = m_now;
    }
    serve_frames();
  }

  // Whether the frame became a line. No frame is a line twice: the window
  // of frames the control remembers is longer than any timeline here.
  bool deliver(const std::vector<uint8_t>& frame) {
    const size_t before = m_sink.sounder.size();
    m_control.on_datagram(frame.data(), frame.size(), m_sink);
    const bool drawn = m_sink.sounder.size() > before;
    if (drawn && !m_drawn.insert(frame).second)
      RC_FAIL("the same frame became a line twice");
    return drawn;
  }

  // The order in which the control first sent a body's number.
  size_t order_of(uint8_t sequence) const {
    const auto found = m_order.find(sequence);
    return found == m_order.end() ? 0 : found->second;
  }

  // Invariants on the control's time.
  void check_timely() {
    // Refused, or not knowing who is there: within one recovery period of
    // the configured one's coming, it has said who it is and is taken.
    if (m_unit.who == e_who::configured && m_now - m_configured_since > m_control.recovery_pace_ms()) {
      RC_ASSERT(!m_control.refused_transceiver());
      RC_ASSERT(m_control.identified());
    }
    // Gone, or another in its place, longer than the silence limit while
    // pinging: the configured transceiver is lost (a frame sent again is no
    // sign of life). Ping off, nothing is heard and nothing judged.
    if (m_unit.who != e_who::configured && m_control.identified() && m_control.pinging() &&
        m_now - std::max(m_configured_left_at, m_ping_on_at) > silence_ms + 100)
      RC_FAIL("still taken for the configured transceiver " + std::to_string(m_now - m_configured_left_at) +
              " ms after it left");
    // Whoever is at the address: without a new line, an answer to who it is
    // or new settings from the operator, it is lost within its limit.
    if (m_control.identified() && m_control.pinging() &&
        m_now - m_alive_at > m_control.silence_limit_ms() + 100)
      RC_FAIL("still taken for the configured transceiver " + std::to_string(m_now - m_alive_at) +
              " ms after its last new frame");
  }

  // Each ping's echo differs, as a real sea's does.
  static std::vector<uint8_t> echo_frame(uint8_t sequence, uint32_t ping) {
    s_test::s_fake_echo_line line;
    line.unused_trailer = ping;
    line.channel0 = {1, 2, 3};
    line.channel1 = {4, 5, 6};
    line.trailer.sequence = sequence;
    return s_test::write_echo_frame(line);
  }

  struct s_sent {
    std::vector<uint8_t> frame;
    uint8_t sequence;
  };

  static constexpr uint64_t silence_ms = s_sounder_control::silence_min_ms;

  s_script_random m_random;
  s_capture_port m_port;
  s_sounder_control m_control{m_random, m_port, 4096};
  s_recording_sink m_sink;
  s_unit m_unit;
  uint64_t m_now = 0;
  size_t m_served = 0;
  size_t m_operator_frames = 0; // frames before this index were sent on the operator's word
  uint64_t m_configured_since = 0;
  uint64_t m_configured_left_at = 0;
  // The configured transceiver said who it is since another one was last
  // at the address.
  bool m_configured_answered = false;
  bool m_refused_seen = false;
  bool m_repeats_seen = false;
  std::map<uint8_t, size_t> m_order;
  size_t m_newest_drawn = 0;
  std::vector<s_sent> m_sent;
  std::set<std::vector<uint8_t>> m_drawn; // the frames that became lines
  uint32_t m_pings = 0;
  // The last new line, answer of the configured transceiver to who it is,
  // or settings the operator sent.
  uint64_t m_alive_at = 0;
  uint64_t m_configured_heard_at = 0; // its last new line or answer to who it is
  uint64_t m_ping_on_at = 0;          // the operator's last ping on
};

} // namespace

RC_GTEST_PROP(transceiver_identity, lines_come_only_from_the_configured_transceiver_that_said_so, ()) {
  const auto first = *rc::gen::weightedElement<e_who>(
      {{1, e_who::nobody}, {3, e_who::configured}, {1, e_who::other_serial}, {1, e_who::other_type}});
  const auto timeline = *rc::gen::container<std::vector<s_step>>(steps());
  s_world world;
  world.run({e_step::swap, first, 0, 0});
  world.start();
  for (const s_step& step : timeline)
    world.run(step);
  world.tag();
}
