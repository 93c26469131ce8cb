// When a ship-data sensor is told lost, over generated sentence rates, tick
// phases and stop times: its last value's age then lies between its
// timeout and a tick past it, whether its sentences stopped or went on with
// values out of range; and a value two configured sentences carry is never
// lost while one of them comes.
#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/nmea/s_nmea_sensors.h"
#include "devices/nmea/tests/fake_store.h"
#include "devices/nmea/tests/nmea_test_data.h"

using namespace s_core::s_nmea;

namespace {

// A sensor with a sentence it takes and one that carries a value it refuses.
struct s_sensor_case {
  e_nmea_sensor sensor;
  const char* formatter;
  const char* taken;
  const char* refused; // null: none
  uint32_t timeout_ms;
  uint32_t code;
};

const s_sensor_case sensor_cases[] = {
    {sensor_coordinates, "RMC", "GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W",
     "GPRMC,220516,A,9533.82,N,00042.24,W,173.8,231.8,130694,004.2,W", 3000, 30},
    {sensor_time, "ZDA", "GPZDA,172809.456,12,07,1996,00,00", nullptr, 3000, 31},
    {sensor_date, "ZDA", "GPZDA,172809.456,12,07,1996,00,00", nullptr, 10000, 32},
    {sensor_log, "VTG", "GPVTG,220.86,T,,M,2.550,N,4.724,K,A", "GPVTG,220.86,T,,M,250.0,N,463.0,K,A", 10000,
     33},
    {sensor_gyro, "VTG", "GPVTG,220.86,T,,M,2.550,N,4.724,K,A", "GPVTG,420.86,T,,M,2.550,N,4.724,K,A", 10000,
     34},
    {sensor_temperature, "MTW", "INMTW,17.9,C", "INMTW,99.0,C", 10000, 35},
};

struct s_loss_run {
  int last_taken_ms = -1; // the last sentence taken
  std::vector<int> losses_ms;
  int recoveries = 0;
};

// Sentences every `period_ms` from `phase_ms` until `stop_ms` (after it the
// refused one, when `refused_after`, or none), ticks of a second from
// `tick_phase_ms`, until `end_ms`.
s_loss_run run(const s_sensor_case& c, int period_ms, int phase_ms, int tick_phase_ms, int stop_ms,
               bool refused_after, int end_ms) {
  fake_store store;
  s_nmea_sensors sensors;
  s_nmea_settings settings;
  settings.inputs[c.sensor] = {c.formatter};
  sensors.configure(settings);
  sensors.set_storage(&store, L"NMEA1");
  s_loss_run out;
  int next_sentence = phase_ms, next_tick = tick_phase_ms;
  while (std::min(next_sentence, next_tick) <= end_ms) {
    int now;
    if (next_sentence < next_tick) {
      now = next_sentence;
      next_sentence += period_ms;
      if (now < stop_ms) {
        sensors.offer(parsed_sentence(std::string("$") + c.taken + "\r\n"));
        out.last_taken_ms = now;
      } else if (refused_after) {
        sensors.offer(parsed_sentence(std::string("$") + c.refused + "\r\n"));
      }
    } else {
      now = next_tick;
      next_tick += 1000;
      sensors.tick(1000);
    }
    for (const auto& put : store.take())
      if (put.type == s_core::fourcc("MES1") && put.message.code == c.code) {
        if (put.message.flags & s_core::s_data::s_message_struct::condition_cleared)
          ++out.recoveries;
        else
          out.losses_ms.push_back(now);
      }
  }
  return out;
}

} // namespace

RC_GTEST_PROP(sensor_loss, every_sensor_is_lost_within_a_tick_past_its_timeout_whatever_stops_it, ()) {
  const s_sensor_case& c = sensor_cases[*rc::gen::inRange<size_t>(0, std::size(sensor_cases))];
  const int period = *rc::gen::inRange(100, 2001);
  const int phase = *rc::gen::inRange(0, period);
  const int tick_phase = *rc::gen::inRange(0, 1000);
  const int stop = *rc::gen::inRange(phase + 1, 40000);
  const bool refused_after = c.refused && *rc::gen::arbitrary<bool>();
  RC_LOG() << c.formatter << " taken every " << period << " ms from " << phase << " ms, ticks at "
           << tick_phase << " ms past each second; it " << (refused_after ? "comes refused" : "stops")
           << " at " << stop << " ms, its limit " << c.timeout_ms << " ms\n";
  const s_loss_run r =
      run(c, period, phase, tick_phase, stop, refused_after, stop + int(c.timeout_ms) + 3000);
  RC_LOG() << "taken last at " << r.last_taken_ms << " ms; " << r.losses_ms.size()
           << " losses told, the first at " << (r.losses_ms.empty() ? -1 : r.losses_ms[0]) << " ms; "
           << r.recoveries << " recoveries\n";

  RC_ASSERT(r.recoveries == 1);
  RC_ASSERT(r.losses_ms.size() == 1u);
  const int age = r.losses_ms[0] - r.last_taken_ms;
  RC_ASSERT(age >= int(c.timeout_ms));
  RC_ASSERT(age <= int(c.timeout_ms) + 1000);
}

