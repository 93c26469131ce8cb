// Liveness in player mode: a replayed sounder is lost where the recording's
// own clock (the stamps of the lines played) passes its last line by the
// live limit, and back with its next line, whatever the housekeeping ticks
// (the wall clock, a pause, a slow play speed) do meanwhile.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "viewshell/tests/manager_fixture.h"

using namespace s_core;
using namespace s_core::s_test;

namespace {

constexpr uint64_t replay_limit = s_replay_liveness::limit;
// The recording's stamps start at a time of day, in hundredths.
constexpr uint64_t replay_start = 3600u * 100u * 7u;

// A manager in player mode with the recording's sounders reported, as the
// player reports them before their lines.
class s_replay_rig : public s_manager_rig {
public:
  explicit s_replay_rig(const std::vector<std::wstring>& ids) {
    m_mgr.set_work_mode(s_echosounder_mgr::work_mode_player);
    for (const std::wstring& id : ids) {
      s_data::s_cfg_sounder_struct config = m_snd1->config;
      config.source_id = id;
      report(config);
    }
    m_recorder->take();
  }
  void line(const std::wstring& id, uint64_t stamp, int channel = 1) {
    const auto c = ch(id.c_str(), channel);
    m_snd.s_set_history_packets_dlgt.invoke(&c, stamp);
  }
  // What the panels were told since the last look, in order: id and
  // online; every event is a replayed sounder's ("is new" 1).
  std::vector<std::pair<std::wstring, bool>> told() {
    std::vector<std::pair<std::wstring, bool>> out;
    for (const std::string& e : m_recorder->take_matching("snd_installed(")) {
      const size_t comma = e.find(", ");
      const std::string id = e.substr(std::string("snd_installed(").size(), comma - 14);
      out.emplace_back(std::wstring(id.begin(), id.end()), e.compare(comma + 2, 1, "1") == 0);
      EXPECT_EQ(e.substr(e.size() - 4), ", 1)") << e;
    }
    return out;
  }
  bool online(const std::wstring& id) const {
    for (size_t i = 0; i < m_mgr.get_installed_count(); ++i)
      if (m_mgr.get_installed_sounder(i).config.source_id == id)
        return m_mgr.get_installed_sounder(i).online != 0;
    ADD_FAILURE() << "no replayed sounder " << std::string(id.begin(), id.end());
    return false;
  }
};

struct s_stamped_line {
  uint64_t stamp;
  size_t sounder;
  uint64_t written; // when the recording took it in: its stamp and its transceiver's lag
};

} // namespace

// Over generated recordings: one sounder pings all along (so the clock moves
// in steps shorter than the limit), the others at periods of their own with
// gaps of any length; between any two lines the housekeeping ticks any
// number of seconds (a pause, a slow speed). Each transceiver's lines reach
// the recording a lag of its own after their stamps (up to two seconds, as
// a loaded PC takes them in), so lines of different transceivers play out
// of their stamps' order, each transceiver's in order. The recording's clock
// is the latest stamp played; after each line every sounder is shown lost
// exactly when that clock stands more than the limit past its last line
// (the first line played, for one without a line yet), in the manager and
// in what the panels were told.
RC_GTEST_PROP(replay_liveness, a_sounder_is_shown_lost_exactly_while_its_recorded_gap_exceeds_the_limit, ()) {
  const size_t count = *rc::gen::inRange<size_t>(2, 5);
  const uint64_t length = *rc::gen::inRange<uint64_t>(500, 9000);
  std::vector<std::wstring> ids;
  for (size_t i = 0; i < count; ++i)
    ids.push_back(L"KTRB" + std::to_wstring(i + 1));
  std::vector<s_stamped_line> lines;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t period = *rc::gen::inRange<uint64_t>(5, 300);
    const uint64_t lag = *rc::gen::inRange<uint64_t>(0, 200);
    RC_LOG() << "KTRB" << i + 1 << " pings every " << period << " hundredths, taken in " << lag
             << " after its stamps\n";
    uint64_t t = *rc::gen::inRange<uint64_t>(0, period);
    while (t < length) {
      lines.push_back({replay_start + t, i, replay_start + t + lag});
      // The first sounder never stops; the others now and then fall
      // silent for up to twice the limit and more.
      const bool gap = i > 0 && *rc::gen::inRange(0, 20) == 0;
      t += gap ? *rc::gen::inRange<uint64_t>(period, 3 * replay_limit) : period;
    }
  }
  std::stable_sort(lines.begin(), lines.end(),
                   [](const s_stamped_line& a, const s_stamped_line& b) { return a.written < b.written; });
  const auto ticks = *rc::gen::container<std::vector<int>>(
      lines.size(), rc::gen::weightedElement<int>({{12, 0}, {3, 1}, {1, 30}}));

  s_replay_rig rig(ids);
  std::vector<uint64_t> last(count, lines.front().stamp);
  uint64_t clock = lines.front().stamp;
  std::map<std::wstring, bool> shown; // the panels' state, online as reported
  for (const std::wstring& id : ids)
    shown[id] = true;
  for (size_t n = 0; n < lines.size(); ++n) {
    for (int k = 0; k < ticks[n]; ++k)
      rig.m_mgr.tick();
    const s_stamped_line& l = lines[n];
    last[l.sounder] = l.stamp;
    clock = std::max(clock, l.stamp);
    RC_LOG() << "after " << ticks[n] << " ticks, KTRB" << l.sounder + 1 << "'s line stamped "
             << l.stamp - replay_start << "\n";
    rig.line(ids[l.sounder], l.stamp, int(n % 2));
    for (const auto& [id, online] : rig.told())
      shown[id] = online;
    for (size_t i = 0; i < count; ++i) {
      const bool lost = clock - last[i] > replay_limit;
      RC_ASSERT(rig.online(ids[i]) == !lost);
      RC_ASSERT(shown[ids[i]] == !lost);
    }
  }
}

