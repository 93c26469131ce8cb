// Liveness over a timeline of several transceivers, each pinging at its own
// period: one of them goes silent and comes back at generated times.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/hub_recorder.h"
#include "viewshell/tests/fake_sound_player.h"
#include "viewshell/tests/fake_sounder.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

// A manager with `count` installed transceivers, "KTRB1" upwards, all
// pinging on a station with its own transceivers.
class s_watch_rig {
public:
  explicit s_watch_rig(size_t count) : m_mgr(L"/opt/kvr700/Bin/", &m_settings) {
    for (size_t i = 0; i < count; ++i) {
      const std::wstring id = L"KTRB" + std::to_wstring(i + 1);
      m_sounders.push_back(new s_fake_sounder(m_journal, id));
      m_units.devices.push_back({L"KTRBn", id, m_sounders.back()});
    }
    m_mgr.init(
        &m_units, [] {}, std::make_unique<s_fake_sound_player>(m_sounds), nullptr);
    m_mgr.connect_delegates(&m_snd);
    m_recorder = std::make_unique<s_hub_recorder>(m_snd, m_ctrl);
    m_mgr.set_local_control(true);
    m_snd.s_ping_enable_dlgt.invoke(true);
  }
  ~s_watch_rig() {
    m_mgr.disconnect_delegates(&m_snd);
    m_mgr.done();
    for (s_fake_sounder*& s : m_sounders)
      safe_release(s);
  }
  void enable(size_t sounder, int channel) {
    const s_gui::s_id_trn_channel c{m_sounders[sounder]->config.source_id.c_str(), channel};
    m_snd.s_frequency_enable_dlgt.invoke(&c, true);
  }
  // Every transceiver reports, as at the application's bind.
  void start() {
    m_mgr.restart_liveness();
    for (s_fake_sounder* s : m_sounders) {
      s_proto::i_packet* packet =
          s_proto::create_packet(s_proto::packet_type::cfs1.code, 0, &s->config, uint16_t(sizeof s->config));
      m_mgr.on_packet(packet);
      packet->release();
    }
    m_recorder->take();
  }
  void line(size_t sounder, int channel) {
    const s_gui::s_id_trn_channel c{m_sounders[sounder]->config.source_id.c_str(), channel};
    m_snd.s_set_history_packets_dlgt.invoke(&c, 0);
  }
  // What the panels were told since the last call: "KTRB2 lost", "KTRB2 back".
  std::vector<std::string> told() {
    std::vector<std::string> out;
    for (const std::string& e : m_recorder->take_matching("snd_installed(")) {
      const std::string id = e.substr(14, 5);
      out.push_back(id + (e.compare(21, 1, "1") == 0 ? " back" : " lost"));
    }
    return out;
  }

  s_echosounder_mgr m_mgr;

private:
  s_gui::s_gui_sounder_delegates m_snd;
  s_gui::s_gui_ctrl_delegates m_ctrl;
  s_profile_settings m_settings;
  s_device_journal m_journal;
  s_device_journal m_sounds;
  std::vector<s_fake_sounder*> m_sounders;
  s_fake_unitmaster m_units;
  std::unique_ptr<s_hub_recorder> m_recorder;
};

struct s_pinger {
  int period_ms;
  int phase_ms;
  bool lf, hf; // its channels switched on (at least one)
};

void showValue(const s_pinger& p, std::ostream& os) {
  os << "{period " << p.period_ms << ", phase " << p.phase_ms << (p.lf ? ", lf" : "") << (p.hf ? ", hf" : "")
     << "}";
}

// One transceiver silent from `stop_ms` until `back_ms`.
struct s_outage {
  size_t sounder;
  int stop_ms;
  int back_ms;
};

struct s_told {
  int at_ms;
  std::string what;
};

// Runs the timeline to `end_ms`: every pinger's lines (one per switched-on
// channel a ping), the housekeeping tick each whole second. Gives what the
// panels were told and when.
std::vector<s_told> run(const std::vector<s_pinger>& pingers, const s_outage& outage, int end_ms) {
  s_watch_rig rig(pingers.size());
  for (size_t i = 0; i < pingers.size(); ++i) {
    if (pingers[i].lf)
      rig.enable(i, 0);
    if (pingers[i].hf)
      rig.enable(i, 1);
  }
  rig.start();
  std::vector<int> next(pingers.size());
  for (size_t i = 0; i < pingers.size(); ++i)
    next[i] = pingers[i].phase_ms;
  std::vector<s_told> told;
  for (int tick = 1000; tick <= end_ms; tick += 1000) {
    // The lines before this tick, in time order.
    for (;;) {
      const auto first = std::min_element(next.begin(), next.end());
      if (*first >= tick)
        break;
      const size_t i = size_t(first - next.begin());
      const int at = *first;
      *first += pingers[i].period_ms;
      if (i == outage.sounder && at >= outage.stop_ms && at < outage.back_ms)
        continue;
      if (pingers[i].lf)
        rig.line(i, 0);
      if (pingers[i].hf)
        rig.line(i, 1);
      for (auto& t : rig.told())
        told.push_back({at, t});
    }
    rig.m_mgr.tick();
    for (auto& t : rig.told())
      told.push_back({tick, t});
  }
  return told;
}

