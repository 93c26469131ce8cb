#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include "devices/nmea/s_nmea_sensors.h"
#include "devices/nmea/tests/fake_store.h"
#include "devices/nmea/tests/nmea_test_data.h"
#include "tests/support/log_capture.h"

using namespace s_core::s_nmea;
using strings = std::vector<std::string>;

namespace {

// Conveyor input is cut and checked before it gets here: no checksum.
s_nmea_sentence parsed_body(const std::string& body) {
  return parsed_sentence("$" + body + "\r\n");
}

class sensors : public testing::Test {
protected:
  void configure(std::initializer_list<std::pair<e_nmea_sensor, std::vector<std::string>>> lists) {
    s_nmea_settings settings;
    for (const auto& [which, formatters] : lists)
      settings.inputs[which] = formatters;
    m_sensors.configure(settings);
    m_sensors.set_storage(&m_store, L"NMEA1");
  }
  void offer(const std::string& body) { m_sensors.offer(parsed_body(body)); }
  // Seconds of housekeeping ticks.
  void seconds(int n) {
    for (int i = 0; i < n; ++i)
      m_sensors.tick(1000);
  }

  fake_store m_store;
  s_nmea_sensors m_sensors;
};

const std::string zda_body = "GPZDA,172809.456,12,07,1996,00,00";
const std::string rmc_body = "GPRMC,220516,A,5133.82,N,00042.24,W,173.8,231.8,130694,004.2,W";

} // namespace

TEST_F(sensors, rmc_feeds_coordinates_date_and_time_each_after_its_recovery) {
  configure({{sensor_coordinates, {"RMC"}}, {sensor_date, {"RMC"}}, {sensor_time, {"RMC"}}});
  offer(rmc_body);
  const auto puts = m_store.take();
  strings types;
  for (const auto& p : puts)
    types.push_back(p.type == s_core::fourcc("MES1") ? "MES1 " + std::to_string(p.message.code)
                                                     : p.type_text());
  EXPECT_EQ(types, (strings{"MES1 30", "POS1", "MES1 32", "DAT1", "MES1 31", "TME1"}));
  const auto& restored = puts[0].message;
  EXPECT_EQ(restored.flags, (1u << 30) | (1u << 31));
  EXPECT_EQ(restored.text, L"NMEA1");
  EXPECT_EQ(restored.value, 0u);
  EXPECT_EQ(restored.kind, 4u);
  EXPECT_NEAR(puts[1].position.latitude, 51.0 + 33.82 / 60, 1e-9);
  EXPECT_NEAR(puts[1].position.longitude, -(0.0 + 42.24 / 60), 1e-9);
  EXPECT_EQ(puts[3].date.year, 94);
  EXPECT_EQ(puts[5].time.hour, 22);
  offer(rmc_body); // live now: no further message
  EXPECT_EQ(m_store.take_summary(), (strings{"POS1", "DAT1", "TME1"}));
}

