/*
 * Reads the journal of sent fixes and pings, loads the carbon theme's groupbox and fonts, and
 * builds coordinate, speed and water temperature panels skinned from them. The panels are then
 * compared, through panel_shows, with a screenshot to find which values of recent fixes it shows.
 * Each search walks the fixes newest first, keeps only those sent within 3000 ms before the shot,
 * and stops at the first match.
 */
#include "tools/demo-screen/tests/ship_checks.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "devices/nmea/nmea_decode.h"
#include "devices/nmea/s_nmea_sentence.h"
#include "language/english/s_english_lang.h"
#include "platform/utf16.h"
#include "shared/i_packet.h"
#include "shared/packet_types.h"
#include "tests/support/theme_module.h"
#include "tools/sim/nmea_sentences.h"
#include "tools/sim/ship_track.h"

namespace s_core::s_test {
namespace {

// The position as the NMEA device reads it from the fix's RMC sentence.
s_data::s_position_struct received_position(const s_fix_sent& f) {
  s_sim::s_ship_fix fix;
  fix.latitude = f.latitude;
  fix.longitude = f.longitude;
  // Only latitude and longitude come from the sent fix; the time is a fixed value because only the
  // decoded position is returned.
  fix.utc = 1718236798;
  const std::string rmc = s_sim::ship_sentences(fix)[0];
  s_nmea::s_nmea_sentence s;
  bool valid = false;
  // The header is parsed before the fields, both from the same sentence buffer.
  s.parse_header(rmc.data(), unsigned(rmc.size()));
  s.parse_fields(rmc.data(), unsigned(rmc.size()), valid);
  s_data::s_position_struct p;
  s_nmea::decode_position(s, p);
  return p;
}

} // namespace

// Each line starts with its time in ms and a word; "fix" lines go to the fixes and any other word
// makes a ping line. An empty or missing file gives an empty journal.
s_journal read_journal(const std::filesystem::path& file) {
  s_journal journal;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    int64_t ms = 0;
    std::string what;
    fields >> ms >> what;
    if (what == "fix") {
      s_fix_sent f{ms};
      // Course and heading are read only to reach the water temperature, which follows them.
      double course = 0, heading = 0;
      fields >> f.latitude >> f.longitude >> f.speed >> course >> heading >> f.water;
      journal.fixes.push_back(f);
    } else {
      s_sent p{ms, what};
      std::string bottom, side;
      // A ping line has a label word, then the bottom value, then a side word; only the word
      // "down" sets down.
      fields >> bottom >> p.bottom >> side;
      p.down = side == "down";
      journal.pings.push_back(p);
    }
  }
  return journal;
}

// loaded is true only if the shapes are ready and the module yields the groupbox bitmap and all
// three fonts; otherwise error holds the reason.
s_theme_look::s_theme_look() {
  loaded = shapes.ready() &&
           fill_from_theme_module(theme, s_platform::from_utf8(KVR_BIN_DIR "/themes/carbon.thm"), 0,
                                  {{L"bmp_groupbox"}, {L"sns_font_18", L"sns_font_36", L"sns_font_72"}, {}},
                                  error);
}

void s_theme_look::frame(s_gui::i_gui_window* panel) {
  s_graph::i_bitmap* groupbox = theme.get_bitmap(L"bmp_groupbox");
  // With no groupbox bitmap, the skin gets an empty 0 x 0 rectangle instead of reading a null
  // bitmap.
  const s_graph::s_rect whole{0, 0, groupbox ? groupbox->width() : 0, groupbox ? groupbox->height() : 0};
  panel->set_frame_skin(groupbox, 4, 4, 4, 4, &whole);
}

s_ship_panels::s_ship_panels(s_theme_look& look)
    : m_look(look), m_english(new s_resources::s_english_lang()), m_coord(s_gui::create_coord_panel(0)),
      m_speed(s_gui::create_speed_panel()), m_water(s_gui::create_temperature_echo_panel()) {
  m_coord->set_caption_font(look.font(L"sns_font_18"));
  m_coord->set_value_font(look.font(L"sns_font_36"));
  look.frame(m_coord.get());
  m_coord->set_caption_text(
      (std::wstring(m_english->get_text("latitude")) + L"\n" + m_english->get_text("longitude")).c_str());
  m_speed->set_fonts(look.font(L"sns_font_18"), nullptr);
  look.frame(m_speed.get());
  m_speed->update_texts(m_english.get());
  m_water->set_fonts(look.font(L"sns_font_18"), nullptr);
  look.frame(m_water.get());
  m_water->update_texts(m_english.get());
}

s_ship_panels::~s_ship_panels() = default;

void s_ship_panels::find(const s_picture::s_png_image& shot, const std::vector<s_fix_sent>& fixes,
                         int64_t shot_ms) {
  for (auto it = fixes.rbegin(); it != fixes.rend() && !(position && speed); ++it) {
    const s_fix_sent& f = *it;
    // A shot at 10000 ms takes only fixes sent from 7000 to 10000 ms.
    if (f.ms > shot_ms || f.ms < shot_ms - 3000)
      continue;
    position = position || panel_shows(m_look, shot, m_coord.get(), s_proto::packet_type::pos1,
                                       received_position(f), {210, 85});
    s_data::s_speed_struct knots;
    // 7.26 knots becomes 7.3.
    knots.speed = std::round(f.speed * 10) / 10; // as VTG carries it
    // speed_shown keeps the value that matched, so later checks can compare with it.
    if (!speed &&
        (speed = panel_shows(m_look, shot, m_speed.get(), s_proto::packet_type::spd1, knots, {105, 40})))
      speed_shown = knots.speed;
  }
}

void s_ship_panels::find_water(const s_picture::s_png_image& shot, const std::vector<s_fix_sent>& fixes,
                               int64_t shot_ms, long tenths_apart) {
  for (auto it = fixes.rbegin(); it != fixes.rend() && !water; ++it) {
    if (it->ms > shot_ms || it->ms < shot_ms - 3000)
      continue;
    const long sent = std::lround(it->water * 10); // as MTW carries it
    // A sent 12.34 degrees with tenths_apart 2 gives 123, so 12.1 through 12.5 are tried in turn.
    for (long tenths = sent - tenths_apart; tenths <= sent + tenths_apart && !water; ++tenths) {
      s_data::s_temperature_struct celsius;
      celsius.temperature = double(tenths) / 10;
      water = panel_shows(m_look, shot, m_water.get(), s_proto::packet_type::tpw1, celsius, {210, 40})
                  .has_value();
    }
  }
}

bool s_ship_panels::speed_shows(const s_picture::s_png_image& shot, double knots) {
  s_data::s_speed_struct value;
  value.speed = knots;
  return panel_shows(m_look, shot, m_speed.get(), s_proto::packet_type::spd1, value, {}, speed).has_value();
}

// Runs at 10 width 4 and at 30 width 6 give " 10+4 30+6".
std::string runs_text(const std::vector<s_column_run>& runs) {
  std::string text;
  for (const s_column_run& r : runs)
    text += " " + std::to_string(r.left) + "+" + std::to_string(r.width);
  return text;
}

} // namespace s_core::s_test