// Two of four transceivers silent for 34 s of the recording: each is told
// lost once the clock passes its last line by the limit, and back with its
// next line, the others never.
TEST(replay_liveness, a_recorded_gap_of_two_transceivers_is_told_as_their_loss) {
  const std::vector<std::wstring> ids = {L"KTRB1", L"KTRB2", L"KTRB3", L"KTRB4"};
  s_replay_rig rig(ids);
  std::vector<std::pair<uint64_t, std::pair<std::wstring, bool>>> told;
  for (uint64_t t = 0; t <= 6000; t += 20) {
    for (size_t i = 0; i < ids.size(); ++i) {
      const bool silent = (i == 1 || i == 3) && t > 1000 && t < 4400;
      if (!silent)
        rig.line(ids[i], replay_start + t);
    }
    for (const auto& change : rig.told())
      told.push_back({t, change});
  }
  const decltype(told) expected = {
      {2020, {L"KTRB2", false}},
      {2020, {L"KTRB4", false}}, // 1000 + the limit, passed
      {4400, {L"KTRB2", true}},
      {4400, {L"KTRB4", true}},
  };
  EXPECT_EQ(told, expected);
}

// A paused player plays no line: however long the wall clock runs, nobody
// is lost; a sounder reported and never heard from is lost by the
// recording's clock alone.
TEST(replay_liveness, the_wall_clock_loses_nobody_and_a_silent_sounder_is_lost_on_the_recordings_clock) {
  s_replay_rig rig({L"KTRB1", L"KTRB2"});
  rig.line(L"KTRB1", replay_start);
  for (int t = 0; t < 120; ++t)
    rig.m_mgr.tick();
  EXPECT_TRUE(rig.told().empty());
  EXPECT_TRUE(rig.online(L"KTRB2"));
  rig.line(L"KTRB1", replay_start + replay_limit);
  EXPECT_TRUE(rig.told().empty()) << "a gap of the limit itself is no loss";
  rig.line(L"KTRB1", replay_start + replay_limit + 1);
  EXPECT_EQ(rig.told(), (std::vector<std::pair<std::wstring, bool>>{{L"KTRB2", false}}));
}

// A jump in the recording (the start, the end) or a stretch where nothing at
// all was recorded: the clock starts again there, everyone back and judged
// from that line; a report of a lost sounder brings it back too.
TEST(replay_liveness, a_jump_starts_the_clock_again_and_a_report_brings_a_lost_sounder_back) {
  using told_t = std::vector<std::pair<std::wstring, bool>>;
  s_replay_rig rig({L"KTRB1", L"KTRB2"});
  for (uint64_t t = 0; t <= 1200; t += 100)
    rig.line(L"KTRB1", replay_start + t);
  EXPECT_EQ(rig.told(), (told_t{{L"KTRB2", false}}));

  rig.line(L"KTRB1", replay_start); // to the start
  EXPECT_EQ(rig.told(), (told_t{{L"KTRB2", true}}));
  rig.line(L"KTRB1", replay_start + replay_limit);
  EXPECT_TRUE(rig.told().empty());
  rig.line(L"KTRB1", replay_start + 5 * replay_limit); // to the end
  rig.line(L"KTRB1", replay_start + 6 * replay_limit);
  EXPECT_TRUE(rig.told().empty());
  rig.line(L"KTRB1", replay_start + 6 * replay_limit + 1);
  EXPECT_EQ(rig.told(), (told_t{{L"KTRB2", false}}));

  s_data::s_cfg_sounder_struct config = rig.m_snd1->config;
  config.source_id = L"KTRB2";
  rig.report(config);
  EXPECT_EQ(rig.told(), (told_t{{L"KTRB2", true}}));
  EXPECT_TRUE(rig.online(L"KTRB2"));
  rig.line(L"KTRB1", replay_start + 6 * replay_limit + 2);
  EXPECT_TRUE(rig.told().empty()) << "heard from at its report";
}

// Lines of a lagging transceiver play after a faster one's later line: the
// slow one's first line, stamped before the clock's start, is its last line,
// and the limit counts from it, not from the start (a seed once found this).
TEST(replay_liveness, a_first_line_stamped_before_the_clocks_start_is_judged_from_its_own_stamp) {
  using told_t = std::vector<std::pair<std::wstring, bool>>;
  s_replay_rig rig({L"KTRB1", L"KTRB2"});
  rig.line(L"KTRB1", replay_start + 38);
  rig.line(L"KTRB2", replay_start);
  rig.line(L"KTRB1", replay_start + replay_limit);
  EXPECT_TRUE(rig.told().empty());
  rig.line(L"KTRB1", replay_start + replay_limit + 1);
  EXPECT_EQ(rig.told(), (told_t{{L"KTRB2", false}}));
}
