#include "devices/recaster/nmea_conversions.h"

#include "shared/fourcc.h"
#include "shared/s_data_navigation.h"

namespace s_core::s_devices {

namespace {

using s_nmea::s_nmea_composer;

// Water temperature: "$--MTW,t.t,C".
bool compose_mtw(const s_data::s_temperature_struct& p, s_nmea_composer& out) {
  if (p.formatter != L"MTW" || !out.set_header(p.talker.c_str(), 2, L"MTW"))
    return false;
  out.set_number(p.temperature, p.digits_before, 0, p.digits_after);
  out.set_char(1, 'C');
  return true;
}

// Depth below the transducer, keel or surface: "$--DBx,,f,d.d,M,,F". Only the
// metre value is known; feet and fathoms stay empty. A payload without a
// bottom makes no sentence: a plotter would take its 0 for a depth.
bool compose_depth(const s_data::s_depth_struct& p, s_nmea_composer& out) {
  if (p.formatter != L"DBT" && p.formatter != L"DBK" && p.formatter != L"DBS")
    return false;
  if (!s_data::holds_depth(p))
    return false;
  if (!out.set_header(p.talker.c_str(), 6, p.formatter.c_str()))
    return false;
  out.set_char(1, 'f');
  out.set_number(p.depth, p.digits_before, 2, p.digits_after);
  out.set_char(3, 'M');
  out.set_char(5, 'F');
  return true;
}

// Trawl depth: "$--TPT,,M,,P,d.d,M".
bool compose_tpt(const s_data::s_trawl_depth_struct& p, s_nmea_composer& out) {
  if (p.formatter != L"TPT" || !out.set_header(p.talker.c_str(), 6, L"TPT"))
    return false;
  out.set_char(1, 'M');
  out.set_char(3, 'P');
  out.set_number(p.depth, p.digits_before, 4, p.digits_after);
  out.set_char(5, 'M');
  return true;
}

// Catch sensors 1 to 3: "$--TFI,a,b,c".
bool compose_tfi(const s_data::s_catch_trawl_struct& p, s_nmea_composer& out) {
  if (p.formatter != L"TFI" || !out.set_header(p.talker.c_str(), 3, L"TFI"))
    return false;
  for (unsigned i = 0; i < 3; ++i)
    out.set_digit(i, p.sensors[i]);
  return true;
}

} // namespace

bool compose_sentence(uint32_t type, const void* payload, s_nmea::s_nmea_composer& out) {
  if (!payload)
    return false;
  switch (type) {
  case fourcc("TPW1"): return compose_mtw(*static_cast<const s_data::s_temperature_struct*>(payload), out);
  case fourcc("DPH1"): return compose_depth(*static_cast<const s_data::s_depth_struct*>(payload), out);
  case fourcc("TDS1"): return compose_tpt(*static_cast<const s_data::s_trawl_depth_struct*>(payload), out);
  case fourcc("TFI1"): return compose_tfi(*static_cast<const s_data::s_catch_trawl_struct*>(payload), out);
  default: return false;
  }
}

} // namespace s_core::s_devices
