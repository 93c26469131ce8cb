/*
 * Builds a sounder or trawl frequency panel over a real packet store, sets it up through the same
 * delegate bundles the screens use, then feeds it generated lines one at a time. The constructor
 * wires fonts, colours, texts and size, then connects the delegates and subscribes the panel
 * before any setting is invoked or packet put, so the panel hears all of them. Feeding waits on
 * packet watches for each line and each bottom result. The destructor undoes the subscription and
 * connection before releasing the panel, then the store.
 */
#include "tests/support/freq_panel_scene.h"

#include <cmath>
#include <string>
#include <vector>

#include "panelset/echogram/s_gui_sounder_freq_panel.h"
#include "panelset/echogram/s_gui_trawl_freq_panel.h"
#include "shared/fourcc.h"
#include "shared/packet_types.h"
#include "storage/s_storage_packets.h"
#include "tests/support/echo_synth.h"
#include "tests/support/packet_watch.h"
#include "tests/support/panel_language.h"
#include "tests/support/scene_lines.h"

namespace s_core::s_test {
using namespace s_gui;
namespace types = s_proto::packet_type;

// The middle list names the fonts the constructor fetches from the theme by name; the other two
// lists stay empty.
s_theme_names s_freq_panel_scene::theme_names() {
  return {{}, {L"sns_font_18", L"sns_font_36", L"sns_font_72"}, {}};
}

s_freq_panel_scene::s_freq_panel_scene(e_kind kind, s_resources::i_theme_mgr& theme,
                                       s_graph::i_double_buffer* surface)
    : m_store(s_proto::create_storage_packets()) {
  if (kind == e_kind::sounder) {
    m_panel = new s_gui_sounder_freq_panel(&m_pool, &m_id);
  } else {
    // The trawl panel takes the channel id and the pool in the reverse order of the sounder panel.
    auto* trawl = new s_gui_trawl_freq_panel(&m_id, &m_pool);
    trawl->set_trawl_direction(false);
    m_panel = trawl;
  }
  s_panel_language language;
  m_panel->set_font(theme.get_font(L"sns_font_18"));
  m_panel->set_depth_font(theme.get_font(L"sns_font_72"));
  m_panel->set_big_font(theme.get_font(L"sns_font_36"));
  const tpl_s_color<uint8_t> frame{230, 230, 230, 255};
  m_panel->set_text_color(&frame);
  m_panel->set_palette_scheme(kind == e_kind::sounder ? "blue_theme" : "black_theme");
  m_panel->update_texts(&language);
  m_panel->set_frequency_text(L"50 kHz");
  m_panel->set_size(width, height);
  // Connected before the invokes below, so every setting reaches the panel.
  m_panel->connect_delegates(&m_snd, &m_ctrl);
  m_panel->subscribe_packets(m_store);
  m_snd.s_set_depth_out_channel_dlgt.invoke(&m_id, 1);
  if (kind == e_kind::sounder) {
    m_snd.s_set_view_mode_main_dlgt.invoke(&m_id, s_sounder::e_mode_view_main::white_line);
    m_snd.s_set_shift_range_snd_dlgt.invoke(&m_id, 0, 6); // 0..60 m
    m_snd.s_set_view_mode_ext_dlgt.invoke(&m_id, s_sounder::e_mode_view_ext::bottom);
    m_snd.s_set_shift_range_snd_ext_dlgt.invoke(&m_id, 2, 2); // 13 m over the bottom, 2 m under it
    m_snd.s_activate_ext_view_dlgt.invoke(&m_id, 1);
    m_snd.s_enable_depth_alarm_snd_dlgt.invoke(&m_id, 40);
  } else {
    m_snd.s_set_trawl_mode_dlgt.invoke(&m_id, s_sounder::e_trawl_mode::upper_lower);
    m_snd.s_set_view_mode_main_dlgt.invoke(&m_id, s_sounder::e_mode_view_main::white_line); // downward
    m_snd.s_set_shift_range_trawl_dlgt.invoke(&m_id, true, 0, 6);                           // up 0..60 m
    m_snd.s_set_shift_range_trawl_dlgt.invoke(&m_id, false, 0, 4);                          // down 0..30 m
    m_snd.s_enable_depth_alarm_ts_dlgt.invoke(&m_id, 0, 10);
  }
  m_panel->activate_view();
  feed(kind, surface);
}

s_freq_panel_scene::~s_freq_panel_scene() {
  // Undone in the reverse order of set-up; the store is released last because the panel was
  // subscribed to it.
  m_panel->unsubscribe_packets(m_store);
  m_panel->disconnect_delegates(&m_snd, &m_ctrl);
  safe_release(m_panel);
  safe_release(m_store);
}

// Each line is drawn, and its bottom found, before the next one goes: the
// lines are drawn with the bottom of the line before, as they would be.
void s_freq_panel_scene::feed(e_kind kind, s_graph::i_double_buffer* surface) {
  const bool trawl = kind == e_kind::trawl;
  const uint32_t line_type = trawl ? types::tc1(0).code : types::sc1(0).code;
  s_packet_watch drawn, found, marked;
  m_store->add_listener(line_type, &drawn, 0xFFFFFFFFu);
  m_store->add_listener(fourcc("DPH1"), &found, 0xFFFFFFFFu);
  m_store->add_listener(fourcc("RSP1"), &marked, 0xFFFFFFFFu);
  const s_echo_synth synth(11);
  std::vector<uint16_t> line;
  size_t sent = 0, searched = 0;
  // A trawl panel gets twice the lines, alternating: even pings go down and odd ones up, and ping
  // / 2 is the line's index in its own direction, so ping 5 is the third upward line.
  const int pings = trawl ? 2 * lines : lines;
  for (int ping = 0; ping < pings; ++ping) {
    const bool down = !trawl || ping % 2 == 0;
    const int32_t tag = ping + 1;
    if (trawl) {
      synth.line(trawl_scene(down, ping / 2, lines), uint32_t(ping), line);
      auto payload = transceiver_payload<s_data::s_trawl_struct>(L"TRX1", line);
      payload.transducer = down ? 1 : 0;
      m_store->put_data(types::tc1(0), payload, tag);
    } else {
      synth.line(picture_scene(ping, lines, 60), uint32_t(ping), line);
      m_store->put_data(types::sc1(0), transceiver_payload<s_data::s_sounder_struct>(L"TRX1", line), tag);
    }
    // The running count is passed, so each wait is for this line's packet, not an earlier one.
    drawn.wait_for(++sent);
    // Only downward lines, which includes every sounder line, are waited on for a bottom result.
    if (down)
      found.wait_for(++searched);
    // The mark goes in once: for the sounder at ping 500 of 600 (tag 501, marking ping number
    // 471), for the trawl at ping 1000 of 1200 (tag 1001, marking 941, also a downward line).
    if (ping == pings * 5 / 6) {
      // A mark as the recorder or a peer sends it, for a line drawn before.
      s_data::s_request_set_point_struct mark;
      mark.point.ping_number = uint32_t(tag - (trawl ? 60 : 30));
      mark.channel_id = m_id.get_device_id();
      mark.channel_index = 0;
      mark.word = trawl ? 1 : 0;
      m_store->put_data(types::rsp1, mark, 0);
      marked.wait_for(1);
    }
    // Every eighth ping paints; both counts are multiples of 8, so the last ping paints too, and
    // 600 pings give 75 paints.
    if (ping % 8 == 7)
      m_panel->paint(surface); // the echograms take what is queued
  }
  // The watches are locals, so all three listeners come off before the watches go out of scope.
  m_store->remove_listener(fourcc("RSP1"), &marked);
  m_store->remove_listener(fourcc("DPH1"), &found);
  m_store->remove_listener(line_type, &drawn);
}

} // namespace s_core::s_test
