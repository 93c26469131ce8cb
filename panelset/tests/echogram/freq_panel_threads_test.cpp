// The frequency panels' threads together, without GL (CI also runs these
// under ThreadSanitizer): echo lines, ship data and marks from the store's
// dispatcher, depths and gain steps from bottom-search threads, and frames,
// ticks, pointer moves and operator events on the UI thread; then the panel
// is unsubscribed, disconnected and released while its search may still
// be busy.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "panelset/controls/drawing_thread.h"
#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/echogram/s_gui_trawl_freq_panel.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "panelset/tests/echogram/freq_panel_fixture.h"
#include "shared/fourcc.h"
#include "tests/support/poll_until.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;
namespace types = s_core::s_proto::packet_type;

namespace {

constexpr int line_count = 600;

using panel_factory = std::function<s_gui_freq_panel*(i_storage_draw_texture_data*, const i_id_trn_channel*,
                                                      const s_texture_factory&, const s_ground_factory&)>;

s_gui_freq_panel* new_sounder(i_storage_draw_texture_data* pool, const i_id_trn_channel* id,
                              const s_texture_factory& textures, const s_ground_factory& search) {
  return new s_gui_sounder_freq_panel(pool, id, textures, search);
}

s_gui_freq_panel* new_trawl(i_storage_draw_texture_data* pool, const i_id_trn_channel* id,
                            const s_texture_factory& textures, const s_ground_factory& search) {
  auto* panel = new s_gui_trawl_freq_panel(id, pool, textures, search);
  panel->apply_layout(s_gui_trawl_freq_panel::layout_down_ext);
  return panel;
}

// The producer's side: lines (both transducers for a trawl panel) with a
// bottom, ship data and the panel's own marks, at most a few lines ahead of
// the dispatcher (`lines` sees them after the panel), so none is dropped.
void produce(s_proto::i_storage_packets& store, bool trawl, s_test::s_packet_watch& lines) {
  const auto sounder = s_test::echo_payload<s_data::s_sounder_struct>(L"TRX1", 60, 35);
  auto trawl_line = s_test::echo_payload<s_data::s_trawl_struct>(L"TRX1", 60, 35);
  s_data::s_temperature_struct temperature;
  temperature.source_id = L"TRX1";
  temperature.source_kind = trawl ? 2 : 1;
  s_data::s_position_struct position;
  s_data::s_request_set_point_struct mark;
  mark.channel_id = L"TRX1";
  mark.channel_index = 0;
  for (int k = 1; k <= line_count; ++k) {
    if (trawl) {
      trawl_line.transducer = uint32_t(k % 2);
      store.put_data(types::tc1(0), trawl_line, k);
    } else {
      store.put_data(types::sc1(0), sounder, k);
    }
    if (k % 10 == 0) {
      temperature.temperature = 5 + k % 7;
      store.put_data(types::tpw1, temperature, 0);
      position.latitude = 60 + k * 1e-4;
      position.longitude = 5;
      store.put_data(types::pos1, position, 0);
    }
    if (k % 50 == 0) {
      mark.point.ping_number = uint32_t(k - 5);
      store.put_data(types::rsp1, mark, 0);
    }
    if (k > 4) {
      ASSERT_TRUE(lines.wait_for(size_t(k - 4)));
    }
  }
}

// One panel through all of it.
void run_together(const panel_factory& make, bool trawl) {
  // This thread draws and lays out, as the host's UI thread does from its
  // first frame on: the other threads' redraw requests are then queued, and
  // never measure a control this thread is resizing.
  note_drawing_thread();
  s_test::s_fake_textures textures;
  s_storage_draw_texture_data pool(textures.factory());
  const s_id_trn_channel id(L"TRX1", 0);
  s_test::s_bundles bundles;
  s_test::s_panel_language language;
  s_test::s_store_ptr store(s_proto::create_storage_packets());
  s_test::s_kept_tooltip tooltip;
  s_test::s_packet_watch published, lines;
  s_test::s_recording_surface surface;

  s_gui_freq_panel* panel = make(&pool, &id, textures.factory(), bottom_search());
  panel->update_texts(&language);
  panel->set_tooltip_ctrl(&tooltip);
  panel->set_size(640, 480);
  panel->connect_delegates(&bundles.snd, &bundles.ctrl);
  panel->subscribe_packets(store.get());
  store->add_listener(s_core::fourcc("DPH1"), &published, 0xFFFFFFFFu);
  const uint32_t line_type = trawl ? types::tc1(0).code : types::sc1(0).code;
  store->add_listener(line_type, &lines, 0xFFFFFFFFu);
  auto& snd = bundles.snd;
  snd.s_set_depth_out_channel_dlgt.invoke(&id, 1);
  snd.s_enable_depth_alarm_snd_dlgt.invoke(&id, 36);
  snd.s_enable_depth_alarm_ts_dlgt.invoke(&id, 36, 20);
  snd.s_set_gain_dlgt.invoke(&id, 4, true);
  panel->activate_view();

  std::atomic<bool> produced{false}, stop{false};
  std::thread producer([&] {
    produce(*store, trawl, lines);
    produced = true;
  });
  // A second source of depths beside the bottom search's own thread.
  std::thread depths([&] {
    for (int k = 0; !stop; ++k) {
      panel->on_depth(k % 3 == 0 ? 0 : 30 + k % 12);
      if (k % 16 == 0)
        panel->on_gain(uint8_t(k % 8));
      std::this_thread::yield();
    }
  });

  // The UI thread: frames, ticks, the pointer and the operator.
  const s_point pointer{200, 150};
  for (int frame = 0; !produced || frame < 64; ++frame) {
    surface.forget();
    for (auto* bitmap : textures.bitmaps)
      bitmap->forget_uploads();
    panel->paint(&surface);
    panel->tick(frame % 10 == 0 ? 1000 : 0);
    panel->on_cursor(panel->active_view(), &pointer, 0.3, 1000 - frame % 50);
    switch (frame % 8) {
    case 0: snd.s_set_scrollspeed_dlgt.invoke(uint8_t(1 + frame % 3)); break;
    case 1: snd.s_set_view_mode_main_dlgt.invoke(&id, s_sounder::e_mode_view_main(frame / 8 % 4)); break;
    case 2: snd.s_set_view_mode_ext_dlgt.invoke(&id, s_sounder::e_mode_view_ext(frame / 8 % 2)); break;
    case 3: panel->step_range(frame / 8 % 2 ? 1 : -1); break;
    case 4: snd.s_ascope_enable_dlgt.invoke(frame / 8 % 2 == 0); break;
    case 5: panel->set_gain(uint8_t(frame % 61 - 30)); break;
    case 6: snd.s_enable_search_ground_dlgt.invoke(&id, frame / 8 % 5 != 0); break;
    default: panel->set_size(640, 480 - frame % 2 * 40);
    }
    std::this_thread::yield();
  }
  producer.join();
  EXPECT_TRUE(published.wait_for(1)) << "no depth published";

  // Releasing while the search may still be busy with the last lines.
  store->remove_listener(s_core::fourcc("DPH1"), &published);
  store->remove_listener(line_type, &lines);
  panel->unsubscribe_packets(store.get());
  stop = true;
  depths.join();
  panel->disconnect_delegates(&bundles.snd, &bundles.ctrl);
  safe_release(panel);
  EXPECT_FALSE(s_test::matching(bundles.events.take(), "set_history_packets").empty());
}

} // namespace