rc::Gen<s_pinger> pinger() {
  return rc::gen::mapcat(rc::gen::inRange(100, 4001), [](int period) {
    return rc::gen::map(rc::gen::tuple(rc::gen::inRange(0, period), rc::gen::inRange(0, 3)),
                        [period](auto t) {
                          const int channels = std::get<1>(t);
                          return s_pinger{period, std::get<0>(t), channels != 1, channels != 0};
                        });
  });
}

std::string show(const std::vector<s_told>& told) {
  std::string text;
  for (const auto& t : told)
    text += std::to_string(t.at_ms) + " " + t.what + "; ";
  return text;
}

// For any periods, and any outage whose end falls anywhere in a check
// period: only the silent transceiver is lost, at most once, while it is
// silent and 10 to 20 s after its last line; it is told back with its
// first line after the outage and never lost again; an outage longer than
// two check windows is always seen.
void check_outage(size_t sounders) {
  const auto pingers = *rc::gen::container<std::vector<s_pinger>>(sounders, pinger());
  const size_t silent = *rc::gen::inRange<size_t>(0, sounders);
  // Checks run at 15 s, 25 s, 35 s ... after the start: the return is
  // placed up to a whole check period ahead of one of them.
  const int check = 15000 + 10000 * *rc::gen::inRange(1, 5);
  // Half the returns fall in the last second before the check, where a
  // returning transceiver has few lines in the window.
  const int back = check - *rc::gen::oneOf(rc::gen::inRange(1, 10001), rc::gen::inRange(1, 1001));
  const int stop = back - *rc::gen::inRange(1, back - 1000);
  const int end = back + 30000;
  const std::string id = "KTRB" + std::to_string(silent + 1);
  RC_LOG() << id << " falls silent at " << stop << " ms and comes back at " << back
           << " ms, before the check at " << check << " ms\n";
  const std::vector<s_told> told = run(pingers, {silent, stop, back}, end);
  RC_LOG() << "told: " << show(told) << "\n";

  const int period = pingers[silent].period_ms;
  const int phase = pingers[silent].phase_ms;
  // Its lines fall at phase + n * period.
  const auto first_line_from = [&](int t) {
    return t <= phase ? phase : phase + (t - phase + period - 1) / period * period;
  };
  const int last_before_stop = first_line_from(stop) - period; // may be negative: none
  const int first_after_back = first_line_from(back);

  std::vector<s_told> lost, returned;
  for (const auto& t : told) {
    RC_ASSERT(t.what.compare(0, 5, id) == 0);
    (t.what.find("lost") != std::string::npos ? lost : returned).push_back(t);
  }
  RC_ASSERT(lost.size() <= 1u);
  RC_ASSERT(returned.size() == lost.size());
  if (!lost.empty()) {
    // A line at a check's very time comes after the check (run() keeps
    // that order): the check still finds the transceiver silent.
    RC_ASSERT(lost[0].at_ms <= first_after_back);
    if (last_before_stop >= 0) {
      RC_ASSERT(lost[0].at_ms - last_before_stop >= 10000);
      RC_ASSERT(lost[0].at_ms - last_before_stop <= 20000);
    }
    RC_ASSERT(returned[0].at_ms == first_after_back);
  }
  if (first_after_back - std::max(last_before_stop, 5000) > 21000)
    RC_ASSERT(lost.size() == 1u);
}

} // namespace

RC_GTEST_PROP(liveness_return, two_transceivers_one_returning_anywhere_in_a_check_period, ()) {
  check_outage(2);
}

RC_GTEST_PROP(liveness_return, four_transceivers_one_returning_anywhere_in_a_check_period, ()) {
  check_outage(4);
}

// The case seen on a watch: a slow transceiver back a quarter of a second
// before a check, while the others have not all brought a line since the
// last redraw.
TEST(liveness_return, back_just_before_a_check_is_not_lost_again) {
  const std::vector<s_pinger> pingers{
      {3000, 1750, true, true}, {2000, 700, true, false}, {2500, 1300, false, true}};
  // KTRB1's last line at 7.75 s; lost at the check at 25 s; its line at
  // 34.75 s lies 0.25 s ahead of the check at 35 s, and KTRB3 brings its
  // next only at 36.3 s.
  const std::vector<s_told> told = run(pingers, {0, 10000, 34000}, 60000);
  ASSERT_EQ(told.size(), 2u) << show(told);
  EXPECT_EQ(told[0].what, "KTRB1 lost");
  EXPECT_EQ(told[0].at_ms, 25000);
  EXPECT_EQ(told[1].what, "KTRB1 back");
  EXPECT_EQ(told[1].at_ms, 34750);
}

// A return whose first line falls on a check's very time: the check comes
// first and finds the transceiver silent, its line then tells it back.
TEST(liveness_return, a_line_at_the_time_of_a_check_comes_after_it) {
  const std::vector<s_pinger> pingers{{2162, 1218, true, false}, {100, 0, true, false}};
  // KTRB1's last line before the silence at 14.19 s, its first after it
  // at 25 s, the time of a check.
  const std::vector<s_told> told = run(pingers, {0, 16352, 24999}, 55000);
  ASSERT_EQ(told.size(), 2u) << show(told);
  EXPECT_EQ(told[0].what, "KTRB1 lost");
  EXPECT_EQ(told[0].at_ms, 25000);
  EXPECT_EQ(told[1].what, "KTRB1 back");
  EXPECT_EQ(told[1].at_ms, 25000);
}
