// The bottom a sounder panel reads, with the transceiver simulator's sea as
// the truth: its lines (the bottom, a plankton layer, a school passing at
// about half the depth every 100 s, fish close over the bottom) at five
// pings a second over the range the panel asks the transceiver for, to a
// real sounder panel and the real bottom search (run on the line's own
// thread here, so each line has its answer before the next). From the start
// of pinging, after the panel's tab was hidden and shown again, and with its
// view cut above the bottom, every depth after the first second lies within
// 0.5 m of the sea's bottom, while the schools pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "panelset/echogram/s_ground_requests.h"
#include "panelset/echogram/s_ground_search.h"
#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/tests/echogram/freq_panel_fixture.h"
#include "tests/support/scene_lines.h"
#include "tools/sim/ping_lines.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace {

// The real search, answering on the thread that hands it a line.
class s_search_in_line final : public s_sounder::i_ground {
public:
  bool init(s_sounder::i_ground_listener* listener, int mode) override {
    m_listener = listener;
    m_search.set_mode(mode);
    return true;
  }
  void put_data(const uint16_t* samples, int count) override {
    m_search.process(m_requests.take(), samples, uint32_t(std::max(count, 0)), m_listener);
  }
  void set_params(bool restart, const s_sounder::s_ground_settings* settings) override {
    if (settings)
      m_requests.set_params(restart, *settings);
  }
  void set_search_type(int type, uint16_t level) override { m_requests.set_search_type(type, level); }
  // Answers come within put_data: they belong to the lines put since.
  void set_generation(uint32_t generation) override { m_generation = generation; }
  uint32_t answer_generation() const override { return m_generation; }

private:
  s_sounder::i_ground_listener* m_listener = nullptr;
  uint32_t m_generation = 0;
  s_sounder::s_ground_search m_search;
  s_sounder::s_ground_requests m_requests;
};

// The transceiver's side: the range the panel asked for its channel.
struct s_asked_range {
  unsigned short metres = 0;
  void on_range(const i_id_trn_channel*, unsigned short range) { metres = range; }
};

constexpr uint8_t range_100m = 8, range_40m = 5; // indices of the depth table
constexpr double ping_s = 0.2;

// One simulated vessel's sounder channel and the panel that shows it.
struct sea_run {
  s_sim::s_sea_scene sea;
  s_sim::s_ping_lines pings;
  bool high_frequency;
  s_test::s_fake_textures textures;
  s_test::s_recording_pool pool;
  s_id_trn_channel id;
  s_test::s_bundles bundles;
  s_test::s_store_ptr store{s_proto::create_storage_packets()};
  s_asked_range asked;
  s_gui_sounder_freq_panel* panel = nullptr;
  unsigned ping = 0;
  std::vector<uint16_t> line;

  sea_run(uint64_t seed, bool hf)
      : sea(seed), pings(sea, seed), high_frequency(hf), id(L"KTRB1", hf ? 1 : 0) {
    panel =
        new s_gui_sounder_freq_panel(&pool, &id, textures.factory(), [] { return new s_search_in_line(); });
    panel->set_size(600, 400);
    panel->connect_delegates(&bundles.snd, &bundles.ctrl);
    hook(bundles.snd.s_set_ranges_sounder_dlgt, &asked, &s_asked_range::on_range, true);
    panel->subscribe_packets(store.get());
    view_range(range_100m);
  }
  ~sea_run() {
    panel->unsubscribe_packets(store.get());
    hook(bundles.snd.s_set_ranges_sounder_dlgt, &asked, &s_asked_range::on_range, false);
    panel->disconnect_delegates(&bundles.snd, &bundles.ctrl);
    safe_release(panel);
  }

  // The operator's choice of the main view's window, from the surface.
  void view_range(uint8_t index) { bundles.snd.s_set_shift_range_snd_dlgt.invoke(&id, 0, index); }

  // The ping at t seconds over the range asked, through the panel; the depth
  // it then shows.
  double ping_at(double t) {
    pings.sounder_channel(high_frequency, asked.metres, {t, ping}, line);
    s_data::s_sounder_struct payload;
    s_test::fill_echo_payload(line, s_test::transceiver_restore_table(), payload);
    payload.source_id = L"KTRB1";
    // Timestamps count hundredths of a second.
    s_proto::i_packet* packet =
        s_proto::create_packet(s_proto::packet_type::sc1(uint8_t(id.get_channel())).code,
                               100000 + uint64_t(std::llround(t * 100)), &payload, uint16_t(sizeof payload));
    packet->set_tag(int32_t(++ping));
    panel->on_packet(packet);
    packet->release();
    return panel->depth_payload().depth;
  }
};

} // namespace

TEST(sea_bottom, every_depth_after_the_first_second_is_the_seas_bottom) {
  for (const uint64_t seed : {1u, 2u, 3u})
    for (const bool hf : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (hf ? ", 200 kHz" : ", 38 kHz"));
      sea_run run(seed, hf);
      ASSERT_EQ(run.asked.metres, 100);
      int lines = 0, wrong = 0, school_passes = 0;
      bool school = false, cut = false;
      std::ostringstream first;
      double resumed = 0; // when the lines began, or began again
      for (double t = 0; t < 420; t += ping_s) {
        if (std::fmod(t, 1.0) < ping_s / 2)
          run.panel->tick(1000); // the display's one-second tick
        if (t >= 100 && t < 160) {
          // Another tab: the channel is switched off and pings nothing.
          if (run.panel->is_visible())
            run.panel->set_visible(false);
          continue;
        }
        if (!run.panel->is_visible()) {
          run.panel->set_visible(true);
          resumed = t;
        }
        if (t >= 260 && !cut) {
          run.view_range(range_40m); // the view's window now ends above the bottom
          cut = true;
        }
        const double depth = run.ping_at(t);
        const double bottom = run.sea.bottom_m(t);
        const bool passing = run.sea.sounder(t, hf, 100).schools[1].amplitude > 0;
        school_passes += passing && !school;
        school = passing;
        ++lines;
        if (t - resumed < 1 || std::fabs(depth - bottom) <= 0.5)
          continue;
        if (wrong++ < 3)
          first << " t " << t << " s: " << depth << " m over " << bottom << " m, line of " << run.asked.metres
                << " m;";
      }
      EXPECT_EQ(wrong, 0) << "of " << lines << " lines:" << first.str();
      EXPECT_GE(school_passes, 3) << "schools passed";
      EXPECT_EQ(run.panel->main_view()->grid()->view_end(), 40) << "the view keeps the operator's window";
      EXPECT_GT(run.asked.metres, run.sea.bottom_m(419.8)) << "the line reaches the bottom";
    }
}