// The two limits at the edges of a tick: a value taken just after a tick
// and one taken just before it.
TEST(sensor_loss, named_cases) {
  const struct {
    int tick_phase_ms;
    int expected_age_ms;
  } cases[] = {{0, 3500}, {499, 3999}, {501, 3001}};
  for (const auto& k : cases) {
    // Coordinates every 1000 ms from 500 ms, the last at 4500 ms.
    const s_loss_run r = run(sensor_cases[0], 1000, 500, k.tick_phase_ms, 5000, false, 15000);
    ASSERT_EQ(r.losses_ms.size(), 1u) << k.tick_phase_ms;
    EXPECT_EQ(r.losses_ms[0] - r.last_taken_ms, k.expected_age_ms) << k.tick_phase_ms;
  }
}

namespace {

// A formatter's sentence with the value and one of the same formatter
// without it (a receiver that lost its fix, an empty ZDA).
struct s_carrier {
  const char* formatter;
  const char* with_value;
  const char* empty;
};

const s_carrier rmc_carrier{"RMC", "GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W",
                            "GPRMC,,V,,,,,,,,,,"};
const s_carrier zda_carrier{"ZDA", "GPZDA,172809.456,12,07,1996,00,00", "GPZDA,,,,,,"};
const s_carrier gga_carrier{"GGA", "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                            "GPGGA,,,,,,0,,,,,,,,"};
const s_carrier gll_carrier{"GLL", "GPGLL,3926.7952,N,12000.5947,W,022732,A,A", "GPGLL,,,,,,V,N"};

// Two formatters a sensor reads that both carry its value.
struct s_pair_case {
  const char* what;
  e_nmea_sensor sensor;
  uint32_t code;
  const s_carrier* first;
  const s_carrier* second;
};

const s_pair_case pair_cases[] = {
    {"time from RMC and ZDA", sensor_time, 31, &rmc_carrier, &zda_carrier},
    {"time from GGA and ZDA", sensor_time, 31, &gga_carrier, &zda_carrier},
    {"time from RMC and GGA", sensor_time, 31, &rmc_carrier, &gga_carrier},
    {"date from RMC and ZDA", sensor_date, 32, &rmc_carrier, &zda_carrier},
    {"position from RMC and GGA", sensor_coordinates, 30, &rmc_carrier, &gga_carrier},
    {"position from GGA and GLL", sensor_coordinates, 30, &gga_carrier, &gll_carrier},
};

} // namespace

// The skipper's instruments stop sentence by sentence: a value two configured
// sentences carry is never told lost while one of them still comes (once a
// second or more often), whichever is preferred and whether the other stops
// or goes on empty.
RC_GTEST_PROP(sensor_loss, a_value_two_configured_sentences_carry_is_never_lost_while_one_comes, ()) {
  const s_pair_case& c = pair_cases[*rc::gen::inRange<size_t>(0, std::size(pair_cases))];
  const bool first_stops = *rc::gen::arbitrary<bool>();
  const s_carrier& stopping = first_stops ? *c.first : *c.second;
  const s_carrier& going_on = first_stops ? *c.second : *c.first;
  const bool stopping_preferred = *rc::gen::arbitrary<bool>();
  const bool goes_on_empty = *rc::gen::arbitrary<bool>();
  const int stop_period = *rc::gen::inRange(200, 1001), go_period = *rc::gen::inRange(200, 1001);
  const int stop_phase = *rc::gen::inRange(0, stop_period), go_phase = *rc::gen::inRange(0, go_period);
  const int tick_phase = *rc::gen::inRange(0, 1000);
  const int stop = *rc::gen::inRange(0, 30000);
  const int end = stop + 20000;
  RC_LOG() << c.what << ": " << (stopping_preferred ? stopping.formatter : going_on.formatter)
           << " listed first; " << stopping.formatter << " every " << stop_period << " ms from " << stop_phase
           << " ms, " << (goes_on_empty ? "empty" : "stopped") << " from " << stop << " ms; "
           << going_on.formatter << " every " << go_period << " ms from " << go_phase << " ms; ticks from "
           << tick_phase << " ms\n";

  fake_store store;
  s_nmea_sensors sensors;
  s_nmea_settings settings;
  settings.inputs[c.sensor] = stopping_preferred
                                  ? std::vector<std::string>{stopping.formatter, going_on.formatter}
                                  : std::vector<std::string>{going_on.formatter, stopping.formatter};
  sensors.configure(settings);
  sensors.set_storage(&store, L"NMEA1");
  int next_stop = stop_phase, next_go = go_phase, next_tick = tick_phase;
  int recoveries = 0;
  while (std::min({next_stop, next_go, next_tick}) <= end) {
    const int now = std::min({next_stop, next_go, next_tick});
    if (now == next_tick) {
      next_tick += 1000;
      sensors.tick(1000);
    } else if (now == next_stop) {
      next_stop += stop_period;
      if (now < stop || goes_on_empty)
        sensors.offer(parsed_sentence(sentence(now < stop ? stopping.with_value : stopping.empty)));
    } else {
      next_go += go_period;
      sensors.offer(parsed_sentence(sentence(going_on.with_value)));
    }
    for (const auto& put : store.take())
      if (put.type == s_core::fourcc("MES1") && put.message.code == c.code) {
        if (!(put.message.flags & s_core::s_data::s_message_struct::condition_cleared))
          RC_FAIL("the value was told lost at " + std::to_string(now) + " ms");
        ++recoveries;
      }
  }
  RC_ASSERT(recoveries == 1); // the first value
}
