/*
 * Checks how recorder configuration is read. Packet id text becomes a value and a mask, and the
 * default group elements become groups of record and initial rules. Incomplete, repeated or
 * invalid elements are dropped, or zeroed with a warning.
 */
#include <gtest/gtest.h>

#include "devices/recorder/recorder_config.h"
#include "tests/support/log_capture.h"
#include "tests/support/record_fixture.h"

using namespace s_core;
using namespace s_core::s_recorder;
using namespace recorder_test;

TEST(recorder_config, packet_ids_give_a_value_and_a_mask_per_letter) {
  struct s_case {
    const wchar_t* id;
    bool rule;
    uint32_t value;
    uint32_t mask;
  };
  // Each letter fills one byte from the top, and the mask covers just those bytes. Letters past
  // the fourth are ignored, and an empty id gives no rule.
  const s_case cases[] = {
      {L"S", true, 0x53000000, 0xFF000000},     {L"SC", true, 0x53430000, 0xFFFF0000},
      {L"POS", true, 0x504F5300, 0xFFFFFF00},   {L"POS1", true, 0x504F5331, 0xFFFFFFFF},
      {L"POS1X", true, 0x504F5331, 0xFFFFFFFF}, {L"", false, 0, 0},
      {L"\x153", true, 0x53000000, 0xFF000000}, // the low eight bits of each letter
  };
  for (const s_case& c : cases) {
    // Both start at 1, so a returned rule that left them unset would show; they are checked only
    // when a rule is returned.
    uint32_t value = 1, mask = 1;
    EXPECT_EQ(packet_id_rule(c.id, value, mask), c.rule) << testing::PrintToString(std::wstring(c.id));
    if (c.rule) {
      EXPECT_EQ(value, c.value) << testing::PrintToString(std::wstring(c.id));
      EXPECT_EQ(mask, c.mask) << testing::PrintToString(std::wstring(c.id));
    }
  }
  s_sample_packet sc;
  packet_id_rule(L"SC", sc.value, sc.mask);
  // matches compares the packet type under the mask, so the two-letter rule takes any type whose
  // first two bytes agree.
  EXPECT_TRUE(sc.matches(sc1(1)));
  EXPECT_TRUE(sc.matches(fourcc("SCN1"))); // every type beginning with S, C
  EXPECT_FALSE(sc.matches(tc1(1)));
}

TEST(recorder_config, the_default_groups_read_as_rules_in_configuration_order) {
  const std::vector<s_group_config> groups = read_recorder_config(
      s_config_node{L"device", {{L"id", L"REC1"}}, {echo_group_element(), nav_group_element()}});
  ASSERT_EQ(groups.size(), 2u);

  const s_group_config& echo = groups[0];
  EXPECT_EQ(echo.name, L"ECHO_T");
  EXPECT_EQ(echo.ext, L"kvr");
  EXPECT_TRUE(echo.can_use_limit);
  EXPECT_FALSE(echo.enable_manual);
  // Rules keep their configuration order, so indices 0, 2 and 10 pick particular sample elements
  // of the echo group.
  ASSERT_EQ(echo.record_rules.size(), 11u);
  const s_sample_packet& sc = echo.record_rules[0];
  EXPECT_EQ(sc.key(), 0x53430000u);
  EXPECT_EQ(sc.sample_id, 100);
  EXPECT_TRUE(sc.packed && sc.index_table && sc.mark_sample);
  EXPECT_FALSE(sc.index_time);
  const s_sample_packet& pos = echo.record_rules[2];
  EXPECT_EQ(pos.key(), 0x504F5300u);
  EXPECT_EQ(pos.sample_id, 10);
  EXPECT_TRUE(pos.index_table && pos.index_time);
  EXPECT_FALSE(pos.packed || pos.mark_sample);
  EXPECT_EQ(echo.record_rules[10].key(), fourcc("TDS1") & 0xFFFFFF00u);
  EXPECT_EQ(echo.record_rules[10].sample_id, 0);
  ASSERT_EQ(echo.initial_rules.size(), 1u);
  EXPECT_EQ(echo.initial_rules[0].key(), fourcc("CFS1") & 0xFFFFFF00u);
  // Initial rules get the fixed initial_sample_id rather than an id from the configuration.
  EXPECT_EQ(echo.initial_rules[0].sample_id, initial_sample_id);

  const s_group_config& nav = groups[1];
  EXPECT_EQ(nav.name, L"NAV_T");
  EXPECT_TRUE(nav.enable_manual);
  EXPECT_FALSE(nav.can_use_limit);
  EXPECT_EQ(nav.record_rules.size(), 6u);
  EXPECT_TRUE(nav.initial_rules.empty());
}

TEST(recorder_config, incomplete_repeated_and_invalid_elements) {
  s_test::s_log_capture log;
  s_config_node device{L"device", {}, {}};
  const auto group = [](const wchar_t* name, const wchar_t* ext, std::vector<s_config_node> samples) {
    return s_config_node{L"samples", {{L"name", name}, {L"ext", ext}}, std::move(samples)};
  };
  // The group with an empty name and the one with an empty extension are dropped, and the repeated
  // name A keeps only its first element. The element not named samples is ignored, which leaves A
  // and C.
  device.children = {
      group(L"", L"kvr", {}),
      group(L"A", L"", {}),
      group(L"A", L"one", {sample_element(L"200", {}, {{L"POS", false}})}),
      group(L"A", L"two", {}),
      s_config_node{L"other", {{L"name", L"B"}, {L"ext", L"b"}}, {}},
      group(L"C", L"c",
            {sample_element(L"-2", {{L"idx_tbl", L"1"}}, {{L"TME", false}, {L"", true}}),
             sample_element(L"12abc", {{L"idx_tbl", L"yes"}}, {{L"DAT", false}})}),
  };
  const std::vector<s_group_config> groups = read_recorder_config(device);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, L"A");
  EXPECT_EQ(groups[0].ext, L"one"); // the first of a name wins
  ASSERT_EQ(groups[0].record_rules.size(), 1u);
  // An out-of-range id still gives a rule, with sample id 0 and a warning, rather than being
  // dropped.
  EXPECT_EQ(groups[0].record_rules[0].sample_id, 0); // 200 cannot be a signed sample byte
  const s_group_config& c = groups[1];
  ASSERT_EQ(c.record_rules.size(), 2u); // the empty packet id gives no rule
  EXPECT_EQ(c.record_rules[0].sample_id, 0);
  // 12abc gives 12: its leading digits are read.
  EXPECT_EQ(c.record_rules[1].sample_id, 12);
  EXPECT_FALSE(c.record_rules[1].index_table); // only "1" is on
  // Each warning is expected exactly once, so a group read twice or a rule warned about twice
  // fails here.
  EXPECT_EQ(log.count_lines("|WARNING|\tRecorder group 'A': sample id 200 is not valid"), 1u) << log.text();
  EXPECT_EQ(log.count_lines("|WARNING|\tRecorder group 'C': sample id -2 is not valid"), 1u) << log.text();
}
