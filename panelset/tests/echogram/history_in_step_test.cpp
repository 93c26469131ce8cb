// The echo history against the picture: both frequency panels over real
// holders of both kinds (on fake textures), their UI side stalled for a
// while, then drawn, the lines' time then jumping. Over every column of a
// view, the ping the pointer's tooltip names must be the ping drawn in that
// column, and the column that marks the jump names none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/echogram/s_gui_trawl_freq_panel.h"
#include "panelset/echogram/s_storage_draw_texture_data.h"
#include "panelset/tests/echogram/freq_panel_fixture.h"
#include "platform/utf16.h"
#include "shared/packet_types.h"
#include "tests/support/recording_surface.h"

using namespace s_core;
using namespace s_core::s_gui;

namespace history_in_step {

// Line k has only its bottom, at 5 m + k x 25 cm of a 40 m window: 6.25
// rows a ping, so a column tells its ping by its first echo row.
constexpr double first_bottom_m = 5, bottom_step_m = 0.25, window_m = 40;
constexpr int window_index = 5; // 40 m

// A payload as the transceiver thins the line out.
template <class P> P payload_of(const std::vector<uint16_t>& line) {
  s_sounder::s_table_restore_echodata table;
  table.assign(s_devices::s_ktrb_network::echo_restore_rows, s_devices::s_ktrb_network::echo_restore_table);
  s_data::s_sounder_struct thinned;
  s_test::fill_echo_payload(line, table, thinned);
  P payload;
  payload.source_id = L"TRX1";
  payload.samples = thinned.samples;
  payload.restore = thinned.restore;
  payload.range = thinned.range;
  return payload;
}

std::vector<uint16_t> line_of(int ping) {
  s_test::s_synth_line scene;
  scene.range_m = uint32_t(window_m);
  scene.surface_m = 0;
  scene.bottom_m = first_bottom_m + bottom_step_m * ping;
  scene.hardness = 0.9;
  return s_test::s_echo_synth(1).line(scene, uint32_t(ping));
}

// What a column of the jump mark (index 132 throughout) is told as.
constexpr int mark = -1;

int ping_of_column(const std::vector<uint8_t>& rows) {
  if (std::all_of(rows.begin(), rows.end(), [](uint8_t v) { return v == 132; }))
    return mark;
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r] != 0)
      return int(std::lround((double(r) * window_m / double(rows.size()) - first_bottom_m) / bottom_step_m));
  return 0;
}

// The ping a tooltip names: its line's latitude is the ping number.
int ping_of_tooltip(const std::wstring& text) {
  std::smatch found;
  const std::string utf8 = s_platform::to_utf8(text);
  return std::regex_search(utf8, found, std::regex("Pos\\.: (\\d+)")) ? std::stoi(found[1]) : 0;
}

struct step_case {
  const char* what;
  bool trawl;
  bool frame_buffers; // the render-to-texture holder, else the software one
};

class panel_under_test {
public:
  explicit panel_under_test(const step_case& c) : m_trawl(c.trawl) {
    m_textures.frame_buffers_supported = c.frame_buffers;
    m_pool = std::make_unique<s_storage_draw_texture_data>(m_textures.factory());
    if (c.trawl) {
      m_trawl_panel =
          new s_gui_trawl_freq_panel(&m_id, m_pool.get(), m_textures.factory(), m_search.factory());
      m_panel = m_trawl_panel;
    } else {
      m_panel = new s_gui_sounder_freq_panel(m_pool.get(), &m_id, m_textures.factory(), m_search.factory());
    }
    m_panel->update_texts(&m_language);
    m_panel->set_tooltip_ctrl(&m_tooltip);
    m_panel->connect_delegates(&m_bundles.snd, &m_bundles.ctrl);
    if (c.trawl) {
      m_bundles.snd.s_set_trawl_mode_dlgt.invoke(&m_id, s_sounder::e_trawl_mode::upper_lower);
      m_bundles.snd.s_set_shift_range_trawl_dlgt.invoke(&m_id, true, 0, window_index);
      m_bundles.snd.s_set_shift_range_trawl_dlgt.invoke(&m_id, false, 0, window_index);
    } else {
      m_bundles.snd.s_set_shift_range_snd_dlgt.invoke(&m_id, 0, window_index);
    }
    m_panel->set_size(700, 600);
    m_surface.set_programs(true);
  }
  ~panel_under_test() {
    m_panel->disconnect_delegates(&m_bundles.snd, &m_bundles.ctrl);
    safe_release(m_panel);
  }

  // The views that show lines, and the transducer of each (trawl).
  std::vector<std::pair<s_gui_snd_ch*, uint32_t>> views() {
    if (!m_trawl)
      return {{m_panel->active_view() ? m_panel->active_view() : primary(), 0}};
    return {{m_trawl_panel->down_view(), 1}, {m_trawl_panel->up_view(), 0}};
  }

  // Ping `ping` of every view, its position first: as the store hands them.
  // Pings are half a second apart, and later by what jump() added.
  void ping(int ping) {
    s_data::s_position_struct position;
    position.latitude = ping;
    position.longitude = 1;
    deliver(s_proto::packet_type::pos1.code, &position, sizeof position, 0);
    const uint64_t stamp = uint64_t(ping) * 50 + m_later;
    const std::vector<uint16_t> line = line_of(ping);
    for (const auto& [view, transducer] : views()) {
      if (m_trawl) {
        auto payload = payload_of<s_data::s_trawl_struct>(line);
        payload.transducer = transducer;
        deliver(s_proto::packet_type::tc1(0).code, &payload, sizeof payload, stamp);
      } else {
        auto payload = payload_of<s_data::s_sounder_struct>(line);
        deliver(s_proto::packet_type::sc1(0).code, &payload, sizeof payload, stamp);
      }
    }
  }

