#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "devices/nmea/nmea_groups.h"
#include "devices/nmea/s_nmea_sensors.h"
#include "devices/nmea/tests/fake_store.h"
#include "devices/nmea/tests/nmea_test_data.h"
#include "tests/support/config_nodes.h"
#include "tests/support/log_capture.h"

using namespace s_core;
using namespace s_core::s_nmea;

namespace {

std::vector<std::wstring> formatters_of(const s_nmea_group& group) {
  std::vector<std::wstring> out;
  for (const wchar_t* const* f = group.formatters; *f; ++f)
    out.emplace_back(*f);
  return out;
}

} // namespace

// The names are the sensor ids configuration files hold; the input groups'
// formatters are tied to their decoders below.
TEST(groups, query_hands_out_the_table_in_a_pointer_sized_block) {
  s_variant value;
  ASSERT_TRUE(query_nmea_groups(L"groups", &value));
  EXPECT_EQ(value.kind, var_blob);
  EXPECT_FALSE(value.owns);
  const void* block = value.blob(sizeof(void*));
  ASSERT_NE(block, nullptr);
  const nmea_group_table table = *static_cast<const nmea_group_table*>(block);
  EXPECT_EQ(table, nmea_groups);

  // Every group named once; an output group lists what it writes, and a
  // configuration that chooses its formatters has them taken.
  std::set<std::wstring> names;
  for (size_t i = 0; table[i]; ++i) {
    const s_nmea_group& group = *table[i];
    EXPECT_TRUE(names.insert(group.name).second) << "a group named twice: " << i;
    if (!group.is_output)
      continue;
    const std::vector<std::wstring> formatters = formatters_of(group);
    EXPECT_FALSE(formatters.empty()) << i;
    const s_nmea_settings settings = read_nmea_settings(
        s_test::element(L"device", {{L"id", L"NMEA1"}},
                        {s_test::element(L"nmea_out", {}, {s_test::sensor(group.name, formatters)})}));
    EXPECT_EQ(settings.outputs, formatters) << i;
  }
}

// Each sensor has one input group, the only one of its name, and the table
// lists every input group once.
TEST(groups, every_sensor_has_one_input_group_in_the_table) {
  std::set<const s_nmea_group*> inputs;
  for (const s_nmea_group* const* g = nmea_groups; *g; ++g)
    if (!(*g)->is_output) {
      EXPECT_TRUE(inputs.insert(*g).second) << (*g)->name;
    }
  EXPECT_EQ(inputs.size(), size_t(sensor_count));
  for (unsigned i = 0; i < sensor_count; ++i) {
    const auto which = e_nmea_sensor(i);
    const s_nmea_group& group = nmea_input_group(which);
    EXPECT_EQ(inputs.count(&group), 1u) << group.name;
    EXPECT_EQ(nmea_input_sensor(group.name), which) << group.name;
    EXPECT_NE(*group.formatters, nullptr) << group.name;
  }
  EXPECT_EQ(nmea_input_sensor(L"Sounder Depth"), sensor_count);
  EXPECT_EQ(nmea_input_sensor(L"coordinates"), sensor_count);
}

// Offered one sentence of each kind, a sensor configured with that formatter
// publishes exactly when its group lists it: what the configuration utility
// offers, the configuration takes and the decoders read are one list. The
// configuration takes a formatter for a sensor exactly then too.
TEST(groups, every_formatter_a_group_lists_decodes_for_its_sensor) {
  const auto& samples = nmea_sample_bodies;
  std::set<std::wstring> sampled;
  for (const auto& [formatter, body] : samples)
    sampled.insert(formatter);
  for (unsigned i = 0; i < sensor_count; ++i) {
    const auto which = e_nmea_sensor(i);
    const s_nmea_group& group = nmea_input_group(which);
    const std::vector<std::wstring> listed = formatters_of(group);
    for (const std::wstring& f : listed)
      EXPECT_EQ(sampled.count(f), 1u) << "no sample sentence of " << std::string(f.begin(), f.end());
    for (const auto& [formatter, body] : samples) {
      const bool lists = std::find(listed.begin(), listed.end(), formatter) != listed.end();
      const std::string what =
          std::string(formatter.begin(), formatter.end()) + " for sensor " + std::to_string(i);

      s_test::s_log_capture log;
      const s_nmea_settings settings = read_nmea_settings(
          s_test::element(L"device", {{L"id", L"NMEA1"}},
                          {s_test::element(L"nmea_in", {}, {s_test::sensor(group.name, {formatter})})}));
      EXPECT_EQ(settings.inputs[which].size(), lists ? 1u : 0u) << what;

      s_nmea_settings chosen;
      chosen.inputs[which] = {std::string(formatter.begin(), formatter.end())};
      fake_store store;
      s_nmea_sensors sensors;
      sensors.configure(chosen);
      sensors.set_storage(&store, L"NMEA1");
      sensors.offer(parsed_sentence(sentence(body)));
      size_t published = 0;
      for (const auto& p : store.take())
        published += p.type != fourcc("MES1");
      EXPECT_EQ(published, lists ? 1u : 0u) << what;
    }
  }
}

TEST(groups, other_queries_leave_the_value_alone) {
  s_variant value;
  value.set_int(7);
  EXPECT_FALSE(query_nmea_groups(L"group", &value));
  EXPECT_FALSE(query_nmea_groups(L"", &value));
  EXPECT_FALSE(query_nmea_groups(nullptr, &value));
  EXPECT_EQ(value.kind, var_int);
  EXPECT_EQ(value.value.i, 7);
}