TEST(freq_panel_threads, a_sounder_panel_takes_lines_depths_and_frames_together) {
  run_together(new_sounder, false);
}

TEST(freq_panel_threads, a_trawl_panel_takes_lines_depths_and_frames_together) {
  run_together(new_trawl, true);
}

namespace {

// A bottom search whose thread answers without pause, from init until it is
// destroyed, and counts its answers.
struct s_busy_search final : s_sounder::i_ground {
  std::atomic<bool> stop{false};
  std::atomic<uint64_t>* answers;
  std::thread thread;

  explicit s_busy_search(std::atomic<uint64_t>* counter) : answers(counter) {}
  ~s_busy_search() override {
    stop = true;
    if (thread.joinable())
      thread.join();
  }
  bool init(s_sounder::i_ground_listener* listener, int) override {
    thread = std::thread([this, listener] {
      for (uint64_t k = 0; !stop; ++k) {
        listener->on_depth(k % 2 ? 20 : 40);
        listener->on_gain(uint8_t(k % 4));
        answers->fetch_add(1);
        std::this_thread::yield();
      }
    });
    return true;
  }
  void put_data(const uint16_t*, int) override {}
  void set_params(bool, const s_sounder::s_ground_settings*) override {}
  void set_search_type(int, uint16_t) override {}
  void set_generation(uint32_t) override {}
  uint32_t answer_generation() const override { return 0; }
};

} // namespace

// Once unsubscribed, the panel's search calls out no more (no event, no
// store), though its thread still answers; the panel stops and joins it
// before anything of the panel goes.
TEST(freq_panel_threads, the_search_is_quiet_once_unsubscribed_and_stopped_first) {
  s_test::s_fake_textures textures;
  s_storage_draw_texture_data pool(textures.factory());
  const s_id_trn_channel id(L"TRX1", 0);
  s_test::s_bundles bundles;
  s_test::s_store_ptr store(s_proto::create_storage_packets());
  std::atomic<uint64_t> answers{0};
  const s_ground_factory busy = [&answers]() -> s_sounder::i_ground* { return new s_busy_search(&answers); };

  s_gui_sounder_freq_panel* panel = new s_gui_sounder_freq_panel(&pool, &id, textures.factory(), busy);
  panel->set_size(400, 300);
  panel->connect_delegates(&bundles.snd, &bundles.ctrl);
  panel->subscribe_packets(store.get());
  bundles.snd.s_set_depth_out_channel_dlgt.invoke(&id, 1);
  bundles.snd.s_enable_depth_alarm_snd_dlgt.invoke(&id, 30);
  ASSERT_TRUE(
      s_test::poll_until([&] { return !s_test::matching(bundles.events.take(), "set_gain").empty(); }));

  panel->unsubscribe_packets(store.get());
  bundles.events.take();
  const uint64_t then = answers.load();
  // The search yields after every answer: on a busy core other programs take
  // most of its time, so the count asked for is modest and the wait long.
  ASSERT_TRUE(s_test::poll_until([&] { return answers.load() > then + 200; }, 30000));
  EXPECT_TRUE(bundles.events.take().empty()) << "events fired after the panel was unsubscribed";

  panel->disconnect_delegates(&bundles.snd, &bundles.ctrl);
  safe_release(panel); // the search's thread is still answering here
}