TEST_F(sensors, time_sensor_is_lost_at_the_first_tick_past_three_seconds_of_silence) {
  s_core::s_test::s_log_capture log;
  configure({{sensor_time, {"ZDA"}}});
  seconds(8); // never spoke: never reported
  EXPECT_TRUE(m_store.take().empty());

  offer(zda_body);
  EXPECT_EQ(m_store.take_summary(), (strings{"MES1 31+", "TME1"}));
  seconds(2);
  offer(zda_body); // data again: the silence starts anew
  EXPECT_EQ(m_store.take_summary(), (strings{"TME1"}));
  seconds(3); // 3000 ms without data: not past its 3000 ms
  EXPECT_TRUE(m_store.take().empty());
  EXPECT_FALSE(m_sensors.sensor(sensor_time).is_lost());
  seconds(1); // past it
  EXPECT_EQ(m_store.take_summary(), (strings{"MES1 31-"}));
  EXPECT_TRUE(m_sensors.sensor(sensor_time).is_lost());
  seconds(12); // no repeat while lost
  EXPECT_TRUE(m_store.take().empty());
  offer(zda_body);
  EXPECT_EQ(m_store.take_summary(), (strings{"MES1 31+", "TME1"}));
  EXPECT_EQ(log.count_lines("|WARNING|\tError: '31' device 'NMEA1' (Time)"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("| INFO  |\tNo error: '31' device 'NMEA1' (Time)"), 2u) << log.text();
  EXPECT_EQ(log.count("|-ERROR-|"), 0u) << log.text();
  EXPECT_EQ(log.count("LOST TIME"), 1u);
}

TEST_F(sensors, ten_second_sensors_are_lost_at_the_first_tick_past_ten_seconds) {
  configure({{sensor_date, {"ZDA"}}, {sensor_temperature, {"MTW"}}});
  offer(zda_body);
  offer("INMTW,17.9,C");
  EXPECT_EQ(m_store.take_summary(), (strings{"MES1 32+", "DAT1", "MES1 35+", "TPW1"}));
  // The temperature keeps coming without a value: it counts as silence.
  for (int second = 1; second <= 12; ++second) {
    offer("INMTW,,C");
    seconds(1);
    const strings expected = second == 11 ? strings{"MES1 32-", "MES1 35-"} : strings{};
    EXPECT_EQ(m_store.take_summary(), expected) << "second " << second;
  }
}

TEST_F(sensors, publication_rules_per_sensor) {
  const auto [outside, outside_body] = nmea_sample_outside(sensor_gyro);
  configure({{sensor_coordinates, {"GGA"}},
             {sensor_time, {"GGA"}},
             {sensor_gyro, {std::string(outside.begin(), outside.end())}}, // not in the gyro's row
             {sensor_log, {"VTG"}}});
  offer("GPGGA,123519,,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"); // empty latitude
  EXPECT_EQ(m_store.take_summary(), (strings{"MES1 31+", "TME1"}));
  offer(outside_body);
  offer("GPVTG,,,,,,,,,N"); // no fix, no speed: nothing
  EXPECT_TRUE(m_store.take().empty());
  offer("GPVTG,,T,,M,0.0,N,0.0,K,A"); // standing still: a speed of 0
  const auto puts = m_store.take();
  ASSERT_EQ(puts.size(), 2u);
  EXPECT_EQ(puts[1].type_text(), "SPD1");
  EXPECT_EQ(puts[1].speed.speed, 0);
  EXPECT_EQ(puts[1].speed.digits_after, 1);
}

TEST_F(sensors, without_a_store_nothing_is_published_and_nothing_changes) {
  s_nmea_settings settings;
  settings.inputs[sensor_time] = {"ZDA"};
  m_sensors.configure(settings);
  offer(zda_body);
  seconds(20);
  EXPECT_TRUE(m_sensors.sensor(sensor_time).is_lost());
  m_sensors.set_storage(&m_store, L"NMEA1");
  offer(zda_body);
  EXPECT_EQ(m_store.take_summary(), (strings{"MES1 31+", "TME1"}));
}

// The store is called without the converter's lock: a recovery that a
// sentence brings while the loss is being told neither waits for it nor is
// overtaken by it, and the last message says how the sensor is.
TEST(sensors_alone, loss_and_recovery_are_told_outside_the_lock_in_order) {
  struct s_racing_store : fake_store {
    void put_data(uint32_t type, const void* data, uint32_t size, int32_t tag) override {
      fake_store::put_data(type, data, size, tag);
      const auto* m = static_cast<const s_core::s_data::s_message_struct*>(data);
      if (type != s_core::fourcc("MES1") ||
          (m->flags & s_core::s_data::s_message_struct::condition_cleared) || race_done)
        return;
      race_done = true;
      // The receive thread delivers a sentence while the loss is on its way.
      racer = std::async(std::launch::async, [this] { sensors->offer(parsed_body(zda_body)); });
      raced_in_time = racer.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    }
    s_nmea_sensors* sensors = nullptr;
    bool race_done = false;
    bool raced_in_time = false;
    std::future<void> racer;
  } store;
  s_nmea_sensors sensors;
  store.sensors = &sensors;
  s_nmea_settings settings;
  settings.inputs[sensor_time] = {"ZDA"};
  sensors.configure(settings);
  sensors.set_storage(&store, L"NMEA1");
  sensors.offer(parsed_body(zda_body));
  for (int i = 0; i < 4; ++i) // lost at the fourth second
    sensors.tick(1000);
  if (store.racer.valid())
    store.racer.get();
  EXPECT_TRUE(store.raced_in_time) << "the store was called with the converter's lock held";
  EXPECT_EQ(store.take_summary(), (strings{"MES1 31+", "TME1", "MES1 31-", "TME1", "MES1 31+"}));
  EXPECT_FALSE(sensors.sensor(sensor_time).is_lost());
}