  // The next pings come later by that many hundredths of a second.
  void jump(uint64_t hundredths) { m_later += hundredths; }

  // A frame of the views' echograms, as the UI thread draws them.
  void draw() {
    for (const auto& [view, transducer] : views()) {
      m_surface.forget();
      view->texture_data()->draw(&m_surface);
      m_last_draw[view] = m_surface.calls();
    }
  }

  // For every column of the view's echogram: the ping drawn there and the
  // ping the tooltip names with the pointer over it (0 for none).
  std::vector<std::pair<int, int>> columns(s_gui_snd_ch* view) {
    std::vector<std::pair<int, int>> out;
    i_gui_draw_texture_data* holder = view->texture_data();
    const s_rect& at = *view->get_rect();
    const s_rect& echogram = *holder->get_rect();
    for (int x = 0; x < echogram.width; ++x) {
      m_tooltip.text.clear();
      const s_point pointer{at.x + echogram.x + x, at.y + echogram.y + echogram.height / 2};
      m_panel->on_mouse_move(&pointer, &pointer);
      out.emplace_back(drawn_ping(view, x), ping_of_tooltip(m_tooltip.text));
    }
    return out;
  }

private:
  s_gui_snd_ch* primary() { return static_cast<s_gui_sounder_freq_panel*>(m_panel)->main_view(); }

  void deliver(uint32_t type, const void* payload, size_t size, uint64_t stamp) {
    s_proto::i_packet* packet = s_proto::create_packet(type, stamp, payload, uint32_t(size));
    m_panel->on_packet(packet);
    packet->release();
  }

  // The ping in the ring column that the last draw put at pixel x.
  int drawn_ping(s_gui_snd_ch* view, int x) {
    for (const s_test::s_surface_call& call : m_last_draw[view]) {
      if (call.op != s_test::e_surface_op::draw_bitmap)
        continue;
      const s_rect& to = call.args[1].rect;
      const s_rect& from = call.args[2].rect;
      if (x < to.x || x >= to.x + to.width)
        continue;
      auto* ring = static_cast<s_test::s_fake_bitmap*>(const_cast<void*>(call.args[0].object));
      const int column = from.x + (x - to.x) * from.width / to.width;
      const auto& uploads = ring->uploads();
      for (auto upload = uploads.rbegin(); upload != uploads.rend(); ++upload)
        if (upload->x == column)
          return ping_of_column(upload->pixels);
      return 0;
    }
    return 0;
  }

  const bool m_trawl;
  uint64_t m_later = 0;
  s_id_trn_channel m_id{L"TRX1", 0};
  s_test::s_fake_textures m_textures;
  std::unique_ptr<s_storage_draw_texture_data> m_pool;
  s_test::s_kept_search m_search;
  s_test::s_bundles m_bundles;
  s_test::s_panel_language m_language;
  s_test::s_kept_tooltip m_tooltip;
  s_gui_freq_panel* m_panel = nullptr;
  s_gui_trawl_freq_panel* m_trawl_panel = nullptr;
  s_test::s_recording_surface m_surface;
  std::map<s_gui_snd_ch*, std::vector<s_test::s_surface_call>> m_last_draw;
};

} // namespace history_in_step

TEST(freq_panel_history, the_tooltip_names_the_ping_drawn_under_the_pointer_after_a_stall_and_a_jump) {
  using namespace history_in_step;
  const step_case cases[] = {
      {"sounder panel, render-to-texture holders", false, true},
      {"sounder panel, software holders", false, false},
      {"trawl panel up and down, render-to-texture holders", true, true},
      {"trawl panel up and down, software holders", true, false},
  };
  for (const step_case& c : cases) {
    panel_under_test panel(c);
    int ping = 0;
    for (int k = 0; k < 5; ++k) {
      panel.ping(++ping);
      panel.draw();
    }
    // The UI thread stalls for 20 lines.
    for (int k = 0; k < 20; ++k)
      panel.ping(++ping);
    panel.draw();
    // The pinging stops for 20 s; the next line is drawn after a mark.
    panel.jump(2000);
    for (int k = 0; k < 3; ++k) {
      panel.ping(++ping);
      panel.draw();
    }
    for (const auto& [view, transducer] : panel.views()) {
      int lines = 0, marks = 0, wrong = 0;
      std::string first;
      for (const auto& [drawn, named] : panel.columns(view)) {
        lines += drawn > 0;
        marks += drawn == mark;
        const bool right = named != 0 ? drawn == named : drawn == 0 || drawn == mark;
        if (!right && !wrong++)
          first = "ping " + std::to_string(drawn) + " drawn, the tooltip names " + std::to_string(named);
      }
      EXPECT_EQ(lines, 28) << c.what << ", transducer " << transducer;
      EXPECT_EQ(marks, 1) << c.what << ", transducer " << transducer;
      EXPECT_EQ(wrong, 0) << c.what << ", transducer " << transducer << ": " << first;
    }
  }
}
