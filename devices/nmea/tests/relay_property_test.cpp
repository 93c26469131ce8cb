// What the NMEA outputs pass on to a chart plotter, over generated streams
// from the ship's bus, strangers' talkers and the station's own measurements,
// with every value over and beyond what its quantity can be. Whether a value
// is fit is judged here from the printed numbers and the limits of the sea
// (90 and 180 degrees, minutes under 60, 0 to 100 knots, courses of 0 to 360,
// water of -5 to 45 degrees Celsius, depths of 0 to 11 km), not by the
// program's decoders.
#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices/nmea/s_nmea_outputs.h"
#include "devices/nmea/tests/nmea_test_data.h"

using s_core::s_nmea::s_nmea_outputs;

namespace {

struct s_fed {
  std::string talker;
  std::string formatter;
  std::string text;
  bool own = false;
  bool fit = false;
};

const char* const output_formatters[] = {"RMC", "GGA", "VTG", "MTW", "DBT", "ZDA"};

std::string printed(const char* format, double v) {
  char out[32];
  std::snprintf(out, sizeof out, format, v);
  return out;
}

double value_of(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// "ddmm.mm" (or "dddmm.mm"): fit when the minutes are under 60 and the whole
// lies within `limit` degrees.
bool fit_angle(const std::string& text, double limit) {
  const double v = value_of(text);
  const double degrees = double(int(v / 100)), minutes = v - 100 * degrees;
  return minutes < 60 && degrees + minutes / 60 <= limit;
}

rc::Gen<std::string> gen_angle(int degree_digits, int most_degrees) {
  return rc::gen::apply(
      [degree_digits](int degrees, int hundredths) {
        return printed(degree_digits == 2 ? "%07.2f" : "%08.2f", degrees * 100 + hundredths / 100.0);
      },
      rc::gen::inRange(0, most_degrees + 1), rc::gen::inRange(0, 6600));
}

// A number in [low, high) with one decimal.
rc::Gen<std::string> gen_tenths(int low, int high) {
  return rc::gen::map(rc::gen::inRange(low * 10, high * 10), [](int t) { return printed("%.1f", t / 10.0); });
}

rc::Gen<s_fed> gen_fed() {
  return rc::gen::exec([] {
    s_fed f;
    f.formatter = *rc::gen::elementOf(
        std::vector<std::string>(std::begin(output_formatters), std::end(output_formatters)));
    f.own = (f.formatter == "DBT" || f.formatter == "MTW") && *rc::gen::inRange(0, 3) == 0;
    f.talker = f.own ? *rc::gen::element<std::string>("SD", "TS")
                     : *rc::gen::element<std::string>("GP", "GN", "II", "SD", "YX");
    std::string body;
    if (f.formatter == "RMC" || f.formatter == "GGA") {
      const std::string lat = *gen_angle(2, 99), lon = *gen_angle(3, 190);
      f.fit = fit_angle(lat, 90) && fit_angle(lon, 180);
      body = f.formatter == "RMC" ? "RMC,220516,A," + lat + ",N," + lon + ",W,1.0,23.8,130694,,"
                                  : "GGA,123519," + lat + ",N," + lon + ",E,1,08,0.9,545.4,M,,,,";
    } else if (f.formatter == "VTG") {
      const std::string course = *gen_tenths(-5, 400), speed = *gen_tenths(-5, 130);
      f.fit =
          value_of(course) >= 0 && value_of(course) <= 360 && value_of(speed) >= 0 && value_of(speed) <= 100;
      body = "VTG," + course + ",T,,M," + speed + ",N,,K,A";
    } else if (f.formatter == "MTW") {
      const std::string water = *gen_tenths(-20, 60);
      f.fit = value_of(water) >= -5 && value_of(water) <= 45;
      body = "MTW," + water + ",C";
    } else if (f.formatter == "DBT") {
      const std::string depth = *gen_tenths(-20, 12000);
      f.fit = value_of(depth) >= 0 && value_of(depth) <= 11000;
      body = "DBT,,f," + depth + ",M,,F";
    } else {
      f.fit = true;
      body = "ZDA,172809.45,12,07,1996,00,00";
    }
    f.text = sentence(f.talker + body);
    return f;
  });
}

std::wstring widened(const std::string& s) {
  return std::wstring(s.begin(), s.end());
}

} // namespace

RC_GTEST_PROP(relay, the_plotter_gets_only_fit_sentences_from_each_formatters_one_talker, ()) {
  const auto steps = *rc::gen::container<std::vector<std::pair<bool, s_fed>>>(rc::gen::pair(
      rc::gen::weightedOneOf<bool>({{4, rc::gen::just(false)}, {1, rc::gen::just(true)}}), gen_fed()));
  s_nmea_outputs outputs;
  for (const char* formatter : output_formatters)
    outputs.add_formatter(widened(formatter));

  // What the plotter may be given: fit texts, as fed (own or relayed).
  std::set<std::string> fit_relayed, fit_own;
  // Per formatter: the first relayed talker with a fit sentence before any of
  // the station's own, and whether an own fit sentence came.
  std::map<std::string, std::string> first_talker;
  std::set<std::string> owned;
  // Per formatter, whether its talker sent a fit sentence in this period,
  // and for how many periods it has not: after ten the formatter is free.
  std::set<std::string> due;
  std::map<std::string, int> quiet;

  const auto period = [&] {
    std::map<std::string, int> got;
    outputs.write_pending([&](const uint8_t* data, uint32_t size) {
      const std::string text(data, data + size);
      RC_LOG() << "  the plotter gets " << text;
      const std::string talker = text.substr(1, 2), formatter = text.substr(3, 3);
      ++got[formatter];
      if (owned.count(formatter)) {
        RC_ASSERT(fit_own.count(text) == 1u);
      } else {
        RC_ASSERT(fit_relayed.count(text) == 1u);
        RC_ASSERT(first_talker[formatter] == talker);
      }
    });
    for (const std::string& formatter : due)
      RC_ASSERT(got[formatter] >= 1);
    for (const char* formatter : output_formatters) {
      quiet[formatter] = due.count(formatter) ? 0 : quiet[formatter] + 1;
      if (quiet[formatter] >= 10 && first_talker.erase(formatter))
        RC_LOG() << "  " << formatter << " is free again\n";
    }
    due.clear();
  };

  for (const auto& [is_period, fed] : steps) {
    if (is_period) {
      RC_LOG() << "an output period\n";
      period();
      continue;
    }
    RC_LOG() << (fed.own ? "the station composes " : "the bus relays ")
             << fed.text.substr(0, fed.text.size() - 2) << (fed.fit ? "" : " (a value out of range)") << "\n";
    outputs.on_sentence(widened(fed.talker), widened(fed.formatter),
                        reinterpret_cast<const uint8_t*>(fed.text.data()), uint32_t(fed.text.size()),
                        fed.own);
    if (!fed.fit)
      continue;
    if (fed.own) {
      fit_own.insert(fed.text);
      owned.insert(fed.formatter);
      due.insert(fed.formatter);
    } else if (!owned.count(fed.formatter)) {
      fit_relayed.insert(fed.text);
      first_talker.emplace(fed.formatter, fed.talker);
      if (first_talker[fed.formatter] == fed.talker)
        due.insert(fed.formatter);
    }
  }
  period();
}
